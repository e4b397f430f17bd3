import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The hover bar of the one bubble the pointer rests on (MessageHoverBars keeps which): its
// reply, forward, pin, essence, recall and delete buttons, right-aligned just above the bubble.
// A bubble gives `rowKey`, `localId` and `chatState`; only bubbles of this screen's chat show here.
Item {
    id: bar
    property var chat: null
    property var router: null
    readonly property var bubble: MessageHoverBars.shownBubble
    readonly property bool ours: bubble !== null && chat !== null && bubble.chatState === chat
    property var items: []
    objectName: bubble ? "message-actions-" + bubble.localId : "message-actions-"
    // The screen puts it on the window's content item, above every page (the overlay itself
    // hides while no popup is open).
    z: 1000
    visible: ours && items.length > 0
    width: MessageHoverBars.barWidth(items)
    height: 32 // one row of 32 px buttons

    // Worked out from the bubble itself: the bindings above may not have caught up yet.
    function place() {
        const b = bar.bubble
        if (!b || !chat || b.chatState !== chat || !parent) {
            items = []
            return
        }
        items = chat.messageActions(b.rowKey, "hover")
        position()
    }
    // Only the place: the width follows the items, so working them out again here would loop.
    function position() {
        const b = bar.bubble
        if (!b || !parent)
            return
        const p = b.mapToItem(parent, 0, 0)
        const at = MessageHoverBars.barPosition(Qt.rect(p.x, p.y, b.width, b.height),
                                                Qt.size(parent.width, parent.height), width)
        x = at.x
        y = at.y
    }
    Connections {
        target: MessageHoverBars
        function onShownChanged() { bar.place() }
    }
    onWidthChanged: if (ours) position()

    HoverHandler {
        onHoveredChanged: hovered ? MessageHoverBars.enterBar() : MessageHoverBars.leaveBar()
    }
    Rectangle {
        anchors.fill: parent
        radius: AppTheme.radiusXl
        color: AppTheme.current.raisedSurface
        border.color: AppTheme.colors.outlineVariant
        border.width: 1
    }
    Row {
        anchors.fill: parent
        Repeater {
            model: bar.items
            delegate: Row {
                id: slot
                required property var modelData
                Item {
                    visible: slot.modelData.divider
                    width: 9 // 1 px line, 4 px either side
                    height: 32
                    Rectangle { anchors.centerIn: parent; width: 1; height: 24; color: AppTheme.colors.outlineVariant }
                }
                ToolButton {
                    objectName: "hoverAction_" + slot.modelData.kind
                    width: 32
                    height: 32
                    padding: 0
                    contentItem: IconGlyph {
                        text: slot.modelData.icon
                        size: 16 // the bar's small icons
                        horizontalAlignment: Text.AlignHCenter
                        color: slot.modelData.highlighted ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
                    }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: slot.modelData.label
                    onClicked: {
                        // Hiding drops this button: take what it runs first.
                        const key = bar.bubble.rowKey
                        const kind = slot.modelData.kind
                        const chat = bar.chat
                        const router = bar.router
                        MessageHoverBars.hideNow()
                        chat.runMessageAction(key, kind, router)
                    }
                }
            }
        }
    }
}
