import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A row of the chat info page: a leading icon, a title, an optional subtitle, and a trailing
// control or chevron.
ItemDelegate {
    id: row
    property string glyph
    property string title
    property string subtitle
    property bool chevron: false
    property Item trailing: null
    Layout.fillWidth: true

    onTrailingChanged: if (trailing) trailing.parent = trailingHolder

    contentItem: RowLayout {
        spacing: AppTheme.spaceL
        IconGlyph { text: row.glyph; color: AppTheme.colors.onSurfaceVariant }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            Label {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.colors.onSurface
            }
            Label {
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.typeCaption
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        Item {
            id: trailingHolder
            implicitWidth: row.trailing ? row.trailing.implicitWidth : 0
            implicitHeight: row.trailing ? row.trailing.implicitHeight : 0
        }
        IconGlyph {
            visible: row.chevron
            text: MaterialIcons.chevronRight
            size: AppTheme.iconXs
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
