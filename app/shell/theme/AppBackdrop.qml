import QtQuick
import Pellmar.shell.theme

// The chosen background image behind all pages: the surface colour, and over it a layer of the
// surface at 85 % carrying the image (cover, centred) at opacity 0.2. Nothing without an image.
Rectangle {
    id: backdrop
    objectName: "appBackdrop"
    visible: AppTheme.current.hasBackgroundImage
    color: AppTheme.colors.surface

    Rectangle {
        anchors.fill: parent
        readonly property color surface: AppTheme.colors.surface
        color: Qt.rgba(surface.r, surface.g, surface.b, 0.85)
        Image {
            objectName: "appBackdropImage"
            anchors.fill: parent
            source: AppTheme.backgroundImage
            fillMode: Image.PreserveAspectCrop
            horizontalAlignment: Image.AlignHCenter
            verticalAlignment: Image.AlignVCenter
            asynchronous: true
            // Decoded at the size of the screen, never at the picture's own: a camera photo
            // would otherwise sit in memory at full resolution.
            sourceSize.width: Screen.width * Screen.devicePixelRatio
            sourceSize.height: Screen.height * Screen.devicePixelRatio
            opacity: 0.2
        }
    }
}
