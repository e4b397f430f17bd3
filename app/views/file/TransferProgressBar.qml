import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// A transfer's linear bar: indeterminate without a progress, else it eases to the value.
ProgressBar {
    id: bar
    property var value01
    property color tint: AppTheme.colors.primary
    property real barHeight: 3
    property real cornerRadius: barHeight / 2
    readonly property bool known: typeof value01 === "number" && !isNaN(value01)

    indeterminate: !known
    from: 0
    to: 1
    value: known ? Math.max(0, Math.min(1, value01)) : 0
    Behavior on value {
        enabled: AppTheme.animationsEnabled
        NumberAnimation { duration: 260; easing.type: Easing.OutCubic }
    }
    implicitHeight: barHeight
    background: Rectangle {
        implicitHeight: bar.barHeight
        radius: bar.cornerRadius
        color: AppTheme.current.linearProgressTrack
    }
    contentItem: Item {
        implicitHeight: bar.barHeight
        clip: true
        Rectangle {
            visible: bar.known
            width: bar.visualPosition * parent.width
            height: parent.height
            radius: bar.cornerRadius
            color: bar.tint
        }
        // The moving segment of an unknown progress.
        Rectangle {
            id: runner
            visible: !bar.known
            width: parent.width * 0.3
            height: parent.height
            radius: bar.cornerRadius
            color: bar.tint
            NumberAnimation on x {
                running: !bar.known && AppTheme.animationsEnabled && bar.visible
                loops: Animation.Infinite
                from: -runner.width
                to: runner.parent ? runner.parent.width : 0
                duration: 1200
            }
        }
    }
}
