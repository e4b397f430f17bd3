import QtQuick
import QtQuick.Controls
import Pellmar

// The app's own 40-unit title bar: drag to move the window, double click to maximise or restore.
Rectangle {
    id: bar
    objectName: "windowTitleBar"
    property string title: "Pellmar Client"
    readonly property alias isMaximized: titleState.isMaximized

    implicitHeight: 40
    color: AppTheme.colors.surface
    Behavior on color { ColorAnimation { duration: AppTheme.animationsEnabled ? 200 : 0 } }

    TitleBarState { id: titleState }
    Component.onCompleted: titleState.attach()

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        readonly property color line: AppTheme.colors.outlineVariant
        color: Qt.rgba(line.r, line.g, line.b, 0.5)
    }

    Label {
        objectName: "windowTitle"
        anchors.centerIn: parent
        text: bar.title
        color: AppTheme.colors.onSurface
        font.pixelSize: 13
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
    }

    MouseArea {
        objectName: "windowDragArea"
        anchors.fill: parent
        property point pressedAt
        property bool moving: false
        onPressed: (mouse) => { pressedAt = Qt.point(mouse.x, mouse.y); moving = false }
        onPositionChanged: (mouse) => {
            if (!pressed || moving)
                return
            if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) >= 3) {
                moving = true
                titleState.startDragging()
            }
        }
        onDoubleClicked: titleState.toggleMaximized()
    }
}
