import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// The server's small picture of a stored file, or the fallback until (and unless) it is there.
Item {
    id: view
    objectName: "serverFileThumbnail"
    property alias hash: thumbnailState.hash
    property Component fallback
    property int size: 44
    readonly property alias state: thumbnailState
    readonly property bool thumbnailShown: thumbnail.status === Image.Ready

    implicitWidth: size
    implicitHeight: size

    ServerThumbnailState { id: thumbnailState }

    Loader {
        objectName: "serverThumbnailFallback"
        anchors.fill: parent
        active: !view.thumbnailShown
        sourceComponent: view.fallback
    }
    Image {
        id: thumbnail
        objectName: "serverThumbnailImage"
        anchors.fill: parent
        asynchronous: true
        source: thumbnailState.source
        sourceSize.width: Math.round(view.size * Screen.devicePixelRatio)
        sourceSize.height: Math.round(view.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectCrop
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity {
            enabled: AppTheme.animationsEnabled
            NumberAnimation { duration: 150 }
        }
    }
}
