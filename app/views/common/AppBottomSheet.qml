import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.shell.theme

// A modal bottom sheet that may grow to the full window height. open() shows `sheet`; the sheet's
// content closes it with a result through `closeRequested(var result)`; `finished(result)` follows.
Drawer {
    id: sheet
    objectName: "appBottomSheet"
    property Component builder
    property var result
    signal finished(var result)

    // Popups sit in the window's overlay: the theme is handed over explicitly.
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.primary: AppTheme.colors.primary
    Material.foreground: AppTheme.colors.onSurface
    Material.background: AppTheme.current.raisedSurface

    edge: Qt.BottomEdge
    modal: true
    // On a wide window a sheet keeps a readable width, centred, as desktop sheets do (Material's 640).
    readonly property real maximumWidth: 640
    width: parent ? Math.min(parent.width, maximumWidth) : 400
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(parent ? parent.height : 600, contentLoader.implicitHeight + topPadding + bottomPadding)
    interactive: true
    dim: true
    Overlay.modal: Rectangle { color: AppTheme.current.sheetBarrier }

    background: Rectangle {
        color: AppTheme.current.raisedSurface
        radius: AppTheme.sheetRadius
        // Only the top corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    function closeWith(value) {
        result = value
        close()
    }

    onAboutToShow: result = undefined
    onClosed: finished(result)

    contentItem: Loader {
        id: contentLoader
        objectName: "bottomSheetContent"
        sourceComponent: sheet.builder
    }
    Connections {
        target: contentLoader.item
        ignoreUnknownSignals: true
        function onCloseRequested(value) { sheet.closeWith(value) }
    }
}
