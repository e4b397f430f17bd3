import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.auth

// "/register/step2": the e-mail when the server activates accounts by mail, else a confirmation;
// sends the registration.
RegisterCard {
    id: screen
    objectName: "registerStep2"
    property AppRouter router
    property var args: ({})
    property string location

    barTitle: step.texts.register
    heading: step.texts.createTitle
    subtitle: step.requiresEmail ? step.texts.enterEmail : step.texts.confirmDetails
    onBackRequested: step.back()

    RegisterStep2State {
        id: step
        router: screen.router
    }
    Component.onCompleted: step.open(screen.args || {})

    // The details this registration sends, password aside.
    Label {
        objectName: "registerDetailUsername"
        Layout.fillWidth: true
        visible: step.username !== ""
        text: step.texts.username + ": " + step.username
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppTheme.colors.onSurface
    }
    TextField {
        id: emailField
        objectName: "registerEmail"
        visible: step.requiresEmail
        Layout.fillWidth: true
        Accessible.name: placeholderText
        placeholderText: step.texts.enterEmail
        inputMethodHints: Qt.ImhEmailCharactersOnly
        onTextEdited: step.email = text
        onAccepted: step.submit()
    }
    FieldMessage { objectName: "registerEmailError"; visible: step.requiresEmail && text !== ""; text: step.emailError }
    BusyIndicator {
        visible: step.submitting
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    AppButton {
        objectName: "registerSubmit"
        visible: !step.submitting
        Layout.fillWidth: true
        kind: "filled"
        text: step.requiresEmail ? step.texts.next : step.texts.complete
        onClicked: step.submit()
    }
    AppButton {
        objectName: "registerPrevious"
        Layout.alignment: Qt.AlignHCenter
        kind: "text"
        text: step.texts.previous
        onClicked: step.back()
    }
}
