import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// A round avatar: the image at `url` decoded at the drawn size inside a disc, else `icon` on the
// primary container.
Item {
    id: avatar
    objectName: "userAvatar"
    property string url
    property real avatarRadius: 20
    property string icon: MaterialIcons.person
    property real iconSize: 1.2 * avatarRadius
    readonly property bool showsImage: url !== ""

    implicitWidth: 2 * avatarRadius
    implicitHeight: 2 * avatarRadius
    width: implicitWidth
    height: implicitHeight

    RoundImage {
        objectName: "userAvatarImage"
        visible: avatar.showsImage
        anchors.fill: parent
        source: avatar.showsImage ? avatar.url : ""
        color: AppTheme.colors.surfaceContainerHighest
        sourceSize: ImageSizing.decodeSize(2 * avatar.avatarRadius, 2 * avatar.avatarRadius,
                                           Screen.devicePixelRatio)
    }
    Rectangle {
        visible: !avatar.showsImage
        anchors.fill: parent
        radius: avatar.avatarRadius
        color: AppTheme.colors.primaryContainer
        IconGlyph {
            objectName: "userAvatarIcon"
            anchors.centerIn: parent
            size: avatar.iconSize
            text: avatar.icon
            color: AppTheme.colors.onPrimaryContainer
        }
    }
}
