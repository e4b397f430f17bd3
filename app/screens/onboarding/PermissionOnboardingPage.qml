import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.screens.onboarding

// Lists the permissions with their purpose and status; requests only the picked ones, after the
// user confirms.
Page {
    id: screen
    objectName: "permissionOnboardingPage"
    property AppRouter router
    property var args: ({})
    property string location

    PermissionOnboardingState {
        id: onboarding
        router: screen.router
    }
    Component.onCompleted: onboarding.open()

    background: Rectangle { color: AppTheme.current.pageBackground }

    header: OnboardingAppBar {
        title: onboarding.texts.title
        actionText: onboarding.texts.skip
        actionEnabled: !onboarding.busy
        onActionClicked: onboarding.finish(false)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: list.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            ColumnLayout {
                id: list
                width: Math.min(560, flick.width) - 40
                x: (flick.width - width) / 2
                y: 16
                spacing: 0

                Label {
                    objectName: "permissionIntro"
                    Layout.fillWidth: true
                    text: onboarding.texts.intro
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeight: 1.6
                    color: AppTheme.colors.onSurface
                }
                BusyIndicator {
                    objectName: "permissionLoading"
                    visible: onboarding.loading
                    running: visible
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: AppTheme.spaceL + AppTheme.space4xl
                    Layout.bottomMargin: AppTheme.space4xl
                }
                // The rows stay while their state changes: a switch is never rebuilt under the pointer.
                Repeater {
                    model: onboarding.tiles
                    delegate: PermissionRequestTile {
                        required property int index
                        required property var model // kind, icon, title, description, statusText, granted, selected, enabled
                        objectName: "permissionTile_" + model.kind
                        visible: !onboarding.loading
                        Layout.fillWidth: true
                        Layout.topMargin: index === 0 ? 16 : 0
                        Layout.bottomMargin: AppTheme.spaceS
                        icon: model.icon
                        title: model.title
                        description: model.description
                        statusText: model.statusText
                        granted: model.granted
                        selected: model.selected
                        switchEnabled: model.enabled
                        onToggled: (on) => onboarding.setSelected(model.kind, on)
                    }
                }
                Label {
                    objectName: "permissionNote"
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spaceS
                    text: onboarding.texts.note
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    wrapMode: Text.Wrap
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }

        ProgressButton {
            objectName: "permissionConfirm"
            Layout.fillWidth: true
            Layout.maximumWidth: 560 - 40
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: AppTheme.spaceXl
            Layout.rightMargin: AppTheme.spaceXl
            Layout.topMargin: AppTheme.spaceS
            Layout.bottomMargin: AppTheme.spaceXl
            text: onboarding.texts.confirm
            busy: onboarding.busy
            enabled: !onboarding.loading && !onboarding.busy
            onClicked: onboarding.finish(true)
        }
    }
}
