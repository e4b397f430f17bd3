import QtQuick

// A list that always scrolls, with one section filling the remaining height with the empty state,
// so an empty list still reacts to pull-to-refresh.
Flickable {
    id: list
    objectName: "emptyStateListSection"
    property Item child

    contentWidth: width
    contentHeight: height + 1
    boundsBehavior: Flickable.DragAndOvershootBounds

    onChildChanged: if (child) { child.parent = section; child.anchors.fill = section }

    Item {
        id: section
        width: list.width
        height: list.height
    }
}
