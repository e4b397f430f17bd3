import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// The task sheet: every transfer, newest first, with clear finished and clear all.
SheetFrame {
    id: page
    objectName: "transferTasksPage"
    title: ctl.texts.sheetTitle
    heightFactor: 0.8
    implicitWidth: 520

    TransferTasksState { id: ctl }
    // Tiles keep their expanded state per task while the sheet is open.
    property var expandedTasks: ({})

    actions: [
        ToolButton {
            objectName: "transferClearFinished"
            enabled: ctl.canClearFinished
            contentItem: IconGlyph { text: MaterialIcons.checkCircle; color: parent.enabled ? AppTheme.colors.onSurface : AppTheme.colors.outline }
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: ctl.texts.clearFinished
            onClicked: ctl.clearFinished()
        },
        ToolButton {
            objectName: "transferClearAll"
            enabled: ctl.canClearAll
            contentItem: IconGlyph { text: MaterialIcons.deleteForever; color: parent.enabled ? AppTheme.colors.onSurface : AppTheme.colors.outline }
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: ctl.texts.clearAll
            onClicked: ctl.clearAll()
        }
    ]

    body: Component {
        ColumnLayout {
            spacing: 8
            Label {
                objectName: "transferCountLine"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                text: ctl.countText
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeCaption
                color: AppTheme.colors.onSurfaceVariant
            }
            ColumnLayout {
                objectName: "transferTasksEmpty"
                visible: ctl.tasks.count === 0
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.bottomMargin: 24
                spacing: 8
                IconGlyph { Layout.alignment: Qt.AlignHCenter; text: MaterialIcons.inbox; size: 32; color: AppTheme.colors.onSurfaceVariant }
                Label { Layout.alignment: Qt.AlignHCenter; text: ctl.texts.empty; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
            }
            ListView {
                objectName: "transferTasksList"
                visible: ctl.tasks.count > 0
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.bottomMargin: 12
                implicitHeight: Math.min(contentHeight, (Window.window ? Window.window.height : 600) * 0.6)
                clip: true
                spacing: 8
                model: ctl.tasks
                delegate: TransferTaskTile {
                    width: ListView.view.width
                    sheet: ctl
                    expanded: page.expandedTasks[taskId] === true
                    onToggled: {
                        const next = Object.assign({}, page.expandedTasks)
                        next[taskId] = !expanded
                        page.expandedTasks = next
                    }
                }
            }
        }
    }
}
