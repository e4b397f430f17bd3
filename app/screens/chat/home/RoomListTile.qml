import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// A room of the collapsed rail: its avatar with the unread count ("99+" from 100 on) and its
// name as tooltip; a tap opens it.
ToolButton {
    id: tile
    objectName: "roomListTile_" + key
    required property string key
    required property string name
    required property var avatarUrl
    required property bool isGroup
    required property int unread
    required property string compactBadge
    property var router: null
    implicitWidth: 56
    implicitHeight: 52
    ToolTip.visible: hovered
    Accessible.name: ToolTip.text
    ToolTip.text: name
    onClicked: if (router) router.go("/chat/" + key)
    contentItem: Item {
        UserAvatar {
            id: avatar
            anchors.centerIn: parent
            avatarRadius: 18
            url: tile.avatarUrl || ""
            icon: tile.isGroup ? MaterialIcons.group : MaterialIcons.person
        }
        Rectangle {
            objectName: "roomListBadge"
            visible: tile.unread > 0
            anchors.right: avatar.right
            anchors.top: avatar.top
            anchors.rightMargin: -6
            anchors.topMargin: -4
            height: 16
            width: Math.max(16, badgeText.implicitWidth + 6)
            radius: 8
            color: AppTheme.colors.error
            Label {
                id: badgeText
                objectName: "roomListBadgeText"
                anchors.centerIn: parent
                text: tile.compactBadge
                textFormat: Text.PlainText
                font.pixelSize: 9
                font.weight: Font.Bold
                color: AppTheme.colors.onError
            }
        }
    }
}
