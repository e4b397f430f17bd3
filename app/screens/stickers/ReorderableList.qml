import QtQuick
import QtQuick.Controls

// A list whose rows are moved by dragging their handle (`ReorderHandle`) with the mouse: the row
// follows the pointer, lifted, and the drop reports `moveRequested(oldIndex, newIndex)`, where
// newIndex counts positions before the row is taken out (a move to the end is `count`).
// The list does not scroll while the pointer is over a handle, so the drag is the row's.
ListView {
    id: list
    property int dragIndex: -1
    property int hoveredHandles: 0
    /// Where the dragged row would land (its index after the move), -1 while nothing is dragged.
    property int landingIndex: -1
    signal moveRequested(int oldIndex, int newIndex)

    interactive: hoveredHandles === 0 && dragIndex < 0
    boundsBehavior: Flickable.DragAndOvershootBounds
    ScrollBar.vertical: ScrollBar {}

    /// The row under a point of the list's own coordinates, the last row below the end.
    function rowAt(y) {
        const found = indexAt(width / 2, contentY + y)
        if (found >= 0)
            return found
        return y < 0 || contentY + y < originY ? 0 : count - 1
    }
    function finishDrag(from, to) {
        dragIndex = -1
        landingIndex = -1
        if (from < 0 || to < 0 || from === to)
            return
        moveRequested(from, to > from ? to + 1 : to)
    }
}
