import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.forum.drafts

// "/forum-drafts": the forum drafts of the signed-in account, newest first.
Page {
    id: screen
    objectName: "forumDraftsPage"
    property AppRouter router
    property var args: ({})
    property string location
    readonly property alias draftsState: ctl
    readonly property var texts: ctl.texts

    ForumDraftsState {
        id: ctl
        objectName: "forumDraftsState"
    }
    Component.onCompleted: ctl.reload()


    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            PageBackButton {
                visible: screen.router !== null
                onClicked: screen.router.canPop ? screen.router.pop() : screen.router.go("/forum")
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceS
                text: screen.texts.drafts
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
        }
    }

    SkeletonListView {
        objectName: "draftsLoading"
        anchors.fill: parent
        count: 6
        visible: ctl.loading
    }
    ErrorStateView {
        objectName: "draftsError"
        anchors.fill: parent
        visible: !ctl.loading && ctl.failed
        message: screen.texts.loadFailed
        detail: screen.texts.tryLater
        retryLabel: screen.texts.retry
        onRetry: ctl.reload()
    }
    EmptyStateView {
        objectName: "draftsEmpty"
        anchors.fill: parent
        visible: !ctl.loading && !ctl.failed && ctl.drafts.count === 0
        icon: MaterialIcons.inbox
        title: screen.texts.noDrafts
        subtitle: screen.texts.noDraftsHint
    }
    PullToRefreshView {
        anchors.fill: parent
        visible: !ctl.loading && !ctl.failed && ctl.drafts.count > 0
        list: draftList
        refreshing: ctl.loading
        onRefresh: ctl.reload()
        ListView {
            id: draftList
            objectName: "draftList"
            anchors.fill: parent
            anchors.margins: AppTheme.spaceL
            spacing: AppTheme.spaceS
            model: ctl.drafts
            delegate: ForumDraftTile {
                required property int index
                width: ListView.view.width
                texts: screen.texts
                onOpenRequested: ctl.open(index, screen.router)
                onDeleteRequested: ctl.confirmDelete(index)
            }
        }
    }
}
