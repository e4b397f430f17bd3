import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtWebEngine
import QtWebChannel
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.auth

// The server's web captcha page, full screen: the page hands its token to "captchaDone",
// taken only from the chat server's own origin. `finished(token)`: empty when closed without one.
Popup {
    id: sheet
    objectName: "captchaSheet"
    required property url url
    property string closeLabel: "Close"
    signal finished(string token)

    parent: Overlay.overlay
    x: 0
    // Below the window's own title bar, which stays usable: the page is not modal, it covers the rest.
    y: AppTheme.titleBarHeight
    width: parent ? parent.width : 800
    height: parent ? parent.height - AppTheme.titleBarHeight : 600
    modal: false
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: AppTheme.colors.surface }

    QtObject {
        id: priv
        property string token: ""
    }
    CaptchaSheetState {
        id: captchaState
        onTokenReceived: function(token) {
            priv.token = token
            sheet.close()
        }
    }
    WebHostBridge {
        id: bridge
        WebChannel.id: "pellmarHost" // qmllint disable
        allowedOrigin: sheet.url
        handlers: ["captchaDone"]
        onHandlerCalled: function(name, argument) { captchaState.onCaptchaDone(argument) }
    }
    onClosed: {
        captchaState.markClosed()
        finished(priv.token)
    }

    contentItem: ColumnLayout {
        spacing: 0
        ToolBar {
            Layout.fillWidth: true
            background: Rectangle { color: AppTheme.colors.surface }
            ToolButton {
                objectName: "captchaClose"
                text: MaterialIcons.windowClose
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: sheet.closeLabel
                onClicked: sheet.close()
            }
        }
        Label {
            objectName: "captchaError"
            visible: captchaState.errorText !== ""
            Layout.fillWidth: true
            padding: AppTheme.spaceM
            wrapMode: Text.Wrap
            text: captchaState.errorText
            textFormat: Text.PlainText
            color: AppTheme.colors.error
        }
        WebEngineView {
            id: view
            objectName: "captchaWebView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            profile: WebSheetSupport.profile // qmllint disable
            webChannel: WebChannel { registeredObjects: [bridge] }
            webChannelWorld: WebSheetSupport.hostWorld // qmllint disable
            onLoadingChanged: function(info) {
                if (info.status === WebEngineView.LoadFailedStatus)
                    captchaState.loadFailed(info.url, info.errorCode, info.errorString)
            }
            Component.onCompleted: {
                userScripts.collection = WebSheetSupport.hostScripts(["captchaDone"]) // qmllint disable
                url = sheet.url
            }
        }
    }
}
