import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.shell.theme

// The panel frame of showResponsiveSheet on wide windows: at the right edge, 12 from every edge,
// at most 360 wide, sliding in from 6 % of its width while it fades in.
Popup {
    id: frame
    objectName: "forumNotificationsDialog"
    property Component builder
    property var result
    signal finished(var result)

    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.foreground: AppTheme.colors.onSurface

    readonly property real edge: AppTheme.spaceM
    width: Math.min(360, (parent ? parent.width : 400) - 2 * edge)
    height: (parent ? parent.height : 600) - 2 * edge
    x: (parent ? parent.width : width) - width - edge
    y: edge
    modal: true
    dim: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: AppTheme.animationsEnabled ? 240 : 0; easing.type: Easing.OutCubic }
        NumberAnimation { property: "x"; from: frame.x + frame.width * 0.06; to: frame.x; duration: AppTheme.animationsEnabled ? 240 : 0; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: AppTheme.animationsEnabled ? 240 : 0; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        color: AppTheme.current.raisedSurface
        radius: AppTheme.radiusL
        Behavior on color { enabled: AppTheme.animationsEnabled; ColorAnimation { duration: 200 } }
    }

    function closeWith(value) {
        result = value
        close()
    }
    onAboutToShow: result = undefined
    onClosed: finished(result)

    contentItem: Item {
        clip: true
        Loader {
            id: contentLoader
            objectName: "forumSheetContent"
            anchors.fill: parent
            sourceComponent: frame.builder
        }
    }
    Connections {
        target: contentLoader.item
        ignoreUnknownSignals: true
        function onCloseRequested(value) { frame.closeWith(value) }
    }
}
