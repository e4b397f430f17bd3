import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtWebEngine
import QtWebChannel
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.auth

// The in-app sign-in page (bridge mode), as the content of a bottom sheet: the platform's page
// hands the ticket to "pellmarAuthDone". Closes with {ticket, state} or without a result.
ColumnLayout {
    id: page
    objectName: "externalAuthWebPage"
    required property var texts
    required property url url
    property var allowedHosts: []
    property string title
    signal closeRequested(var result)

    spacing: 0
    implicitHeight: (Overlay.overlay ? Overlay.overlay.height : 800) * 0.9

    ExternalAuthPageState {
        id: pageState
        url: page.url
        allowedHosts: page.allowedHosts
        onTicketReceived: function(ticket, state) {
            // Wiped before the ticket leaves: the next sign-in starts without this one's session.
            if (view.visible)
                view.runJavaScript(WebSheetSupport.clearStorageScript())
            WebSheetSupport.clearData()
            page.closeRequested({ ticket: ticket, state: state })
        }
    }
    WebHostBridge {
        id: bridge
        WebChannel.id: "pellmarHost" // qmllint disable
        allowedOrigin: page.url
        handlers: ["pellmarAuthDone"]
        onHandlerCalled: function(name, argument) { pageState.onTicketMessage(argument) }
    }
    Component.onDestruction: pageState.markClosed()

    // Header: the title, the host now shown (leaving the authorised domains is visible), close.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spaceL
        Layout.topMargin: AppTheme.spaceM
        Layout.rightMargin: AppTheme.spaceS
        Layout.bottomMargin: AppTheme.spaceS
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "externalAuthTitle"
                Layout.fillWidth: true
                text: page.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
            }
            Label {
                objectName: "externalAuthHost"
                Layout.fillWidth: true
                text: pageState.shownHost
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: AppTheme.typeSmall
                color: pageState.outsideAllowed ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
            }
        }
        ToolButton {
            objectName: "externalAuthClose"
            text: MaterialIcons.windowClose
            font.family: MaterialIcons.family
            font.pixelSize: AppTheme.iconM
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: page.texts.webClose
            onClicked: page.closeRequested(undefined)
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
    Pane {
        objectName: "blockedBanner"
        visible: pageState.blockedUrl !== ""
        Layout.fillWidth: true
        leftPadding: AppTheme.spaceL
        rightPadding: AppTheme.spaceL
        topPadding: AppTheme.spaceS
        bottomPadding: AppTheme.spaceS
        background: Rectangle { color: AppTheme.colors.surfaceContainer }
        Label {
            objectName: "blockedBannerText"
            width: parent.width
            wrapMode: Text.WrapAnywhere
            font.pixelSize: AppTheme.typeSmall
            text: page.texts.webBlocked + pageState.blockedUrl
            textFormat: Text.PlainText
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        WebEngineView {
            id: view
            objectName: "externalAuthWebView"
            anchors.fill: parent
            visible: pageState.loadError === ""
            profile: WebSheetSupport.profile // qmllint disable
            webChannel: WebChannel { registeredObjects: [bridge] }
            webChannelWorld: WebSheetSupport.hostWorld // qmllint disable
            settings.javascriptCanOpenWindows: false
            // Every address of another scheme is put to the navigation rules (and refused there),
            // with or without a click.
            settings.unknownUrlSchemePolicy: WebEngineSettings.AllowAllUnknownUrlSchemes
            onNavigationRequested: function(request) {
                if (!pageState.allowNavigation(request.url, request.isMainFrame))
                    request.reject()
            }
            onNewWindowRequested: function(request) { request.openIn(view) }
            onUrlChanged: pageState.setCurrentUrl(url)
            onLoadingChanged: function(info) {
                if (info.status === WebEngineView.LoadFailedStatus)
                    pageState.loadFailed(info.url, info.errorCode, info.errorString)
            }
            Component.onCompleted: {
                userScripts.collection = WebSheetSupport.hostScripts(["pellmarAuthDone"]) // qmllint disable
                url = page.url
            }
        }
        ColumnLayout {
            objectName: "externalAuthLoadError"
            visible: pageState.loadError !== ""
            anchors.centerIn: parent
            width: parent.width - 2 * AppTheme.spaceXxl
            IconGlyph {
                Layout.alignment: Qt.AlignHCenter
                text: MaterialIcons.error
                color: AppTheme.colors.error
                size: AppTheme.iconXxl
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spaceM
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: pageState.loadError
                textFormat: Text.PlainText
            }
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
    AppButton {
        objectName: "webPageManualTicket"
        Layout.leftMargin: AppTheme.spaceL
        Layout.topMargin: AppTheme.spaceXs
        Layout.bottomMargin: AppTheme.spaceS
        kind: "text"
        text: MaterialIcons.confirmationNumber + "  " + page.texts.pickerManual
        onClicked: manual.open()
    }
    ManualTicketEntryPage {
        id: manual
        parent: Overlay.overlay
        texts: page.texts
        onFinished: function(ticket) {
            if (ticket === "")
                return
            if (view.visible)
                view.runJavaScript(WebSheetSupport.clearStorageScript())
            WebSheetSupport.clearData()
            pageState.markClosed()
            page.closeRequested({ ticket: ticket, state: undefined })
        }
    }
}
