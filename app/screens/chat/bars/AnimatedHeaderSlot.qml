import QtQuick
import Pellmar.shell.theme

// One slot of the header stack: its view grows in and out over 200 ms while `shown` changes.
Item {
    id: slot
    property bool shown: false
    default property alias content: holder.data
    implicitHeight: shown ? holder.childrenRect.height : 0
    visible: implicitHeight > 0
    clip: true
    Behavior on implicitHeight { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    Item {
        id: holder
        width: slot.width
        height: childrenRect.height
    }
}
