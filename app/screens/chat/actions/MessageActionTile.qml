import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One action of the sheet: its icon and label, in the error colour when highlighted.
ItemDelegate {
    id: tile
    property var item: ({})
    signal tapped()
    objectName: "sheetAction_" + (item.kind || "")
    contentItem: RowLayout {
        spacing: AppTheme.spaceL
        IconGlyph {
            text: tile.item.icon || ""
            color: tile.item.highlighted ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: tile.item.label || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: tile.item.highlighted ? AppTheme.colors.error : AppTheme.colors.onSurface
        }
    }
    onClicked: tapped()
}
