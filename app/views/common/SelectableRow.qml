import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// What selection mode lays over a message row: the tint and leading bar of a selected row, the
// check circle sliding in at the start (`leadWidth` is the room it takes, for the content to move
// over), and a tap area above the content, so that a tap anywhere on the row, a link or a button
// inside it included, toggles the row instead of reaching the content. Outside selection mode it
// takes no input and reserves only the row's minimum height of 28.
Item {
    id: row
    objectName: "selectableRow"
    property bool selectionMode: false
    property bool selected: false
    signal toggled()
    readonly property int fade: Motion.animationsDisabled ? 0 : 200
    readonly property real minimumHeight: 28
    // 10 before the 22 px circle, 2 after it.
    property real leadWidth: selectionMode ? 10 + 22 + 2 : 0
    Behavior on leadWidth { NumberAnimation { duration: row.fade; easing.type: Easing.OutCubic } }

    Rectangle {
        objectName: "selectableRowTint"
        anchors.fill: parent
        color: row.selected ? Qt.alpha(AppTheme.colors.primary, 0.10) : "transparent"
        Behavior on color { ColorAnimation { duration: row.fade; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        objectName: "selectableRowBar"
        width: 3
        height: parent.height
        color: row.selected ? AppTheme.colors.primary : "transparent"
        Behavior on color { ColorAnimation { duration: row.fade; easing.type: Easing.OutCubic } }
    }
    Item {
        width: row.leadWidth
        height: parent.height
        clip: true
        SelectionCheckCircle {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            selected: row.selected
        }
    }
    MouseArea {
        id: taps
        objectName: "selectableRowTaps"
        anchors.fill: parent
        enabled: row.selectionMode
        hoverEnabled: row.selectionMode
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: row.toggled()
    }
    Rectangle {
        anchors.fill: parent
        color: AppTheme.colors.primary
        opacity: taps.pressed ? 0.08 : (taps.containsMouse ? 0.04 : 0)
        visible: row.selectionMode
    }
}
