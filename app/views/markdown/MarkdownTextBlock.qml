import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown

// One run of rich text of a markdown body, with the chips and spoilers laid over the room their
// placeholders take in its lines.
Item {
    id: run
    objectName: "markdownText"
    property var block: ({})
    property MarkdownBodyState bodyState
    // The body this run belongs to (its selectable flag, menu builder and router).
    property var body
    // Tables keep their natural width and scroll sideways.
    property bool unwrapped: false
    readonly property alias textItem: edit
    property var slotPositions: []

    implicitWidth: edit.implicitWidth
    implicitHeight: edit.implicitHeight
    width: unwrapped ? implicitWidth : (parent ? parent.width : implicitWidth)
    height: implicitHeight

    function placeSlots() {
        // Most runs have no chip or spoiler: nothing to look for, and no new list to hand over.
        const wanted = !!bodyState && (block.slots || []).length > 0
        if (wanted)
            slotPositions = bodyState.slotPositions(edit.textDocument)
        else if (slotPositions.length > 0)
            slotPositions = []
    }

    TextEdit {
        id: edit
        objectName: "markdownTextEdit"
        width: run.unwrapped ? implicitWidth : run.width
        readOnly: true
        selectByMouse: run.body ? run.body.selectable : false
        // The labels of the selection's entries, for a host's menu.
        readonly property var menuTexts: run.bodyState ? run.bodyState.texts : ({})
        activeFocusOnPress: selectByMouse
        persistentSelection: false
        textFormat: TextEdit.RichText
        wrapMode: run.unwrapped ? TextEdit.NoWrap : TextEdit.Wrap
        color: AppTheme.colors.onSurface
        selectionColor: AppTheme.colors.primaryContainer
        selectedTextColor: AppTheme.colors.onPrimaryContainer
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.typeBody
        text: run.block.html || ""
        onLinkActivated: link => run.bodyState.openLink(edit, link)
        onTextChanged: slotTimer.restart()
        onContentSizeChanged: slotTimer.restart()
        Component.onCompleted: slotTimer.restart()

        HoverHandler {
            cursorShape: edit.hoveredLink !== "" ? Qt.PointingHandCursor
                                                 : (edit.selectByMouse ? Qt.IBeamCursor : Qt.ArrowCursor)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            enabled: edit.selectByMouse
            onTapped: {
                const menu = (run.body && run.body.contextMenuBuilder ? run.body.contextMenuBuilder
                                                                             : defaultMenu).createObject(edit, {
                    selectedText: edit.selectedText
                })
                if (menu) {
                    menu.closed.connect(menu.destroy)
                    menu.popup()
                }
            }
        }

        Repeater {
            model: run.slotPositions
            delegate: Loader {
                id: slotLoader
                required property var modelData
                readonly property var slot: (run.block.slots || [])[modelData.slot] || ({})
                readonly property rect at: {
                    edit.contentWidth
                    edit.contentHeight
                    return edit.positionToRectangle(modelData.position)
                }
                x: at.x
                y: at.y + (at.height - (slot.height || 0)) / 2
                width: slot.width || 0
                height: slot.height || 0
                sourceComponent: slot.kind === "mention" ? mentionChip : spoilerChip
                Component {
                    id: mentionChip
                    MentionChip {
                        username: slotLoader.slot.text || ""
                        color: AppTheme.colors.primary
                        me: run.bodyState.myName !== ""
                            && run.bodyState.myName.toLowerCase() === (slotLoader.slot.text || "").toLowerCase()
                        avatarUrl: run.bodyState.avatarFor(slotLoader.slot.text || "")
                        onTapped: run.bodyState.openMention(edit, username, run.body ? run.body.mentionRouter() : null)
                    }
                }
                Component {
                    id: spoilerChip
                    SpoilerChip {
                        text: slotLoader.slot.text || ""
                        revealed: run.bodyState.spoilersRevealed
                        hiddenLabel: run.bodyState.texts.hidden
                        onTapped: run.bodyState.toggleSpoilers()
                    }
                }
            }
        }
    }

    // Once the text is laid out; a timer of its own goes with the view (a deferred call would not).
    Timer {
        id: slotTimer
        interval: 0
        onTriggered: run.placeSlots()
    }

    Component {
        id: defaultMenu
        Menu {
            property string selectedText
            MenuItem {
                text: run.bodyState.texts.copy
                enabled: edit.selectedText.length > 0
                onTriggered: edit.copy()
            }
            MenuItem {
                text: run.bodyState.texts.selectAll
                onTriggered: edit.selectAll()
            }
        }
    }
}
