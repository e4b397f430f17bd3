import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.onboarding

// Asks once whether the client may look for a newer version at each start.
Page {
    id: screen
    objectName: "updateOptInScreen"
    property AppRouter router
    property var args: ({})
    property string location

    UpdateOptInState {
        id: optIn
        router: screen.router
    }
    Component.onCompleted: optIn.loadAppVersion()

    background: Rectangle { color: AppTheme.current.pageBackground }

    header: OnboardingAppBar {
        title: optIn.texts.title
        actionText: optIn.texts.skip
        actionEnabled: !optIn.busy
        onActionClicked: optIn.finish(true)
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

                IconGlyph {
                    Layout.alignment: Qt.AlignHCenter
                    size: AppTheme.icon3xl
                    text: MaterialIcons.update
                    color: AppTheme.colors.primary
                }
                Label {
                    Layout.topMargin: AppTheme.spaceL
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: optIn.texts.heading
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeTitle
                    font.weight: Font.DemiBold
                    color: AppTheme.colors.onSurface
                }
                Label {
                    Layout.topMargin: AppTheme.spaceM
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    lineHeight: 1.6
                    text: optIn.texts.explanation
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }
                OnboardingCard {
                    Layout.topMargin: AppTheme.spaceXl
                    Layout.fillWidth: true
                    padding: AppTheme.spaceL
                    RowLayout {
                        width: parent.width
                        spacing: AppTheme.spaceL
                        IconGlyph { text: MaterialIcons.autorenew; color: AppTheme.colors.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label {
                                Layout.fillWidth: true
                                text: optIn.texts.switchTitle
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeBodyLarge
                                wrapMode: Text.Wrap
                                color: AppTheme.colors.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                text: optIn.texts.switchSubtitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        Switch {
                            objectName: "updateAutoCheckSwitch"
                            checked: optIn.autoCheck
                            enabled: !optIn.busy
                            onToggled: {
                                optIn.autoCheck = checked
                                checked = Qt.binding(() => optIn.autoCheck)
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.topMargin: AppTheme.spaceM
                    Layout.fillWidth: true
                    Layout.leftMargin: AppTheme.spaceL
                    Layout.rightMargin: AppTheme.spaceL
                    spacing: AppTheme.spaceL
                    IconGlyph { text: MaterialIcons.info; color: AppTheme.colors.onSurfaceVariant }
                    Label {
                        Layout.fillWidth: true
                        text: optIn.texts.versionRow
                        textFormat: Text.PlainText
                        color: AppTheme.colors.onSurface
                    }
                    Label {
                        objectName: "updateVersion"
                        text: optIn.version
                        textFormat: Text.PlainText
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                Label {
                    Layout.topMargin: AppTheme.spaceS
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    lineHeight: 1.5
                    text: optIn.texts.footnote
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }

        ProgressButton {
            objectName: "updateContinue"
            Layout.fillWidth: true
            Layout.maximumWidth: 560 - 40
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: AppTheme.spaceXl
            Layout.rightMargin: AppTheme.spaceXl
            Layout.topMargin: AppTheme.spaceS
            Layout.bottomMargin: AppTheme.spaceXl
            text: optIn.texts.continue
            busy: optIn.busy
            enabled: !optIn.busy
            onClicked: optIn.finish(false)
        }
    }
}
