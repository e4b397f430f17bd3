import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.screens.auth

// Shown in place of every page while the app lock is engaged.
Page {
    id: screen
    objectName: "unlockScreen"

    UnlockState {
        id: unlock
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(420, screen.width - 48)
            anchors.centerIn: parent
            spacing: AppTheme.spaceL

            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 72
                implicitHeight: 72
                Image {
                    id: logo
                    anchors.fill: parent
                    source: "qrc:/Pellmar/assets/logo.png"
                    fillMode: Image.PreserveAspectFit
                }
                Label {
                    anchors.centerIn: parent
                    visible: logo.status !== Image.Ready
                    text: MaterialIcons.lock
                    textFormat: Text.PlainText
                    font.family: MaterialIcons.family
                    font.pixelSize: AppTheme.iconXl
                }
            }
            Label {
                objectName: "unlockTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: unlock.texts.title
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                font.pixelSize: AppTheme.typeTitle
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: unlock.texts.subtitle
                textFormat: Text.PlainText
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: field
                    objectName: "masterPasswordField"
                    Layout.fillWidth: true
                    Accessible.name: placeholderText
                    placeholderText: unlock.texts.fieldLabel
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    enabled: !unlock.busy
                    onTextEdited: unlock.clearError()
                    onAccepted: unlock.unlockWithPassword(text)
                }
                ToolButton {
                    objectName: "biometricButton"
                    visible: unlock.biometricEnabled
                    enabled: !unlock.busy
                    text: MaterialIcons.fingerprint
                    font.family: MaterialIcons.family
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: unlock.texts.biometricTooltip
                    onClicked: unlock.unlockWithBiometrics()
                }
            }
            Label {
                objectName: "unlockError"
                Layout.fillWidth: true
                visible: unlock.errorText !== ""
                text: unlock.errorText
                textFormat: Text.PlainText
                color: "#B3261E"
                wrapMode: Text.Wrap
            }
            // After repeated wrong passwords: how long until the next try, counting down.
            Label {
                objectName: "unlockWait"
                Layout.fillWidth: true
                visible: unlock.waitSeconds > 0
                text: unlock.waitText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "unlockButton"
                Layout.fillWidth: true
                highlighted: true
                enabled: !unlock.busy && unlock.waitSeconds === 0
                text: unlock.busy ? "" : unlock.texts.button
                onClicked: unlock.unlockWithPassword(field.text)
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    running: unlock.busy
                    visible: unlock.busy
                }
            }
        }
    }
}
