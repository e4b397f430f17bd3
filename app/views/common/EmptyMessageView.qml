import QtQuick

// A scrollable empty state with only an icon and a message.
EmptyStateView {
    objectName: "emptyMessageView"
    property string message
    title: message
    subtitle: ""
    compact: false
    scrollable: true
}
