import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.screens.chat

// The frame of the chat pages on expanded windows: the chat home column (resizable, collapsible,
// its width kept across restarts) beside the routed chat page. It lives as long as the chat
// branch is shown, so the column keeps its state across the rooms it frames.
Item {
    id: split
    objectName: "chatHomeSplit"
    property var router: null
    // The routed page, built beside the column.
    property Component page: null
    readonly property alias splitState: layout

    ChatHomeSplitState {
        id: layout
        objectName: "chatHomeSplitState"
        Component.onCompleted: load()
    }

    // Entrance: fades in while rising from 2 % of its height, unless animations are off.
    transform: Translate { id: entranceShift }
    ParallelAnimation {
        id: entrance
        NumberAnimation { target: split; property: "opacity"; from: 0; to: 1; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
        NumberAnimation { target: entranceShift; property: "y"; from: 0.02 * split.height; to: 0; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
    }
    Component.onCompleted: if (AppTheme.animationsEnabled) Qt.callLater(entrance.start)

    ChatHomePage {
        id: column
        embedded: true
        router: split.router
        collapsed: layout.collapsed
        showCollapseHandle: layout.sidebarHovered
        width: layout.columnWidth
        height: parent.height
        Behavior on width { enabled: !layout.dragging && AppTheme.animationsEnabled; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        onToggleCollapseRequested: layout.toggleCollapsed()
        onResizeRequested: dx => layout.resizeBy(dx)
        onResizeEnded: layout.endResize()
        HoverHandler { onHoveredChanged: layout.sidebarHovered = hovered }
    }

    Loader {
        objectName: "chatHomeSplitDetail"
        x: column.width
        width: parent.width - x
        height: parent.height
        sourceComponent: split.page
    }
}
