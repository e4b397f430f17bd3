import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One row of a group's essence list: the sender's avatar and name, the time, the message (or
// its mid until it is known), and a remove button for the group's managers. Not tappable.
Item {
    id: tile
    objectName: "essenceMessageTile"
    property var row: ({})
    property bool canManage: false
    property string removeLabel: ""
    signal removeRequested()
    implicitHeight: content.implicitHeight + 16
    implicitWidth: content.implicitWidth + 32

    RowLayout {
        id: content
        x: 16
        y: 8
        width: tile.width - 32
        spacing: AppTheme.spaceM
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: AppTheme.colors.primaryContainer
            clip: true
            UserAvatar {
                objectName: "essenceTileAvatar"
                anchors.centerIn: parent
                url: tile.row.avatarUrl || ""
                avatarRadius: 18
                iconSize: 18
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "essenceTileName"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: tile.row.name || ""
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurface
                }
                Label {
                    objectName: "essenceTileTime"
                    visible: text !== ""
                    text: tile.row.time || ""
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.5)
                }
            }
            Label {
                objectName: "essenceTileBody"
                Layout.fillWidth: true
                text: tile.row.body || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: tile.row.muted ? 1 : 2
                elide: Text.ElideRight
                color: tile.row.muted ? Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.6) : AppTheme.colors.onSurface
            }
        }
        ToolButton {
            objectName: "essenceTileRemove"
            visible: tile.canManage
            contentItem: IconGlyph { text: MaterialIcons.stars; size: AppTheme.iconXxs; color: AppTheme.colors.error }
            ToolTip.visible: hovered
            ToolTip.text: tile.removeLabel
            Accessible.name: tile.removeLabel
            onClicked: tile.removeRequested()
        }
    }
}
