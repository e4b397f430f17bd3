import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell

// The app's own 40-unit title bar: drag to move the window, double click to maximise or restore;
// on frameless platforms it also carries the minimise, maximise/restore and close buttons.
Rectangle {
    id: bar
    objectName: "windowTitleBar"
    property string title: "Pellmar Client"
    readonly property alias isMaximized: titleState.isMaximized

    implicitHeight: AppTheme.titleBarHeight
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
        textFormat: Text.PlainText
        color: AppTheme.colors.onSurface
        font.pixelSize: AppTheme.typeCaption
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
            if (!pressed)
                return
            if (moving) {
                titleState.dragTo(mapToGlobal(mouse.x, mouse.y))
                return
            }
            if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) >= 3) {
                moving = true
                titleState.beginMove(mapToGlobal(pressedAt.x, pressedAt.y))
                titleState.dragTo(mapToGlobal(mouse.x, mouse.y))
            }
        }
        onReleased: titleState.endDrag()
        onCanceled: titleState.endDrag()
        onDoubleClicked: titleState.toggleMaximized()
    }

    component WindowButton: AbstractButton {
        id: button
        property string glyph
        property bool closing: false
        implicitWidth: 46
        implicitHeight: 40
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        Accessible.name: text
        readonly property color ink: closing && (hovered || pressed) ? "#ffffff" : AppTheme.colors.onSurface
        contentItem: IconGlyph {
            text: button.glyph
            size: AppTheme.iconXxs
            color: button.ink
        }
        background: Rectangle {
            readonly property color tint: AppTheme.colors.onSurface
            color: button.closing
                ? (button.pressed ? "#a52a1d" : button.hovered ? "#c42b1c" : "transparent")
                : (button.pressed ? Qt.rgba(tint.r, tint.g, tint.b, 0.16)
                                  : button.hovered ? Qt.rgba(tint.r, tint.g, tint.b, 0.08) : "transparent")
        }
    }

    Row {
        objectName: "windowButtons"
        anchors.right: parent.right
        anchors.top: parent.top
        visible: titleState.drawsWindowButtons
        WindowButton {
            objectName: "windowMinimizeButton"
            text: "Minimize"
            glyph: MaterialIcons.windowMinimize
            onClicked: titleState.minimize()
        }
        WindowButton {
            objectName: "windowMaximizeButton"
            text: titleState.isMaximized ? "Restore" : "Maximize"
            glyph: titleState.isMaximized ? MaterialIcons.windowRestore : MaterialIcons.windowMaximize
            onClicked: titleState.toggleMaximized()
        }
        WindowButton {
            objectName: "windowCloseButton"
            text: "Close"
            closing: true
            glyph: MaterialIcons.windowClose
            onClicked: titleState.close()
        }
    }
}
