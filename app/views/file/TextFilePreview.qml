import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.services
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// The start of a text file in a scrolling, selectable monospace box, with its name and size.
Rectangle {
    id: box
    objectName: "textFilePreview"
    property var attachment: ({})
    property alias url: ctl.url
    property var bytes
    property alias cachedFile: ctl.cachedFile
    property bool hasDownload: false
    readonly property alias textState: ctl
    signal download()

    TextPreviewState { id: ctl; bytes: box.bytes ? box.bytes : new ArrayBuffer(0) }

    implicitWidth: 520
    implicitHeight: 400
    radius: 12
    clip: true
    color: AppTheme.colors.surfaceContainer

    BusyIndicator {
        objectName: "textPreviewLoading"
        anchors.centerIn: parent
        visible: ctl.status === "loading"
        running: visible
    }
    AppButton {
        objectName: "textPreviewRetry"
        anchors.centerIn: parent
        visible: ctl.status === "failed"
        kind: "filled"
        text: ctl.texts.retry
        onClicked: ctl.retry()
    }
    ScrollView {
        anchors.fill: parent
        visible: ctl.status === "ready"
        TextArea {
            objectName: "textPreviewBody"
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            text: ctl.text
            font.family: "monospace"
            font.pixelSize: 14
            leftPadding: 20
            rightPadding: 20
            bottomPadding: ctl.truncated ? 64 : 20
            topPadding: 68
            background: null
            color: AppTheme.colors.onSurface
        }
    }
    // Past the cap: what is left out, and the way to the whole file.
    Rectangle {
        objectName: "textPreviewTruncated"
        visible: ctl.status === "ready" && ctl.truncated
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: noteRow.implicitHeight + 16
        color: Qt.rgba(0, 0, 0, 0.6)
        RowLayout {
            id: noteRow
            anchors.fill: parent
            anchors.margins: 8
            Label { Layout.fillWidth: true; text: ctl.texts.truncated; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: "white" }
            AppButton {
                visible: box.hasDownload
                kind: "text"
                text: ctl.texts.download
                onClicked: box.download()
            }
        }
    }
    Rectangle {
        objectName: "textPreviewLabel"
        x: 8
        y: 8
        width: Math.min(240, box.width - 8 - (box.hasDownload ? 64 : 8))
        height: label.implicitHeight + 12
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.55)
        RowLayout {
            id: label
            anchors.fill: parent
            anchors.margins: 6
            spacing: 6
            IconGlyph { text: MaterialIcons.description; size: 18; color: "white" }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: box.attachment.file_name || ""
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideRight
                    color: "white"
                }
                Label {
                    visible: box.attachment.size !== undefined
                    text: box.attachment.size !== undefined ? L10n.formatBytes(box.attachment.size) : ""
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeCaption
                    color: "white"
                }
            }
        }
    }
    AppButton {
        objectName: "textPreviewDownload"
        visible: box.hasDownload
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        kind: "text"
        text: ctl.texts.download
        leadingIcon: MaterialIcons.fileDownload
        onClicked: box.download()
    }
}
