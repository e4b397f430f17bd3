import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// The drag handle of a `ReorderableList` row: dragging it moves `row` (the delegate) with the
// pointer; the drop asks the list to move that row to where its middle then is.
IconGlyph {
    id: handle
    required property ReorderableList list
    required property Item row
    required property int index
    readonly property bool dragging: drag.active

    text: MaterialIcons.moreVert
    color: AppTheme.colors.onSurfaceVariant

    HoverHandler {
        onHoveredChanged: handle.list.hoveredHandles += hovered ? 1 : -1
    }
    DragHandler {
        id: drag
        target: null
        xAxis.enabled: false
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (active) {
                handle.list.dragIndex = handle.index
                handle.list.landingIndex = handle.index
            } else {
                const mid = handle.row.y - handle.list.contentY + handle.row.height / 2 + handle.row.lift
                handle.row.lift = 0
                handle.list.finishDrag(handle.index, handle.list.rowAt(mid))
            }
        }
        onTranslationChanged: {
            if (!active)
                return
            handle.row.lift = translation.y
            const mid = handle.row.y - handle.list.contentY + handle.row.height / 2 + translation.y
            handle.list.landingIndex = handle.list.rowAt(mid)
        }
    }
}
