import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// One room of the chat list: avatar with its online dot and unread badge, name, last message and
// time; a tap opens the room in place of the current page, the context menu pins or clears it.
ItemDelegate {
    id: tile
    objectName: "chatListTile_" + key
    required property string key
    required property string name
    required property var avatarUrl
    required property bool isGroup
    required property var lastText
    required property string timeLabel
    required property int unread
    required property string badge
    required property var peerUid
    required property bool pinned
    property ChatListState listState: null
    property var router: null
    readonly property bool selected: listState !== null && listState.selectedKey === key
    // Its words are drawn inside the content; a screen reader gets the room's name here.
    Accessible.name: name
    width: ListView.view ? ListView.view.width : implicitWidth
    highlighted: selected
    onClicked: if (router) router.go("/chat/" + key)

    contentItem: RowLayout {
        spacing: AppTheme.spaceM
        Item {
            implicitWidth: 40
            implicitHeight: 40
            PresenceAvatar {
                anchors.fill: parent
                avatarRadius: 20
                url: tile.avatarUrl || ""
                icon: tile.isGroup ? MaterialIcons.group : MaterialIcons.person
                uid: tile.peerUid
            }
            Rectangle {
                objectName: "chatListBadge"
                visible: tile.unread > 0
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.rightMargin: -4
                anchors.topMargin: -4
                height: 18
                width: Math.max(18, badgeText.implicitWidth + 8)
                radius: 9
                color: AppTheme.colors.error
                Label {
                    id: badgeText
                    objectName: "chatListBadgeText"
                    anchors.centerIn: parent
                    text: tile.badge
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    color: AppTheme.colors.onError
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "chatListTitle"
                Layout.fillWidth: true
                text: tile.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: tile.unread > 0 ? 700 : 400
                color: AppTheme.colors.onSurface
            }
            Label {
                objectName: "chatListSubtitle"
                Layout.fillWidth: true
                visible: tile.lastText !== null && tile.lastText !== undefined
                text: tile.lastText || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.typeSmall
                color: tile.unread > 0 ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
            }
        }
        Label {
            objectName: "chatListTime"
            visible: tile.timeLabel !== ""
            Layout.alignment: Qt.AlignTop
            text: tile.timeLabel
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeSmall
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    onPressAndHold: menu.popup()
    Menu {
        id: menu
        objectName: "chatListMenu"
        MenuItem {
            objectName: "chatListMenuPin"
            text: tile.listState ? (tile.pinned ? tile.listState.texts.unpin : tile.listState.texts.pin) : ""
            icon.name: "pin"
            onTriggered: tile.listState.togglePin(tile.key)
        }
        MenuItem {
            objectName: "chatListMenuClear"
            text: tile.listState ? tile.listState.texts.clear : ""
            palette.windowText: AppTheme.colors.error
            onTriggered: tile.listState.clearLocalChatData(tile.key)
        }
    }
}
