import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The long-press sheet: every action the message offers, "Select multiple" included. A tile
// closes the sheet first, then its action runs; an empty list opens nothing.
AppBottomSheet {
    id: sheet
    objectName: "messageActionsSheet"
    property var chat: null
    property var router: null
    property string rowKey: ""
    property var items: []
    parent: Overlay.overlay

    function openFor(key) {
        items = chat ? chat.messageActions(key, "sheet") : []
        if (items.length === 0)
            return false
        rowKey = key
        open()
        return true
    }
    onFinished: result => {
        if (result)
            chat.runMessageAction(rowKey, result, router)
    }

    builder: Component {
        SheetFrame {
            title: sheet.chat ? sheet.chat.texts.actionsTitle : ""
            heightFactor: 0.7
            body: Component {
                Flickable {
                    implicitHeight: tiles.implicitHeight
                    contentHeight: tiles.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    Column {
                        id: tiles
                        width: parent.width
                        Repeater {
                            model: sheet.items
                            delegate: Column {
                                id: tileSlot
                                required property var modelData
                                width: tiles.width
                                Item {
                                    visible: tileSlot.modelData.divider
                                    width: parent.width
                                    height: 17
                                    Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: AppTheme.colors.outlineVariant }
                                }
                                MessageActionTile {
                                    width: parent.width
                                    item: tileSlot.modelData
                                    onTapped: sheet.closeWith(tileSlot.modelData.kind)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
