import QtQuick
import QtQuick.Layouts

// The column of optional bars above the messages, in the order they are given; it takes no
// height while all of them are hidden. A layout inside a layout fills its height by default and
// would take a share of the messages' space: this one keeps to what its bars need.
ColumnLayout {
    objectName: "chatHeaderStack"
    Layout.fillHeight: false
    spacing: 0
}
