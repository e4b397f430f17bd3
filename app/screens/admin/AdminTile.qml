import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.admin

// One area of the console: its icon, the title with its count, the subtitle and a chevron.
ItemDelegate {
    id: tile
    property string glyph
    property string title
    property string subtitle
    property bool showsBadge: false
    property int count: 0

    padding: AppTheme.spaceL
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: tile.hovered ? AppTheme.colors.surfaceContainerHigh : AppTheme.current.cardColor
    }
    contentItem: RowLayout {
        spacing: AppTheme.spaceL
        IconGlyph { text: tile.glyph; size: AppTheme.iconL; color: AppTheme.colors.primary }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                Label {
                    objectName: "adminTileTitle"
                    Layout.fillWidth: !tile.showsBadge
                    text: tile.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.weight: Font.Bold
                    font.pixelSize: AppTheme.typeBodyLarge
                    color: AppTheme.colors.onSurface
                }
                AdminCountBadge { visible: tile.showsBadge; count: tile.count }
                Item { Layout.fillWidth: tile.showsBadge }
            }
            Label {
                Layout.fillWidth: true
                text: tile.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        IconGlyph { text: MaterialIcons.chevronRight; color: AppTheme.colors.onSurfaceVariant }
    }
}
