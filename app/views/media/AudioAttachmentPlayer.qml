import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The inline player card of an audio attachment: play/pause, a label and a seek bar; an error line
// with Retry when the audio cannot be played.
Pane {
    id: card
    objectName: "audioAttachmentPlayer"
    property alias source: audio.source
    property alias fileName: audio.fileName
    property alias durationMs: audio.durationMs
    property alias madeHere: audio.madeHere
    // The message shown: a recycled card hands a playing player on to it.
    property alias keepKey: audio.keepKey
    readonly property AudioCardState state: audio

    // Hidden or in the tray: whatever plays here stops (a mere focus loss does not count).
    readonly property bool windowShown: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    onWindowShownChanged: if (!windowShown) audio.pause()

    AudioCardState { id: audio }

    leftPadding: AppTheme.spaceXxl
    rightPadding: AppTheme.spaceXxl
    topPadding: AppTheme.spaceL
    bottomPadding: AppTheme.spaceL
    background: Rectangle {
        color: AppTheme.colors.surfaceContainerLowest
        radius: AppTheme.cardRadius
    }

    RowLayout {
        anchors.fill: parent
        spacing: AppTheme.spaceXl
        RoundButton {
            objectName: "audioPlayButton"
            highlighted: true
            enabled: !audio.hasError
            icon.width: AppTheme.iconM
            contentItem: IconGlyph {
                text: audio.playing ? MaterialIcons.pause : MaterialIcons.playArrow
                color: AppTheme.colors.onPrimary
                horizontalAlignment: Text.AlignHCenter
            }
            onClicked: audio.togglePlay()
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXs
            visible: !audio.hasError
            Label {
                id: label
                objectName: "audioLabel"
                Layout.fillWidth: true
                text: audio.label
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: AppTheme.colors.onSurface
                Behavior on text {
                    enabled: AppTheme.animationsEnabled
                    SequentialAnimation {
                        NumberAnimation { target: label; property: "opacity"; to: 0; duration: 150 }
                        PropertyAction { target: label; property: "text" }
                        NumberAnimation { target: label; property: "opacity"; to: 1; duration: 150 }
                    }
                }
            }
            Slider {
                id: seekBar
                objectName: "audioSeekBar"
                Layout.fillWidth: true
                from: 0
                to: Math.max(1, audio.duration)
                value: audio.sliderValue
                onPressedChanged: pressed ? audio.startDrag() : audio.endDrag(value)
                onMoved: audio.dragTo(value)
                background: Item {
                    implicitHeight: 4
                    x: seekBar.leftPadding
                    y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                    width: seekBar.availableWidth
                    height: 4
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: AppTheme.colors.surfaceContainerHighest
                    }
                    Rectangle {
                        objectName: "audioBuffered"
                        width: parent.width * Math.min(1, audio.buffered / Math.max(1, audio.duration))
                        height: parent.height
                        radius: height / 2
                        color: AppTheme.colors.primary
                        opacity: 0.35
                    }
                    Rectangle {
                        width: seekBar.visualPosition * parent.width
                        height: parent.height
                        radius: height / 2
                        color: AppTheme.colors.primary
                    }
                }
            }
        }
        RowLayout {
            objectName: "audioErrorRow"
            Layout.fillWidth: true
            visible: audio.hasError
            spacing: AppTheme.spaceS
            IconGlyph { text: MaterialIcons.errorOutline; color: AppTheme.colors.error; size: AppTheme.iconS }
            Label {
                Layout.fillWidth: true
                text: audio.texts.audioError
                textFormat: Text.PlainText
                color: AppTheme.colors.error
                elide: Text.ElideRight
            }
            AppButton {
                objectName: "audioRetryButton"
                kind: "text"
                leadingIcon: MaterialIcons.refresh
                text: audio.texts.retry
                onClicked: audio.retry()
            }
        }
    }
}
