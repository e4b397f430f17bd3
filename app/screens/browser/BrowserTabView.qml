import QtQuick
import QtWebEngine
import Pellmar.shell
import Pellmar.screens.browser

// One tab's page. It lives in BrowserViewHost for the whole run (also while the screen is closed)
// and reports its events to the mounted screen; a screen that is gone hears nothing. It holds no
// bridge object: the page's world never sees the app, and the theme colour is read from a script
// world of its own after each load.
WebEngineView {
    id: view
    objectName: "browserTabView_" + tabId
    required property int tabId
    required property string viewKey
    required property string startUrl
    property bool darkMode: false
    property bool linkClicked: false
    readonly property var screen: BrowserViewHost.screen

    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    settings.javascriptCanOpenWindows: true
    settings.javascriptCanAccessClipboard: false
    settings.allowRunningInsecureContent: screen ? screen.mixedContentAllowed : false

    Component.onCompleted: {
        if (screen)
            screen.setTabController(tabId, viewKey, view)
        if (startUrl !== "about:blank")
            url = startUrl
    }
    onScreenChanged: if (screen) screen.setTabController(tabId, viewKey, view)

    function report(loading, progress, failed) {
        if (screen)
            // Read here, not through a binding: a title-changed handler may run before such a
            // binding has caught up, and the tab would keep the title before.
            screen.onTabStateChanged(tabId, title === "" ? null : title, String(url), loading, progress, failed)
    }
    // The controller's own calls, used by the screen.
    function pmLoad(address) { url = address }
    function pmFind(text, backward) {
        findText(text, backward ? WebEngineView.FindBackward : 0)
    }
    function pmClearFind() { findText("") }
    function readThemeColor() {
        runJavaScript(BrowserViewHost.themeColorScript(), WebEngineScript.ApplicationWorld, function(content) {
            if (view.screen && typeof content === "string")
                view.screen.onTabThemeColor(view.tabId, content)
        })
    }

    Timer {
        id: secondLook
        interval: 600
        onTriggered: view.readThemeColor()
    }

    onLoadingChanged: function(info) {
        if (info.status === WebEngineView.LoadStartedStatus) {
            report(true, 0, false)
            return
        }
        if (info.status === WebEngineView.LoadFailedStatus && info.errorCode !== -3) {
            if (screen)
                screen.onTabLoadError(tabId, info.errorString + " (" + info.errorCode + ")")
            report(false, loadProgress, true)
            return
        }
        report(false, 100, false)
        readThemeColor()
        secondLook.restart()
        if (darkMode)
            runJavaScript(BrowserViewHost.darkSchemeScript(), WebEngineScript.ApplicationWorld)
    }
    onLoadProgressChanged: if (loadProgress < 100) report(true, loadProgress, false)
    onTitleChanged: report(loading, loadProgress, false)
    onUrlChanged: report(loading, loadProgress, false)

    onNavigationRequested: function(request) {
        const verdict = BrowserViewHost.navigation(request.url,
                                                   request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation)
        if (verdict.allow)
            return
        request.action = WebEngineNavigationRequest.IgnoreRequest
        if (verdict.load !== "")
            url = verdict.load
        else if (verdict.external !== "" && screen)
            screen.onTabExternalLink(tabId, verdict.external, String(url))
    }
    onNewWindowRequested: function(request) {
        if (screen && request.requestedUrl.toString() !== "")
            screen.onTabNewWindow(request.requestedUrl.toString())
    }
    onContextMenuRequested: function(request) {
        request.accepted = true
        if (!screen)
            return
        const image = request.mediaType === ContextMenuRequest.MediaTypeImage
        const link = request.linkUrl.toString()
        if (image)
            screen.onTabLongPress(link !== "" ? 8 : 5, request.mediaUrl.toString())
        else if (link !== "")
            screen.onTabLongPress(7, link)
    }
    onRenderProcessTerminated: function(status, code) {
        if (screen)
            screen.onTabCrashed(tabId)
    }
    onFindTextFinished: function(result) {
        if (screen)
            screen.onTabFindResult(tabId, Math.max(0, result.activeMatch - 1), result.numberOfMatches, true)
    }
    // Page dialogs: titled with the page's host, answered as the page expects.
    onJavaScriptDialogRequested: function(request) {
        request.accepted = true
        const isConfirm = request.type === JavaScriptDialogRequest.DialogTypeConfirm
        if (request.type !== JavaScriptDialogRequest.DialogTypeAlert && !isConfirm) {
            request.dialogReject()
            return
        }
        const texts = screen ? screen.texts : ({ cancel: "Cancel", confirm: "Confirm" })
        const actions = isConfirm ? [{ label: texts.cancel, value: false }, { label: texts.confirm, value: true, isPrimary: true }]
                                  : [{ label: texts.confirm, value: true }]
        Alerts.show({ title: BrowserViewHost.pageDialogTitle(String(url)), message: request.message || " ",
                      actions: actions }).then(function(answer) {
            if (!isConfirm || answer === true)
                request.dialogAccept()
            else
                request.dialogReject()
        })
    }
}
