import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views.stickers

// Sticker code completion over a text field: it watches `textArea` (text, caret, focus) and opens
// upwards from the top-left corner of `anchorItem`, 4 px above it. A choice hands the whole new
// text and caret to the host through `completed`.
Popup {
    id: popup
    objectName: "stickerSuggestions"
    property Item anchorItem: parent
    property TextEdit textArea: null
    readonly property alias completion: ctl
    signal completed(string text, int caret, string code)

    x: 0
    y: -height - 4
    width: Math.min(300, Math.max(anchorItem ? anchorItem.width : 300, 200))
    height: Math.min(240, list.contentHeight + topPadding + bottomPadding)
    padding: 0
    topPadding: AppTheme.spaceXs
    bottomPadding: AppTheme.spaceXs
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    visible: ctl.open && anchorItem !== null && anchorItem.visible && anchorItem.width > 0
    Material.elevation: 8
    background: Rectangle {
        radius: AppTheme.radiusM
        color: AppTheme.current.raisedSurface
        border.color: AppTheme.colors.outlineVariant
    }

    StickerAutocompleteState { id: ctl }

    function check() {
        if (textArea)
            ctl.update(textArea.text, textArea.cursorPosition, textArea.activeFocus)
    }
    function choose(index) {
        if (!textArea)
            return
        const result = ctl.choose(index, textArea.text, textArea.cursorPosition)
        if (result.text !== undefined)
            popup.completed(result.text, result.caret, result.code)
    }

    Connections {
        target: popup.textArea
        function onTextChanged() { popup.check() }
        function onCursorPositionChanged() { popup.check() }
        function onActiveFocusChanged() {
            if (popup.textArea.activeFocus)
                popup.check()
            else
                ctl.focusChanged(false)
        }
    }

    ListView {
        id: list
        objectName: "stickerSuggestionList"
        anchors.fill: parent
        clip: true
        model: ctl.suggestions
        boundsBehavior: Flickable.StopAtBounds
        delegate: ItemDelegate {
            id: tile
            required property int index
            required property string code
            required property string title
            required property string fileHash
            required property string fileType
            objectName: "stickerSuggestion-" + code
            width: ListView.view.width
            focusPolicy: Qt.NoFocus
            leftPadding: AppTheme.spaceM
            rightPadding: AppTheme.spaceM
            topPadding: 6
            bottomPadding: 6
            contentItem: RowLayout {
                spacing: 10
                StickerTile {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    fileHash: tile.fileHash
                    fileType: tile.fileType
                    onTapped: popup.choose(tile.index)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        text: tile.code
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: tile.title !== ""
                        text: tile.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: AppTheme.typeSmall
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
            onClicked: popup.choose(index)
        }
    }

    Component.onDestruction: ctl.dispose()
}
