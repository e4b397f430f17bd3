import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.social

// The friends and blocked users of the account tab: two cards, each opening its sheet.
ColumnLayout {
    id: section
    objectName: "accountFriendsSection"
    property var router: null
    spacing: AppTheme.spaceS

    AccountFriendsState { id: friends }
    // After the first frame, as the section shows.
    Component.onCompleted: Qt.callLater(friends.start)

    function openProfile(route) {
        if (section.router)
            section.router.push(route)
    }

    FriendsSectionCard {
        objectName: "friendsCard"
        Layout.fillWidth: true
        glyph: MaterialIcons.people
        title: friends.texts.friends
        summary: friends.friendsSummary
        emptyText: friends.texts.noFriends
        model: friends.friends
        tile: Component {
            FriendAvatarTile {
                id: friendTile
                showPresence: true
                onClicked: section.openProfile(friendTile.route)
            }
        }
        onClicked: friendsSheet.open()
    }
    FriendsSectionCard {
        objectName: "blockedCard"
        Layout.fillWidth: true
        glyph: MaterialIcons.block
        title: friends.texts.blocked
        summary: friends.blockedSummary
        emptyText: friends.blockedEmptyText
        loading: friends.loadingBlocked
        model: friends.blocked
        tile: Component {
            FriendAvatarTile {
                id: blockedTile
                onClicked: section.openProfile(blockedTile.route)
            }
        }
        onClicked: blockedSheet.open()
    }

    AppBottomSheet {
        id: friendsSheet
        objectName: "friendsSheet"
        parent: Overlay.overlay
        onAboutToShow: friends.openingSheet()
        onFinished: result => { if (result) section.openProfile(result) }
        builder: Component {
            FriendsListView { section: friends }
        }
    }
    AppBottomSheet {
        id: blockedSheet
        objectName: "blockedSheet"
        parent: Overlay.overlay
        onAboutToShow: friends.openingSheet()
        onFinished: result => { if (result) section.openProfile(result) }
        builder: Component {
            BlockedUsersList { section: friends }
        }
    }
}
