import QtQuick
import Pellmar.shell.theme

// A row of a `ReorderableList`: lifted above the others and following the pointer while its
// handle is dragged; a line marks where it would land.
Item {
    id: row
    required property ReorderableList list
    required property int index
    property real lift: 0
    readonly property bool lifted: list.dragIndex === index
    default property alias content: holder.data

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: holder.childrenRect.height
    z: lifted ? 10 : 0

    Item {
        id: holder
        width: row.width
        height: row.height
        y: row.lifted ? row.lift : 0
        scale: row.lifted ? 1.02 : 1
        opacity: row.lifted ? 0.92 : 1
    }
    Rectangle {
        objectName: "reorderLandingMark"
        visible: row.list.dragIndex >= 0 && row.list.landingIndex === row.index && !row.lifted
        width: row.width
        height: 2
        color: AppTheme.colors.primary
        y: row.list.landingIndex > row.list.dragIndex ? row.height - 1 : -1
    }
}
