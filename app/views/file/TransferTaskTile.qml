import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// One task of the sheet: status, name and ring; expanded, its details and Cancel while it runs.
Rectangle {
    id: tile
    objectName: "transferTaskTile"
    required property string taskId
    required property string fileName
    required property string statusKey
    required property string statusText
    required property var displayProgress
    required property string detailPercent
    required property string amountText
    required property string speedText
    required property bool active
    required property bool failed
    required property bool hasError
    property TransferTasksState sheet
    property bool expanded: false
    signal toggled()

    implicitHeight: column.implicitHeight + 20
    radius: 16
    color: AppTheme.current.cardColor
    border.width: 1
    border.color: Qt.rgba(AppTheme.colors.outline.r, AppTheme.colors.outline.g, AppTheme.colors.outline.b, 0.45)

    TransferStatusIcon { id: colour; visible: false; statusKey: tile.statusKey }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 38
                implicitHeight: 38
                radius: 10
                color: Qt.rgba(colour.statusColor.r, colour.statusColor.g, colour.statusColor.b, 0.12)
                TransferStatusIcon { anchors.centerIn: parent; statusKey: tile.statusKey; size: 22.8 }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "transferTileName"
                    Layout.fillWidth: true
                    text: tile.fileName
                    textFormat: Text.PlainText
                    font.bold: true
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurface
                }
                Label {
                    objectName: "transferTileStatus"
                    Layout.fillWidth: true
                    text: tile.statusText
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            ProgressPercentBadge {
                objectName: "transferTileRing"
                implicitWidth: 42
                implicitHeight: 42
                progress: tile.displayProgress
            }
            ToolButton {
                objectName: "transferTileExpand"
                contentItem: IconGlyph { text: tile.expanded ? MaterialIcons.expandLess : MaterialIcons.expandMore; color: AppTheme.colors.onSurfaceVariant }
                onClicked: tile.toggled()
            }
        }
        Rectangle {
            objectName: "transferTaskDetails"
            visible: tile.expanded
            Layout.fillWidth: true
            implicitHeight: details.implicitHeight + 28
            radius: 12
            color: Qt.rgba(colour.statusColor.r, colour.statusColor.g, colour.statusColor.b, 0.06)
            border.width: 0.5
            border.color: AppTheme.colors.outlineVariant
            ColumnLayout {
                id: details
                anchors.fill: parent
                anchors.margins: 14
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: tile.statusText
                    textFormat: Text.PlainText
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 0.2
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    color: colour.statusColor
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        objectName: "transferDetailPercent"
                        text: tile.detailPercent
                        textFormat: Text.PlainText
                        font.weight: Font.ExtraBold
                        color: AppTheme.colors.onSurface
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "transferDetailAmount"
                        text: tile.amountText
                        textFormat: Text.PlainText
                        maximumLineCount: 2
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                TransferProgressBar {
                    Layout.fillWidth: true
                    value01: tile.displayProgress
                    tint: colour.statusColor
                    barHeight: 7
                    cornerRadius: 6
                }
                Label {
                    objectName: "transferDetailSpeed"
                    text: tile.speedText
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
                Rectangle {
                    objectName: "transferErrorText"
                    visible: tile.failed && tile.hasError
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 16
                    radius: 9
                    color: Qt.rgba(AppTheme.colors.errorContainer.r, AppTheme.colors.errorContainer.g, AppTheme.colors.errorContainer.b, 0.7)
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 8
                        IconGlyph { text: MaterialIcons.error; size: 16; color: AppTheme.colors.onErrorContainer }
                        Label {
                            Layout.fillWidth: true
                            text: tile.sheet ? tile.sheet.texts.failureLine : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.colors.onErrorContainer
                        }
                    }
                }
                AppButton {
                    objectName: "transferTaskCancel"
                    visible: tile.active
                    kind: "text"
                    destructive: true
                    text: tile.sheet ? tile.sheet.texts.cancel : ""
                    onClicked: if (tile.sheet) tile.sheet.cancel(tile.taskId)
                }
            }
        }
    }
}
