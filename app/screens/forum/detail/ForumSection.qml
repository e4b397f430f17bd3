import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// An expandable card: a header row (icon, title, arrow) over its content.
Rectangle {
    id: section
    property string title
    property string icon
    property bool expanded: true
    default property alias content: body.data
    radius: AppTheme.cardRadius
    color: AppTheme.current.cardColor
    border.color: AppTheme.colors.outlineVariant
    implicitHeight: column.implicitHeight + 2 * AppTheme.spaceM

    Column {
        id: column
        x: AppTheme.spaceL
        y: AppTheme.spaceM
        width: parent.width - 2 * AppTheme.spaceL
        spacing: AppTheme.spaceS
        ItemDelegate {
            objectName: "forumSectionToggle"
            width: parent.width
            padding: 0
            onClicked: section.expanded = !section.expanded
            contentItem: RowLayout {
                spacing: AppTheme.spaceS
                IconGlyph { visible: section.icon !== ""; text: section.icon; size: AppTheme.iconXs; color: AppTheme.colors.primary }
                Label { Layout.fillWidth: true; text: section.title; textFormat: Text.PlainText; font.weight: Font.DemiBold }
                IconGlyph { text: section.expanded ? MaterialIcons.expandLess : MaterialIcons.expandMore; size: AppTheme.iconXs; color: AppTheme.colors.onSurface }
            }
        }
        // A column takes its height from its content (childrenRect looped with content that
        // follows the body's own size); hidden, the outer column leaves it out.
        Column {
            id: body
            visible: section.expanded
            width: parent.width
        }
    }
}
