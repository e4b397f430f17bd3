import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.onboarding

// Why battery optimisation must be off for background delivery; asks for the exemption or lets
// the user stop being asked.
Page {
    id: screen
    objectName: "batteryOptimizationPrompt"
    property AppRouter router
    property var args: ({})
    property string location

    BatteryOptimizationPromptState {
        id: prompt
        router: screen.router
    }
    Component.onCompleted: prompt.loadStatus()

    background: Rectangle { color: AppTheme.current.pageBackground }

    header: OnboardingAppBar {
        title: prompt.texts.title
        showBack: true
        onBackClicked: prompt.back()
    }
    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        onActivated: prompt.back()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: column
            width: Math.min(480, flick.width - 40)
            x: (flick.width - width) / 2
            y: 20
            spacing: 0

            IconGlyph {
                objectName: "batteryIcon"
                Layout.alignment: Qt.AlignHCenter
                size: AppTheme.icon3xl
                text: prompt.granted ? MaterialIcons.batteryFull : MaterialIcons.batteryAlert
                color: prompt.granted ? AppTheme.colors.primary : AppTheme.colors.error
            }
            Label {
                Layout.topMargin: AppTheme.spaceL
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: prompt.texts.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitleSmall
                font.weight: Font.DemiBold
                color: AppTheme.colors.onSurface
            }
            Label {
                objectName: "batteryExplanation"
                Layout.topMargin: AppTheme.spaceM
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeight: 1.6
                text: prompt.texts[prompt.granted ? "granted" : "notGranted"]
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            Item {
                visible: prompt.granted
                Layout.preferredHeight: 20
            }
            OnboardingCard {
                visible: !prompt.granted
                Layout.topMargin: AppTheme.spaceL
                Layout.fillWidth: true
                padding: AppTheme.spaceXs
                CheckBox {
                    objectName: "batteryDontAskAgain"
                    width: parent.width
                    text: prompt.texts.dontAskAgain
                    checked: prompt.dontAskAgain
                    enabled: !prompt.busy
                    onToggled: {
                        prompt.dontAskAgain = checked
                        checked = Qt.binding(() => prompt.dontAskAgain)
                    }
                }
            }
            ProgressButton {
                objectName: "batteryConfirm"
                visible: !prompt.granted
                Layout.topMargin: AppTheme.spaceXl
                Layout.fillWidth: true
                text: prompt.texts.confirm
                busy: prompt.busy
                enabled: !prompt.busy
                onClicked: prompt.confirm()
            }
            AppButton {
                objectName: "batteryCancel"
                visible: !prompt.granted
                Layout.topMargin: AppTheme.spaceS
                Layout.alignment: Qt.AlignHCenter
                text: prompt.texts.cancel
                enabled: !prompt.busy
                onClicked: prompt.cancel()
            }
        }
    }
}
