import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file
import Pellmar.views.markdown
import Pellmar.views.stickers
import Pellmar.screens.chat

// What a bubble shows inside its frame: the quote or forward header, then the body by the
// message's kind (recalled, text with stickers or markdown, image, video, voice, audio, file or
// forward card), with the upload's progress over an own media message still being sent.
Column {
    id: content
    property var row: null
    property ChatDetailState chat: null
    property MessageListState listState: null
    property color textColor
    property color quoteColor
    property real maxWidth: 300
    signal mergedHistoryRequested(var bundle)

    readonly property var facts: row ? row.facts : ({})
    readonly property string bodyKind: facts.bodyKind || "text"
    readonly property string textKind: facts.textKind || "plain"
    readonly property bool hasQuote: bodyKind !== "recalled" && facts.quote !== undefined && facts.quote !== null
    // A local picture or video only of a message made here and not yet sent.
    readonly property bool madeHere: row !== null && row.isMe && !row.hasMid
    readonly property bool hasBytes: facts.hasBytes === true
    readonly property bool uploading: row !== null && row.isMe && row.status === "MessageStatus.pending"
                                      && !!row.clientMid && row.mediaPath !== ""

    // The room's pictures, for the viewer to page through: watched only by a picture's bubble.
    readonly property bool showsPicture: bodyKind === "image"
        || (bodyKind === "file" && row !== null
            && (row.messageType === "MessageType.image" || String(row.mediaMime || "").startsWith("image/")))
    ImageGalleryWatch {
        id: galleryWatch
        roomKey: content.showsPicture && content.chat ? content.chat.roomKey : ""
    }
    readonly property string galleryKey: row === null ? "" : row.hasMid ? "m" + row.mid : "id:" + row.localId
    // This message's place in the room's pictures, -1 outside them; the list only with a place.
    readonly property int galleryIndex: {
        const g = galleryWatch.gallery
        if (!g)
            return -1
        g.overLimit // rebinds on every new index
        return g.positionOf(content.galleryKey)
    }
    readonly property var galleryImages: {
        const g = galleryWatch.gallery
        if (!g)
            return undefined
        g.overLimit
        return content.galleryIndex >= 0 ? g.galleryImages() : undefined
    }

    spacing: 0

    Item {
        visible: content.hasQuote
        implicitWidth: quoteLoader.implicitWidth
        implicitHeight: visible ? quoteLoader.implicitHeight + 2 * AppTheme.spaceXs : 0
        width: Math.min(implicitWidth, content.maxWidth)
        height: implicitHeight
        Loader {
            id: quoteLoader
            y: AppTheme.spaceXs
            width: parent.width
            active: content.hasQuote
            sourceComponent: quoteComponent
        }
    }
    Component {
        id: quoteComponent
        QuoteHeader {
            quote: content.facts.quote
            color: content.quoteColor
            onJumpRequested: mid => { if (content.chat) content.chat.scrollToMessage(mid) }
        }
    }

    Item {
        id: bodyHolder
        implicitWidth: body.implicitWidth
        implicitHeight: body.implicitHeight
        width: Math.min(implicitWidth, content.maxWidth)
        height: implicitHeight
        Loader {
            id: body
            width: Math.min(implicitWidth, content.maxWidth)
            sourceComponent: {
                switch (content.bodyKind) {
                case "recalled": return recalledBody
                case "image": return imageBody
                case "video": return videoBody
                case "voice": return voiceBody
                case "audio": return audioBody
                case "file": return fileBody
                case "forwardedCard":
                case "mergedCard": return forwardBody
                }
                return content.textKind === "stickers" ? stickerBody
                     : content.textKind === "markdown" ? markdownBody : plainBody
            }
        }
        // The upload of an own media message still sending, over its body; taps pass through.
        Loader {
            anchors.fill: body
            active: content.uploading
            sourceComponent: UploadProgressOverlay { messageId: content.row.clientMid }
        }
    }

    Component {
        id: recalledBody
        Row {
            objectName: "recalledLabel"
            Accessible.role: Accessible.StaticText
            Accessible.name: recalledText.text
            spacing: 6
            IconGlyph {
                objectName: "recalledIcon"
                anchors.verticalCenter: parent.verticalCenter
                text: MaterialIcons.undo
                size: 16
                color: AppTheme.colors.onSurfaceVariant
            }
            Label {
                id: recalledText
                objectName: "recalledText"
                anchors.verticalCenter: parent.verticalCenter
                text: content.listState.texts.recalled
                textFormat: Text.PlainText
                font.italic: true
                font.pixelSize: AppTheme.typeBody
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
    Component {
        id: plainBody
        Label {
            objectName: "messageBubbleText"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: Math.min(implicitWidth, content.maxWidth)
            wrapMode: Text.Wrap
            // The literal text: markup in it is never rendered or fetched.
            textFormat: Text.PlainText
            text: content.row.text
            color: content.textColor
            font.pixelSize: AppTheme.typeBody
        }
    }
    Component {
        id: markdownBody
        MarkdownMessageBody {
            id: markdown
            objectName: "messageMarkdown"
            // Read out by its words, whatever the markdown draws.
            Accessible.role: Accessible.StaticText
            Accessible.name: content.row.text
            width: Math.min(implicitWidth, content.maxWidth)
            text: content.row.text
            // Selectable; a right click on it opens the message's one menu, led by the
            // selection's own entries.
            selectable: true
            shrinkWrap: true
            // Spoilers are revealed per message, not per recycled view: a row made again, or
            // reused for another message, shows them as that message had them.
            property string shownKey
            function syncSpoilers() {
                shownKey = content.row.key
                if (bodyState.spoilersRevealed !== content.listState.spoilersRevealed(shownKey))
                    bodyState.toggleSpoilers()
            }
            Component.onCompleted: syncSpoilers()
            Connections {
                target: content.row
                function onKeyChanged() { markdown.syncSpoilers() }
            }
            Connections {
                target: markdown.bodyState
                function onSpoilersRevealedChanged() {
                    if (markdown.shownKey === content.row.key)
                        content.listState.setSpoilersRevealed(markdown.shownKey, markdown.bodyState.spoilersRevealed)
                }
            }
        }
    }
    Component {
        id: stickerBody
        StickerInlineText {
            objectName: "messageStickerText"
            Accessible.role: Accessible.StaticText
            Accessible.name: content.row.text
            width: content.maxWidth
            text: content.row.text
            font.pixelSize: AppTheme.typeBody
            color: content.textColor
            stickerSize: 96
        }
    }
    Component {
        id: imageBody
        Item {
            objectName: "messageInlineImage"
            readonly property real ratio: content.row.aspectRatio > 0 ? content.row.aspectRatio : 1
            implicitWidth: Math.min(300, content.maxWidth, 400 * ratio)
            implicitHeight: implicitWidth / ratio
            SizedNetworkImage {
                id: picture
                anchors.fill: parent
                bytes: content.hasBytes ? content.row.inlineBytes : new ArrayBuffer(0)
                url: !content.hasBytes && content.facts.isHttp ? content.row.mediaPath : ""
                filePath: !content.hasBytes && !content.facts.isHttp ? content.row.mediaPath : ""
                madeHere: content.madeHere
                fit: Image.PreserveAspectCrop
                layer.enabled: true
            }
            TapHandler {
                objectName: "messageInlineImageTap"
                enabled: !content.row.selecting
                // The fields first, from the bytes held or a copy made here; then the viewer.
                onTapped: opener.open(content.hasBytes ? content.row.inlineBytes : new ArrayBuffer(0),
                                      content.madeHere ? content.row.mediaPath : "")
            }
            ImageOpenState {
                id: opener
                onExifRead: exif => {
                    lightbox.exif = exif
                    lightbox.images = content.galleryImages
                    lightbox.index = Math.max(0, content.galleryIndex)
                    lightbox.open()
                }
            }
            Popup {
                id: lightbox
                // Taken when it opens: the viewer's arguments stay as they were for its life.
                property var exif: ({})
                property var images
                property int index: 0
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
                        url: content.row.mediaPath
                        bytes: content.hasBytes ? content.row.inlineBytes : undefined
                        heroTag: "image_" + content.row.localId
                        exif: lightbox.exif
                        images: lightbox.images
                        initialIndex: lightbox.index
                        onCloseRequested: lightbox.close()
                    }
                }
            }
        }
    }
    Component {
        id: videoBody
        VideoPlayerView {
            objectName: "messageVideo"
            readonly property real ratio: content.row.aspectRatio > 0 ? content.row.aspectRatio : 16 / 9
            implicitWidth: Math.min(300, content.maxWidth, 400 * ratio)
            implicitHeight: implicitWidth / ratio
            url: content.row.mediaPath
            madeHere: content.madeHere
            aspectRatio: ratio
            keepKey: content.row.key
        }
    }
    Component {
        id: voiceBody
        VoiceMessageBubble {
            objectName: "messageVoice"
            path: content.row.mediaPath
            bytes: content.row.inlineBytes
            // A reused row can hold another kind of message a moment before its body follows.
            durationMs: content.row.mediaDurationMs ?? -1
            fileHash: content.row.fileHash || ""
            madeHere: content.madeHere
            keepKey: content.row.key
        }
    }
    Component {
        id: audioBody
        AudioAttachmentPlayer {
            objectName: "messageAudio"
            width: Math.min(300, content.maxWidth)
            source: content.row.mediaPath
            fileName: content.row.fileAttachment ? content.row.fileAttachment.file_name : ""
            madeHere: content.madeHere
            keepKey: content.row.key
        }
    }
    Component {
        id: fileBody
        FileMessageCard {
            objectName: "messageFileCard"
            width: Math.min(360, content.maxWidth)
            attachment: content.row.fileAttachment ?? ({})
            url: content.facts.isHttp ? content.row.mediaPath : ""
            bytes: content.row.inlineBytes
            inlinePreview: true
            compact: false
            durationMs: content.row.mediaDurationMs
            keepKey: content.row.key
            galleryImages: content.galleryImages
            galleryIndex: Math.max(0, content.galleryIndex)
        }
    }
    Component {
        id: forwardBody
        ForwardCard {
            objectName: "messageForwardCard"
            width: Math.min(320, implicitWidth, content.maxWidth)
            bundle: content.row.mergedForward
            color: content.textColor
            background: content.row.isMe ? AppTheme.colors.primaryContainer : AppTheme.colors.surfaceContainer
            onHistoryRequested: content.mergedHistoryRequested(content.row.mergedForward)
        }
    }
}
