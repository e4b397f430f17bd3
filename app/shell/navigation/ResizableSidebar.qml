import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Pellmar.shell.theme
import Pellmar.shell

// A list pane and a detail pane side by side on expanded windows, with a handle that resizes the list,
// collapses it to a strip and expands it again; only the detail pane on narrower windows.
Item {
    id: sidebarView
    objectName: "resizableSidebar"
    property Item sidebar
    property Item detail
    property bool split: true
    property string storageKey: "forum"
    property string handleLabel: "Drag to resize panels"
    readonly property bool expanded: shellState.expanded
    readonly property real paneWidth: split ? (sidebarState.collapsed ? sidebarState.collapsedWidth : sidebarState.width) : width

    // The layout class is the window's, as for every other screen: the sidebar itself is narrower by the
    // rail, and deciding from its own width left a band where the frame split and this did not.
    ShellState { id: shellState; width: sidebarView.Window.window ? sidebarView.Window.window.width : sidebarView.width }

    // Entrance: fades in while sliding from 6% of its width to the left, unless animations are off.
    transform: Translate { id: entranceShift }
    opacity: 1
    ParallelAnimation {
        id: entrance
        NumberAnimation { target: sidebarView; property: "opacity"; from: 0; to: 1; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
        NumberAnimation { target: entranceShift; property: "x"; from: -0.06 * sidebarView.width; to: 0; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
    }
    Component.onCompleted: {
        // Panes given at creation raise no change signal of their own.
        place()
        if (AppTheme.animationsEnabled)
            Qt.callLater(entrance.start)
    }
    SidebarState {
        id: sidebarState
        objectName: "sidebarState"
        storageKey: sidebarView.storageKey
        Component.onCompleted: load()
    }

    onSidebarChanged: place()
    onDetailChanged: place()
    onExpandedChanged: place()
    function place() {
        if (sidebar) { sidebar.parent = listHolder; sidebar.anchors.fill = listHolder; sidebar.visible = expanded }
        if (detail) { detail.parent = expanded ? detailHolder : sidebarView; detail.anchors.fill = expanded ? detailHolder : sidebarView }
    }

    // Rounded top corners of a pane. Qt 6.4 clips only to rectangles, so the corners outside the
    // radius are painted over in the colour behind the panes (the shell's), as the shell does for
    // its own corner; over a background image there is no such colour and they stay square.
    component TopCorners: Item {
        id: corners
        property real radius: 12
        readonly property color backdrop: AppTheme.colors.surfaceContainer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: radius
        z: 100000
        visible: !AppTheme.current.hasBackgroundImage
        Shape {
            width: corners.radius
            height: corners.radius
            ShapePath {
                strokeWidth: -1
                fillColor: corners.backdrop
                startX: 0
                startY: 0
                PathLine { x: 12; y: 0 }
                PathArc { x: 0; y: 12; radiusX: 12; radiusY: 12; direction: PathArc.Counterclockwise }
                PathLine { x: 0; y: 0 }
            }
        }
        Shape {
            x: corners.width - width
            width: corners.radius
            height: corners.radius
            ShapePath {
                strokeWidth: -1
                fillColor: corners.backdrop
                startX: 12
                startY: 0
                PathLine { x: 12; y: 12 }
                PathArc { x: 0; y: 0; radiusX: 12; radiusY: 12; direction: PathArc.Counterclockwise }
                PathLine { x: 12; y: 0 }
            }
        }
    }

    // The list pane: P wide; beside the detail its content keeps 12 clear at the top and 6 at the
    // right and has rounded top corners.
    Item {
        id: listPane
        objectName: "sidebarList"
        visible: sidebarView.expanded
        x: 0
        width: sidebarView.paneWidth
        height: parent.height
        Behavior on width { enabled: !sidebarState.dragging && AppTheme.animationsEnabled; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Item {
            id: listHolder
            objectName: "sidebarListContent"
            y: sidebarView.split ? 12 : 0
            width: parent.width - (sidebarView.split ? 6 : 0)
            height: parent.height - y
            clip: true
            TopCorners { objectName: "sidebarListCorners"; visible: sidebarView.split && !AppTheme.current.hasBackgroundImage }
        }
    }

    Item {
        id: handle
        objectName: "sidebarHandle"
        visible: sidebarView.expanded && sidebarView.split
        x: listPane.width
        width: 12
        height: parent.height
        Accessible.name: sidebarView.handleLabel

        Rectangle {
            anchors.centerIn: parent
            radius: AppTheme.radiusXs
            width: (sidebarState.hovering || sidebarState.collapsed) ? 3 : 1
            height: sidebarState.collapsed ? 32 : 44
            color: sidebarState.hovering ? AppTheme.colors.primary : Qt.rgba(AppTheme.colors.outline.r, AppTheme.colors.outline.g,
                                                                     AppTheme.colors.outline.b, 0.16)
            Behavior on width { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 150 } }
            Behavior on height { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 150 } }
        }
        HoverHandler {
            cursorShape: Qt.SizeHorCursor
            onHoveredChanged: sidebarState.hovering = hovered
        }
        TapHandler { onTapped: sidebarState.tapHandle() }
        DragHandler {
            id: drag
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            property real last: 0
            onActiveChanged: {
                if (active) { last = 0 } else { sidebarState.dragEnd() }
            }
            onTranslationChanged: {
                sidebarState.dragUpdate(translation.x - last)
                last = translation.x
            }
        }
    }

    Item {
        id: detailHolder
        objectName: "sidebarDetail"
        visible: sidebarView.expanded && sidebarView.split
        x: handle.x + handle.width
        y: 12
        width: parent.width - x - 12
        height: parent.height - y
        clip: true
        TopCorners { objectName: "sidebarDetailCorners" }
    }
}
