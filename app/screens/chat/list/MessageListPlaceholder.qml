import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// What a room without rows shows in place of its list: the failed load with its Retry, or the
// empty room; either can be pulled down to load the room again. A room that shows rows keeps
// them when a later load fails: only an empty list gives way to the error.
Item {
    id: placeholder
    objectName: "messageListPlaceholder"
    property int rowCount: 0
    property bool loading: false
    property string loadError
    property string emptyTitle
    property string retryLabel
    signal reload()

    readonly property bool showsError: rowCount === 0 && loadError !== ""
    readonly property bool showsEmpty: rowCount === 0 && !loading && loadError === ""
    visible: showsError || showsEmpty

    PullToRefreshView {
        objectName: "messageListPull"
        anchors.fill: parent
        alwaysScrollable: true
        refreshing: placeholder.loading
        onRefresh: placeholder.reload()

        EmptyStateView {
            objectName: "chatDetailEmpty"
            anchors.fill: parent
            visible: placeholder.showsEmpty
            icon: MaterialIcons.chat
            title: placeholder.emptyTitle
        }
        ErrorStateView {
            objectName: "chatDetailLoadError"
            anchors.fill: parent
            visible: placeholder.showsError
            message: placeholder.loadError
            retryLabel: placeholder.retryLabel
            onRetry: placeholder.reload()
        }
    }
}
