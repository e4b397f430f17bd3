import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The right-click menu of a bubble: every action but "Select multiple", at the pointer. Choosing
// an entry closes the menu first, then runs it; an empty list opens nothing.
Menu {
    id: menu
    objectName: "messageContextMenu"
    property var chat: null
    property var router: null
    property string rowKey: ""
    property var items: []
    parent: Overlay.overlay
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.background: AppTheme.current.raisedSurface
    Material.foreground: AppTheme.colors.onSurface

    // pos is in the overlay's coordinates; false when nothing is offered.
    function openFor(key, pos) {
        items = chat ? chat.messageActions(key, "menu") : []
        if (items.length === 0)
            return false
        rowKey = key
        popup(pos.x, pos.y)
        return true
    }

    Instantiator {
        model: menu.items
        delegate: MenuItem {
            id: entry
            required property var modelData
            objectName: "menuAction_" + modelData.kind
            text: modelData.label
            contentItem: RowLayout {
                spacing: AppTheme.spaceM
                IconGlyph {
                    text: entry.modelData.icon
                    size: AppTheme.iconXs
                    color: entry.modelData.highlighted ? AppTheme.colors.error : AppTheme.colors.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: entry.modelData.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: entry.modelData.highlighted ? AppTheme.colors.error : AppTheme.colors.onSurface
                }
            }
            onTriggered: {
                const key = menu.rowKey
                const kind = modelData.kind
                menu.close()
                menu.chat.runMessageAction(key, kind, menu.router)
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
