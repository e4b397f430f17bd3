import QtQuick
import Pellmar

// Wraps a routed page: while the app is locked only the unlock screen shows.
Item {
    id: gate
    objectName: "appLockGate"
    property string language: "zh"
    default property alias content: contentHolder.data
    readonly property bool locked: AppLockService.locked

    Item {
        id: contentHolder
        objectName: "lock-content"
        anchors.fill: parent
        // Hidden at once on locking; fades back in on unlocking.
        opacity: gate.locked ? 0 : 1
        visible: opacity > 0
        Behavior on opacity {
            enabled: !gate.locked
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }

    Loader {
        objectName: "lock-screen"
        anchors.fill: parent
        active: gate.locked
        sourceComponent: UnlockScreen { language: gate.language }
    }
}
