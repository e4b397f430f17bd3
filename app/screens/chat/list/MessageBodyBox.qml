import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The frame a message's content sits in, and what the pointer does over it: hovering shows the
// action bar above it, a right click opens the menu at the pointer (with the selection's own
// entries when it lands on selectable text), a long press the sheet.
// The hover bar reads `rowKey`, `localId` and `chatState` of the box it stands over.
Rectangle {
    id: box
    objectName: "messageBubbleBox"
    property string rowKey
    property string localId
    property ChatDetailState chatState: null
    property bool selecting: false
    default property alias content: holder.data
    property real horizontalPadding: 0
    property real verticalPadding: 0
    // selection: the selectable text under the pointer, or null.
    signal contextMenuRequested(string key, point at, var selection)
    signal actionsSheetRequested(string key)

    implicitWidth: holder.childrenRect.width + 2 * horizontalPadding
    implicitHeight: holder.childrenRect.height + 2 * verticalPadding

    Item {
        id: holder
        x: box.horizontalPadding
        y: box.verticalPadding
        width: box.width - 2 * box.horizontalPadding
        height: box.height - 2 * box.verticalPadding
    }

    // The selectable text of the content under point (in the box), or null. Walked by hand: the
    // items between hold their content by implicit size, so childAt cannot find it.
    function selectableTextAt(item, point) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible)
                continue
            if (child.objectName === "markdownTextEdit" && child.selectByMouse) {
                if (child.contains(child.mapFromItem(box, point.x, point.y)))
                    return child
                continue
            }
            const found = selectableTextAt(child, point)
            if (found)
                return found
        }
        return null
    }

    // A control of the content held down: its own long press (a Download's options) wins.
    function controlPressedIn(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible)
                continue
            if (child.pressed === true || controlPressedIn(child))
                return true
        }
        return false
    }

    // Above the content, and only watching: a selectable text under it still gets its presses.
    Item {
        anchors.fill: parent
        z: 1
        HoverHandler {
            enabled: !box.selecting
            onHoveredChanged: hovered ? MessageHoverBars.enterBubble(box) : MessageHoverBars.leaveBubble(box)
        }
        // Right click: the one menu at the pointer. It takes the press, so a text underneath keeps
        // its selection and opens no menu of its own.
        TapHandler {
            objectName: "bubbleMenuTap"
            acceptedButtons: Qt.RightButton
            gesturePolicy: TapHandler.WithinBounds
            enabled: !box.selecting
            onTapped: (point, button) => box.contextMenuRequested(box.rowKey,
                                                                  box.mapToItem(Overlay.overlay, point.position),
                                                                  box.selectableTextAt(holder, point.position))
        }
        // Long press (primary button or touch, 500 ms within 12 px): the sheet. A PointHandler
        // only watches the press: a TapHandler here would accept it, and the buttons of the
        // content under this layer (a file's Download, a voice message's play) would never see it.
        LongPressTracker {
            id: longPress
            onLongPressed: if (!box.selecting && !box.controlPressedIn(holder)) box.actionsSheetRequested(box.rowKey)
        }
        PointHandler {
            objectName: "bubblePressWatch"
            acceptedButtons: Qt.LeftButton
            enabled: !box.selecting
            onActiveChanged: active ? longPress.press(point.position, Qt.LeftButton) : longPress.release()
            onPointChanged: if (active) longPress.move(point.position)
        }
    }
}
