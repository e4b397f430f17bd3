import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.stickers

// A sticker enlarged over the whole window: a dark backdrop that closes it on a tap, the sticker
// at 256, its code beneath, and a close button in the corner.
Item {
    id: view
    objectName: "stickerEnlargedView"
    property string code
    property string fileHash
    property string fileType
    signal closeRequested()

    anchors.fill: parent
    z: 1000

    Rectangle {
        objectName: "stickerEnlargedBackdrop"
        anchors.fill: parent
        color: "black"
        opacity: 0.85
        TapHandler { onTapped: view.closeRequested() }
    }

    Column {
        anchors.centerIn: parent
        spacing: AppTheme.spaceM

        StickerTile {
            objectName: "stickerEnlargedTile"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 256
            height: 256
            fileHash: view.fileHash
            fileType: view.fileType
        }

        Label {
            objectName: "stickerEnlargedCode"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ":" + view.code + ":"
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: AppTheme.typeCaption
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.6)
        }
    }

    ToolButton {
        objectName: "stickerEnlargedClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: AppTheme.spaceL
        anchors.rightMargin: AppTheme.spaceM
        contentItem: IconGlyph {
            text: MaterialIcons.windowClose
            color: Qt.rgba(1, 1, 1, 0.7)
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.6)
        }
        onClicked: view.closeRequested()
    }
}
