import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The chat list: the collapsible "Pinned" section, then the other rooms; ten skeleton rows while
// the first list loads, "No chats yet" when there is none. Both the list and the empty text can be
// pulled down to refresh.
Item {
    id: chatList
    objectName: "chatList"
    property ChatListState listState: null
    property var router: null
    property bool refreshing: false
    signal refresh()

    PullToRefreshView {
        anchors.fill: parent
        visible: !chatList.listState.showSkeleton && !chatList.listState.showEmpty
        list: rooms
        refreshing: chatList.refreshing
        onRefresh: chatList.refresh()
        ListView {
            id: rooms
            objectName: "chatListView"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: chatList.listState.otherRooms
            reuseItems: true
            delegate: ChatListTile {
                listState: chatList.listState
                router: chatList.router
            }
            header: Column {
                width: rooms.width
                visible: chatList.listState.pinnedRooms.count > 0
                height: visible ? implicitHeight : 0
                ItemDelegate {
                    objectName: "pinnedSectionHeader"
                    width: parent.width
                    onClicked: chatList.listState.pinnedExpanded = !chatList.listState.pinnedExpanded
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceS
                        IconGlyph { text: MaterialIcons.pushPin; size: AppTheme.iconXxs; color: AppTheme.colors.primary }
                        Label {
                            Layout.fillWidth: true
                            text: chatList.listState.texts.pinnedSection
                            textFormat: Text.PlainText
                            font.weight: Font.Medium
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        IconGlyph {
                            text: chatList.listState.pinnedExpanded ? MaterialIcons.expandLess : MaterialIcons.expandMore
                            size: AppTheme.iconXxs
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
                Repeater {
                    objectName: "pinnedRooms"
                    model: chatList.listState.pinnedExpanded ? chatList.listState.pinnedRooms : null
                    delegate: ChatListTile {
                        width: rooms.width
                        listState: chatList.listState
                        router: chatList.router
                    }
                }
            }
        }

    }

    Column {
        objectName: "chatListSkeleton"
        anchors.fill: parent
        anchors.margins: AppTheme.spaceL
        spacing: AppTheme.spaceL
        visible: chatList.listState.showSkeleton
        Repeater {
            model: 10
            delegate: Row {
                objectName: "chatListSkeletonRow"
                spacing: AppTheme.spaceM
                SkeletonBox { width: 40; height: 40; radius: 20 }
                Column {
                    spacing: AppTheme.spaceS
                    SkeletonBox { width: 140; height: 12 }
                    SkeletonBox { width: 200; height: 10 }
                }
            }
        }
    }

    PullToRefreshView {
        anchors.fill: parent
        visible: chatList.listState.showEmpty
        alwaysScrollable: true
        refreshing: chatList.refreshing
        onRefresh: chatList.refresh()
        EmptyStateView {
            objectName: "chatListEmpty"
            anchors.fill: parent
            icon: MaterialIcons.chat
            title: chatList.listState.texts.empty
        }
    }
}
