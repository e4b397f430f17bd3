import QtQuick
import QtQuick.Controls
import Pellmar.views

// One tab of the universal search: its list (pulled to search again) or its empty state.
Item {
    id: tab
    property var model
    property Component rowDelegate
    property Component listFooter
    property var emptyState: ({})
    property string retryLabel
    property bool refreshing: false
    property string listName
    readonly property ListView list: listView
    signal refresh()
    signal retry()
    signal nearEnd()

    PullToRefreshView {
        anchors.fill: parent
        visible: tab.model.count === 0
        alwaysScrollable: true
        refreshing: tab.refreshing
        onRefresh: tab.refresh()
        SearchEmptyState {
            objectName: tab.listName + "Empty"
            anchors.fill: parent
            emptyState: tab.emptyState
            retryLabel: tab.retryLabel
            onRetry: tab.retry()
        }
    }
    PullToRefreshView {
        anchors.fill: parent
        visible: tab.model.count > 0
        list: listView
        refreshing: tab.refreshing
        onRefresh: tab.refresh()
        ListView {
            id: listView
            objectName: tab.listName
            anchors.fill: parent
            topMargin: 8
            bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: tab.model
            delegate: tab.rowDelegate
            footer: tab.listFooter
            // Within 200 logical pixels of the end.
            function checkNearEnd() {
                if (count > 0 && originY + contentHeight + bottomMargin - (contentY + height) < 200)
                    tab.nearEnd()
            }
            onContentYChanged: checkNearEnd()
            onContentHeightChanged: checkNearEnd()
            onHeightChanged: checkNearEnd()
        }
    }
}
