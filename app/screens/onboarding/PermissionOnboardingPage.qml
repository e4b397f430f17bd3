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
                    wrapMode: Text.Wrap
                    lineHeight: 1.6
                    color: AppTheme.colors.onSurface
                }
                BusyIndicator {
                    objectName: "permissionLoading"
                    visible: onboarding.loading
                    running: visible
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16 + 40
                    Layout.bottomMargin: 40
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
                        Layout.bottomMargin: 8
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
                    Layout.topMargin: 8
                    text: onboarding.texts.note
                    font.pixelSize: 12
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
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 8
            Layout.bottomMargin: 20
            text: onboarding.texts.confirm
            busy: onboarding.busy
            enabled: !onboarding.loading && !onboarding.busy
            onClicked: onboarding.finish(true)
        }
    }
}
