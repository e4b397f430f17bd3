import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One pin of the sheet: its sender and time, the message (or "MID: n" until it is found), who
// pinned it, and the unpin button for those who may.
ItemDelegate {
    id: tile
    objectName: "pinnedMessageTile"
    property var row: ({})
    property bool canUnpin: false
    property string unpinLabel: ""
    signal unpinRequested()
    contentItem: RowLayout {
        spacing: AppTheme.spaceM
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: AppTheme.colors.secondaryContainer
            IconGlyph {
                anchors.centerIn: parent
                text: MaterialIcons.pushPin
                size: AppTheme.iconXxs
                color: AppTheme.colors.onSecondaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                Label {
                    objectName: "pinnedTileSender"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: tile.row.sender || ""
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurface
                }
                Label {
                    objectName: "pinnedTileTime"
                    Layout.alignment: Qt.AlignRight
                    text: tile.row.time || ""
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.5)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXs
                IconGlyph {
                    visible: !!tile.row.attachment
                    text: MaterialIcons.attachFile
                    size: 14 // beside one line of text
                    color: Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.6)
                }
                Label {
                    objectName: "pinnedTileBody"
                    Layout.fillWidth: true
                    text: tile.row.body || ""
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: tile.row.attachment || String(tile.row.body || "").startsWith("MID: ")
                           ? Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.6) : AppTheme.colors.onSurface
                }
            }
            Label {
                objectName: "pinnedTileBy"
                visible: text !== ""
                text: tile.row.pinnedBy || ""
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSmall
                color: Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.4)
            }
        }
        ToolButton {
            objectName: "pinnedTileUnpin"
            visible: tile.canUnpin
            contentItem: IconGlyph { text: MaterialIcons.pushPin; size: AppTheme.iconXxs; color: AppTheme.colors.error }
            ToolTip.visible: hovered
            ToolTip.text: tile.unpinLabel
            Accessible.name: tile.unpinLabel
            onClicked: tile.unpinRequested()
        }
    }
}
