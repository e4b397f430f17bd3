import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// A round avatar: the image at `url` decoded at the drawn size inside a disc; `icon` on the
// primary container without a URL, while the picture loads, and when it fails or is withheld.
Item {
    id: avatar
    objectName: "userAvatar"
    property string url
    property real avatarRadius: 20
    property string icon: MaterialIcons.person
    property real iconSize: 1.2 * avatarRadius
    // Names the avatar in the failure log; the address (without its query) when empty.
    property string failureLabel
    readonly property bool showsImage: url !== "" && picture.status === RoundImage.Ready
    readonly property bool failed: picture.status === RoundImage.Error
    signal loadFailed(string error)

    implicitWidth: 2 * avatarRadius
    implicitHeight: 2 * avatarRadius
    width: implicitWidth
    height: implicitHeight

    RoundImage {
        id: picture
        objectName: "userAvatarImage"
        visible: avatar.showsImage
        anchors.fill: parent
        source: avatar.url
        color: AppTheme.colors.surfaceContainerHighest
        sourceSize: ImageSizing.decodeSize(2 * avatar.avatarRadius, 2 * avatar.avatarRadius,
                                           Screen.devicePixelRatio)
        failureLabel: avatar.failureLabel !== "" ? avatar.failureLabel : avatar.url.split("?")[0]
        onStatusChanged: if (status === RoundImage.Error) avatar.loadFailed(errorString)
    }
    Rectangle {
        objectName: "userAvatarPlaceholder"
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
