import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat
import Pellmar.screens.social

// The Contacts tab: every contact of the chat store with its online dot; a tap opens the profile.
// The list and its empty text can be pulled down to refresh.
Item {
    id: contactsPage
    objectName: "contactsList"
    property var router: null
    property bool refreshing: false
    signal refresh()

    ContactsListState { id: contacts }

    PullToRefreshView {
        anchors.fill: parent
        visible: contacts.contacts.count === 0
        alwaysScrollable: true
        refreshing: contactsPage.refreshing
        onRefresh: contactsPage.refresh()
        EmptyStateView {
            objectName: "contactsEmpty"
            anchors.fill: parent
            icon: MaterialIcons.contacts
            title: contacts.texts.noContacts
        }
    }
    PullToRefreshView {
        anchors.fill: parent
        visible: contacts.contacts.count > 0
        list: view
        refreshing: contactsPage.refreshing
        onRefresh: contactsPage.refresh()
        ListView {
            id: view
            objectName: "contactsListView"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: contacts.contacts
            reuseItems: true
            delegate: ItemDelegate {
                id: row
                required property string key
                required property string name
                required property var avatarUrl
                required property var uid
                required property string route
                objectName: "contact_" + row.key
                width: ListView.view.width
                onClicked: if (contactsPage.router) contactsPage.router.push(row.route)
                contentItem: Row {
                    spacing: AppTheme.spaceL
                    PresenceAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        avatarRadius: 20
                        url: row.avatarUrl || ""
                        uid: row.uid
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 40 - AppTheme.spaceL
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.typeBodyLarge
                        color: AppTheme.colors.onSurface
                    }
                }
            }
        }
    }
}
