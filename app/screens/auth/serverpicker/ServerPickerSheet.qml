import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.core
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.auth

// The list of server entries in a bottom sheet: pick, add, edit or delete one. Each change shows
// at once: the rows take it before the sign-out it may wait for.
AppBottomSheet {
    id: sheet
    objectName: "serverPickerSheet"
    required property ServerListState listState
    readonly property ListModelBase rows: listState.servers
    property int rowSelected: 0
    // The share of the window the sheet takes: it opens at half and its handle drags it between
    // 30 % and 90 %.
    property real heightShare: 0.5
    readonly property real windowHeight: parent ? parent.height : 600

    height: Math.max(200, windowHeight * heightShare)
    // Taps inside the add and edit dialogs are not taps beside the sheet: it stays open under them.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        rowSelected = listState.selectedIndex
        heightShare = 0.5
    }

    function deleteRow(index) {
        if (rows.count <= 1)
            return
        let selected = rowSelected
        if (index < selected)
            selected -= 1
        if (selected >= rows.count - 1)
            selected = rows.count - 2
        rowSelected = selected
        listState.remove(index)
    }

    ServerEditDialog {
        id: editor
        parent: Overlay.overlay
        listState: sheet.listState
        onSubmitted: (entry, keyText) => {
            if (editing) {
                sheet.listState.edit(editIndex, entry, keyText)
            } else {
                sheet.rowSelected = sheet.rows.count
                sheet.listState.add(entry, keyText)
            }
        }
    }

    builder: Component {
        ColumnLayout {
            spacing: 0
            Item {
                objectName: "serverSheetHandle"
                Layout.fillWidth: true
                implicitHeight: 4 + 2 * AppTheme.spaceS
                Rectangle {
                    anchors.centerIn: parent
                    width: 32
                    height: 4
                    radius: AppTheme.radiusXs
                    color: AppTheme.colors.outlineVariant
                }
                // Keeps the drag from the drawer, whose own drag would close the sheet.
                MouseArea {
                    anchors.fill: parent
                    preventStealing: true
                    cursorShape: Qt.SizeVerCursor
                    property real startY: 0
                    property real startShare: 0.5
                    onPressed: (mouse) => {
                        startY = mapToItem(null, mouse.x, mouse.y).y
                        startShare = sheet.heightShare
                    }
                    onPositionChanged: (mouse) => {
                        const dy = mapToItem(null, mouse.x, mouse.y).y - startY
                        sheet.heightShare = Math.max(0.3, Math.min(0.9, startShare - dy / Math.max(1, sheet.windowHeight)))
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: AppTheme.spaceL
                Label {
                    Layout.fillWidth: true
                    text: sheet.listState.texts.selectServer
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeTitleSmall
                    font.weight: Font.DemiBold
                }
                AppButton {
                    objectName: "addServerButton"
                    leadingIcon: MaterialIcons.add
                    text: sheet.listState.texts.addServer
                    onClicked: editor.openAdd()
                }
            }
            ListView {
                id: list
                objectName: "serverRows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: Math.max(contentHeight, 120)
                clip: true
                model: sheet.rows
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string displayName
                    required property string address
                    objectName: "serverRow_" + index
                    width: ListView.view.width
                    onClicked: {
                        sheet.rowSelected = index
                        sheet.listState.select(index)
                        sheet.close()
                    }
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceM
                        IconGlyph { text: MaterialIcons.dns; size: AppTheme.iconM; color: AppTheme.colors.onSurfaceVariant }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label {
                                objectName: "serverRowName"
                                Layout.fillWidth: true
                                text: row.displayName
                                textFormat: Text.PlainText
                                font.weight: row.index === sheet.rowSelected ? Font.Bold : Font.Normal
                                elide: Text.ElideRight
                            }
                            Label {
                                visible: row.address !== ""
                                Layout.fillWidth: true
                                text: row.address
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeSmall
                                color: AppTheme.colors.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                        IconGlyph {
                            objectName: "serverRowCheck"
                            visible: row.index === sheet.rowSelected
                            text: MaterialIcons.check
                            size: AppTheme.iconXs
                            color: AppTheme.colors.primary
                        }
                        ToolButton {
                            objectName: "editServerButton_" + row.index
                            text: MaterialIcons.edit
                            font.family: MaterialIcons.family
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: sheet.listState.texts.editServer
                            onClicked: editor.openEdit(row.index, sheet.rows.get(row.index))
                        }
                        ToolButton {
                            objectName: "deleteServerButton_" + row.index
                            visible: sheet.rows.count > 1
                            text: MaterialIcons.trash
                            font.family: MaterialIcons.family
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: sheet.listState.texts.deleteServer
                            onClicked: sheet.deleteRow(row.index)
                        }
                    }
                }
            }
        }
    }
}
