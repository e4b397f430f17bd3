import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// A peer's upload in progress, after the newest message: always a left-aligned bubble with the
// sender, a ring (spinning until the first progress) and "Uploading n%", and a bar once it moves.
Item {
    id: placeholder
    objectName: "uploadPlaceholderRow"
    property var placeholder: ({})
    property MessageListState listState: null
    readonly property var facts: listState ? listState.placeholderFacts(placeholder) : ({})
    readonly property real progress: facts.progress || 0

    implicitHeight: column.implicitHeight + 2 * 5

    ColumnLayout {
        id: column
        x: AppTheme.spaceM
        y: 5
        width: parent.width - 2 * AppTheme.spaceM
        spacing: 0
        Row {
            Layout.leftMargin: 40
            Layout.bottomMargin: AppTheme.spaceXs
            spacing: 6
            Label {
                id: sender
                objectName: "uploadPlaceholderSender"
                text: placeholder.placeholder.senderName || ""
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSmall
                font.weight: Font.Medium
                color: AppTheme.colors.onSurfaceVariant
            }
            Label {
                anchors.baseline: sender.baseline
                text: placeholder.facts.time || ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.7)
            }
        }
        RowLayout {
            spacing: AppTheme.spaceS
            UserAvatar {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                Layout.alignment: Qt.AlignTop
                url: placeholder.placeholder.avatarUrl || ""
                avatarRadius: 16
            }
            Rectangle {
                implicitWidth: inner.implicitWidth + 2 * 10
                implicitHeight: inner.implicitHeight + 2 * 6
                radius: AppTheme.radiusL
                color: AppTheme.colors.surfaceContainer
                ColumnLayout {
                    id: inner
                    x: 10
                    y: 6
                    spacing: 6
                    RowLayout {
                        spacing: AppTheme.spaceS
                        Item {
                            implicitWidth: 14
                            implicitHeight: 14
                            BusyIndicator {
                                objectName: "uploadPlaceholderSpinner"
                                anchors.fill: parent
                                padding: 0
                                visible: placeholder.progress <= 0
                                running: visible
                                opacity: 0.7
                            }
                            ProgressRing {
                                objectName: "uploadPlaceholderRing"
                                anchors.fill: parent
                                visible: placeholder.progress > 0
                                value: placeholder.progress
                                color: Qt.alpha(AppTheme.colors.primary, 0.7)
                            }
                        }
                        Label {
                            objectName: "uploadPlaceholderText"
                            text: placeholder.facts.text || ""
                            textFormat: Text.PlainText
                            color: Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.8)
                        }
                    }
                    Rectangle {
                        objectName: "uploadPlaceholderBar"
                        visible: placeholder.progress > 0
                        implicitWidth: 180
                        implicitHeight: 3
                        radius: 2
                        color: AppTheme.colors.surfaceContainerHighest
                        Rectangle {
                            width: parent.width * placeholder.progress
                            height: parent.height
                            radius: 2
                            color: AppTheme.colors.primary
                        }
                    }
                }
            }
        }
    }
}
