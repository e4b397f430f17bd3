import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown

// An image of a markdown text: the trust rules are asked first; a blocked host shows the
// placeholder, whose "Load Image" shows the picture in this view only. A tap opens the lightbox.
Item {
    id: view
    objectName: "markdownImage"
    property string source
    readonly property alias imageState: imageState

    implicitWidth: Math.min(320, parent ? parent.width : 320)
    implicitHeight: imageState.showsImage ? pictureBox.height
                                          : (imageState.decided ? placeholder.implicitHeight : 120)

    MarkdownImageState { id: imageState; source: view.source }

    Rectangle {
        objectName: "markdownImagePending"
        visible: !imageState.decided
        width: Math.min(320, view.width)
        height: 120
        radius: AppTheme.radiusS
        color: AppTheme.colors.surfaceContainerHighest
        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            running: parent.visible
        }
    }

    UntrustedImagePlaceholder {
        id: placeholder
        visible: imageState.decided && !imageState.showsImage
        width: Math.min(320, view.width)
        host: imageState.host
        texts: imageState.texts
        onLoadRequested: imageState.load()
        onInfoRequested: imageState.showProtectionInfo(placeholder)
    }

    Item {
        id: pictureBox
        objectName: "markdownImagePicture"
        visible: imageState.showsImage
        width: view.width
        height: Math.min(360, view.width * 0.75)
        Loader {
            anchors.fill: parent
            active: imageState.showsImage
            sourceComponent: CachedFileImage {
                url: imageState.address
                fit: Image.PreserveAspectFit
                // The trust rules (or the reader's "Load Image") already let it through.
                cleared: true
                layer.enabled: true
                // "Load Image" was the reader's tap: data saving does not ask for another.
                Component.onCompleted: if (imageState.loadAnyway) state.requestLoad()
            }
        }
        TapHandler { onTapped: lightbox.open() }
    }

    Popup {
        id: lightbox
        parent: Overlay.overlay
        // Below the window's own title bar, which stays usable.
        y: AppTheme.titleBarHeight
        width: parent ? parent.width : 0
        height: parent ? parent.height - AppTheme.titleBarHeight : 0
        modal: false
        padding: 0
        background: null
        contentItem: Loader {
            active: lightbox.visible
            sourceComponent: ImageLightbox {
                url: imageState.address
                heroTag: imageState.heroTag
                onCloseRequested: lightbox.close()
            }
        }
    }
}
