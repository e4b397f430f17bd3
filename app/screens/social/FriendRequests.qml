import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.social

// "/friends/requests": the requests addressed to the signed-in user, each accepted or rejected.
Page {
    id: screen
    objectName: "friendRequestsScreen"
    property AppRouter router
    property var args: ({})
    property string location

    FriendRequestsState { id: ctl }
    Component.onCompleted: ctl.load()

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "friendRequestsBack"
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                onClicked: if (screen.router) screen.router.pop()
            }
            Label {
                Layout.fillWidth: true
                text: ctl.texts.requestsTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "friendRequestsRefresh"
                enabled: !ctl.loading
                contentItem: IconGlyph { text: MaterialIcons.refresh; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.retry
                onClicked: ctl.load()
            }
        }
    }

    BusyIndicator {
        objectName: "friendRequestsLoading"
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }
    PullToRefreshView {
        anchors.fill: parent
        visible: !ctl.loading && ctl.failed
        alwaysScrollable: true
        onRefresh: ctl.load()
        ErrorStateView {
            objectName: "friendRequestsError"
            anchors.fill: parent
            message: ctl.texts.loadFailed
            retryLabel: ctl.texts.retry
            onRetry: ctl.load()
        }
    }
    PullToRefreshView {
        anchors.fill: parent
        visible: !ctl.loading && !ctl.failed && ctl.requests.count === 0
        alwaysScrollable: true
        onRefresh: ctl.load()
        EmptyStateView {
            objectName: "friendRequestsEmpty"
            anchors.fill: parent
            icon: MaterialIcons.personAdd
            title: ctl.texts.noRequests
        }
    }
    PullToRefreshView {
        anchors.fill: parent
        visible: !ctl.loading && !ctl.failed && ctl.requests.count > 0
        list: requestList
        onRefresh: ctl.load()
        ListView {
            id: requestList
            objectName: "friendRequestList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: ctl.requests
            delegate: Item {
                id: row
                required property int index
                required property string username
                required property string sign
                required property string message
                required property string time
                required property bool busy
                objectName: "requestRow_" + index
                width: ListView.view.width
                implicitHeight: content.implicitHeight + 2 * AppTheme.spaceM
                Rectangle {
                    visible: row.index > 0
                    width: parent.width
                    height: 1
                    color: AppTheme.colors.outlineVariant
                }
                RowLayout {
                    id: content
                    anchors.fill: parent
                    anchors.leftMargin: AppTheme.spaceL
                    anchors.rightMargin: AppTheme.spaceS
                    spacing: AppTheme.spaceL
                    UserAvatar { Layout.alignment: Qt.AlignVCenter; url: "" }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spaceXxs
                        Label {
                            objectName: "requestName"
                            Layout.fillWidth: true
                            text: row.username
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.typeBodyLarge
                            color: AppTheme.colors.onSurface
                        }
                        Label {
                            objectName: "requestSign"
                            Layout.fillWidth: true
                            visible: row.sign !== ""
                            text: row.sign
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.typeCaption
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        Label {
                            objectName: "requestMessage"
                            Layout.fillWidth: true
                            visible: row.message !== ""
                            text: row.message
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.colors.onSurface
                        }
                        Label {
                            objectName: "requestTime"
                            visible: row.time !== ""
                            text: row.time
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeSmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    BusyIndicator {
                        objectName: "requestBusy"
                        visible: row.busy
                        running: visible
                        implicitWidth: 20
                        implicitHeight: 20
                    }
                    ToolButton {
                        objectName: "rejectButton"
                        visible: !row.busy
                        contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurfaceVariant }
                        ToolTip.visible: hovered
                        Accessible.name: ToolTip.text
                        ToolTip.text: ctl.texts.reject
                        onClicked: ctl.handle(row.index, false)
                    }
                    RoundButton {
                        objectName: "acceptButton"
                        visible: !row.busy
                        highlighted: true
                        contentItem: IconGlyph { text: MaterialIcons.check; color: AppTheme.colors.onPrimary }
                        ToolTip.visible: hovered
                        Accessible.name: ToolTip.text
                        ToolTip.text: ctl.texts.accept
                        onClicked: ctl.handle(row.index, true)
                    }
                }
            }
        }
    }
}
