import QtQuick
import QtQuick.Layouts

// The column of optional bars above the messages, in the order they are given; it takes no
// height while all of them are hidden.
ColumnLayout {
    objectName: "chatHeaderStack"
    spacing: 0
}
