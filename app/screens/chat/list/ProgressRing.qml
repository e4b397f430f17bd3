import QtQuick

// A small determinate ring: an arc of `value` (0..1) of the circle, drawn from the top.
Canvas {
    id: ring
    property real value: 0
    property color color: "black"
    property real stroke: 2
    onValueChanged: requestPaint()
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const r = Math.min(width, height) / 2 - stroke / 2
        ctx.lineWidth = stroke
        ctx.strokeStyle = color
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.max(0, Math.min(1, value)))
        ctx.stroke()
    }
}
