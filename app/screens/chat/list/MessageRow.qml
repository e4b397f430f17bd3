import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// One message of the list: its bubble in the display style, the flash of a jump, the selection
// messageRow of multi-select and the swipe to reply. The delegate is recycled: what must outlive it is
// kept by the list's state under the message's key.
Item {
    id: messageRow
    objectName: "messageBubble"
    required property string key
    required property string localId
    required property string selectionKey
    required property string text
    required property bool isMe
    required property var senderName
    required property var senderAvatar
    required property var senderUid
    required property string status
    required property var mid
    required property string messageType
    required property var fileAttachment
    required property var clientMid
    required property var mergedForward
    required property bool isDeleted
    required property var fileHash
    required property string mediaPath
    required property var mediaMime
    required property var mediaDurationMs
    required property var aspectRatio
    required property var inlineBytes

    property ChatDetailState chat: null
    property var listView: null
    property MessageListState listState: null
    property bool selecting: false
    property var selectedKeys: []
    signal contextMenuRequested(string key, point at, var selection)
    signal actionsSheetRequested(string key)
    signal mergedHistoryRequested(var bundle)

    // Kept fresh for the message shown; a reuse notifies only the facts that differ.
    readonly property MessageRowFacts facts: rowFacts
    MessageRowFacts {
        id: rowFacts
        listState: messageRow.listState
        key: messageRow.key
    }
    readonly property bool hasMid: mid !== null && mid !== undefined
    readonly property bool selected: selecting && selectedKeys.indexOf(selectionKey) >= 0
    readonly property bool flashed: hasMid && chat !== null && chat.highlightedMid === mid
    readonly property var rowController: listView ? listView.controller : null
    // Read when the messageRow is made for its message; recycling asks again.
    property bool animateIn: false
    // The swipe to reply: how far the messageRow is dragged towards the start.
    property real swipeX: 0
    readonly property real swipeThreshold: 0.22

    implicitHeight: Math.max(swipe.height, selectable.minimumHeight)

    function attach() {
        animateIn = listState.takeEntrance(selectionKey)
        bubble.playEntrance(animateIn)
        swipeX = 0
        if (rowController && hasMid)
            rowController.rowBuilt(mid)
    }
    function release() {
        if (rowController && hasMid)
            rowController.rowReleased(mid)
    }
    Component.onCompleted: attach()
    Component.onDestruction: release()
    // A pooled row waits to be reused and shows no message.
    property bool pooled: false
    ListView.onPooled: {
        pooled = true
        MessageHoverBars.forget(bubble.body)
        release()
    }
    ListView.onReused: {
        pooled = false
        attach()
    }

    // The list learns which messages just arrived right after their rows were made.
    Connections {
        target: messageRow.chat
        function onFreshKeysChanged() {
            if (!messageRow.animateIn && messageRow.listState.takeEntrance(messageRow.selectionKey)) {
                messageRow.animateIn = true
                bubble.playEntrance(true)
            }
        }
    }
    Connections {
        target: messageRow.rowController
        function onRevealRequested(mid, alignment, animate) {
            if (mid === messageRow.mid)
                messageRow.listView.revealItem(messageRow, alignment, animate)
        }
    }

    // A message a jump brought into view pulses; made anew for each jump.
    Loader {
        objectName: "messageFlash"
        anchors.fill: parent
        active: messageRow.flashed
        sourceComponent: HighlightFlash { active: true; pulseCount: 3; pulseDuration: 420 }
    }

    Item {
        id: swipe
        objectName: "swipe-" + messageRow.selectionKey
        width: messageRow.width
        height: bubble.implicitHeight
        // Built only while a swipe is under way.
        Loader {
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spaceXxl
            anchors.verticalCenter: parent.verticalCenter
            active: messageRow.swipeX < 0
            sourceComponent: IconGlyph {
                objectName: "swipeReplyIcon"
                opacity: Math.min(1, -messageRow.swipeX / (messageRow.width * messageRow.swipeThreshold))
                text: MaterialIcons.reply
                color: AppTheme.colors.primary
            }
        }
        MessageBubble {
            id: bubble
            x: messageRow.swipeX + selectable.leadWidth
            width: messageRow.width - selectable.leadWidth
            row: messageRow
            chat: messageRow.chat
            listState: messageRow.listState
            onContextMenuRequested: (key, at, selection) => messageRow.contextMenuRequested(key, at, selection)
            onActionsSheetRequested: key => messageRow.actionsSheetRequested(key)
            onMergedHistoryRequested: bundle => messageRow.mergedHistoryRequested(bundle)
        }
    }

    // Desktop only, never while selecting and never on a recalled message: a drag from the end
    // towards the start past 22 % of the messageRow replies, and the messageRow slides back.
    DragHandler {
        id: swipeDrag
        objectName: "swipeDrag"
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        enabled: !messageRow.selecting && !messageRow.isDeleted && Qt.platform.os !== "android" && Qt.platform.os !== "ios"
        onTranslationChanged: if (active) messageRow.swipeX = Math.min(0, translation.x)
        onActiveChanged: {
            if (active)
                return
            if (-messageRow.swipeX >= messageRow.width * messageRow.swipeThreshold && messageRow.chat)
                messageRow.chat.runMessageAction(messageRow.key, "reply")
            swipeBack.start()
        }
    }
    NumberAnimation {
        id: swipeBack
        target: messageRow
        property: "swipeX"
        to: 0
        duration: Motion.durationOf(150)
        easing.type: Easing.OutCubic
    }

    SelectableRow {
        id: selectable
        anchors.fill: parent
        selectionMode: messageRow.selecting
        selected: messageRow.selected
        onToggled: if (messageRow.chat && messageRow.chat.roomState) messageRow.chat.roomState.toggleSelection(messageRow.selectionKey)
    }
}
