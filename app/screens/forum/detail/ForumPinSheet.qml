import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The pin picker: one row per loaded post, the pinned ones marked; a tap chooses it.
Drawer {
    id: sheet
    objectName: "forumPinSheet"
    property string title
    property string closeLabel
    property var rows: []
    signal chosen(string postId)

    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.background: AppTheme.current.raisedSurface
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 400
    height: Math.min((parent ? parent.height : 600) * 0.7, column.implicitHeight)
    parent: Overlay.overlay

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceM
            Label { Layout.fillWidth: true; text: sheet.title; textFormat: Text.PlainText; font.weight: Font.DemiBold; font.pixelSize: AppTheme.typeBodyLarge }
            ToolButton {
                objectName: "forumPinClose"
                contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: sheet.closeLabel
                onClicked: sheet.close()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
        ListView {
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight
            Layout.fillHeight: true
            clip: true
            model: sheet.rows
            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                objectName: "forumPinRow" + index
                width: ListView.view.width
                onClicked: {
                    sheet.close()
                    sheet.chosen(modelData.id)
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spaceM
                    IconGlyph { text: MaterialIcons.pushPin; size: AppTheme.iconXs; color: AppTheme.colors.primary; opacity: row.modelData.pinned ? 1 : 0 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { Layout.fillWidth: true; text: row.modelData.title; textFormat: Text.PlainText; elide: Text.ElideRight; maximumLineCount: 1 }
                        Label { Layout.fillWidth: true; text: row.modelData.content; textFormat: Text.PlainText; elide: Text.ElideRight; maximumLineCount: 1; color: AppTheme.colors.onSurfaceVariant; font.pixelSize: AppTheme.typeSmall }
                    }
                }
            }
        }
    }
}
