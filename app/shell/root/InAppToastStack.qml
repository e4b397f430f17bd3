import QtQuick
import Pellmar.shell.theme
import Pellmar.shell

// The in-app toasts, over every screen: a column at the top right of a wide window, a stack across
// the top of a narrow one in which later toasts lie over earlier ones. No background of its own.
Item {
    id: stack
    objectName: "inAppToastStack"
    // The window's top safe-area inset.
    property real topInset: 0
    readonly property real topGap: 52
    readonly property InAppToastStackState toastState: InAppToastStackState {
        windowWidth: stack.width
    }

    Column {
        id: wideColumn
        objectName: "toastWideColumn"
        visible: stack.toastState.wide && stack.toastState.count > 0
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.spaceL
        y: stack.topInset + stack.topGap
        width: 420
        spacing: AppTheme.spaceS
        Repeater {
            model: stack.toastState.wide ? stack.toastState.toasts : null
            delegate: InAppToastEntry {
                required property string contentId
                required property string title
                required property string body
                required property string subtitle
                required property string avatarUrl
                required property int lifetime
                required property bool dismissed
                width: wideColumn.width
                wide: true
                stackState: stack.toastState
                toastId: contentId
                toastTitle: title
                toastBody: body
                toastSubtitle: subtitle
                toastAvatarUrl: avatarUrl
                toastLifetime: lifetime
                toastDismissed: dismissed
            }
        }
    }

    Item {
        id: narrowBox
        objectName: "toastNarrowBox"
        visible: !stack.toastState.wide && stack.toastState.count > 0
        x: AppTheme.spaceL
        y: stack.topInset + stack.topGap
        width: Math.max(0, stack.width - 2 * AppTheme.spaceL)
        height: stack.toastState.narrowHeight
        Repeater {
            model: stack.toastState.wide ? null : stack.toastState.positions
            // A place in the stack, without an identity of its own: when the toast shown here changes,
            // its entry is made anew.
            delegate: Item {
                id: place
                required property int index
                required property string contentId
                required property string title
                required property string body
                required property string subtitle
                required property string avatarUrl
                required property int lifetime
                required property bool dismissed
                objectName: "toastPlace" + index
                y: 20 * index
                width: narrowBox.width
                height: entryLoader.height
                Loader {
                    id: entryLoader
                    width: parent.width
                    property string shownId: place.contentId
                    onShownIdChanged: {
                        active = false
                        active = true
                    }
                    sourceComponent: InAppToastEntry {
                        width: place.width
                        wide: false
                        stackState: stack.toastState
                        toastId: place.contentId
                        toastTitle: place.title
                        toastBody: place.body
                        toastSubtitle: place.subtitle
                        toastAvatarUrl: place.avatarUrl
                        toastLifetime: place.lifetime
                        toastDismissed: place.dismissed
                    }
                }
            }
        }
    }
}
