import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// The one view of a file attachment: a card with Preview and Download, the "Tap to load"
// placeholder of an image, or the file's preview in place.
Item {
    id: card
    objectName: "fileMessageCard"
    property alias attachment: ctl.attachment
    property alias url: ctl.url
    property alias bytes: ctl.bytes
    property alias inlinePreview: ctl.inlinePreview
    property alias compact: ctl.compact
    property var durationMs
    // The message shown, in a list that recycles its rows (see AudioAttachmentPlayer).
    property string keepKey
    property var galleryImages
    property int galleryIndex: 0
    readonly property alias cardState: ctl
    readonly property var texts: ctl.texts

    FileCardState { id: ctl }

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    function open() {
        if (ctl.open() === "sheet")
            sheet.open()
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: ctl.mode === "preview" ? previewView : ctl.mode === "placeholder" ? placeholderView : cardView
    }

    // After a failure it is the Retry of what failed.
    component DownloadButton: AppButton {
        id: downloadButton
        readonly property bool failed: ctl.failure !== "" && !ctl.downloading
        objectName: failed ? "fileCardRetry" : "fileCardDownload"
        property bool tonal: false
        kind: tonal ? "filled" : "text"
        // Unavailable until the card knows where the file is (an own upload still running).
        enabled: !ctl.downloading && ctl.urlKnown
        text: ctl.downloading ? card.texts.downloading : failed ? card.texts.retry : card.texts.download
        leadingIcon: ctl.downloading ? "" : failed ? MaterialIcons.refresh : MaterialIcons.fileDownload
        onClicked: failed ? ctl.retry() : ctl.download()
        onPressAndHold: if (!ctl.downloading) options.open()
        ProgressPercentBadge {
            visible: ctl.downloading
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 4
            progress: undefined
        }
    }

    Component {
        id: cardView
        Rectangle {
            objectName: "fileCardBody"
            implicitWidth: Math.max(220, row.implicitWidth + 2 * margin)
            implicitHeight: row.implicitHeight + 2 * margin
            readonly property int margin: ctl.compact ? 8 : 12
            radius: 8
            color: AppTheme.colors.surfaceContainerHigh
            RowLayout {
                id: row
                anchors.fill: parent
                anchors.margins: parent.margin
                spacing: 12
                IconGlyph { text: MaterialIcons.insertDriveFile; size: 28; color: AppTheme.colors.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "fileCardName"
                        Layout.fillWidth: true
                        text: ctl.fileName
                        textFormat: Text.PlainText
                        maximumLineCount: 2
                        wrapMode: Text.WrapAnywhere
                        elide: Text.ElideRight
                        color: AppTheme.colors.onSurface
                    }
                    Label {
                        objectName: "fileCardSize"
                        visible: ctl.sizeText !== ""
                        text: ctl.sizeText
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.typeCaption
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    Label {
                        objectName: "fileCardError"
                        Layout.fillWidth: true
                        visible: ctl.failure !== "" && !ctl.downloading
                        text: ctl.failure
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.typeCaption
                        color: AppTheme.colors.error
                    }
                }
                AppButton {
                    objectName: "fileCardPreview"
                    visible: ctl.previewable && !ctl.downloading
                    kind: "text"
                    text: card.texts.preview
                    leadingIcon: MaterialIcons.visibility
                    onClicked: card.open()
                }
                AppButton {
                    objectName: "fileCardOpen"
                    visible: ctl.savedPath !== "" && !ctl.downloading
                    kind: "text"
                    text: card.texts.open
                    leadingIcon: MaterialIcons.openInNew
                    onClicked: ctl.openSaved()
                }
                DownloadButton { }
            }
        }
    }

    Component {
        id: placeholderView
        Item {
            objectName: "fileCardPlaceholder"
            implicitWidth: Math.min(520, 520 * Math.min(1, ctl.aspectRatio))
            implicitHeight: implicitWidth / ctl.aspectRatio
            Rectangle {
                id: box
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height * ctl.aspectRatio)
                height: width / ctl.aspectRatio
                radius: 8
                clip: true
                color: AppTheme.colors.surfaceContainerHigh
                BlurhashImage {
                    anchors.fill: parent
                    visible: ctl.info.blurhash !== undefined && ctl.info.blurhash !== ""
                    hash: ctl.info.blurhash || ""
                }
                IconGlyph {
                    anchors.centerIn: parent
                    visible: !(ctl.info.blurhash)
                    text: MaterialIcons.image
                    size: 40
                    color: AppTheme.colors.onSurfaceVariant
                }
                TapHandler { onTapped: card.open() }
                Rectangle {
                    objectName: "fileCardTapToLoad"
                    anchors.centerIn: parent
                    width: pill.implicitWidth + 24
                    height: pill.implicitHeight + 12
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.55)
                    RowLayout {
                        id: pill
                        anchors.centerIn: parent
                        spacing: 6
                        IconGlyph { text: MaterialIcons.visibility; size: 16; color: "white" }
                        Label { text: card.texts.tapToLoad; textFormat: Text.PlainText; color: "white" }
                    }
                }
                Label {
                    objectName: "fileCardError"
                    visible: ctl.failure !== "" && !ctl.downloading
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 4
                    padding: 6
                    text: ctl.failure
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.typeCaption
                    color: "white"
                    background: Rectangle { radius: 6; color: Qt.rgba(0, 0, 0, 0.65) }
                }
                DownloadButton {
                    tonal: true
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: 4
                    anchors.rightMargin: 4
                }
            }
        }
    }

    Component {
        id: previewView
        FilePreview {
            objectName: "fileCardInlinePreview"
            attachment: ctl.info
            url: ctl.resolvedUrl
            urlKnown: ctl.urlKnown
            bytes: ctl.bytes
            durationMs: card.durationMs
            keepKey: card.keepKey
            galleryImages: card.galleryImages
            galleryIndex: card.galleryIndex
            onDownload: ctl.download()
            hasDownload: true
        }
    }

    AppBottomSheet {
        id: options
        objectName: "fileDownloadOptions"
        parent: Overlay.overlay
        builder: Component {
            ColumnLayout {
                signal closeRequested(var result)
                spacing: 0
                ItemDelegate {
                    objectName: "fileOptionDownload"
                    Layout.fillWidth: true
                    icon.source: ""
                    contentItem: RowLayout {
                        spacing: 12
                        IconGlyph { text: MaterialIcons.fileDownload; color: AppTheme.colors.onSurface }
                        Label { Layout.fillWidth: true; text: card.texts.download; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                    }
                    onClicked: { parent.closeRequested("download") }
                }
                ItemDelegate {
                    objectName: "fileOptionSave"
                    Layout.fillWidth: true
                    contentItem: RowLayout {
                        spacing: 12
                        IconGlyph { text: MaterialIcons.archive; color: AppTheme.colors.onSurface }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { Layout.fillWidth: true; text: card.texts.saveOption; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                            Label {
                                Layout.fillWidth: true
                                text: card.texts.saveSubtitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: AppTheme.typeCaption
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                    }
                    onClicked: { parent.closeRequested("save") }
                }
            }
        }
        onFinished: result => {
            if (result === "download")
                ctl.download()
            else if (result === "save")
                ctl.saveToDevice()
        }
    }

    AppBottomSheet {
        id: sheet
        objectName: "filePreviewSheet"
        parent: Overlay.overlay
        builder: Component {
            SheetFrame {
                title: ctl.fileName
                heightFactor: 0.9
                body: Component {
                    FilePreview {
                        attachment: ctl.info
                        url: ctl.resolvedUrl
                        urlKnown: ctl.urlKnown
                        bytes: ctl.bytes
                        durationMs: card.durationMs
                        galleryImages: card.galleryImages
                        galleryIndex: card.galleryIndex
                    }
                }
            }
        }
    }
}
