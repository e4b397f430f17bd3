import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.auth

// "/register/success": the account exists; the way back is the login screen.
RegisterCard {
    id: screen
    objectName: "registerSuccess"
    property AppRouter router
    property var args: ({})
    property string location
    // The registration's success green (the theme has no role for it).
    readonly property color successGreen: "#2E7D32"
    readonly property var texts: RegisterTexts.texts

    showBar: false

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 80
        implicitHeight: 80
        radius: width / 2
        color: Qt.rgba(screen.successGreen.r, screen.successGreen.g, screen.successGreen.b, 0.1)
        IconGlyph {
            anchors.centerIn: parent
            text: MaterialIcons.checkCircle
            size: 60
            color: screen.successGreen
        }
    }
    Label {
        objectName: "registerSuccessTitle"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: AppTheme.spaceL
        text: screen.texts.successTitle
        textFormat: Text.PlainText
        font.weight: Font.Bold
        font.pixelSize: AppTheme.typeTitleSmall
        color: screen.successGreen
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        text: screen.texts.successNote
        textFormat: Text.PlainText
        color: AppTheme.colors.onSurfaceVariant
    }
    AppButton {
        objectName: "registerBackToLoginButton"
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spaceXxl
        implicitHeight: 48
        kind: "filled"
        text: screen.texts.backToLogin
        onClicked: if (screen.router) screen.router.go("/login")
    }
}
