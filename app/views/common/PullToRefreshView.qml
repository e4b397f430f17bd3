import QtQuick
import QtQuick.Controls

// Pull down to refresh. A list passes itself as `list` and is pulled itself; with
// alwaysScrollable the content (an empty state that does not scroll) sits in a scroll area that
// always scrolls, so it can still be pulled. Pulling past the threshold emits `refresh`; the
// indicator stays while `refreshing`.
Item {
    id: view
    property bool refreshing: false
    property bool alwaysScrollable: false
    property Flickable list: null
    default property alias content: holder.data
    readonly property real threshold: 64
    readonly property Flickable pulled: alwaysScrollable ? wrapper : list
    signal refresh()

    Flickable {
        id: wrapper
        anchors.fill: parent
        interactive: view.alwaysScrollable
        contentWidth: width
        contentHeight: height + 1
        boundsBehavior: Flickable.DragAndOvershootBounds
        // The view's own size (the Flickable fills it): when the view goes its size stops changing,
        // so this binding never runs again on a Flickable already taken down.
        Item {
            id: holder
            width: view.width
            height: view.height
        }
    }
    Connections {
        target: view.pulled
        function onDragEnded() {
            if (view.pulled.verticalOvershoot < -view.threshold && !view.refreshing)
                view.refresh()
        }
    }
    BusyIndicator {
        objectName: "pullRefreshIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 32
        height: 32
        visible: view.refreshing || (view.pulled !== null && view.pulled.verticalOvershoot < -view.threshold / 2)
        running: visible
    }
}
