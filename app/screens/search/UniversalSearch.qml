import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.chat
import Pellmar.screens.search

// "/search": users, groups and messages found with one query, one tab each.
Page {
    id: screen
    objectName: "universalSearchScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property UniversalSearchState search: UniversalSearchState { }
    property string currentTab: "users"
    readonly property var tabKeys: ["users", "groups", "messages"]
    // The tabs shown, as a script array.
    readonly property var shownTabs: screen.search.tabs

    Binding { target: screen.search; property: "router"; value: screen.router }
    Component.onCompleted: {
        screen.search.init()
        bar.focusField()
    }
    Component.onDestruction: screen.search.dispose()

    // The groups tab goes when the server turns group chats off.
    onShownTabsChanged: {
        if (screen.shownTabs.indexOf(screen.currentTab) < 0)
            screen.currentTab = screen.shownTabs[0]
    }

    background: Rectangle { color: AppTheme.colors.background }
    header: ColumnLayout {
        spacing: 0
        ToolBar {
            Layout.fillWidth: true
            background: Rectangle { color: AppTheme.colors.surface }
            RowLayout {
                anchors.fill: parent
                ToolButton {
                    objectName: "universalSearchBack"
                    contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: screen.search.texts.back
                    onClicked: screen.search.back()
                }
                Label {
                    objectName: "universalSearchTitle"
                    Layout.fillWidth: true
                    text: screen.search.texts.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.typeTitleSmall
                    color: AppTheme.colors.onSurface
                }
            }
        }
        TabBar {
            id: tabBar
            objectName: "universalSearchTabs"
            Layout.fillWidth: true
            // Follows the selected key, also when the tabs change under it.
            Binding on currentIndex { value: Math.max(0, screen.shownTabs.indexOf(screen.currentTab)) }
            Repeater {
                model: screen.search.tabs
                TabButton {
                    required property string modelData
                    objectName: "searchTab_" + modelData
                    text: screen.search.texts[modelData]
                    onClicked: screen.currentTab = modelData
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        UniversalSearchBar {
            id: bar
            Layout.fillWidth: true
            hint: screen.search.texts.hint
            clearLabel: screen.search.texts.clear
            onEdited: text => screen.search.onQueryChanged(text)
            onSubmitted: text => screen.search.search(text)
            onCleared: screen.search.search("")
        }
        ProgressBar {
            objectName: "universalSearchProgress"
            Layout.fillWidth: true
            visible: screen.search.loading
            indeterminate: true
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: screen.tabKeys.indexOf(screen.currentTab)

            SearchTabView {
                listName: "userResults"
                model: screen.search.users
                emptyState: screen.search.serverEmpty
                retryLabel: screen.search.texts.retry
                refreshing: screen.search.loading
                onRefresh: screen.search.search(bar.text)
                onRetry: screen.search.search(bar.text)
                rowDelegate: SearchHitRow {
                    required property int index
                    required property var model
                    objectName: "userHit_" + index
                    width: ListView.view.width
                    showDivider: index > 0
                    avatarUrl: model.avatar
                    avatarIcon: MaterialIcons.person
                    title: model.username
                    subtitle: model.sign
                    onClicked: screen.search.openUser(index)
                }
                listFooter: Label {
                    objectName: "userCapNote"
                    width: ListView.view ? ListView.view.width : 0
                    visible: screen.search.usersCapText !== ""
                    height: visible ? implicitHeight : 0
                    leftPadding: AppTheme.spaceL
                    rightPadding: AppTheme.spaceL
                    topPadding: 14
                    bottomPadding: 14
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.search.usersCapText
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }

            SearchTabView {
                listName: "groupResults"
                model: screen.search.groups
                emptyState: screen.search.serverEmpty
                retryLabel: screen.search.texts.retry
                refreshing: screen.search.loading
                onRefresh: screen.search.search(bar.text)
                onRetry: screen.search.search(bar.text)
                onNearEnd: screen.search.loadMoreGroups()
                rowDelegate: SearchHitRow {
                    required property int index
                    required property var model
                    objectName: "groupHit_" + index
                    width: ListView.view.width
                    showDivider: index > 0
                    avatarUrl: model.avatar
                    avatarIcon: MaterialIcons.group
                    title: model.groupname
                    subtitle: model.introduction
                    chipText: model.joinLabel
                    detailText: model.memberText
                    onClicked: screen.search.openGroup(index)
                }
                listFooter: LoadMoreFooter {
                    objectName: "groupLoadMore"
                    width: ListView.view ? ListView.view.width : 0
                    visible: screen.search.groupsHaveMore
                    height: visible ? implicitHeight : 0
                    loading: screen.search.loadingMoreGroups
                    hasMore: true
                }
            }

            SearchTabView {
                listName: "messageResults"
                model: screen.search.messages
                emptyState: screen.search.messagesEmpty
                refreshing: screen.search.loading
                onRefresh: screen.search.search(bar.text)
                rowDelegate: SearchHitRow {
                    required property int index
                    required property var model
                    objectName: "messageHit_" + index
                    width: ListView.view.width
                    showDivider: index > 0
                    avatarIcon: MaterialIcons.chat
                    title: model.title
                    snippet: model.snippet
                    onClicked: screen.search.openMessage(index)
                }
            }
        }
    }
}
