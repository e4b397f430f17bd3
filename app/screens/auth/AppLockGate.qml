import QtQuick
import QtQuick.Controls
import Pellmar.services
import Pellmar.shell.theme

// Wraps the routed pages: while the app is locked only the unlock screen shows. It covers the
// whole window below the gate's top edge, so snackbars, toasts, banners and alerts of the frame
// stay hidden too, and popups (sheets, dialogs) are held out of sight until it is unlocked.
Item {
    id: gate
    objectName: "appLockGate"
    default property alias content: contentHolder.data
    readonly property bool locked: AppLockService.locked
    readonly property Item coverParent: Window.window ? Window.window.contentItem : null
    property real coverTop: 0

    function updateCover() {
        if (coverParent)
            coverTop = Math.max(0, gate.mapToItem(coverParent, 0, 0).y)
    }
    onLockedChanged: updateCover()
    onCoverParentChanged: updateCover()
    onYChanged: updateCover()

    Item {
        id: contentHolder
        objectName: "lock-content"
        anchors.fill: parent
        // Hidden at once on locking; fades back in on unlocking.
        opacity: gate.locked ? 0 : 1
        visible: opacity > 0
        Behavior on opacity {
            enabled: !gate.locked && AppTheme.animationsEnabled
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }

    Loader {
        id: lockScreen
        objectName: "lock-screen"
        active: gate.locked
        // Above everything else in the window: the frame's alert layer and snackbar included.
        parent: gate.locked && gate.coverParent ? gate.coverParent : gate
        z: 1000000
        x: 0
        y: parent === gate ? 0 : gate.coverTop
        width: parent ? parent.width : 0
        height: parent ? parent.height - y : 0
        // By file: the unlock screen is compiled only when the app is first locked.
        source: Qt.resolvedUrl("UnlockScreen.qml")
    }

    // Popups live in the window's overlay, above any item: they are kept out of sight and out of
    // reach of input while locked, and come back as they were.
    Binding {
        target: gate.Overlay.overlay
        property: "opacity"
        value: 0
        when: gate.locked && gate.Overlay.overlay !== null
        restoreMode: Binding.RestoreBindingOrValue
    }
    Binding {
        target: gate.Overlay.overlay
        property: "enabled"
        value: false
        when: gate.locked && gate.Overlay.overlay !== null
        restoreMode: Binding.RestoreBindingOrValue
    }
}
