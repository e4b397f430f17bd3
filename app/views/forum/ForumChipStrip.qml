import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.forum

// The forums as a horizontal strip of chips; nothing at all without forums.
ListView {
    id: strip
    objectName: "forumChipStrip"
    property var forums // a ForumListModel
    signal forumTapped(var forum)

    readonly property bool empty: !forums || forums.count === 0
    visible: !empty
    implicitHeight: empty ? 0 : 84
    orientation: ListView.Horizontal
    leftMargin: AppTheme.spaceL
    rightMargin: AppTheme.spaceL
    topMargin: 10
    bottomMargin: AppTheme.spaceS
    spacing: AppTheme.spaceXxs
    clip: true
    model: forums
    delegate: ItemDelegate {
        id: chip
        required property int index
        required property string name
        required property string avatarUrl
        objectName: "forumChip" + index
        width: 64
        height: strip.height - strip.topMargin - strip.bottomMargin
        padding: 0
        background: Rectangle { radius: AppTheme.radiusM; color: chip.down ? AppTheme.colors.surfaceVariant : "transparent" }
        onClicked: strip.forumTapped(strip.forums.forumAt(index))
        contentItem: Column {
            spacing: AppTheme.spaceXs
            UserAvatar { anchors.horizontalCenter: parent.horizontalCenter; url: chip.avatarUrl; avatarRadius: 24; icon: MaterialIcons.forum }
            Label {
                objectName: "forumChipName"
                width: chip.width
                horizontalAlignment: Text.AlignHCenter
                text: chip.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.typeSmall
            }
        }
    }
}
