import QtQuick
import Pellmar.shell.theme

// A small avatar from the network: a circle of radius 14, the image decoded at 28 × 28, else
// (no URL, or a picture that fails) an 18 px person icon.
UserAvatar {
    objectName: "networkAvatar"
    avatarRadius: 14
    iconSize: 18
}
