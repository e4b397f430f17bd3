import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One line of the application information: icon, label, selectable value and, for an address or
// an e-mail, a copy button.
RowLayout {
    id: row
    property string icon
    property string label
    property string value
    property bool copyOffered: false
    property string copyTooltip
    signal copyRequested(string value)

    spacing: AppTheme.spaceM
    IconGlyph { text: row.icon; size: AppTheme.iconXs; color: AppTheme.colors.primary }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spaceXxs
        Label { text: row.label; textFormat: Text.PlainText; font.pixelSize: AppTheme.typeCaption; color: AppTheme.colors.onSurfaceVariant }
        TextEdit {
            objectName: row.objectName + "Value"
            Layout.fillWidth: true
            text: row.value
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: AppTheme.colors.onSurface
            font.pixelSize: AppTheme.typeBody
            font.family: AppTheme.fontFamily
        }
    }
    ToolButton {
        objectName: row.objectName + "Copy"
        visible: row.copyOffered
        ToolTip.visible: hovered
        Accessible.name: ToolTip.text
        ToolTip.text: row.copyTooltip
        contentItem: IconGlyph { text: MaterialIcons.contentCopy; size: 16 }
        onClicked: row.copyRequested(row.value)
    }
}
