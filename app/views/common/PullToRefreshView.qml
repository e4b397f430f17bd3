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
        // The view's own size: the content area less the pixel that keeps it scrollable. Anchored,
        // not bound to the view's size, which a page's layout may still change while the page and
        // the view go (a binding then reads a view already taken down).
        Item {
            id: holder
            anchors.fill: parent
            anchors.bottomMargin: 1 // the content area is one pixel taller than the view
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
