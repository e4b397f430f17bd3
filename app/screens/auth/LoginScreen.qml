import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.auth

// Where a user without a session signs in: the server, user name and password, the external
// sign-in, registration, password reset, settings and the network status.
Page {
    id: screen
    objectName: "loginScreen"
    property AppRouter router
    property var args: ({})
    property string location

    LoginState {
        id: login
        router: screen.router
        firstConnectContent: firstConnectBody
        keyChangedContent: keyChangedBody
    }
    Component.onCompleted: login.open()

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: AppTheme.spaceL
            Label {
                objectName: "loginTitle"
                Layout.fillWidth: true
                text: login.serverName
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitleSmall
                elide: Text.ElideRight
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "loginSettingsButton"
                text: MaterialIcons.settings
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconS
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: login.texts.settings
                onClicked: login.openSettings()
            }
        }
    }

    background: Rectangle { color: AppTheme.colors.background }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, cardFrame.implicitHeight + 32)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Pane {
            id: cardFrame
            objectName: "loginCard"
            width: Math.min(400, screen.width - 32)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(16, (parent.height - implicitHeight) / 2)
            padding: AppTheme.spaceXxl
            background: Rectangle {
                radius: AppTheme.radiusL
                color: AppTheme.colors.surfaceContainerLow
                border.color: AppTheme.colors.outlineVariant
            }

            ColumnLayout {
                width: parent.width
                spacing: 0

                // Header: the server's logo (the built-in one without or when it fails) and name.
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 64
                    implicitHeight: 64
                    radius: AppTheme.radiusL
                    clip: true
                    color: remoteLogo.visible ? "white" : "transparent"
                    Image {
                        id: remoteLogo
                        objectName: "serverLogo"
                        anchors.fill: parent
                        anchors.margins: 6
                        visible: login.logoUrl !== "" && status === Image.Ready
                        source: login.logoUrl
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    Image {
                        objectName: "builtInLogo"
                        anchors.fill: parent
                        visible: !remoteLogo.visible
                        source: "qrc:/Pellmar/assets/logo.png"
                        fillMode: Image.PreserveAspectFit
                    }
                }
                Label {
                    objectName: "loginServerName"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: AppTheme.spaceL
                    text: login.serverName
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    font.pixelSize: AppTheme.typeSubtitle
                }

                ServerListScreen {
                    id: serverList
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spaceXxl
                    onServerChanged: login.reloadAuthOptions()
                }

                TextField {
                    id: usernameField
                    objectName: "usernameField"
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spaceXxl
                    Accessible.name: placeholderText
                    placeholderText: login.texts.username
                    leftPadding: AppTheme.space4xl
                    text: login.username
                    onTextEdited: login.username = text
                    onAccepted: passwordField.forceActiveFocus()
                    KeyNavigation.tab: passwordField
                    IconGlyph {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: MaterialIcons.person
                        size: AppTheme.iconXs
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                TextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spaceL
                    Accessible.name: placeholderText
                    placeholderText: login.texts.password
                    leftPadding: AppTheme.space4xl
                    rightPadding: 44
                    echoMode: login.obscurePassword ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "•"
                    text: login.password
                    // The first key of an edit drops a stored password, so only typed text can be revealed.
                    Keys.onPressed: (event) => {
                        if (login.passwordPrefilled && (event.text !== "" || event.key === Qt.Key_Backspace
                                                        || event.key === Qt.Key_Delete))
                            login.beginPasswordEdit()
                    }
                    onTextEdited: login.password = text
                    onAccepted: if (!login.isLoading) login.submit()
                    IconGlyph {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: MaterialIcons.lock
                        size: AppTheme.iconXs
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    ToolButton {
                        objectName: "revealPasswordButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: !login.passwordPrefilled
                        text: login.obscurePassword ? MaterialIcons.visibility : MaterialIcons.visibilityOff
                        font.family: MaterialIcons.family
                        font.pixelSize: AppTheme.iconXs
                        focusPolicy: Qt.NoFocus
                        ToolTip.visible: hovered
                        Accessible.name: ToolTip.text
                        ToolTip.text: login.texts[login.obscurePassword ? "showPassword" : "hidePassword"]
                        onClicked: login.obscurePassword = !login.obscurePassword
                    }
                }

                AppButton {
                    id: loginButton
                    objectName: "loginButton"
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spaceXxl
                    Layout.preferredHeight: 48
                    kind: "filled"
                    enabled: !login.isLoading
                    text: login.isLoading ? "" : login.texts.login
                    onClicked: login.submit()
                    BusyIndicator {
                        objectName: "loginProgress"
                        anchors.centerIn: parent
                        visible: login.isLoading
                        running: visible
                        implicitWidth: 20
                        implicitHeight: 20
                        padding: 0
                    }
                }

                // External sign-in: shown when the server names an authentication platform.
                ColumnLayout {
                    objectName: "externalSection"
                    visible: login.showExternalSection
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spaceM
                    spacing: 0
                    OutlinedButton {
                        objectName: "externalSignInButton"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 48
                        enabled: login.waitingForBrowser || !login.isLoading
                        text: login.texts[login.waitingForBrowser ? "manualTicket" : "externalSignIn"]
                        onClicked: login.waitingForBrowser ? login.enterTicketDuringWait() : login.startExternalSignIn("")
                    }
                    RowLayout {
                        visible: login.waitingForBrowser
                        Layout.fillWidth: true
                        Layout.topMargin: AppTheme.spaceS
                        BusyIndicator { implicitWidth: 14; implicitHeight: 14; padding: 0; running: parent.visible }
                        Label {
                            Layout.fillWidth: true
                            text: login.texts.waitingBrowser
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeSmall
                            color: AppTheme.colors.onSurfaceVariant
                            wrapMode: Text.Wrap
                        }
                        AppButton {
                            objectName: "cancelBrowserWaitButton"
                            text: login.texts.cancel
                            onClicked: login.cancelBrowserWait()
                        }
                    }
                    ColumnLayout {
                        visible: login.providers.count > 0
                        Layout.fillWidth: true
                        Layout.topMargin: AppTheme.spaceL
                        spacing: AppTheme.spaceM
                        RowLayout {
                            Layout.fillWidth: true
                            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
                            Label { text: login.texts.or; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
                            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
                        }
                        Flow {
                            // As wide as one row of the buttons needs, centred; wider sets wrap.
                            readonly property real rowWidth: {
                                let w = 0
                                for (let i = 0; i < providerRepeater.count; ++i) {
                                    const button = providerRepeater.itemAt(i)
                                    if (button)
                                        w += button.width + (i > 0 ? spacing : 0)
                                }
                                return w
                            }
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: Math.min(parent.width, rowWidth)
                            spacing: AppTheme.spaceM
                            Repeater {
                                id: providerRepeater
                                model: login.providers
                                // A provider with a logo gets a round icon button, any other one its name.
                                OutlinedButton {
                                    id: providerButton
                                    required property var model // id, name, hasIcon
                                    objectName: "providerButton_" + model.id
                                    height: 44
                                    width: model.hasIcon ? 44 : Math.min(260, implicitWidth)
                                    leftPadding: model.hasIcon ? 0 : 18
                                    rightPadding: model.hasIcon ? 0 : 18
                                    topPadding: model.hasIcon ? 0 : undefined
                                    bottomPadding: model.hasIcon ? 0 : undefined
                                    enabled: !login.isLoading
                                    text: model.name
                                    iconProvider: model.hasIcon ? model.id : ""
                                    ToolTip.visible: hovered
                                    Accessible.name: ToolTip.text
                                    ToolTip.text: model.name
                                    onClicked: login.startExternalSignIn(model.id)
                                }
                            }
                        }
                    }
                    Item { implicitHeight: 12 }
                }

                OutlinedButton {
                    objectName: "registerButton"
                    visible: login.registerVisible
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spaceM
                    Layout.preferredHeight: 48
                    text: login.texts.register
                    onClicked: login.openRegister()
                }
                AppButton {
                    objectName: "forgotPasswordButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: AppTheme.spaceXs
                    text: login.texts.forgot
                    onClicked: login.openForgotPassword()
                }
            }
        }
    }

    // Network status, floating at the bottom right.
    RoundButton {
        id: networkButton
        objectName: "networkStatusButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spaceXxl
        padding: AppTheme.spaceM
        Accessible.name: login.texts.networkStatus
        contentItem: StatusIcon { active: login.hasInternet; size: AppTheme.iconM }
        onClicked: networkSheet.open()
    }

    // The external sign-in's sheets, opened when the flow asks; each answers the flow once.
    Connections {
        target: login
        function onChannelPickerRequested() { channelSheet.open() }
        function onWebPageRequested(url, allowedHosts, title) {
            webSheet.pageUrl = url
            webSheet.pageHosts = allowedHosts
            webSheet.pageTitle = title
            webSheet.builder = webPageComponent // a fresh page (and web view) for every sign-in
            webSheet.open()
        }
        function onManualEntryRequested(withOpenAction) {
            manualDialog.openAction = withOpenAction ? login : null
            manualDialog.open()
        }
    }
    AppBottomSheet {
        id: channelSheet
        objectName: "channelPickerSheet"
        parent: Overlay.overlay
        builder: Component {
            ExternalAuthChannelPicker {
                texts: login.texts
                loopbackSupported: login.loopbackSupported
            }
        }
        onFinished: function(result) { login.answerChannelPicker(result === undefined ? -1 : result) }
    }
    AppBottomSheet {
        id: webSheet
        objectName: "externalAuthSheet"
        parent: Overlay.overlay
        property url pageUrl
        property var pageHosts: []
        property string pageTitle
        interactive: false
        onFinished: function(result) {
            builder = null
            if (result && result.ticket)
                login.answerWebPage(result.ticket, result.state)
            else
                login.answerWebPage("", undefined)
        }
    }
    // The web page is made from its file when a sign-in asks for it, not compiled with this screen:
    // the web engine loads only for the sign-ins that use it.
    Component {
        id: webPageComponent
        Loader {
            id: webPage
            signal closeRequested(var result)
            Component.onCompleted: setSource(Qt.resolvedUrl("external/ExternalAuthWebPage.qml"), {
                texts: login.texts,
                url: webSheet.pageUrl,
                allowedHosts: webSheet.pageHosts,
                title: webSheet.pageTitle
            })
            Binding {
                target: webPage.item
                when: webPage.item !== null
                property: "texts"
                value: login.texts
            }
            Connections {
                target: webPage.item
                function onCloseRequested(result) { webPage.closeRequested(result) }
            }
        }
    }
    ManualTicketEntryPage {
        id: manualDialog
        parent: Overlay.overlay
        texts: login.texts
        onFinished: function(ticket) { login.answerManualEntry(ticket) }
    }

    AppBottomSheet {
        id: networkSheet
        objectName: "networkStatusSheet"
        parent: Overlay.overlay
        builder: Component {
            ColumnLayout {
                spacing: 0
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: AppTheme.spaceXxl
                    implicitWidth: 80
                    implicitHeight: 80
                    radius: implicitWidth / 2
                    color: login.hasInternet ? AppTheme.colors.primaryContainer : AppTheme.colors.errorContainer
                    StatusIcon {
                        anchors.centerIn: parent
                        size: AppTheme.iconXxl
                        active: login.hasInternet
                    }
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: AppTheme.spaceXxl
                    text: login.texts.networkStatus
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    font.pixelSize: AppTheme.typeSubtitle
                }
                Label {
                    objectName: "networkStatusText"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: AppTheme.spaceS
                    text: login.texts[login.hasInternet ? "connected" : "disconnected"]
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    color: login.hasInternet ? AppTheme.colors.primary : AppTheme.colors.error
                }
                Label {
                    Layout.fillWidth: true
                    Layout.margins: AppTheme.spaceXxl
                    Layout.topMargin: AppTheme.spaceL
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: login.texts[login.hasInternet ? "connectedNote" : "disconnectedNote"]
                    textFormat: Text.PlainText
                }
            }
        }
    }

    component OutlinedButton: Button {
        id: outlined
        /// A provider id: the button shows that provider's logo instead of its text.
        property string iconProvider
        font.capitalization: Font.MixedCase
        font.weight: Font.Medium
        contentItem: Item {
            readonly property bool showsLogo: outlined.iconProvider.length > 0
            implicitWidth: showsLogo ? 20 : textLabel.implicitWidth
            implicitHeight: showsLogo ? 20 : textLabel.implicitHeight
            opacity: outlined.enabled ? 1 : 0.38
            Label {
                id: textLabel
                anchors.fill: parent
                visible: !parent.showsLogo
                text: outlined.text
                textFormat: Text.PlainText
                font: outlined.font
                color: AppTheme.colors.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
            }
            ProviderIcon {
                anchors.centerIn: parent
                visible: parent.showsLogo
                providerId: outlined.iconProvider
                color: AppTheme.colors.onSurface
            }
        }
        background: Rectangle {
            implicitHeight: 44
            radius: height / 2
            color: outlined.pressed ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
            border.color: AppTheme.colors.outline
        }
    }

    Component {
        id: firstConnectBody
        ColumnLayout {
            spacing: 0
            KeyFingerprintRow {
                Layout.fillWidth: true
                label: login.texts.keySha
                fingerprint: login.promptLiveFingerprint
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spaceL
                wrapMode: Text.Wrap
                text: login.texts.firstConnectNote
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
    Component {
        id: keyChangedBody
        ColumnLayout {
            spacing: 0
            KeyFingerprintRow {
                Layout.fillWidth: true
                label: login.texts.newKeySha
                fingerprint: login.promptLiveFingerprint
            }
            KeyFingerprintRow {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spaceS
                label: login.texts.oldKeySha
                fingerprint: login.promptSavedFingerprint
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spaceL
                wrapMode: Text.Wrap
                text: login.texts.keyChangedNote
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
}
