import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The body of a voice message: play/pause, the waveform and position / length.
Rectangle {
    id: bubble
    objectName: "voiceMessageBubble"
    property alias path: voice.path
    property alias bytes: voice.bytes
    property alias durationMs: voice.durationMs
    property alias fileHash: voice.fileHash
    property alias madeHere: voice.madeHere
    // The message shown: a recycled bubble hands a playing player on to it.
    property alias keepKey: voice.keepKey
    readonly property VoiceBubbleState state: voice

    readonly property bool windowShown: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    onWindowShownChanged: if (!windowShown) voice.pause()

    VoiceBubbleState { id: voice }

    implicitWidth: Math.min(320, row.implicitWidth + 20)
    implicitHeight: row.implicitHeight + 16
    radius: AppTheme.radiusM
    color: AppTheme.colors.surfaceContainerLow

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: AppTheme.spaceS
        anchors.bottomMargin: AppTheme.spaceS
        spacing: 0
        ToolButton {
            objectName: "voicePlayButton"
            enabled: !voice.opening
            padding: 0
            implicitWidth: AppTheme.iconS + AppTheme.spaceM
            implicitHeight: implicitWidth
            contentItem: IconGlyph {
                text: voice.playing ? MaterialIcons.pauseCircle : MaterialIcons.playCircle
                size: AppTheme.iconS
                color: AppTheme.colors.primary
                horizontalAlignment: Text.AlignHCenter
            }
            onClicked: voice.togglePlay()
        }
        VoiceWaveform {
            Layout.preferredWidth: 180
            Layout.preferredHeight: 28
            bars: voice.bars
            progress: voice.progress
            onSeek: fraction => voice.seekTo(fraction)
            onSeekEnd: voice.seekEnd()
        }
        Item { implicitWidth: AppTheme.spaceS }
        Label {
            objectName: "voiceLabel"
            Layout.fillWidth: true
            text: voice.label
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: AppTheme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignRight
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }
}
