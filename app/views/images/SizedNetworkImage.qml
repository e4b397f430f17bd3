import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// A picture decoded at the size it is laid out at (times the screen's pixel ratio). Network
// pictures load through the file cache, over a blurhash or thumbnail placeholder, and fade in.
Item {
    id: view
    objectName: "sizedNetworkImage"
    property alias url: imageState.url
    property alias filePath: imageState.filePath
    property alias bytes: imageState.bytes
    property alias madeHere: imageState.madeHere
    // Set by a caller whose own rule already let the address through (no second tap).
    property alias cleared: imageState.cleared
    property int fit: Image.PreserveAspectCrop
    property string thumbnailUrl
    property bool hasThumbnailUrl: false
    property var blurHash
    // Built in place of the picture when it fails; it gets `error` set to the failure text.
    property Component errorComponent
    readonly property alias state: imageState
    readonly property bool loaded: picture.status === Image.Ready
    readonly property bool failed: picture.status === Image.Error
    // A picture too large to decode keeps its placeholder instead of an error.
    readonly property bool oversized: failed && ImageFailures.oversized(picture.source)

    clip: true

    SizedImageState { id: imageState }

    function offerSize() {
        imageState.offer(view.width > 0 ? view.width : Infinity, view.height > 0 ? view.height : Infinity,
                         Screen.devicePixelRatio)
    }
    onWidthChanged: offerSize()
    onHeightChanged: offerSize()
    Component.onCompleted: offerSize()

    readonly property bool placeholderHasBase: view.hasThumbnailUrl || view.thumbnailUrl.length > 0
                                              || MediaErrorInfo.isBlurhash(view.blurHash)
    readonly property bool showsPlaceholder: imageState.isNetwork && !imageState.needsTap
                                             && (!imageState.ready || (!view.loaded && (!view.failed || view.oversized)))

    // Loading box: neither blurhash nor thumbnail, or the cache has not answered yet.
    Rectangle {
        objectName: "sizedImageLoadingBox"
        anchors.fill: parent
        visible: view.showsPlaceholder && (!imageState.ready || !view.placeholderHasBase)
        color: AppTheme.colors.surfaceContainerHighest
        BusyIndicator {
            anchors.centerIn: parent
            width: 20
            height: 20
            running: parent.visible
        }
    }
    Item {
        objectName: "sizedImagePlaceholder"
        anchors.fill: parent
        visible: view.showsPlaceholder && imageState.ready && view.placeholderHasBase
        BlurhashImage {
            objectName: "sizedImageBlurhash"
            anchors.fill: parent
            visible: MediaErrorInfo.isBlurhash(view.blurHash)
            hash: visible ? view.blurHash : ""
            backgroundColor: AppTheme.colors.surfaceContainerHighest
            fillMode: Image.PreserveAspectCrop
        }
        Rectangle {
            anchors.fill: parent
            visible: !MediaErrorInfo.isBlurhash(view.blurHash)
            color: AppTheme.colors.surfaceContainerHighest
        }
        SizedImageState {
            id: thumbnailState
            url: view.thumbnailUrl
        }
        // Shows nothing while it loads or when it fails.
        Image {
            objectName: "sizedImageThumbnail"
            anchors.fill: parent
            asynchronous: true
            source: view.thumbnailUrl.length > 0 && view.showsPlaceholder ? thumbnailState.source : ""
            sourceSize.width: imageState.decodeWidth
            sourceSize.height: imageState.decodeHeight
            fillMode: view.fit
            opacity: status === Image.Ready ? 1 : 0
            Behavior on opacity {
                enabled: AppTheme.animationsEnabled
                NumberAnimation { duration: 150 }
            }
        }
    }
    // An address off the server's own origin loads only when asked.
    Rectangle {
        objectName: "sizedImageLoadButton"
        anchors.fill: parent
        visible: imageState.needsTap
        color: AppTheme.colors.surfaceContainerHighest
        Label {
            anchors.centerIn: parent
            width: parent.width - 2 * AppTheme.spaceS
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: imageState.texts.outsideServer
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurfaceVariant
            font.pixelSize: AppTheme.typeCaption
        }
        TapHandler { onTapped: imageState.load() }
    }

    Image {
        id: picture
        objectName: "sizedImagePicture"
        anchors.fill: parent
        asynchronous: true
        source: imageState.source
        sourceSize.width: imageState.decodeWidth
        sourceSize.height: imageState.decodeHeight
        fillMode: view.fit
        smooth: true
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity {
            enabled: AppTheme.animationsEnabled && imageState.isNetwork
            NumberAnimation { duration: 500 }
        }
    }
    Loader {
        objectName: "sizedImageError"
        anchors.fill: parent
        active: view.failed && !view.oversized
        sourceComponent: view.errorComponent ? view.errorComponent : defaultError
        onLoaded: if (item && item.hasOwnProperty("error")) item.error = ImageFailures.errorOf(picture.source)
    }
    Component {
        id: defaultError
        MediaErrorView {
            blurhash: view.blurHash
            fit: Image.PreserveAspectCrop
        }
    }
}
