import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.chat
import Pellmar.screens.notifications

// The chat home: Messages (the chat list) and Contacts, search, the invitations with their badge
// and the button for a new friend or group. On its own it is the page of "/chat" in narrow
// windows; embedded it is the split's column, with a resize strip, a collapse handle and, when
// collapsed, a rail of the first rooms or contacts.
Item {
    id: page
    objectName: embedded ? "chatHomeColumn" : "chatHomePage"
    property var router: null
    property var args: ({})
    property string location: ""
    property bool embedded: false
    property bool collapsed: false
    property bool showCollapseHandle: false
    signal toggleCollapseRequested()
    signal resizeRequested(real dx)
    signal resizeEnded()
    readonly property alias homeState: home
    readonly property alias listState: chats

    ChatHomeState {
        id: home
        objectName: "chatHomeState"
        onProfileFound: uid => { if (page.router) page.router.push("/user/" + uid) }
    }
    ChatListState {
        id: chats
        objectName: "chatListState"
        location: page.router ? page.router.location : page.location
    }

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: page.embedded ? AppTheme.spaceS : 0
        radius: page.embedded ? 8 : 0
        color: AppTheme.colors.surface
        clip: true

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            visible: !(page.embedded && page.collapsed)

            RowLayout {
                objectName: "chatHomeHeader"
                Layout.fillWidth: true
                Layout.margins: AppTheme.spaceXs
                spacing: 0
                Repeater {
                    id: tabs
                    model: [{ icon: MaterialIcons.chatBubble, label: home.texts.messages, name: "chatHomeTabMessages" },
                            { icon: MaterialIcons.person, label: home.texts.contacts, name: "chatHomeTabContacts" }]
                    delegate: ToolButton {
                        id: tab
                        required property var modelData
                        required property int index
                        objectName: modelData.name
                        checkable: true
                        checked: home.tabIndex === index
                        onClicked: home.tabIndex = index
                        contentItem: IconGlyph {
                            text: modelData.icon
                            color: checked ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
                        }
                        Accessible.name: modelData.label
                        // Beside the tabs, over the header's free space: below them it covered the
                        // list's first row (Friend Requests), the row the Contacts tab is opened for.
                        ToolTip {
                            objectName: "chatHomeTabTip"
                            parent: tab
                            visible: tab.hovered && !tab.pressed
                            delay: 600
                            text: tab.modelData.label
                            x: (tabs.count - tab.index) * tab.width + AppTheme.spaceXs
                            y: (tab.height - implicitHeight) / 2
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "chatHomeSearch"
                    contentItem: IconGlyph { text: MaterialIcons.search; color: AppTheme.colors.onSurfaceVariant }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: home.texts.search
                    onClicked: if (page.router) page.router.push("/search")
                }
                ToolButton {
                    objectName: "chatHomeInvites"
                    contentItem: Item {
                        implicitWidth: 24; implicitHeight: 24
                        IconGlyph { anchors.centerIn: parent; text: MaterialIcons.mail; color: AppTheme.colors.onSurfaceVariant }
                        CountBadge { objectName: "inviteBadge"; text: home.inviteBadge; anchors.right: parent.right; anchors.top: parent.top }
                    }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: home.texts.invites
                    onClicked: invitesSheet.open()
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
            ProgressBar {
                objectName: "chatHomeLoadingLine"
                Layout.fillWidth: true
                implicitHeight: 2
                visible: home.loading
                indeterminate: true
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: home.tabIndex
                ChatList {
                    listState: chats
                    router: page.router
                    refreshing: home.refreshing
                    onRefresh: home.pullRefresh()
                }
                ColumnLayout {
                    objectName: "contactsTab"
                    spacing: 0
                    ItemDelegate {
                        objectName: "friendRequestsRow"
                        Layout.fillWidth: true
                        onClicked: if (page.router) page.router.push("/friends/requests")
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceM
                            IconGlyph { text: MaterialIcons.person; color: AppTheme.colors.primary }
                            Label { Layout.fillWidth: true; text: home.texts.friendRequests; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                            CountBadge { objectName: "friendBadge"; text: home.friendBadge }
                            Item { implicitWidth: 8 }
                            IconGlyph {
                                text: MaterialIcons.chevronRight
                                transform: Scale { origin.x: 12; xScale: Qt.locale().textDirection === Qt.RightToLeft ? -1 : 1 }
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
                    // The contact list lives with the friend views; it is made when the tab first shows.
                    Loader {
                        objectName: "contactsListLoader"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        active: home.tabIndex === 1 || status === Loader.Ready
                        source: active ? Qt.resolvedUrl("../../social/ContactsList.qml") : ""
                        onLoaded: {
                            item.router = Qt.binding(() => page.router)
                            item.refreshing = Qt.binding(() => home.refreshing)
                            item.refresh.connect(home.pullRefresh)
                        }
                    }
                }
            }
        }

        // The collapsed column: the first rooms or contacts, by the chosen tab.
        ListView {
            id: rail
            objectName: "collapsedRail"
            anchors.fill: parent
            topMargin: AppTheme.spaceS
            bottomMargin: AppTheme.spaceS
            visible: page.embedded && page.collapsed
            clip: true
            model: !visible ? null : home.tabIndex === 0 ? chats.railRooms : chats.railContacts
            delegate: home.tabIndex === 0 ? railRoom : railContact
        }
        Component {
            id: railRoom
            RoomListTile { width: rail.width; router: page.router }
        }
        Component {
            id: railContact
            ToolButton {
                required property string key
                required property string name
                required property var avatarUrl
                required property string profileId
                objectName: "railContact_" + key
                width: rail.width
                implicitHeight: 48
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: name
                onClicked: if (page.router) page.router.go("/user/" + profileId)
                contentItem: Item {
                    UserAvatar { anchors.centerIn: parent; avatarRadius: 18; url: avatarUrl || "" }
                }
            }
        }

        RoundButton {
            objectName: "chatFab"
            Accessible.name: home.texts.newChat
            visible: home.showNewChatButton && !(page.embedded && page.collapsed)
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: AppTheme.spaceL
            highlighted: true
            contentItem: IconGlyph { text: MaterialIcons.add; color: AppTheme.colors.onPrimary }
            onClicked: if (home.showNewChatButton) newChatSheet.open()
        }
    }

    // The resize strip and the collapse handle of the embedded column.
    Item {
        objectName: "chatHomeResizeStrip"
        visible: page.embedded
        anchors.right: parent.right
        width: 10
        height: parent.height
        HoverHandler { cursorShape: Qt.SizeHorCursor }
        DragHandler {
            target: null
            yAxis.enabled: false
            property real last: 0
            onActiveChanged: {
                if (active)
                    last = 0
                else
                    page.resizeEnded()
            }
            onTranslationChanged: {
                page.resizeRequested(translation.x - last)
                last = translation.x
            }
        }
    }
    ToolButton {
        objectName: "chatHomeCollapseHandle"
        visible: page.embedded
        anchors.right: parent.right
        anchors.rightMargin: page.showCollapseHandle ? 0 : -width / 4
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        opacity: page.showCollapseHandle ? 1 : 0
        enabled: page.showCollapseHandle
        Behavior on opacity { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        Behavior on anchors.rightMargin { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        background: Rectangle {
            color: AppTheme.colors.surfaceContainerHigh
            radius: 10
        }
        contentItem: IconGlyph {
            size: 20
            text: page.collapsed ? MaterialIcons.chevronRight : MaterialIcons.arrowBack
            color: AppTheme.colors.onSurfaceVariant
        }
        ToolTip.visible: hovered
        Accessible.name: ToolTip.text
        ToolTip.text: page.collapsed ? home.texts.expand : home.texts.collapse
        onClicked: page.toggleCollapseRequested()
    }

    AppBottomSheet {
        id: newChatSheet
        objectName: "newChatSheet"
        parent: Overlay.overlay
        onFinished: result => {
            if (result === "addFriend")
                addFriendDialog.open()
            else if (result === "createGroup")
                createPage.show(screens.component("GroupCreate"), {})
        }
        builder: Component {
            ColumnLayout {
                id: sheetColumn
                signal closeRequested(var value)
                spacing: 0
                Item { implicitHeight: 8 }
                ItemDelegate {
                    objectName: "newChatAddFriend"
                    Layout.fillWidth: true
                    visible: home.canAddFriend
                    text: home.texts.addFriend
                    icon.source: ""
                    onClicked: sheetColumn.closeRequested("addFriend")
                }
                ItemDelegate {
                    objectName: "newChatCreateGroup"
                    Layout.fillWidth: true
                    visible: home.canCreateGroup
                    text: home.texts.createGroup
                    onClicked: sheetColumn.closeRequested("createGroup")
                }
                Item { implicitHeight: 8 }
            }
        }
    }
    // The group creation page; a new group shows in the list once the rooms are read again.
    RoutedScreens { id: screens }
    SidePage {
        id: createPage
        objectName: "groupCreateSidePage"
        onFinished: result => {
            if (result === true)
                home.reloadRooms()
        }
    }
    AppBottomSheet {
        id: invitesSheet
        objectName: "invitesSheet"
        parent: Overlay.overlay
        builder: Component {
            InvitesInbox { maxHeight: invitesSheet.parent ? invitesSheet.parent.height : 600 }
        }
        // Where the inbox sends the user: the friend requests over this page, a group's chat in its place.
        onFinished: result => {
            if (!result || !result.route || !page.router)
                return
            if (result.push)
                page.router.push(result.route)
            else
                page.router.go(result.route)
        }
    }
    TextInputDialog {
        id: addFriendDialog
        objectName: "addFriendDialog"
        parent: Overlay.overlay
        title: home.texts.addFriend
        hint: home.texts.addFriendHint
        cancelLabel: home.texts.cancel
        confirmLabel: home.texts.confirm
        icon: MaterialIcons.search
        onSubmitted: text => home.addFriend(text)
    }
}
