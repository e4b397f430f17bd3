import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.forum
import Pellmar.screens.forum

// "/forum": the forums in two tabs, Joined and Explore. Alone it has a title bar and an add button;
// embedded (the split view's list) a compact header and, for three forums or more, a chip strip.
Page {
    id: screen
    objectName: "forumScreen"
    property AppRouter router
    property var args: ({})
    property string location
    readonly property bool embedded: !!(args && args.embedded)
    readonly property alias homeState: ctl
    background: Rectangle { color: AppTheme.colors.background }

    ForumHomeState {
        id: ctl
        objectName: "forumHomeState"
        router: screen.router
        embedded: screen.embedded
        onCreateDialogReady: (name, introduction) => {
            createDialog.name = name
            createDialog.description = introduction
            createDialog.open()
        }
        onCreateFinished: createDialog.close()
    }
    Component.onCompleted: if (args && args.openCreateDialog === true) ctl.openCreateDialog()

    // The bell: the forum entries are marked read while their sheet opens.
    ForumNotificationsState { id: bellState; router: screen.router }
    function openNotifications() {
        bellState.markAllRead()
        ResponsiveSheets.showResponsiveSheet(screen, notificationsSheet)
    }
    Component {
        id: notificationsSheet
        ForumNotificationsSheet { notifications: bellState }
    }

    header: ToolBar {
        visible: !screen.embedded
        height: visible ? implicitHeight : 0
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceL
                text: ctl.texts.forum
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "forumSearchButton"
                contentItem: IconGlyph { text: MaterialIcons.search; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.searchForums
                onClicked: ctl.openSearch()
            }
            ForumNotificationsButton { notifications: bellState; onClicked: screen.openNotifications() }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            objectName: "forumEmbeddedHeader"
            visible: screen.embedded
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spaceL
            Layout.rightMargin: AppTheme.spaceS
            Label {
                Layout.fillWidth: true
                text: ctl.texts.forum
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.typeSubtitle
                font.weight: Font.DemiBold
            }
            ToolButton {
                objectName: "forumCreateButtonEmbedded"
                visible: ctl.signedIn
                contentItem: IconGlyph { text: MaterialIcons.add; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.createForum
                onClicked: ctl.openCreateDialog()
            }
            ToolButton {
                objectName: "forumSearchButtonEmbedded"
                contentItem: IconGlyph { text: MaterialIcons.search; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.searchForums
                onClicked: ctl.openSearch()
            }
            ForumNotificationsButton { notifications: bellState; onClicked: screen.openNotifications() }
        }
        TabBar {
            id: tabs
            objectName: "forumTabs"
            Layout.fillWidth: true
            TabButton { objectName: "forumTabJoined"; text: ctl.texts.joined }
            TabButton { objectName: "forumTabExplore"; text: ctl.texts.explore }
        }
        ForumChipStrip {
            Layout.fillWidth: true
            visible: screen.embedded && ctl.showChips
            forums: ctl.chips
            onForumTapped: forum => ctl.openForum(forum)
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            SkeletonListView {
                objectName: "forumSkeleton"
                anchors.fill: parent
                visible: ctl.loading
                count: 10
            }
            ErrorStateView {
                objectName: "forumLoadError"
                anchors.fill: parent
                visible: !ctl.loading && ctl.failed
                message: ctl.texts.loadFailed
                retryLabel: ctl.texts.retry
                onRetry: ctl.reload(true)
            }
            PullToRefreshView {
                anchors.fill: parent
                visible: !ctl.loading && !ctl.failed
                alwaysScrollable: true
                onRefresh: ctl.reload(false)
                StackLayout {
                    anchors.fill: parent
                    currentIndex: tabs.currentIndex
                    Item {
                        EmptyStateView {
                            objectName: "forumSignInPrompt"
                            anchors.fill: parent
                            visible: !ctl.signedIn
                            icon: MaterialIcons.login
                            title: ctl.texts.signInTitle
                            subtitle: ctl.texts.signInText
                            action: AppButton {
                                objectName: "forumLogIn"
                                kind: "filled"
                                text: ctl.texts.logIn
                                onClicked: ctl.openLogin()
                            }
                        }
                        ForumListView {
                            objectName: "forumJoinedList"
                            anchors.fill: parent
                            visible: ctl.signedIn
                            forums: ctl.joined
                            emptyText: ctl.texts.noneJoined
                            onForumTapped: forum => ctl.openForum(forum)
                        }
                    }
                    ForumListView {
                        objectName: "forumExploreList"
                        forums: ctl.explore
                        onForumTapped: forum => ctl.openForum(forum)
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "forumCreateButton"
        visible: !screen.embedded && ctl.signedIn
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spaceL
        highlighted: true
        contentItem: IconGlyph { text: MaterialIcons.add; color: AppTheme.colors.onPrimary }
        ToolTip.visible: hovered
        Accessible.name: ToolTip.text
        ToolTip.text: ctl.texts.createForum
        onClicked: ctl.openCreateDialog()
    }

    ForumFormDialog {
        id: createDialog
        objectName: "forumCreateDialog"
        title: ctl.texts.createForum
        nameLabel: ctl.texts.title
        nameHint: ctl.texts.forumName
        descriptionLabel: ctl.texts.descriptionLabel
        descriptionHint: ctl.texts.descriptionHint
        cancelLabel: ctl.texts.cancel
        confirmLabel: ctl.texts.publish
        nameError: ctl.createNameError
        busy: ctl.createBusy
        onEdited: (name, description) => ctl.keepDraft(name, description)
        onConfirmed: (name, description) => ctl.publish(name, description)
    }
}
