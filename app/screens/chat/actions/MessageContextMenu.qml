import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The right-click menu of a bubble: every action but "Select multiple", at the pointer. Choosing
// an entry closes the menu first, then runs it; an empty list opens nothing. Over selectable text
// the selection's own entries (Copy, Select All) come first.
Menu {
    id: menu
    objectName: "messageContextMenu"
    property var chat: null
    property var router: null
    property string rowKey: ""
    property var items: []
    // The selectable text the menu was opened over, or null.
    property var selection: null
    parent: Overlay.overlay
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.background: AppTheme.current.raisedSurface
    Material.foreground: AppTheme.colors.onSurface

    // pos is in the overlay's coordinates; false when nothing is offered.
    function openFor(key, pos, selectionText) {
        const actions = chat ? chat.messageActions(key, "menu") : []
        if (actions.length === 0)
            return false
        selection = selectionText || null
        const texts = selection ? selection.menuTexts : ({})
        items = selection ? [{ kind: "selectionCopy", label: texts.copy, icon: MaterialIcons.contentCopy,
                               enabled: selection.selectedText.length > 0 },
                             { kind: "selectionSelectAll", label: texts.selectAll, icon: MaterialIcons.selectAll }]
                                .concat(actions)
                          : actions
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
            enabled: modelData.enabled !== false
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
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: entry.modelData.highlighted ? AppTheme.colors.error : AppTheme.colors.onSurface
                }
            }
            onTriggered: {
                const key = menu.rowKey
                const kind = modelData.kind
                const selection = menu.selection
                menu.close()
                if (kind === "selectionCopy")
                    selection.copy()
                else if (kind === "selectionSelectAll")
                    selection.selectAll()
                else
                    menu.chat.runMessageAction(key, kind, menu.router)
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
