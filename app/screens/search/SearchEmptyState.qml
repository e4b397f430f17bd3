import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// What a tab shows without rows: the state's error view with Retry, else its empty text.
Item {
    id: view
    // {kind, icon, title, message} as the search state words it.
    property var emptyState: ({})
    property string retryLabel
    signal retry()

    ErrorStateView {
        objectName: "searchErrorView"
        anchors.fill: parent
        visible: view.emptyState.kind === "error"
        message: view.emptyState.title || ""
        detail: view.emptyState.message || ""
        retryLabel: view.retryLabel
        onRetry: view.retry()
    }
    EmptyStateView {
        objectName: "searchEmptyView"
        anchors.fill: parent
        visible: view.emptyState.kind !== "error"
        icon: view.emptyState.icon || ""
        title: view.emptyState.title || ""
    }
}
