import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The face of the hold-to-record control: press and hold to record, release to send, slide up
// more than 56 px and release to discard.
Rectangle {
    id: face
    objectName: "voiceRecordButton"
    required property VoiceRecorderState recorder

    readonly property bool active: recorder.recording || recorder.sending
    readonly property color fill: recorder.recording ? (recorder.willCancel ? AppTheme.colors.error
                                                                            : AppTheme.colors.primary)
                                                     : AppTheme.current.raisedSurface
    readonly property color ink: recorder.recording ? (recorder.willCancel ? AppTheme.colors.onError
                                                                           : AppTheme.colors.onPrimary)
                                                    : recorder.sending ? AppTheme.colors.primary
                                                                       : AppTheme.colors.onSurface

    implicitHeight: active ? 82 : 70
    radius: AppTheme.radiusXxl
    color: fill
    Behavior on implicitHeight {
        enabled: AppTheme.animationsEnabled
        NumberAnimation { duration: 120 }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spaceL
        anchors.rightMargin: AppTheme.spaceL
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 5

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Label {
                objectName: "voiceLabel"
                Layout.fillWidth: true
                text: face.recorder.label
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: AppTheme.typeSmall
                elide: Text.ElideRight
                color: face.ink
            }
            Label {
                objectName: "voiceTime"
                text: face.recorder.timeText
                textFormat: Text.PlainText
                font.bold: true
                color: face.ink
            }
        }
        ProgressBar {
            id: bar
            objectName: "voiceProgress"
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            value: face.recorder.progress
            background: Rectangle {
                radius: 3
                color: face.recorder.recording ? Qt.alpha(face.ink, 0.18) : AppTheme.colors.surfaceContainerHighest
            }
            contentItem: Item {
                Rectangle {
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 3
                    color: face.ink
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 16

            // The levels so far, the newest at the start; each new bar grows in as it enters.
            ListModel { id: levelModel }
            Connections {
                target: face.recorder
                function onLevelsChanged() {
                    const levels = face.recorder.levels
                    if (levels.length === 0) {
                        levelModel.clear()
                        return
                    }
                    levelModel.insert(0, { sample: levels[levels.length - 1] })
                    while (levelModel.count > levels.length)
                        levelModel.remove(levelModel.count - 1)
                }
            }
            ListView {
                objectName: "voiceLevels"
                visible: face.recorder.recording
                anchors.fill: parent
                orientation: ListView.Horizontal
                interactive: false
                model: levelModel
                delegate: Item {
                    id: levelItem
                    required property real sample
                    property real grown
                    width: 2.2 + 2 * 0.75
                    height: 16
                    Rectangle {
                        objectName: "voiceLevelBar"
                        anchors.centerIn: parent
                        width: 2.2
                        height: face.recorder.levelBarHeight(levelItem.sample, levelItem.grown)
                        radius: AppTheme.radiusXs
                        color: Qt.alpha(face.ink, 0.9)
                    }
                    NumberAnimation on grown {
                        from: 0
                        to: 1
                        duration: AppTheme.animationsEnabled ? 150 : 0
                    }
                }
            }
            RowLayout {
                objectName: "voiceSending"
                visible: face.recorder.sending && !face.recorder.recording
                anchors.fill: parent
                spacing: AppTheme.spaceS
                BusyIndicator {
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    padding: 0
                    running: parent.visible
                }
                Label {
                    objectName: "voiceSendingText"
                    Layout.fillWidth: true
                    text: face.recorder.texts.sendingAudio
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    font.weight: Font.DemiBold
                    color: AppTheme.colors.primary
                }
            }
            Label {
                objectName: "voiceRest"
                visible: !face.recorder.recording && !face.recorder.sending
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: face.recorder.restText
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSmall
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }

    MouseArea {
        objectName: "voiceRecordArea"
        anchors.fill: parent
        preventStealing: true
        enabled: face.recorder.enabled
        onPressed: face.recorder.press()
        onPositionChanged: mouse => face.recorder.pointerMoved(mouse.y)
        onReleased: face.recorder.release()
    }
}
