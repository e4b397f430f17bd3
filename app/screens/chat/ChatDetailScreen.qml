import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.file
import Pellmar.screens.chat

// One chat room: the title with its info, call and essence actions, a group's pinned bar, essence
// strip and enter hint, the messages newest at the bottom (a jump brings one into view and
// flashes it), a retry on a failed load, the back-to-bottom button, the composer's text with its
// send and file buttons, the resend of failed messages and the merged forward's target sheet.
Page {
    id: screen
    objectName: "chatDetailScreen"
    property var router: null
    property var args: ({})
    property string location: ""
    readonly property alias chatState: chat
    background: null

    ChatDetailState {
        id: chat
        objectName: "chatDetailState"
        roomId: screen.args && screen.args.roomId !== undefined ? String(screen.args.roomId) : ""
        window: screen.Window.window
        routeCurrent: !screen.router || screen.location === "" || screen.router.location === screen.location
    }

    // A page pushed over this one covers it: no listeners and no read reports meanwhile.
    function routeCovered() { chat.deactivate() }
    function routeUncovered() { chat.reactivate() }
    // Heard under the page's location, which follows the room the page shows.
    property bool subscribedOnce: false
    function subscribeRoute() {
        AppRouteObserver.unsubscribe(screen)
        if (location !== "")
            AppRouteObserver.subscribe(screen, location)
    }
    Component.onCompleted: {
        subscribedOnce = true
        subscribeRoute()
    }
    onLocationChanged: if (subscribedOnce) subscribeRoute()
    Component.onDestruction: {
        AppRouteObserver.unsubscribe(screen)
        chat.dispose()
    }

    // The chats a selection can go to as one merged-forward message.
    Connections {
        target: chat
        function onMergeTargetRequested() { mergeSheet.open() }
        function onEssenceListRequested(gid, name) {
            essencePage.gid = gid
            essencePage.show(screens.component("GroupEssence"), { gid: gid, pageTitle: name })
        }
    }

    // The chat info page: a message its search found is jumped to.
    function openChatInfo() {
        const summary = chat.roomSummaryMap
        infoPage.show(chatInfo, { roomKey: chat.roomKey, roomName: summary.name || "",
                                  roomPinned: !!summary.pinned, router: screen.router })
    }
    SidePage {
        id: infoPage
        objectName: "chatInfoSidePage"
        onFinished: result => {
            if (result)
                chat.jumpToMessageJson(result)
            chat.chatInfoClosed()
        }
    }
    Component { id: chatInfo; ChatInfoPage {} }
    // The group's essence list; the chat reloads its own when it closes.
    RoutedScreens { id: screens }
    SidePage {
        id: essencePage
        objectName: "essenceSidePage"
        property var gid: 0
        onFinished: chat.essenceListClosed(gid)
    }

    // Every pin of the group; unpinning only for its owner and admins.
    PinnedMessagesSheet {
        id: pinnedSheet
        onAboutToShow: source = chat.pinnedSheet()
        onJumpRequested: mid => chat.scrollToMessage(mid)
        onUnpinRequested: pinId => chat.unpin(pinId)
    }
    AppBottomSheet {
        id: mergeSheet
        objectName: "mergeTargetSheet"
        parent: Overlay.overlay
        // Worked out at each opening: contacts and groups may have come in since.
        property var targets: []
        onAboutToShow: targets = chat.mergeForwardTargets()
        onFinished: result => {
            if (result)
                chat.mergeForwardTo(result.roomKey, result.name)
        }
        builder: Component {
            ColumnLayout {
                id: sheetColumn
                signal closeRequested(var value)
                spacing: 0
                Label {
                    Layout.margins: AppTheme.spaceL
                    text: chat.texts.forwardTitle
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSubtitle
                    font.weight: Font.Medium
                }
                ListView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(contentHeight, screen.height * 0.6)
                    clip: true
                    model: mergeSheet.targets
                    delegate: ItemDelegate {
                        id: targetRow
                        required property var modelData
                        objectName: "mergeTarget_" + modelData.roomKey
                        width: ListView.view.width
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceM
                            IconGlyph {
                                text: targetRow.modelData.isGroup ? MaterialIcons.group : MaterialIcons.person
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            Label {
                                Layout.fillWidth: true
                                text: targetRow.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                            }
                        }
                        onClicked: sheetColumn.closeRequested(modelData)
                    }
                }
            }
        }
    }

    readonly property var roomNotifier: chat.roomState
    readonly property bool selecting: roomNotifier !== null && roomNotifier.selectionMode
    readonly property int selectedCount: roomNotifier !== null ? roomNotifier.selectedKeys.length : 0
    readonly property var selectedKeys: roomNotifier !== null ? roomNotifier.selectedKeys : []
    // Selecting, rows toggle: no hover bar stays.
    onSelectingChanged: if (selecting) MessageHoverBars.hideNow()

    // The one hover bar, the right-click menu and the long-press sheet of the bubbles.
    MessageHoverBar {
        id: hoverBar
        parent: screen.Window.contentItem ? screen.Window.contentItem : screen // qmllint disable type
        chat: chat
        router: screen.router
    }
    MessageContextMenu { id: contextMenu; chat: chat; router: screen.router }
    MessageActionsSheet { id: actionsSheet; chat: chat; router: screen.router }
    // A merged history opens as its own page above the chat.
    function openMergedHistory(bundle) {
        if (screen.router)
            screen.router.push("/forward/history", bundle)
    }
    ShellState { id: layoutClass; width: screen.Window.window ? screen.Window.window.width : screen.width }
    readonly property bool expandedLayout: layoutClass.expanded

    header: ToolBar {
        objectName: "chatDetailHeader"
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spaceS
            ToolButton {
                objectName: "chatDetailExitSelection"
                visible: screen.selecting
                contentItem: IconGlyph { text: MaterialIcons.windowClose; color: AppTheme.colors.onSurfaceVariant }
                ToolTip.visible: hovered
                ToolTip.text: chat.texts.exitSelection
                Accessible.name: chat.texts.exitSelection
                onClicked: chat.exitSelection()
            }
            // Beside the chat list the chat closes; alone it goes back to the list.
            ToolButton {
                objectName: "chatDetailClose"
                visible: !screen.selecting && screen.expandedLayout && screen.router !== null
                contentItem: IconGlyph { text: MaterialIcons.windowClose; color: AppTheme.colors.onSurfaceVariant }
                ToolTip.visible: hovered
                ToolTip.text: chat.texts.close
                Accessible.name: chat.texts.close
                onClicked: {
                    if (!screen.router.canPop || !screen.router.pop())
                        screen.router.go("/chat")
                }
            }
            PageBackButton {
                objectName: "chatDetailBack"
                text: ""
                visible: !screen.selecting && !screen.expandedLayout && screen.router !== null
                onClicked: screen.router.go("/chat")
            }
            Label {
                objectName: "chatDetailSelectionTitle"
                visible: screen.selecting
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceM
                text: chat.selectionTitle(screen.selectedCount)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeSubtitle
                font.weight: Font.Medium
                color: AppTheme.colors.onSurface
            }
            RowLayout {
                visible: !screen.selecting
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceM
                spacing: 12
                Item {
                    objectName: "chatDetailAvatar"
                    visible: chat.hasSummary
                    implicitWidth: 36
                    implicitHeight: 36
                    PresenceAvatar {
                        id: titleAvatar
                        anchors.fill: parent
                        avatarRadius: 18
                        url: chat.avatarFailed ? "" : (chat.avatarUrl || "")
                        icon: chat.isGroup ? MaterialIcons.group : MaterialIcons.person
                        failureLabel: chat.roomKey
                        onLoadFailed: chat.avatarFailed = true
                        uid: chat.isGroup ? null : chat.peerUid
                    }
                    TapHandler {
                        enabled: chat.isGroup
                        onTapped: chat.openGroupProfile(screen.router)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        objectName: "chatDetailTitle"
                        Layout.fillWidth: true
                        text: chat.hasSummary ? chat.title : chat.texts.loadingTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        color: AppTheme.colors.onSurface
                    }
                    Label {
                        objectName: "chatDetailGroupLine"
                        visible: chat.hasSummary && chat.isGroup
                        text: chat.texts.groupChat
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.typeSmall
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
            ToolButton {
                objectName: "chatDetailCall"
                visible: chat.hasSummary && !screen.selecting && !chat.isGroup && chat.roomKey.startsWith("U")
                contentItem: IconGlyph { text: MaterialIcons.videocam; color: AppTheme.colors.onSurfaceVariant }
                ToolTip.visible: hovered
                ToolTip.text: chat.texts.call
                Accessible.name: chat.texts.call
                onClicked: chat.startVideoCall(screen.router)
            }
            ToolButton {
                objectName: "chatDetailEssence"
                visible: chat.hasSummary && !screen.selecting && chat.isGroup && chat.essenceEnabled
                contentItem: IconGlyph { text: MaterialIcons.star; color: AppTheme.colors.onSurfaceVariant }
                Accessible.name: chat.texts.essence
                onClicked: chat.openEssenceList()
            }
            ToolButton {
                objectName: "chatDetailInfo"
                visible: chat.hasSummary && !screen.selecting
                contentItem: IconGlyph { text: MaterialIcons.info; color: AppTheme.colors.onSurfaceVariant }
                Accessible.name: chat.texts.chatInfo
                onClicked: screen.openChatInfo()
            }
        }
    }

    // Until the room's summary is known only the title and a loading view show; the room's
    // subscriptions stand all the same.
    BusyIndicator {
        objectName: "chatDetailTitleLoading"
        anchors.centerIn: parent
        visible: !chat.hasSummary
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: chat.hasSummary

        // The history sync, the loading line, and a group's pinned bar, essence strip and enter hint.
        ChatHeaderStack {
            Layout.fillWidth: true
            AnimatedHeaderSlot {
                Layout.fillWidth: true
                shown: syncState.shown
                SyncStatusBannerState { id: syncState; room: chat.roomKey }
                SyncStatusBanner { width: parent.width; shown: syncState.shown; text: syncState.text }
            }
            AnimatedHeaderSlot {
                Layout.fillWidth: true
                shown: chat.loadingMessages || chat.loadingOlder
                ProgressBar { objectName: "chatDetailLoadingLine"; width: parent.width; implicitHeight: 2; indeterminate: true }
            }
            AnimatedHeaderSlot {
                Layout.fillWidth: true
                shown: chat.showPinnedBar
                PinnedMessageBar {
                    width: parent.width
                    pin: chat.pinnedBar
                    texts: chat.texts
                    onClicked: chat.openPinnedBarMessage()
                    onViewAllRequested: pinnedSheet.open()
                }
            }
            AnimatedHeaderSlot {
                Layout.fillWidth: true
                shown: chat.showEssenceStrip
                EssenceStrip { width: parent.width; label: chat.essenceText; onClicked: chat.openEssenceList() }
            }
            AnimatedHeaderSlot {
                Layout.fillWidth: true
                shown: chat.showEnterHintBanner
                GroupEnterHintBanner {
                    width: parent.width
                    text: chat.groupEnterHint
                    closeLabel: chat.texts.close
                    onDismissed: chat.dismissEnterHint()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            MessageListView {
                id: list
                anchors.fill: parent
                chat: screen.chatState
                selecting: screen.selecting
                selectedKeys: screen.selectedKeys
                onContextMenuRequested: (key, at, selection) => contextMenu.openFor(key, at, selection)
                onActionsSheetRequested: key => { if (!screen.selecting) actionsSheet.openFor(key) }
                onMergedHistoryRequested: bundle => screen.openMergedHistory(bundle)
            }

            MessageListPlaceholder {
                anchors.fill: parent
                rowCount: list.count
                loading: chat.loadingMessages
                loadError: chat.loadError
                emptyTitle: list.listState.texts.emptyTitle + "\n" + list.listState.texts.emptySubtitle
                retryLabel: chat.texts.retry
                onReload: chat.reload()
            }

            SkeletonMessageList {
                objectName: "chatDetailLoading"
                anchors.fill: parent
                readonly property bool running: chat.loadingMessages && list.count === 0 && chat.hasSummary
                visible: running
            }

            RoundButton {
                objectName: "backToBottomButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 12
                anchors.bottomMargin: 8
                // Always built: hidden it is small, transparent and takes no clicks.
                enabled: chat.showBackToBottom
                opacity: chat.showBackToBottom ? 1 : 0
                scale: chat.showBackToBottom ? 1 : 0.8
                Behavior on opacity { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 200 } }
                Behavior on scale { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 200 } }
                contentItem: IconGlyph { text: MaterialIcons.expandMore; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: chat.texts.backToBottom
                Accessible.name: chat.texts.backToBottom
                onClicked: chat.scrollToBottom()
            }
        }

        // Who is typing; the line switches only when the typers change.
        TypingLine {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spaceM
            key: chat.typingKey
            text: chat.typingText
        }

        SelectionActionBar {
            Layout.fillWidth: true
            shown: screen.selecting
            selectedCount: screen.selectedCount
            countText: chat.selectionTitle(screen.selectedCount)
            texts: chat.texts
            onCopyRequested: chat.copySelection()
            onMergeForwardRequested: chat.mergeForwardToPickedTarget()
            onForwardHereRequested: chat.mergeForwardToThisChat()
        }

        // Selecting hides the bars and the composer; its text stays in the screen's state.
        ReconnectBanner {
            Layout.fillWidth: true
            suppressed: screen.selecting
        }
        FailedMessagesBar {
            Layout.fillWidth: true
            visible: !screen.selecting && count > 0
            count: chat.failedCount
            text: chat.failedText
            retryLabel: chat.texts.retryAll
            onRetryAll: chat.retryAll()
        }
        MessageComposer {
            Layout.fillWidth: true
            visible: !screen.selecting
            chat: chat
            router: screen.router
        }
    }
}
