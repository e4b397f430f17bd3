import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The room's messages, newest at the bottom: one MessageRow per message in the display style of
// the setting, the peers' uploads in progress after the newest. The scroll controller of the
// room reads where the list stands and moves it; a jump reaches a row that is not built by index.
ListView {
    id: list
    objectName: "messageList"
    property ChatDetailState chat: null
    property bool selecting: false
    property var selectedKeys: []
    readonly property alias listState: listFacts
    signal contextMenuRequested(string key, point at, var selection)
    signal actionsSheetRequested(string key)
    signal mergedHistoryRequested(var bundle)

    MessageListState { id: listFacts; chat: list.chat }

    clip: true
    verticalLayoutDirection: ListView.BottomToTop
    cacheBuffer: 400
    topMargin: 8
    bottomMargin: 8
    reuseItems: true
    // No current row: the view's unseen highlight would chase it with an animation after every
    // change, keeping the window drawing, and the current row would never be reused.
    currentIndex: -1
    model: chat ? chat.newestFirst : null
    readonly property var controller: chat && chat.roomState ? chat.roomState.scrollController : null
    // contentY with the newest message at the lower edge; worked out on each use, as a binding
    // may not have caught up inside the change handlers below.
    function newestY() { return originY + contentHeight + bottomMargin - height }
    // To the newest message, its padding below it included (the view's own move leaves it out).
    function showNewest() {
        positionViewAtBeginning()
        contentY = newestY()
    }

    // The scroll rules read where the list stands: pixels from the newest message, and how far
    // the oldest loaded one lies (0 or less while the list cannot scroll).
    function report() {
        if (!controller)
            return
        controller.maxExtent = contentHeight + topMargin + bottomMargin - height
        // The content height is an estimate while rows of other heights are unbuilt: at the
        // list's end is at the newest message, whatever the estimate says.
        controller.offset = atYEnd ? 0 : newestY() - contentY
        controller.viewportHeight = height
        controller.hasPosition = true
        // Past the end counts only at the end: while rows build, the height estimate can put
        // the newest end far above a list that stands in the middle. While a stick to the newest
        // message is due, or a move there runs, that stick or move decides: inside a layout the
        // origin moves before the content height does, so the newest end read there can lie
        // thousands of pixels off.
        if (!stickPending && !(moveAnimation.running && moveToNewest))
            onNewest = atYEnd || Math.abs(newestY() - contentY) <= 1
    }
    // A built row in view with its middle at `alignment` of the height from the top.
    function revealItem(item, alignment, animate) {
        const top = originY - topMargin
        const bottom = top + Math.max(0, contentHeight + topMargin + bottomMargin - height)
        const y = Math.max(top, Math.min(bottom, item.y + item.height / 2 - alignment * height))
        moveAnimation.stop()
        leaveNewest()
        if (animate && AppTheme.animationsEnabled) {
            revealAnimation.to = y
            revealAnimation.start()
        } else {
            contentY = y
        }
    }
    onContentYChanged: report()
    // The wheel moves the list by whole steps at once, like any desktop list: the flick a notch
    // would start is too slow to leave a message taller than the view, and its pull back to the
    // newest message could undo it.
    readonly property real wheelStep: 60 // three lines a notch
    function scrollByWheel(dy) {
        const top = originY - topMargin
        const bottom = Math.max(top, newestY())
        const y = Math.max(top, Math.min(bottom, contentY - dy))
        if (y === contentY)
            return
        moveAnimation.stop()
        revealAnimation.stop()
        if (y < contentY)
            leaveNewest()
        contentY = y
    }
    WheelHandler {
        objectName: "messageListWheel"
        target: null
        onWheel: event => {
            const dy = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * list.wheelStep
            list.scrollByWheel(dy)
            event.accepted = true
        }
    }
    // Rows built at the newest end settle their heights a moment after the list got there: a
    // list that stood on the newest message stays on it. A new list starts there.
    property bool onNewest: true
    property bool stickPending: false
    property real stickFromY: 0
    function keepOnNewest() {
        if (onNewest && !moving && !revealAnimation.running && !stickPending) {
            stickPending = true
            stickFromY = contentY
            Qt.callLater(stickToNewest)
        }
    }
    // Only when nothing moved the list meanwhile (a jump, a scroll); a move to the newest message
    // lands there itself.
    function stickToNewest() {
        if (!stickPending)
            return
        stickPending = false
        if (!moving && Math.abs(contentY - stickFromY) < 1 && !(moveAnimation.running && moveToNewest))
            showNewest()
        report()
    }
    // A jump or a move elsewhere: the list no longer stands on the newest message.
    function leaveNewest() {
        onNewest = false
        stickPending = false
    }
    onContentHeightChanged: {
        keepOnNewest()
        report()
    }
    onHeightChanged: report()
    onOriginYChanged: {
        keepOnNewest()
        report()
    }
    onControllerChanged: report()

    Connections {
        target: list.controller
        function onMoveRequested(offset, animate) {
            moveAnimation.stop()
            const target = list.newestY() - offset
            list.moveToNewest = offset <= 0
            if (offset > 0)
                list.leaveNewest()
            if (offset <= 0 && !(animate && AppTheme.animationsEnabled)) {
                list.showNewest()
                list.onNewest = true
            } else if (animate && AppTheme.animationsEnabled) {
                moveAnimation.to = target
                moveAnimation.start()
            } else {
                list.contentY = target
            }
        }
        function onRowRevealRequested(row, alignment, animate) {
            list.leaveNewest()
            list.positionViewAtIndex(row, ListView.Center)
        }
    }
    NumberAnimation {
        id: revealAnimation
        target: list
        property: "contentY"
        duration: AppTheme.animationsEnabled ? 250 : 0
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }
    // A move to the newest message aims where that lay when it began; rows that settled or a
    // list that changed height meanwhile moved it, so the move ends on where it lies now.
    property bool moveToNewest: false
    NumberAnimation {
        id: moveAnimation
        target: list
        property: "contentY"
        duration: AppTheme.animationsEnabled ? 300 : 0
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        onFinished: {
            if (!list.moveToNewest)
                return
            list.showNewest()
            list.onNewest = true
            list.report()
        }
    }

    // The peers' uploads in progress, after the newest message.
    header: Column {
        width: list.width
        Repeater {
            model: list.chat ? list.chat.uploadPlaceholders : []
            delegate: UploadPlaceholderBubble {
                required property var modelData
                width: list.width
                placeholder: modelData
                listState: listFacts
            }
        }
    }

    // One pool of recycled rows per kind of body: a reused row keeps the body it has built.
    component PooledRow: MessageRow {
        width: ListView.view.width
        chat: list.chat
        listView: list
        listState: listFacts
        selecting: list.selecting
        selectedKeys: list.selectedKeys
        onContextMenuRequested: (key, at, selection) => list.contextMenuRequested(key, at, selection)
        onActionsSheetRequested: key => list.actionsSheetRequested(key)
        onMergedHistoryRequested: bundle => list.mergedHistoryRequested(bundle)
    }
    delegate: DelegateChooser {
        role: "bodyKind"
        DelegateChoice { roleValue: "image"; PooledRow {} }
        DelegateChoice { roleValue: "video"; PooledRow {} }
        DelegateChoice { roleValue: "voice"; PooledRow {} }
        DelegateChoice { roleValue: "audio"; PooledRow {} }
        DelegateChoice { roleValue: "file"; PooledRow {} }
        DelegateChoice { roleValue: "forwardedCard"; PooledRow {} }
        DelegateChoice { roleValue: "mergedCard"; PooledRow {} }
        DelegateChoice { roleValue: "recalled"; PooledRow {} }
        DelegateChoice { PooledRow {} }
    }
}
