import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// The floating card above every page while a transfer runs: the earliest-created active task,
// the others counted; a tap opens the task sheet, one at a time.
Item {
    id: overlay
    objectName: "transferTaskOverlay"
    property real topInset: 0
    readonly property alias overlayState: ctl
    // The band the card hangs in; the overlay itself never takes taps outside the card.
    anchors.fill: parent

    TransferOverlayState { id: ctl }

    function openTaskSheet() {
        if (!ctl.openTaskSheet())
            return
        sheet.open()
    }

    Rectangle {
        id: card
        objectName: "transferTaskCard"
        readonly property bool shown: ctl.shown
        width: Math.min(overlay.width - 24, 480)
        height: cardColumn.implicitHeight + 20
        x: (overlay.width - width) / 2
        y: overlay.topInset + 48 - (shown ? 0 : height * 0.3)
        opacity: shown ? 1 : 0
        visible: opacity > 0
        radius: 14
        color: AppTheme.current.raisedSurface
        border.color: Qt.rgba(0, 0, 0, 0.25)
        border.width: 0.5
        Accessible.role: Accessible.Button
        Accessible.name: ctl.fileName
        Behavior on opacity {
            enabled: AppTheme.animationsEnabled
            NumberAnimation { duration: 220; easing.type: card.shown ? Easing.OutCubic : Easing.InCubic }
        }
        Behavior on y {
            enabled: AppTheme.animationsEnabled
            NumberAnimation { duration: 220; easing.type: card.shown ? Easing.OutCubic : Easing.InCubic }
        }
        // Elevation 3: a soft black shadow at a quarter opacity.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.leftMargin: 1
            anchors.rightMargin: -1
            anchors.bottomMargin: -3
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.25)
        }
        TapHandler { enabled: card.shown; onTapped: overlay.openTaskSheet() }

        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 10
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TransferStatusIcon { statusKey: ctl.statusKey; size: 20 }
                Label {
                    objectName: "transferCardName"
                    Layout.fillWidth: true
                    text: ctl.fileName
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.weight: Font.DemiBold
                    color: AppTheme.colors.onSurface
                }
                Label {
                    objectName: "transferCardPercent"
                    text: ctl.percentText
                    textFormat: Text.PlainText
                    font.weight: Font.ExtraBold
                    color: AppTheme.colors.onSurface
                }
                IconGlyph { text: MaterialIcons.expandLess; size: 18; color: AppTheme.colors.onSurfaceVariant }
            }
            Label {
                objectName: "transferCardSpeed"
                Layout.fillWidth: true
                text: ctl.speedLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeCaption
                color: AppTheme.colors.onSurfaceVariant
            }
            TransferProgressBar {
                Layout.fillWidth: true
                value01: ctl.progress
                tint: statusIcon.statusColor
                barHeight: 3
                TransferStatusIcon { id: statusIcon; visible: false; statusKey: ctl.statusKey }
            }
        }
    }

    AppBottomSheet {
        id: sheet
        objectName: "transferTasksSheet"
        parent: Overlay.overlay
        builder: Component { TransferTasksPage { } }
        onClosed: ctl.sheetClosed()
    }
}
