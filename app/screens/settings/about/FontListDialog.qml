import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The fonts the app bundles, each leading to its licence.
Dialog {
    id: dialog
    objectName: "fontListDialog"

    property var texts: ({})
    signal fontChosen()

    modal: true
    anchors.centerIn: parent
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.primary: AppTheme.colors.primary
    Material.foreground: AppTheme.colors.onSurface
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 138 / 255) }
    width: Math.min(400, parent ? parent.width - 48 : 400)
    height: Math.min(300, parent ? parent.height - 48 : 300)
    padding: AppTheme.spaceL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceM
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceS
            IconGlyph { text: MaterialIcons.edit; color: AppTheme.colors.primary }
            Label {
                Layout.fillWidth: true
                text: dialog.texts.fontListTitle ?? ""
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSubtitle
                font.weight: Font.Bold
            }
            ToolButton {
                objectName: "fontListClose"
                contentItem: IconGlyph { text: MaterialIcons.close; size: AppTheme.iconXs }
                onClicked: dialog.close()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
        ItemDelegate {
            objectName: "fontListNotoSansSc"
            Layout.fillWidth: true
            onClicked: { dialog.close(); dialog.fontChosen() }
            contentItem: RowLayout {
                spacing: AppTheme.spaceM
                IconGlyph { text: MaterialIcons.edit; size: AppTheme.iconXs; color: AppTheme.colors.primary }
                Label {
                    Layout.fillWidth: true
                    text: "Noto Sans SC"
                    font.family: "Noto Sans CJK SC"
                }
                IconGlyph { text: MaterialIcons.chevronRight; size: AppTheme.iconXs; color: AppTheme.colors.onSurfaceVariant }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
