import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// A server file's content by its type: the image (thumbnail first when allowed), the video or
// audio player, the text, or "Preview unavailable".
Item {
    id: preview
    objectName: "filePreview"
    property alias attachment: ctl.attachment
    property alias url: ctl.url
    property bool urlKnown: true
    property var bytes
    property var durationMs
    // The message shown, in a list that recycles its rows (see AudioAttachmentPlayer).
    property string keepKey
    property var galleryImages
    property int galleryIndex: 0
    property bool hasDownload: false
    signal download()

    readonly property bool hasBytes: ctl.hasBytes
    readonly property alias previewState: ctl

    FilePreviewState { id: ctl; bytes: preview.bytes ? preview.bytes : new ArrayBuffer(0) }

    implicitWidth: 520
    implicitHeight: loader.item ? loader.implicitHeight : 120

    Loader {
        id: loader
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 520)
        sourceComponent: !preview.urlKnown ? waiting
                       : ctl.kind === "image" ? imageView
                       : ctl.kind === "video" ? videoView
                       : ctl.kind === "audio" ? audioView
                       : ctl.kind === "text" ? textView
                       : unavailable
    }

    AppButton {
        objectName: "filePreviewDownload"
        visible: preview.hasDownload && preview.urlKnown && ctl.kind !== "text"
        anchors.top: loader.top
        anchors.right: loader.right
        anchors.topMargin: 4
        anchors.rightMargin: 4
        kind: "filled"
        text: ctl.texts.download
        leadingIcon: MaterialIcons.fileDownload
        onClicked: preview.download()
    }

    Component {
        id: waiting
        Item {
            implicitHeight: 120
            BusyIndicator { anchors.centerIn: parent; running: true }
        }
    }

    Component {
        id: unavailable
        Item {
            objectName: "filePreviewUnavailable"
            implicitHeight: 120
            Label { anchors.centerIn: parent; text: ctl.texts.unavailable; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
        }
    }

    Component {
        id: imageView
        Item {
            id: imageBox
            readonly property real ratio: ctl.aspectRatio > 0 ? ctl.aspectRatio
                                        : (picture.state.naturalWidth > 0 && picture.state.naturalHeight > 0
                                           ? picture.state.naturalWidth / picture.state.naturalHeight : 4 / 3)
            implicitHeight: Math.min(520, width / ratio)
            SizedNetworkImage {
                id: picture
                objectName: "filePreviewImage"
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height * imageBox.ratio)
                height: width / imageBox.ratio
                fit: Image.PreserveAspectFit
                filePath: ctl.cachedFile
                bytes: ctl.cachedFile === "" && preview.hasBytes ? preview.bytes : new ArrayBuffer(0)
                url: ctl.networkUrl
                thumbnailUrl: ctl.remote && !ctl.useThumbnail ? ctl.thumbnailUrl : ""
                blurHash: ctl.remote ? ctl.attachment.blurhash : undefined
                onFailedChanged: if (failed && ctl.useThumbnail) ctl.thumbnailFailed()
                errorComponent: Component {
                    MediaErrorView { blurhash: ctl.attachment.blurhash; fit: Image.PreserveAspectCrop }
                }
                layer.enabled: true
                TapHandler { onTapped: lightbox.open() }
            }
        }
    }

    Component {
        id: videoView
        Item {
            implicitHeight: Math.min(520, width / ctl.aspectRatio)
            VideoPlayerView {
                objectName: "filePreviewVideo"
                anchors.fill: parent
                url: ctl.mediaSource
                aspectRatio: 16 / 9
                posterUrl: ctl.cachedFile === "" && !preview.hasBytes ? ctl.posterUrl : ""
                keepKey: preview.keepKey
                onFirstPlay: ctl.videoStarted()
            }
        }
    }

    Component {
        id: audioView
        AudioAttachmentPlayer {
            objectName: "filePreviewAudio"
            source: ctl.mediaSource
            fileName: ctl.attachment.file_name || ""
            durationMs: preview.durationMs || 0
            keepKey: preview.keepKey
        }
    }

    Component {
        id: textView
        TextFilePreview {
            attachment: ctl.attachment
            url: ctl.url
            bytes: preview.hasBytes ? preview.bytes : new ArrayBuffer(0)
            cachedFile: ctl.cachedFile
            hasDownload: preview.hasDownload
            onDownload: preview.download()
        }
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
                url: ctl.cachedFile !== "" ? ctl.cachedFile : ctl.url
                bytes: ctl.cachedFile === "" && preview.hasBytes ? preview.bytes : undefined
                heroTag: ctl.heroTag
                images: preview.galleryImages
                initialIndex: preview.galleryIndex
                onCloseRequested: lightbox.close()
            }
        }
    }
}
