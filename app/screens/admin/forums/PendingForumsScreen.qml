import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.admin

// The forum review queue: one card per request, with Approve and Reject (and a reason).
Item {
    id: screen
    objectName: "pendingForumsScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property PendingForumsState queue: PendingForumsState { reasonComponent: reasonDialog }
    readonly property var t: queue.texts

    Component.onCompleted: queue.load()
    Component.onDestruction: queue.close()

    Component {
        id: reasonDialog
        RejectReasonDialog { queue: screen.queue }
    }

    ConstrainedPageScaffold {
        anchors.fill: parent
        title: screen.t.title
        maxContentWidth: 720

        AdminNoAccess {
            anchors.fill: parent
            visible: !screen.queue.admin
            message: screen.t.noAccess
        }
        BusyIndicator {
            objectName: "pendingForumsLoading"
            anchors.centerIn: parent
            visible: screen.queue.admin && screen.queue.loading
            running: visible
        }
        PullToRefreshView {
            id: pull
            anchors.fill: parent
            visible: screen.queue.admin && !screen.queue.loading
            list: screen.queue.count > 0 && screen.queue.error === "" ? list : null
            alwaysScrollable: list === null
            onRefresh: screen.queue.load()

            ErrorRetryView {
                objectName: "pendingForumsError"
                anchors.fill: parent
                visible: screen.queue.error !== ""
                message: screen.t.loadFailed
                retryLabel: screen.t.retry
                onRetry: screen.queue.load()
            }
            EmptyMessageView {
                objectName: "pendingForumsEmpty"
                anchors.fill: parent
                visible: screen.queue.error === "" && screen.queue.count === 0
                icon: MaterialIcons.forum
                message: screen.t.empty
            }
            ListView {
                id: list
                objectName: "pendingForumsList"
                anchors.fill: parent
                visible: screen.queue.error === "" && screen.queue.count > 0
                model: screen.queue.requests
                spacing: AppTheme.spaceM
                topMargin: AppTheme.spaceL
                bottomMargin: AppTheme.spaceL
                clip: true
                delegate: PendingForumCard {
                    width: list.width - 2 * AppTheme.spaceL
                    x: AppTheme.spaceL
                    texts: screen.t
                    onApproveClicked: screen.queue.approve(qid)
                    onRejectClicked: screen.queue.reject(qid)
                }
            }
        }
    }
}
