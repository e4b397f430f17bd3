import QtQuick
import Pellmar.shell.theme

// The bars of a voice message, doubling as its seek bar; a thin progress line without bars.
Item {
    id: wave
    objectName: "voiceWaveform"
    property var bars: []
    property real progress: 0
    signal seek(real fraction)
    signal seekEnd()

    readonly property int count: bars ? bars.length : 0
    readonly property real barWidth: count > 0 ? Math.max(1.5, Math.min(3.2, (width - (count - 1)) / count)) : 0
    readonly property real filled: Math.max(0, Math.min(1, progress)) * count

    function fractionAt(x) { return width > 0 ? Math.max(0, Math.min(1, x / width)) : 0 }

    Rectangle {
        objectName: "voiceProgressLine"
        visible: wave.count === 0
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 4
        radius: 2
        color: AppTheme.colors.surfaceContainerHighest
        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, wave.progress))
            height: parent.height
            radius: 2
            color: AppTheme.colors.primary
        }
    }

    Row {
        visible: wave.count > 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Repeater {
            model: wave.count
            Rectangle {
                objectName: "voiceBar"
                required property int index
                readonly property real share: Math.max(0, Math.min(1, wave.filled - index))
                width: wave.barWidth
                height: Math.max(0.12, Math.min(1, wave.bars[index])) * 15 + 5
                radius: 2
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                color: Qt.tint(AppTheme.colors.surfaceContainerHighest,
                               Qt.rgba(AppTheme.colors.primary.r, AppTheme.colors.primary.g,
                                       AppTheme.colors.primary.b, share))
                Behavior on height {
                    enabled: AppTheme.animationsEnabled
                    NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
                }
                Behavior on color {
                    enabled: AppTheme.animationsEnabled
                    ColorAnimation { duration: 120; easing.type: Easing.OutCubic }
                }
            }
        }
    }

    MouseArea {
        objectName: "voiceWaveformArea"
        anchors.fill: parent
        enabled: wave.count > 0
        preventStealing: true
        onPressed: mouse => wave.seek(wave.fractionAt(mouse.x))
        onPositionChanged: mouse => { if (pressed) wave.seek(wave.fractionAt(mouse.x)) }
        onReleased: wave.seekEnd()
        onCanceled: wave.seekEnd()
    }
}
