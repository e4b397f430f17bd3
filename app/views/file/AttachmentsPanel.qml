import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// The attachments of a post or ticket: a header with the count, the kinds while collapsed, and
// while expanded the image strip and a compact card per other file.
ColumnLayout {
    id: panel
    objectName: "attachmentsPanel"
    property alias attachments: ctl.attachments
    readonly property alias panelState: ctl
    visible: ctl.total > 0
    spacing: 0

    AttachmentsPanelState { id: ctl }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 0
        IconGlyph { text: MaterialIcons.attachFile; size: 18; color: AppTheme.colors.onSurface }
        Label {
            Layout.leftMargin: 6
            Layout.rightMargin: 8
            text: ctl.texts.header
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            font.pixelSize: AppTheme.typeTitleSmall
            color: AppTheme.colors.onSurface
        }
        AttachmentSummary {
            visible: !ctl.expanded
            images: ctl.imageCount
            videos: ctl.videoCount
            others: ctl.otherCount
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "attachmentsTotal"
            text: String(ctl.total)
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeCaption
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    ColumnLayout {
        objectName: "attachmentsBody"
        visible: ctl.expanded
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        AttachmentImageStrip {
            Layout.fillWidth: true
            images: ctl.images
            gallery: ctl.gallery
        }
        Repeater {
            model: ctl.files
            delegate: FileMessageCard {
                objectName: "attachmentFileCard"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                attachment: model.attachment
                inlinePreview: true
                compact: true
            }
        }
    }

    AppButton {
        objectName: "attachmentsToggle"
        kind: "text"
        leadingIcon: ctl.expanded ? MaterialIcons.expandLess : MaterialIcons.expandMore
        text: ctl.toggleText
        onClicked: ctl.toggle()
    }
}
