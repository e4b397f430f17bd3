import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Pellmar.shell.theme

// A transfer's progress: a ring with the whole percent in it, or a small spinner while the
// progress is not known (progress left undefined or null).
Item {
    id: badge
    objectName: "progressPercentBadge"
    property var progress
    readonly property bool known: typeof progress === "number" && !isNaN(progress)
    readonly property real value: known ? Math.max(0, Math.min(1, progress)) : 0
    readonly property string percentText: known ? String(Math.round(value * 100)) : ""

    implicitWidth: known ? 26 : 18
    implicitHeight: implicitWidth

    BusyIndicator {
        objectName: "progressPercentSpinner"
        visible: !badge.known
        running: visible
        anchors.fill: parent
        padding: 0
    }

    Shape {
        id: ring
        objectName: "progressPercentRing"
        visible: badge.known
        anchors.fill: parent
        antialiasing: true
        readonly property real stroke: 2.5
        readonly property real r: (width - stroke) / 2
        ShapePath {
            strokeColor: AppTheme.colors.surface
            strokeWidth: ring.stroke
            fillColor: "transparent"
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.r; radiusY: ring.r
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: AppTheme.colors.primary
            strokeWidth: ring.stroke
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.r; radiusY: ring.r
                startAngle: -90; sweepAngle: 360 * badge.value
            }
        }
    }

    // Equal-width digits: each sits in a box as wide as the widest digit, so the number does not
    // jitter while it counts up.
    FontMetrics {
        id: digits
        font.pixelSize: 9
        font.bold: true
        font.family: AppTheme.fontFamily
    }
    Row {
        id: percentRow
        objectName: "progressPercentText"
        visible: badge.known
        anchors.centerIn: parent
        readonly property string text: badge.percentText
        readonly property real digitWidth: Math.max(digits.advanceWidth("0"), digits.advanceWidth("1"),
                                                    digits.advanceWidth("4"), digits.advanceWidth("8"))
        Repeater {
            model: badge.percentText.length
            Text {
                required property int index
                width: percentRow.digitWidth
                horizontalAlignment: Text.AlignHCenter
                text: badge.percentText.charAt(index)
                textFormat: Text.PlainText
                font: digits.font
                color: AppTheme.colors.onSurface
            }
        }
    }
}
