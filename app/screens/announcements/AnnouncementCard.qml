import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown

// One announcement: its author and date, the admins' edit and delete, and the text as markdown
// (or as plain selectable text when markdown rendering is off).
Rectangle {
    id: card
    property string author
    property string time
    property string content
    property bool canManage: false
    property bool markdown: true
    property var texts: ({})
    property var router: null
    signal editRequested()
    signal deleteRequested()

    implicitHeight: column.implicitHeight + 2 * AppTheme.spaceL
    radius: AppTheme.cardRadius
    color: AppTheme.current.cardColor
    border.width: 1
    border.color: AppTheme.colors.outlineVariant

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppTheme.spaceL
        spacing: AppTheme.spaceM
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceM
            IconGlyph { text: MaterialIcons.campaign; color: AppTheme.colors.primary }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXxs
                Label {
                    objectName: "announcementAuthor"
                    Layout.fillWidth: true
                    text: card.author
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.weight: Font.DemiBold
                    color: AppTheme.colors.primary
                }
                Label {
                    objectName: "announcementTime"
                    text: card.time
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            ToolButton {
                objectName: "announcementEdit"
                visible: card.canManage
                contentItem: IconGlyph { text: MaterialIcons.edit; size: AppTheme.iconXs; color: AppTheme.colors.onSurfaceVariant }
                ToolTip.visible: hovered
                ToolTip.text: card.texts.edit ?? ""
                Accessible.name: card.texts.edit ?? ""
                onClicked: card.editRequested()
            }
            ToolButton {
                objectName: "announcementDelete"
                visible: card.canManage
                contentItem: IconGlyph { text: MaterialIcons.trash; size: AppTheme.iconXs; color: AppTheme.colors.error }
                ToolTip.visible: hovered
                ToolTip.text: card.texts["delete"] ?? ""
                Accessible.name: card.texts["delete"] ?? ""
                onClicked: card.deleteRequested()
            }
        }
        MarkdownMessageBody {
            objectName: "announcementMarkdown"
            Layout.fillWidth: true
            visible: card.markdown
            text: card.markdown ? card.content : ""
            selectable: true
            router: card.router
        }
        TextEdit {
            objectName: "announcementPlain"
            Layout.fillWidth: true
            visible: !card.markdown
            text: card.markdown ? "" : card.content
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.typeBody
            color: AppTheme.colors.onSurface
            selectionColor: AppTheme.colors.primaryContainer
            selectedTextColor: AppTheme.colors.onPrimaryContainer
        }
    }
}
