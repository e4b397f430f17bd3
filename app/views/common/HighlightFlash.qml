import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// The tint that pulses behind a message the user jumped to: three pulses over 1260 ms, then it
// rests transparent. It runs once per view (also when animations are off: it shows where the jump landed).
Item {
    id: flash
    objectName: "highlightFlash"
    default property alias content: holder.data
    property bool active: true
    property int pulseCount: 3
    property int pulseDuration: 420
    property real t: 0
    readonly property real tint: active ? Motion.flashOpacity(t, pulseCount) : 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Rectangle {
        objectName: "highlightFlashTint"
        anchors.fill: parent
        radius: AppTheme.radiusM
        color: AppTheme.colors.primaryContainer
        opacity: flash.tint
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    NumberAnimation {
        id: run
        target: flash
        property: "t"
        from: 0
        to: 1
        duration: flash.pulseCount * flash.pulseDuration
    }
    Component.onCompleted: run.start()
}
