import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// The round check of a selectable row: filled in the primary colour with a soft shadow when
// selected, an outline otherwise; its check mark pops in over 150 ms.
Item {
    id: circle
    objectName: "selectionCheckCircle"
    property bool selected: false
    readonly property int fade: Motion.animationsDisabled ? 0 : 200
    implicitWidth: 22
    implicitHeight: 22

    // The shadow: the primary colour at 28 %, 6 px soft and 1 px down.
    Rectangle {
        x: -2
        y: -1
        width: parent.width + 4
        height: parent.height + 4
        radius: width / 2
        color: AppTheme.colors.primary
        opacity: circle.selected ? 0.28 * 0.5 : 0
        Behavior on opacity { NumberAnimation { duration: circle.fade; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        objectName: "selectionCheckFill"
        anchors.fill: parent
        radius: width / 2
        color: circle.selected ? AppTheme.colors.primary : "transparent"
        border.width: 2
        border.color: circle.selected ? AppTheme.colors.primary : Qt.alpha(AppTheme.colors.outline, 0.7)
        Behavior on color { ColorAnimation { duration: circle.fade; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: circle.fade; easing.type: Easing.OutCubic } }
    }
    IconGlyph {
        objectName: "selectionCheckMark"
        anchors.centerIn: parent
        text: MaterialIcons.check
        size: 14 // fits inside the 22 px circle
        color: AppTheme.colors.onPrimary
        opacity: circle.selected ? 1 : 0
        scale: circle.selected ? 1 : 0.6
        Behavior on opacity { NumberAnimation { duration: Motion.animationsDisabled ? 0 : 150; easing.type: Easing.OutBack } }
        Behavior on scale { NumberAnimation { duration: Motion.animationsDisabled ? 0 : 150; easing.type: Easing.OutBack } }
    }
}
