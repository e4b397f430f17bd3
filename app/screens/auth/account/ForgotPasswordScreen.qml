import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.auth

// "/forgot-password": ask for a code by e-mail, then set a new password with it.
AccountFormPage {
    id: screen
    objectName: "forgotPasswordScreen"
    property AppRouter router
    property var args: ({})
    property string location

    barTitle: ctl.texts.forgotTitle
    note: ctl.texts.forgotNote
    onBackRequested: ctl.back()

    ForgotPasswordState {
        id: ctl
        router: screen.router
    }

    TextField {
        objectName: "forgotEmailField"
        Layout.fillWidth: true
        Accessible.name: placeholderText
        placeholderText: ctl.texts.email
        inputMethodHints: Qt.ImhEmailCharactersOnly
        leftPadding: 40
        onTextEdited: ctl.email = text
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: MaterialIcons.mail
            textFormat: Text.PlainText
            font.family: MaterialIcons.family
            font.pixelSize: AppTheme.iconM
            color: AppTheme.colors.onSurfaceVariant
        }
    }
    Label {
        objectName: "forgotEmailError"
        Layout.fillWidth: true
        visible: text !== ""
        text: ctl.errors.email || ""
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.typeSmall
        color: AppTheme.colors.error
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 16
        spacing: 12
        TextField {
            objectName: "forgotCodeField"
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: ctl.texts.code
            inputMethodHints: Qt.ImhDigitsOnly
            leftPadding: 40
            onTextEdited: ctl.code = text
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: MaterialIcons.confirmationNumber
                textFormat: Text.PlainText
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        AppButton {
            objectName: "forgotSendCode"
            kind: "outlined"
            Layout.preferredHeight: 56
            text: ctl.sendLabel
            enabled: ctl.canSend
            onClicked: ctl.sendCode()
        }
    }
    PasswordField {
        objectName: "forgotNewPassword"
        Layout.fillWidth: true
        Layout.topMargin: 16
        label: ctl.texts.newPassword
        error: ctl.errors.password || ""
        onEdited: text => ctl.password = text
    }
    PasswordField {
        objectName: "forgotConfirmPassword"
        Layout.fillWidth: true
        Layout.topMargin: 16
        label: ctl.texts.confirmPassword
        error: ctl.errors.confirm || ""
        onEdited: text => ctl.confirm = text
    }
    AppButton {
        objectName: "forgotResetButton"
        Layout.fillWidth: true
        Layout.topMargin: 24
        Layout.preferredHeight: 48
        kind: "filled"
        enabled: !ctl.busy
        text: ctl.busy ? "" : ctl.texts.resetSubmit
        onClicked: ctl.reset()
        BusyIndicator {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: ctl.busy
            running: visible
        }
    }
}
