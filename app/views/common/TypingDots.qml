import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// Three dots that swell and lift one after another in front of the typing line. They keep moving
// when animations are switched off: the motion is what says someone is typing.
Item {
    id: dots
    objectName: "typingDots"
    property real t
    readonly property color base: AppTheme.colors.onSurfaceVariant
    implicitWidth: 28
    implicitHeight: 12

    NumberAnimation on t {
        from: 0
        to: 1
        duration: 1200
        loops: Animation.Infinite
        running: dots.visible
    }

    Row {
        anchors.centerIn: parent
        Repeater {
            model: 3
            Item {
                id: slot
                required property int index
                readonly property real s: Motion.typingDotSize(dots.t, index)
                readonly property real d: 3.4 + 1.8 * s
                width: d + 3
                height: dots.height
                Rectangle {
                    objectName: "typingDot" + slot.index
                    x: 1.5
                    y: (slot.height - slot.d) / 2 - Motion.typingDotLift(dots.t, slot.index)
                    width: slot.d
                    height: slot.d
                    radius: slot.d / 2
                    color: Qt.rgba(dots.base.r, dots.base.g, dots.base.b, 0.32 + 0.68 * slot.s)
                }
            }
        }
    }
}
