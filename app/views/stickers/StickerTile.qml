import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.stickers

// One sticker file by its hash: a progress ring while it loads, the picture (still, vector or
// animated), the fallback when it cannot be had, or, while auto-loading is off, a placeholder
// that loads it on a tap.
Item {
    id: tile
    objectName: "stickerTile"
    property string fileHash
    property string fileType
    /// Shown in place of the default icon when the sticker cannot be had.
    property Component fallback: null
    readonly property int status: image.status
    readonly property alias image: image
    /// A tap once the sticker is loaded (or loading); the placeholder's tap loads it instead.
    signal tapped()

    implicitWidth: 96
    implicitHeight: 96

    StickerImage {
        id: image
        objectName: "stickerImage"
        anchors.fill: parent
        fileHash: tile.fileHash
        fileType: tile.fileType
    }

    BusyIndicator {
        objectName: "stickerProgress"
        anchors.centerIn: parent
        width: 16
        height: 16
        padding: 0
        running: visible
        visible: image.status === StickerImage.Loading
    }

    Rectangle {
        objectName: "stickerPlaceholder"
        anchors.fill: parent
        visible: image.status === StickerImage.Placeholder
        radius: AppTheme.radiusS
        color: AppTheme.colors.surfaceContainerHighest

        IconGlyph {
            anchors.centerIn: parent
            text: MaterialIcons.image
            size: AppTheme.iconXs
            opacity: 0.5
        }
    }

    Loader {
        objectName: "stickerFallback"
        anchors.centerIn: parent
        active: image.status === StickerImage.Failed
        sourceComponent: tile.fallback !== null ? tile.fallback : defaultFallback
    }

    Component {
        id: defaultFallback
        IconGlyph {
            text: MaterialIcons.brokenImage
            size: AppTheme.iconM
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    TapHandler {
        onTapped: {
            if (image.status === StickerImage.Placeholder)
                image.tapLoad()
            else
                tile.tapped()
        }
    }
}
