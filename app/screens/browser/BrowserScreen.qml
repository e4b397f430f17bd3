import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.browser

// The in-app browser: tab strip, address bar, the tabs' pages (each kept alive in
// BrowserViewHost), find bar and action bar. The tabs outlive the screen.
Page {
    id: screen
    objectName: "browserScreen"
    property var router: null
    property var args: ({})
    readonly property alias browserState: browser
    readonly property var texts: browser.texts
    readonly property bool darkBar: browser.barColor.hslLightness <= 0.5
    readonly property color ink: darkBar ? "white" : Qt.rgba(0, 0, 0, 221 / 255)

    BrowserScreenState {
        id: browser
        initialUrl: typeof screen.args.initialUrl === "string" ? screen.args.initialUrl : ""
        onLeaveRequested: if (screen.router) screen.router.pop()
        onRouteRequested: function(route) { if (screen.router) screen.router.push(route) }
        onFocusAddressRequested: addressField.forceActiveFocus()
        onClearDataRequested: clearDialog.open()
    }
    Component.onCompleted: browser.start()

    // Back, Escape and Alt+Left go through the screen's own back handling first.
    function interceptBack() { return browser.handleBack() }

    header: ColumnLayout {
        spacing: 0
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 48
            color: browser.barColor
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                ListView {
                    objectName: "tabStrip"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    orientation: ListView.Horizontal
                    spacing: 4
                    clip: true
                    model: browser.tabs
                    delegate: BrowserTabChip {
                        required property int index
                        required property int tabId
                        objectName: "tabChip_" + index
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        isActive: index === browser.currentIndex
                        inactiveColor: screen.ink
                        closeText: screen.texts.closeTab
                        onSelected: browser.selectTab(index)
                        onClosed: browser.closeTabById(tabId)
                    }
                }
                ToolButton {
                    objectName: "newTabButton"
                    text: MaterialIcons.add
                    font.family: MaterialIcons.family
                    palette.buttonText: screen.ink
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: screen.texts.newTab
                    onClicked: browser.openInNewTab("about:blank")
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 52
            color: browser.barColor
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                ToolButton {
                    objectName: "backButton"
                    text: MaterialIcons.arrowBack
                    font.family: MaterialIcons.family
                    palette.buttonText: screen.ink
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: screen.texts.back
                    onClicked: browser.goBack()
                }
                ToolButton {
                    objectName: "forwardButton"
                    text: MaterialIcons.arrowBack
                    font.family: MaterialIcons.family
                    rotation: 180
                    palette.buttonText: screen.ink
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: screen.texts.forward
                    onClicked: browser.goForward()
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: 36
                    Rectangle {
                        visible: !browser.addressBar.editing
                        anchors.fill: parent
                        radius: 18
                        color: Qt.rgba(screen.ink.r, screen.ink.g, screen.ink.b, 0.08)
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            IconGlyph {
                                text: browser.currentHasError ? MaterialIcons.error : MaterialIcons.lock
                                color: browser.currentHasError ? AppTheme.colors.error : screen.ink
                            }
                            Label {
                                objectName: "addressDisplay"
                                Layout.fillWidth: true
                                text: browser.displayUrl
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: screen.ink
                            }
                        }
                        MouseArea {
                            objectName: "addressDisplayArea"
                            anchors.fill: parent
                            onClicked: {
                                addressField.text = browser.currentUrl === "about:blank" ? "" : browser.currentUrl
                                browser.beginEditing()
                            }
                        }
                    }
                    TextField {
                        id: addressField
                        objectName: "addressField"
                        visible: browser.addressBar.editing
                        anchors.fill: parent
                        Accessible.name: placeholderText
                        placeholderText: screen.texts.addressHint
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        onTextEdited: browser.addressBar.onAddressChanged(text)
                        onAccepted: browser.addressBar.submitAddress(text)
                    }
                }
                ToolButton {
                    objectName: "goButton"
                    visible: browser.addressBar.editing
                    text: MaterialIcons.chevronRight
                    font.family: MaterialIcons.family
                    palette.buttonText: screen.ink
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: screen.texts.go
                    onClicked: browser.addressBar.submitAddress(addressField.text)
                }
                ToolButton {
                    objectName: "reloadButton"
                    text: browser.currentLoading ? MaterialIcons.windowClose : MaterialIcons.refresh
                    font.family: MaterialIcons.family
                    palette.buttonText: screen.ink
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: browser.currentLoading ? screen.texts.stop : screen.texts.refresh
                    onClicked: browser.reloadOrStop()
                }
                ToolButton {
                    objectName: "pageMenuButton"
                    text: "\u22ee"
                    palette.buttonText: screen.ink
                    onClicked: pageMenu.open()
                    Menu {
                        id: pageMenu
                        objectName: "pageMenu"
                        Repeater {
                            model: [["copy", "copyLink"], ["bookmarks", "bookmarks"], ["history", "history"],
                                    ["find", "findOnPage"], ["share", "share"], ["external", "openExternal"],
                                    ["cleardata", "clearData"]]
                            MenuItem {
                                required property var modelData
                                objectName: "menu_" + modelData[0]
                                text: screen.texts[modelData[1]]
                                onTriggered: browser.onMenuAction(modelData[0])
                            }
                        }
                        MenuSeparator { }
                        MenuItem {
                            objectName: "menu_exit"
                            text: screen.texts.exit
                            onTriggered: browser.onMenuAction("exit")
                        }
                    }
                }
            }
        }
        ListView {
            objectName: "suggestionList"
            visible: browser.addressBar.editing && count > 0
            Layout.fillWidth: true
            implicitHeight: Math.min(contentHeight, 240)
            model: browser.addressBar.suggestions
            delegate: ItemDelegate {
                objectName: "suggestion"
                width: ListView.view.width
                text: model.text
                onClicked: browser.addressBar.chooseSuggestion(model.text)
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
    }

    // The page area: every tab's view stays alive; only the current one is visible.
    Item {
        id: pages
        anchors.fill: parent
        Repeater {
            model: browser.tabs
            delegate: Item {
                id: slot
                required property int index
                required property int tabId
                required property string viewKey
                required property string keepAliveId
                required property string url
                objectName: "pageSlot_" + index
                anchors.fill: parent
                // Stacked rather than hidden: the engine crashes when the page process of a hidden
                // view dies. The current tab lies on top and alone takes input.
                z: index === browser.currentIndex ? 1 : 0
                enabled: index === browser.currentIndex
                property Item view: null
                property bool built: false
                function place() {
                    // Not before every required property is in: they arrive one by one.
                    if (!built || !browser.webSettingsReady)
                        return
                    view = BrowserViewHost.attachView(keepAliveId, tabViewComponent, slot,
                        { tabId: tabId, viewKey: viewKey, startUrl: url, darkMode: AppTheme.dark })
                    if (view)
                        view.anchors.fill = slot
                }
                onKeepAliveIdChanged: place()
                Component.onCompleted: { built = true; place() }
                Connections {
                    target: browser
                    function onWebSettingsChanged() { if (!slot.view) slot.place() }
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24; height: 24
                    visible: !browser.webSettingsReady
                    running: visible
                }
            }
        }
        Component {
            id: tabViewComponent
            BrowserTabView { }
        }
        // The start page over a blank tab.
        Rectangle {
            objectName: "startPage"
            anchors.fill: parent
            visible: browser.tabCount > 0 && browser.currentUrl === "about:blank" && !browser.currentLoading
                     && !browser.currentHasError
            color: AppTheme.colors.surface
            ColumnLayout {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 48
                width: Math.min(560, parent.width - 32)
                spacing: 12
                IconGlyph { Layout.alignment: Qt.AlignHCenter; text: MaterialIcons.language; font.pixelSize: 56 }
                ItemDelegate {
                    objectName: "startSearchBox"
                    Layout.fillWidth: true
                    text: screen.texts.searchBox
                    onClicked: { addressField.text = ""; browser.beginEditing() }
                }
                Label { text: screen.texts.recent; textFormat: Text.PlainText; font.bold: true }
                Repeater {
                    model: browser.recentHistory
                    ItemDelegate {
                        required property var modelData
                        required property int index
                        objectName: "recentEntry_" + index
                        Layout.fillWidth: true
                        contentItem: RowLayout {
                            LetterAvatar { title: modelData.title; address: modelData.url }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label { Layout.fillWidth: true; text: modelData.title || modelData.url; textFormat: Text.PlainText; elide: Text.ElideRight }
                                Label { Layout.fillWidth: true; text: modelData.url; textFormat: Text.PlainText; elide: Text.ElideRight; opacity: 0.7 }
                            }
                        }
                        onClicked: browser.openInNewTab(modelData.url)
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Button { objectName: "startBookmarks"; text: screen.texts.bookmarks; onClicked: browser.openLibrary("/browser/bookmarks") }
                    Button { objectName: "startHistory"; text: screen.texts.history; onClicked: browser.openLibrary("/browser/history") }
                }
            }
        }
        ProgressBar {
            objectName: "pageProgress"
            anchors.top: parent.top
            width: parent.width
            height: 2
            visible: browser.currentLoading
            value: browser.currentProgress ? browser.currentProgress.value : 0
        }
        // The error page over a tab whose page failed.
        Rectangle {
            objectName: "errorPage"
            anchors.fill: parent
            visible: browser.currentHasError
            color: AppTheme.colors.surface
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 48)
                spacing: 12
                IconGlyph { Layout.alignment: Qt.AlignHCenter; text: MaterialIcons.errorOutline; font.pixelSize: 48; color: AppTheme.colors.error }
                Label { Layout.alignment: Qt.AlignHCenter; text: screen.texts.loadFailed; textFormat: Text.PlainText; font.bold: true }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    visible: browser.currentUrl !== "" && browser.currentUrl !== "about:blank"
                    text: browser.currentUrl
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                }
                Button {
                    objectName: "errorDetailsToggle"
                    Layout.alignment: Qt.AlignHCenter
                    visible: browser.currentErrorText !== ""
                    flat: true
                    checkable: true
                    text: screen.texts.errorDetails
                }
                TextEdit {
                    Layout.fillWidth: true
                    visible: browser.currentErrorText !== "" && parent.children[4].checked
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    horizontalAlignment: TextEdit.AlignHCenter
                    font.family: "monospace"
                    font.pixelSize: 11
                    color: AppTheme.colors.onSurface
                    text: browser.currentErrorText
                    textFormat: TextEdit.PlainText
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Button { objectName: "errorRetry"; text: screen.texts.retry; onClicked: browser.retry() }
                    Button {
                        objectName: "errorExternal"
                        visible: browser.currentUrl !== "about:blank"
                        text: screen.texts.openExternal
                        onClicked: browser.toggleAlwaysExternalNow(browser.currentUrl)
                    }
                }
            }
        }
        EmptyStateView {
            objectName: "allTabsClosed"
            anchors.fill: parent
            visible: browser.tabCount === 0
            title: screen.texts.allClosed
            action: Button { text: screen.texts.newTab; onClicked: browser.openInNewTab("about:blank") }
        }
        // The screen's own message bar (4 s).
        Rectangle {
            objectName: "browserMessage"
            visible: browser.message !== ""
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottomMargin: 16
            width: Math.min(messageLabel.implicitWidth + 32, parent.width - 32)
            height: messageLabel.implicitHeight + 20
            radius: 8
            color: AppTheme.colors.inverseSurface
            Label {
                id: messageLabel
                anchors.centerIn: parent
                width: parent.width - 32
                wrapMode: Text.Wrap
                text: browser.message
                textFormat: Text.PlainText
                color: AppTheme.colors.onInverseSurface
            }
        }
    }

    footer: ColumnLayout {
        spacing: 0
        Rectangle {
            objectName: "findBar"
            visible: browser.findBarVisible
            Layout.fillWidth: true
            implicitHeight: 48
            color: browser.barColor
            RowLayout {
                anchors.fill: parent
                ToolButton {
                    objectName: "findClose"
                    text: MaterialIcons.windowClose
                    font.family: MaterialIcons.family
                    onClicked: { findField.text = ""; browser.toggleFindBar() }
                }
                TextField {
                    id: findField
                    objectName: "findField"
                    Layout.fillWidth: true
                    Accessible.name: placeholderText
                    placeholderText: screen.texts.findHint
                    onTextEdited: browser.onFindChanged(text)
                    onVisibleChanged: if (visible) { text = ""; forceActiveFocus() }
                }
                Label { objectName: "findCounter"; text: browser.findCounter; textFormat: Text.PlainText; color: screen.ink }
                ToolButton { objectName: "findPrevious"; text: "\u25b2"; onClicked: browser.findNext(true) }
                ToolButton { objectName: "findNext"; text: "\u25bc"; onClicked: browser.findNext(false) }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 48
            color: browser.barColor
            RowLayout {
                anchors.fill: parent
                Repeater {
                    model: [["barNewTab", MaterialIcons.add, "newTab"], ["barFind", MaterialIcons.search, "findOnPage"],
                            ["barShare", MaterialIcons.openInNew, "share"], ["barExternal", MaterialIcons.openInBrowser, "openExternal"]]
                    ToolButton {
                        required property var modelData
                        objectName: modelData[0]
                        Layout.fillWidth: true
                        text: modelData[1]
                        font.family: MaterialIcons.family
                        palette.buttonText: screen.ink
                        ToolTip.visible: hovered
                        Accessible.name: ToolTip.text
                        ToolTip.text: screen.texts[modelData[2]]
                        onClicked: {
                            if (modelData[0] === "barNewTab") browser.openInNewTab("about:blank")
                            else if (modelData[0] === "barFind") browser.showFindBar()
                            else if (modelData[0] === "barShare") browser.shareCurrentPage()
                            else browser.toggleAlwaysExternalNow(browser.currentUrl)
                        }
                    }
                }
                ToolButton {
                    objectName: "barBookmark"
                    Layout.fillWidth: true
                    text: browser.bookmarked ? "\u2605" : "\u2606"
                    palette.buttonText: screen.ink
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: browser.bookmarked ? screen.texts.removeBookmark : screen.texts.addBookmark
                    onClicked: browser.toggleBookmarkNow()
                }
            }
        }
    }

    // The clear-data dialog: choices live only while it is open.
    Dialog {
        id: clearDialog
        objectName: "clearDataDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: screen.texts.clearData
        property int range: 0
        onAboutToShow: { range = 0; historyBox.checked = true; cookiesBox.checked = false; cacheBox.checked = true }
        ColumnLayout {
            Label { text: screen.texts.clearText; textFormat: Text.PlainText; wrapMode: Text.Wrap; Layout.fillWidth: true }
            Repeater {
                model: ["browserClearDataRangeHour", "browserClearDataRangeDay", "browserClearDataRangeWeek", "browserClearDataRangeAll"]
                RadioButton {
                    required property int index
                    required property string modelData
                    objectName: "clearRange_" + index
                    text: screen.texts[modelData]
                    checked: clearDialog.range === index
                    onClicked: clearDialog.range = index
                }
            }
            MenuSeparator { Layout.fillWidth: true }
            CheckBox { id: historyBox; objectName: "clearHistoryBox"; text: screen.texts.clearHistoryRow }
            CheckBox { id: cookiesBox; objectName: "clearCookiesBox"; text: screen.texts.clearCookiesRow + "\n" + screen.texts.clearCookiesNote }
            CheckBox { id: cacheBox; objectName: "clearCacheBox"; text: screen.texts.clearCacheRow }
        }
        footer: DialogButtonBox {
            Button { objectName: "clearCancel"; text: screen.texts.cancel; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "clearConfirm"
                text: screen.texts.clear
                Material.background: AppTheme.colors.error
                Material.foreground: AppTheme.colors.onError
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: browser.clearBrowsingDataNow(range, historyBox.checked, cookiesBox.checked, cacheBox.checked)
    }
}
