import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// One avatar of a friends card: 64 wide, the avatar (with its online dot when asked) above the
// name in one line.
ItemDelegate {
    id: tile
    required property var uid
    required property string name
    required property var avatarUrl
    required property string route
    property bool showPresence: false
    objectName: "tile_" + route
    width: 64
    padding: AppTheme.spaceXs
    contentItem: Column {
        spacing: AppTheme.spaceXs
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            PresenceAvatar {
                objectName: "tileAvatar"
                anchors.centerIn: parent
                avatarRadius: 22
                url: tile.avatarUrl || ""
                uid: tile.showPresence ? tile.uid : null
            }
        }
        Label {
            objectName: "tileName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.name
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: AppTheme.typeSmall
            color: AppTheme.colors.onSurface
        }
    }
}
