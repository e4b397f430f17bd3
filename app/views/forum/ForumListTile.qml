import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One forum of the list: avatar, name, a two-line description and a chevron.
ItemDelegate {
    id: tile
    objectName: "forumListTile"
    property string name
    property string description
    property string avatarUrl
    signal tapped()

    onClicked: tapped()
    background: Rectangle {
        radius: AppTheme.radiusM
        color: AppTheme.current.cardColor
        border.color: AppTheme.colors.outlineVariant
    }
    contentItem: RowLayout {
        spacing: AppTheme.spaceL
        UserAvatar { url: tile.avatarUrl; avatarRadius: 20; icon: MaterialIcons.forum }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            Label {
                objectName: "forumTileName"
                Layout.fillWidth: true
                text: tile.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeBodyLarge
            }
            Label {
                objectName: "forumTileDescription"
                Layout.fillWidth: true
                visible: text !== ""
                text: tile.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        IconGlyph {
            text: tile.mirrored ? MaterialIcons.chevronLeft : MaterialIcons.chevronRight
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
