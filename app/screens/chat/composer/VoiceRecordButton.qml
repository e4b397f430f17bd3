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
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: AppTheme.typeSmall
                elide: Text.ElideRight
                color: face.ink
            }
            Label {
                objectName: "voiceTime"
                text: face.recorder.timeText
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
            background: Rectangle { radius: 3; color: Qt.rgba(face.ink.r, face.ink.g, face.ink.b, 0.2) }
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

            // Newest level at the right edge, older ones pushed to the left.
            Row {
                objectName: "voiceLevels"
                visible: face.recorder.recording
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: face.recorder.levels
                    delegate: Item {
                        required property var modelData
                        width: 2.2 + 1.5
                        height: 16
                        Rectangle {
                            id: levelBar
                            property real grown
                            readonly property real m: Math.max(0.16, Math.min(1, Math.abs(parent.modelData) / 60))
                            anchors.centerIn: parent
                            width: 2.2
                            height: Math.max(4, Math.min(14, 10 * m * grown + 4))
                            radius: AppTheme.radiusXs
                            color: Qt.rgba(face.ink.r, face.ink.g, face.ink.b, 0.9)
                            // Each bar grows in as it enters.
                            NumberAnimation {
                                id: growIn
                                target: levelBar
                                property: "grown"
                                from: 0
                                to: 1
                                duration: AppTheme.animationsEnabled ? 150 : 0
                            }
                            Component.onCompleted: growIn.start()
                        }
                    }
                }
            }
            RowLayout {
                visible: face.recorder.sending
                anchors.fill: parent
                spacing: AppTheme.spaceS
                BusyIndicator {
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    running: face.recorder.sending
                }
                Label {
                    text: face.recorder.texts.sendingAudio
                    font.pixelSize: AppTheme.typeSmall
                    color: face.ink
                }
            }
            Label {
                objectName: "voiceRest"
                visible: !face.recorder.recording && !face.recorder.sending
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: face.recorder.restText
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
