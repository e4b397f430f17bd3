import QtQuick

// An image scaled to fit and clipped to a rounded rectangle, drawn the same under every renderer.
Canvas {
    id: canvas
    property url source
    property real radius: 0
    /// The image has loaded and is drawn.
    property bool ready: false

    antialiasing: true
    Component.onCompleted: loadImage(source)
    onSourceChanged: loadImage(source)
    onImageLoaded: {
        ready = isImageLoaded(source)
        requestPaint()
    }
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (!isImageLoaded(source))
            return
        const r = Math.min(radius, width / 2, height / 2)
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, r, r)
        ctx.clip()
        ctx.drawImage(source, 0, 0, width, height)
    }
}
