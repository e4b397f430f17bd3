import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One row of the profile's information card: icon, small label and value; a copyable row is
// tappable and carries a copy mark.
ItemDelegate {
    id: row
    property string glyph
    property string label
    property string value
    property bool copyable: false
    enabled: copyable
    padding: AppTheme.spaceS
    contentItem: RowLayout {
        spacing: AppTheme.spaceM
        IconGlyph { text: row.glyph; color: AppTheme.colors.onSurfaceVariant }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                text: row.label
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSmall
                color: AppTheme.colors.onSurfaceVariant
            }
            Label {
                objectName: "infoValue"
                Layout.fillWidth: true
                text: row.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.colors.onSurface
            }
        }
        IconGlyph {
            visible: row.copyable
            size: AppTheme.iconXxs
            text: MaterialIcons.contentCopy
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
