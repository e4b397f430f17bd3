import QtQuick
import Pellmar.shell.theme

// The position in a pager: one dot per page, the current one long and in the primary colour.
Row {
    id: dots
    objectName: "pageIndicatorDots"
    property int count: 0
    property int current: 0
    spacing: 4

    Repeater {
        model: dots.count
        delegate: Rectangle {
            required property int index
            objectName: "pageIndicatorDot"
            height: 6
            width: index === dots.current ? 16 : 6
            radius: 3
            color: index === dots.current ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
            Behavior on width {
                enabled: AppTheme.animationsEnabled
                NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1, 1] }
            }
            Behavior on color {
                enabled: AppTheme.animationsEnabled
                ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1, 1] }
            }
        }
    }
}
