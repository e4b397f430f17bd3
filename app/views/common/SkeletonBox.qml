import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// A placeholder box whose fill pulses between two surface colours (steady when animations are off).
Rectangle {
    id: box
    objectName: "skeletonBox"
    property real pulse // driven by the animation below; 0 while it stands
    readonly property real blend: Motion.skeletonBlend(pulse, !AppTheme.animationsEnabled)
    readonly property color from: AppTheme.colors.surfaceContainerHighest
    readonly property color to: AppTheme.colors.surfaceContainerHigh
    implicitWidth: parent ? parent.width : 100
    implicitHeight: 14
    radius: AppTheme.radiusM
    color: Qt.rgba(from.r + (to.r - from.r) * blend, from.g + (to.g - from.g) * blend,
                   from.b + (to.b - from.b) * blend, from.a + (to.a - from.a) * blend)

    SequentialAnimation on pulse {
        running: AppTheme.animationsEnabled && box.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1100 }
        NumberAnimation { from: 1; to: 0; duration: 1100 }
    }
}
