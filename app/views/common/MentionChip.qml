import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// A mention in message text: a pill with the user's avatar (or "@") and "@name"; bold and in the
// tertiary colour when it names the signed-in user.
Item {
    id: chip
    objectName: "mentionChip"
    property string username
    property color color: AppTheme.colors.primary
    // The signed-in user is the one mentioned.
    property bool me: false
    // The avatar of the cached profile with this user name; empty: the "@" placeholder.
    property string avatarUrl
    readonly property color tone: me ? AppTheme.colors.tertiary : color
    signal tapped()

    implicitWidth: pill.implicitWidth + 4
    implicitHeight: 22

    Rectangle {
        id: pill
        objectName: "mentionPill"
        x: 2
        implicitWidth: content.implicitWidth + 10
        width: chip.width - 4
        height: chip.height
        radius: 32
        color: Qt.rgba(chip.tone.r, chip.tone.g, chip.tone.b, chip.me ? 0.25 : 0.10)
        clip: true
        Row {
            id: content
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Rectangle {
                objectName: "mentionAvatar"
                width: 18
                height: 18
                radius: 9
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(chip.tone.r, chip.tone.g, chip.tone.b, 0.35)
                RoundImage {
                    id: mentionPicture
                    objectName: "mentionAvatarImage"
                    visible: chip.avatarUrl !== "" && status === RoundImage.Ready
                    anchors.fill: parent
                    source: chip.avatarUrl
                    color: "transparent"
                    sourceSize: ImageSizing.decodeSize(18, 18, Screen.devicePixelRatio)
                }
                Label {
                    objectName: "mentionAt"
                    // Also while the picture loads, and when it fails.
                    visible: !mentionPicture.visible
                    anchors.centerIn: parent
                    text: "@"
                    font.pixelSize: 11
                    color: chip.tone
                }
            }
            Label {
                objectName: "mentionName"
                anchors.verticalCenter: parent.verticalCenter
                text: "@" + chip.username
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeBody
                font.weight: chip.me ? Font.Bold : Font.Medium
                color: chip.tone
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: chip.tone
            opacity: tap.pressed ? 0.12 : (hover.hovered ? 0.06 : 0)
        }
    }
    TapHandler { id: tap; onTapped: chip.tapped() }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
}
