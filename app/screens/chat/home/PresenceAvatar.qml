import QtQuick
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// An avatar with the green online dot at its lower right while the uid is online and the
// server's presence switch is on. The dot is 0.4 of the avatar's size (its radius) across, ringed
// in the surface colour, and sits one unit further out than the corner, unclipped.
UserAvatar {
    id: avatar
    property var uid: null
    PresenceDotState { id: presence; uid: avatar.uid }
    Rectangle {
        objectName: "online-badge-dot"
        visible: presence.online
        width: 0.4 * avatar.avatarRadius
        height: width
        radius: width / 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: -1
        anchors.bottomMargin: -1
        color: "#4CAF50"
        border.color: AppTheme.colors.surface
        border.width: 0.2 * width
    }
}
