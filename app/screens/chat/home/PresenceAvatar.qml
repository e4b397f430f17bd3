import QtQuick
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// An avatar with the small green dot at its lower right while the uid is online.
UserAvatar {
    id: avatar
    property var uid: null
    PresenceDotState { id: presence; uid: avatar.uid }
    Rectangle {
        objectName: "online-badge-dot"
        visible: presence.online
        width: 0.4 * avatar.avatarRadius * 2 / 2
        height: width
        radius: width / 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "#2e7d32"
        border.color: AppTheme.colors.surface
        border.width: 1.5
    }
}
