import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.auth

// "/register": user name, password, confirmation and, when the server asks for one, a captcha.
RegisterCard {
    id: screen
    objectName: "registerScreen"
    property AppRouter router
    property var args: ({})
    property string location

    // The registration's success green (the theme has no role for it).
    readonly property color successGreen: "#2E7D32"
    barTitle: reg.texts.register
    heading: reg.texts.createTitle
    subtitle: reg.texts.createSubtitle
    onBackRequested: reg.back()

    RegisterState {
        id: reg
        router: screen.router
        onCaptchaPageRequested: function(url) { captchaSheet.show(url) }
        onPageMessage: function(text) { pageMessage.show(text) }
    }
    Component.onCompleted: reg.open(screen.args || {})

    function focusField(key) {
        const fields = { username: usernameField, password: passwordField, confirm: confirmField, captcha: captchaField }
        if (fields[key])
            fields[key].forceActiveFocus()
    }

    TextField {
        id: usernameField
        objectName: "registerUsername"
        Layout.fillWidth: true
        Accessible.name: placeholderText
        placeholderText: reg.texts.username
        text: reg.username
        onTextEdited: reg.username = text
    }
    FieldMessage { objectName: "registerUsernameError"; text: reg.errors.username || "" }
    TextField {
        id: passwordField
        objectName: "registerPassword"
        Layout.fillWidth: true
        Accessible.name: placeholderText
        placeholderText: reg.texts.password
        echoMode: TextInput.Password
        text: reg.password
        onTextEdited: reg.password = text
    }
    FieldMessage { objectName: "registerPasswordError"; text: reg.errors.password || "" }
    TextField {
        id: confirmField
        objectName: "registerConfirm"
        Layout.fillWidth: true
        Accessible.name: placeholderText
        placeholderText: reg.texts.confirmPassword
        echoMode: TextInput.Password
        text: reg.confirm
        onTextEdited: reg.confirm = text
    }
    FieldMessage { objectName: "registerConfirmError"; text: reg.errors.confirm || "" }

    // The image captcha.
    RowLayout {
        objectName: "imageCaptchaBlock"
        visible: reg.captchaEnabled && !reg.usesWebCaptcha
        Layout.fillWidth: true
        spacing: AppTheme.spaceS
        Item {
            Layout.fillWidth: true
            implicitHeight: 56
            Image {
                objectName: "captchaImage"
                anchors.fill: parent
                visible: reg.captchaImage !== ""
                source: reg.captchaImage
                fillMode: Image.PreserveAspectFit
            }
            Rectangle {
                objectName: "captchaPlaceholder"
                anchors.fill: parent
                visible: reg.captchaImage === ""
                radius: AppTheme.radiusM
                color: "transparent"
                border.color: AppTheme.colors.outlineVariant
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: reg.loadingCaptcha
                    running: visible
                    implicitWidth: 20
                    implicitHeight: 20
                    padding: 0
                }
                Label {
                    objectName: "captchaPlaceholderText"
                    anchors.centerIn: parent
                    width: parent.width - 2 * AppTheme.spaceS
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: !reg.loadingCaptcha
                    font.pixelSize: AppTheme.typeSmall
                    text: reg.hasChallenge ? reg.texts.captchaBroken : reg.texts.captchaLoading
                    textFormat: Text.PlainText
                }
            }
        }
        ToolButton {
            objectName: "captchaRefresh"
            enabled: !reg.loadingCaptcha
            text: MaterialIcons.refresh
            font.family: MaterialIcons.family
            font.pixelSize: AppTheme.iconM
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: reg.texts.refresh
            onClicked: reg.loadCaptcha()
        }
    }
    TextField {
        id: captchaField
        objectName: "captchaField"
        visible: reg.captchaEnabled && !reg.usesWebCaptcha
        Layout.fillWidth: true
        Accessible.name: placeholderText
        placeholderText: reg.texts.captcha
        text: reg.captchaCode
        onTextEdited: reg.captchaCode = text
    }
    FieldMessage { objectName: "captchaError"; text: reg.errors.captcha || "" }

    // The web captcha.
    RowLayout {
        objectName: "webCaptchaBlock"
        visible: reg.captchaEnabled && reg.usesWebCaptcha
        Layout.fillWidth: true
        spacing: AppTheme.spaceS
        RowLayout {
            Layout.fillWidth: true
            IconGlyph {
                visible: reg.captchaToken !== ""
                text: MaterialIcons.checkCircle
                size: AppTheme.iconXs
                color: screen.successGreen
            }
            Label {
                objectName: "webCaptchaStatus"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.typeCaption
                text: reg.captchaToken !== "" ? reg.texts.captchaVerified : reg.texts.captchaPrompt
                textFormat: Text.PlainText
            }
        }
        AppButton {
            objectName: "webCaptchaButton"
            kind: "text"
            text: (reg.captchaToken !== "" ? MaterialIcons.refresh : MaterialIcons.checkCircle) + "  "
                  + (reg.captchaToken !== "" ? reg.texts.refresh : reg.texts.verify)
            onClicked: reg.openCaptchaPage()
        }
    }

    BusyIndicator {
        objectName: "registerLoading"
        visible: reg.loadingServerInfo
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    AppButton {
        objectName: "registerNext"
        visible: !reg.loadingServerInfo
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spaceS
        kind: "filled"
        text: reg.texts.next
        onClicked: {
            const failed = reg.submit()
            if (failed !== "")
                screen.focusField(failed)
        }
    }
    AppButton {
        objectName: "registerBackToLogin"
        Layout.alignment: Qt.AlignHCenter
        kind: "text"
        text: reg.texts.backToLoginLink
        onClicked: reg.back()
    }
    Label {
        id: pageMessage
        objectName: "registerPageMessage"
        Layout.fillWidth: true
        visible: text !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: AppTheme.colors.onSurfaceVariant
        function show(message) {
            text = message
            hideTimer.restart()
        }
        Timer {
            id: hideTimer
            interval: 4000
            onTriggered: pageMessage.text = ""
        }
    }

    // The captcha page is made from its file when the server asks for one, not compiled with this
    // screen: the web engine loads only for the registrations that need it.
    Loader {
        id: captchaSheet
        function show(url) {
            setSource(Qt.resolvedUrl("../external/ThirdPartyCaptchaSheet.qml"), { url: url, closeLabel: reg.texts.close })
        }
        onLoaded: item.open() // qmllint disable type
        Connections {
            target: captchaSheet.item
            function onFinished(token) {
                reg.captchaPageClosed(token)
                Qt.callLater(function() { captchaSheet.source = "" })
            }
        }
    }
}
