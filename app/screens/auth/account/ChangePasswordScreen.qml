import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.auth

// "/change-password": the current password and the new one twice.
AccountFormPage {
    id: screen
    objectName: "changePasswordScreen"
    property AppRouter router
    property var args: ({})
    property string location

    barTitle: ctl.texts.changeTitle
    onBackRequested: ctl.back()

    ChangePasswordState {
        id: ctl
        router: screen.router
    }

    PasswordField {
        objectName: "changeCurrentPassword"
        Layout.fillWidth: true
        label: ctl.texts.currentPassword
        error: ctl.errors.current || ""
        onEdited: text => ctl.current = text
    }
    PasswordField {
        objectName: "changeNewPassword"
        Layout.fillWidth: true
        Layout.topMargin: 16
        label: ctl.texts.newPassword
        error: ctl.errors.password || ""
        onEdited: text => ctl.password = text
    }
    PasswordField {
        objectName: "changeConfirmPassword"
        Layout.fillWidth: true
        Layout.topMargin: 16
        label: ctl.texts.confirmPassword
        error: ctl.errors.confirm || ""
        onEdited: text => ctl.confirm = text
    }
    AppButton {
        objectName: "changeSubmit"
        Layout.fillWidth: true
        Layout.topMargin: 24
        Layout.preferredHeight: 48
        kind: "filled"
        enabled: !ctl.busy
        text: ctl.busy ? "" : ctl.texts.changeTitle
        onClicked: ctl.submit()
        BusyIndicator {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: ctl.busy
            running: visible
        }
    }
}
