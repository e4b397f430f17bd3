import QtQuick
import Pellmar.shell

// Resize grips along the edges and corners of a frameless window; none while it is maximised or
// full screen, or where the platform keeps its own frame.
Item {
    id: handles
    objectName: "windowResizeHandles"
    property int grip: 5
    readonly property bool active: chrome.drawsWindowButtons && !chrome.isMaximized && !chrome.isFullScreen
    visible: active

    TitleBarState { id: chrome }
    Component.onCompleted: chrome.attach()

    component Grip: MouseArea {
        required property int edges
        hoverEnabled: true
        cursorShape: (edges === (Qt.LeftEdge | Qt.TopEdge) || edges === (Qt.RightEdge | Qt.BottomEdge)) ? Qt.SizeFDiagCursor
                   : (edges === (Qt.RightEdge | Qt.TopEdge) || edges === (Qt.LeftEdge | Qt.BottomEdge)) ? Qt.SizeBDiagCursor
                   : (edges === Qt.LeftEdge || edges === Qt.RightEdge) ? Qt.SizeHorCursor : Qt.SizeVerCursor
        onPressed: (mouse) => chrome.beginResize(edges, mapToGlobal(mouse.x, mouse.y))
        onPositionChanged: (mouse) => { if (pressed) chrome.dragTo(mapToGlobal(mouse.x, mouse.y)) }
        onReleased: chrome.endDrag()
        onCanceled: chrome.endDrag()
    }

    // Sides first, corners above them.
    Grip { objectName: "resizeLeft"; edges: Qt.LeftEdge; x: 0; y: handles.grip; width: handles.grip; height: handles.height - 2 * handles.grip }
    Grip { objectName: "resizeRight"; edges: Qt.RightEdge; x: handles.width - handles.grip; y: handles.grip; width: handles.grip; height: handles.height - 2 * handles.grip }
    Grip { objectName: "resizeTop"; edges: Qt.TopEdge; x: handles.grip; y: 0; width: handles.width - 2 * handles.grip; height: handles.grip }
    Grip { objectName: "resizeBottom"; edges: Qt.BottomEdge; x: handles.grip; y: handles.height - handles.grip; width: handles.width - 2 * handles.grip; height: handles.grip }
    Grip { objectName: "resizeTopLeft"; edges: Qt.LeftEdge | Qt.TopEdge; x: 0; y: 0; width: 2 * handles.grip; height: 2 * handles.grip }
    Grip { objectName: "resizeTopRight"; edges: Qt.RightEdge | Qt.TopEdge; x: handles.width - 2 * handles.grip; y: 0; width: 2 * handles.grip; height: 2 * handles.grip }
    Grip { objectName: "resizeBottomLeft"; edges: Qt.LeftEdge | Qt.BottomEdge; x: 0; y: handles.height - 2 * handles.grip; width: 2 * handles.grip; height: 2 * handles.grip }
    Grip { objectName: "resizeBottomRight"; edges: Qt.RightEdge | Qt.BottomEdge; x: handles.width - 2 * handles.grip; y: handles.height - 2 * handles.grip; width: 2 * handles.grip; height: 2 * handles.grip }
}
