import QtQuick
import Pellmar.shell.theme

// A small avatar straight from the network: a circle of radius 14, the image decoded at 28 × 28
// (an image that fails leaves the circle empty), else an 18 px person icon.
UserAvatar {
    objectName: "networkAvatar"
    avatarRadius: 14
    iconSize: 18
}
