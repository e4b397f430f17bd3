import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// Inside the composer: the running uploads of this room, one row each.
ColumnLayout {
    id: indicator
    objectName: "transferTaskIndicator"
    property alias roomKey: ctl.roomKey
    visible: ctl.uploads.count > 0
    spacing: 4

    RoomUploadsState { id: ctl }

    Repeater {
        model: ctl.uploads
        delegate: RowLayout {
            id: row
            objectName: "transferIndicatorRow"
            required property string fileName
            required property var progress
            required property string percentText
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            spacing: 8
            IconGlyph { text: MaterialIcons.fileDownload; rotation: 180; size: 16; color: AppTheme.colors.primary }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: row.fileName
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurface
                }
                TransferProgressBar {
                    Layout.fillWidth: true
                    value01: row.progress
                    barHeight: 3
                    cornerRadius: 2
                }
            }
            Label {
                objectName: "transferIndicatorPercent"
                text: row.percentText
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
}
