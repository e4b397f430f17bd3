import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.auth

// "/register/step3": the six-digit activation code sent to the e-mail address.
RegisterCard {
    id: screen
    objectName: "registerStep3"
    property AppRouter router
    property var args: ({})
    property string location

    barTitle: step.texts.register
    heading: step.texts.createTitle
    subtitle: step.texts.enterCode
    onBackRequested: step.back()

    RegisterStep3State {
        id: step
        router: screen.router
    }
    Component.onCompleted: step.open(screen.args || {})

    TextField {
        objectName: "activationCode"
        Layout.fillWidth: true
        Accessible.name: placeholderText
        placeholderText: step.texts.codeLabel
        inputMethodHints: Qt.ImhDigitsOnly
        onTextEdited: step.code = text
        onAccepted: step.submit()
    }
    FieldMessage { objectName: "activationCodeError"; text: step.codeError }
    BusyIndicator {
        visible: step.submitting
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    AppButton {
        objectName: "activateSubmit"
        visible: !step.submitting
        Layout.fillWidth: true
        kind: "filled"
        text: step.texts.complete
        onClicked: step.submit()
    }
    AppButton {
        objectName: "activatePrevious"
        Layout.alignment: Qt.AlignHCenter
        kind: "text"
        text: step.texts.previous
        onClicked: step.back()
    }
}
