import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A row of the About page's link sections: icon, title, optional subtitle and a chevron.
ItemDelegate {
    id: row
    property string glyph
    property string title
    property string subtitle

    Layout.fillWidth: true
    contentItem: RowLayout {
        spacing: AppTheme.spaceM
        IconGlyph { text: row.glyph; size: AppTheme.iconXs; color: AppTheme.colors.primary }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            Label { Layout.fillWidth: true; text: row.title; textFormat: Text.PlainText; color: AppTheme.colors.onSurface; elide: Text.ElideRight }
            Label {
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: row.subtitle.indexOf("\n") >= 0 ? 2 : 1
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeCaption
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        IconGlyph { text: MaterialIcons.chevronRight; size: AppTheme.iconXs; color: AppTheme.colors.onSurfaceVariant }
    }
}
