import QtQuick
import Pellmar

// A round avatar: the image at `url` decoded at the drawn size, else `icon` on the primary container.
Rectangle {
    id: avatar
    objectName: "userAvatar"
    property string url
    property real avatarRadius: 20
    property string icon: MaterialIcons.person
    readonly property bool showsImage: url !== ""

    width: 2 * avatarRadius
    height: 2 * avatarRadius
    radius: avatarRadius
    color: showsImage ? AppTheme.colors.surfaceContainerHighest : AppTheme.colors.primaryContainer
    clip: true

    Image {
        objectName: "userAvatarImage"
        visible: avatar.showsImage
        anchors.fill: parent
        source: avatar.showsImage ? avatar.url : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize: ImageSizing.decodeSize(2 * avatar.avatarRadius, 2 * avatar.avatarRadius,
                                           Screen.devicePixelRatio)
        layer.enabled: avatar.showsImage
    }
    IconGlyph {
        objectName: "userAvatarIcon"
        visible: !avatar.showsImage
        anchors.centerIn: parent
        size: avatar.avatarRadius
        text: avatar.icon
        color: AppTheme.colors.onPrimaryContainer
    }
}
