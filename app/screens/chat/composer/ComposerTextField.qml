import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// A text field with "@" mention suggestions floating just above its top-left corner: multi-line,
// or a single line when at most one line is asked for (Enter then adds no line break).
// keyHandler(event) sees each key press first; when it answers true the field does nothing.
Item {
    id: field
    objectName: "composerTextField"
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    readonly property alias textArea: area
    property int minLines: 1
    property int maxLines: 5
    readonly property bool singleLine: maxLines === 1
    property var mentionCandidates: []
    property var keyHandler: null
    readonly property alias mentions: mentionState
    readonly property real lineHeight: metrics.lineSpacing

    implicitHeight: Math.min(maxLines * lineHeight, Math.max(minLines * lineHeight, area.contentHeight))
                    + area.topPadding + area.bottomPadding

    /// Puts text in with the caret at caret (a paste, a line break, a sticker code).
    function setTextAndCaret(text, caret) {
        if (area.text !== text)
            area.text = text
        area.cursorPosition = Math.max(0, Math.min(caret, area.length))
    }
    function insertMention(index) {
        const result = mentionState.insertMention(index, area.text, area.cursorPosition)
        if (result.text === undefined)
            return
        setTextAndCaret(result.text, result.caret)
        area.forceActiveFocus()
    }
    function checkMention() {
        mentionState.onTextChanged(area.text, area.selectionStart, area.selectionEnd, area.cursorPosition,
                                   area.activeFocus)
    }

    FontMetrics { id: metrics; font: area.font }

    MentionAutocomplete {
        id: mentionState
        objectName: "mentionState"
        candidates: field.mentionCandidates
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        TextArea {
            id: area
            objectName: "composerTextArea"
            // Named by its hint ("Type a message..."), which the field shows while empty.
            Accessible.name: placeholderText
            wrapMode: field.singleLine ? TextEdit.NoWrap : TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignLeft
            padding: AppTheme.spaceM
            background: null
            font.pixelSize: AppTheme.typeBodyLarge
            Keys.onPressed: event => {
                if (field.keyHandler && field.keyHandler(event))
                    event.accepted = true
                else if (field.singleLine && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
                    event.accepted = true
            }
            onTextChanged: field.checkMention()
            onCursorPositionChanged: field.checkMention()
            onActiveFocusChanged: mentionState.onFocusChanged(activeFocus)
        }
    }

    Popup {
        id: suggestions
        objectName: "mentionSuggestions"
        parent: field
        x: 0
        y: -height - 4
        width: Math.min(300, Math.max(field.width, 200))
        height: Math.min(240, list.contentHeight + topPadding + bottomPadding)
        padding: 0
        topPadding: AppTheme.spaceXs
        bottomPadding: AppTheme.spaceXs
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        visible: mentionState.open && field.visible
        Material.elevation: 8
        background: Rectangle {
            radius: AppTheme.radiusM
            color: AppTheme.current.raisedSurface
            border.color: AppTheme.colors.outlineVariant
        }

        ListView {
            id: list
            objectName: "mentionSuggestionList"
            anchors.fill: parent
            clip: true
            model: mentionState.suggestions
            delegate: ItemDelegate {
                id: tile
                required property var modelData
                required property int index
                objectName: "mentionSuggestion"
                width: ListView.view.width
                focusPolicy: Qt.NoFocus
                leftPadding: AppTheme.spaceM
                rightPadding: AppTheme.spaceM
                topPadding: AppTheme.spaceS
                bottomPadding: AppTheme.spaceS
                contentItem: Row {
                    spacing: 10
                    UserAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        url: tile.modelData.avatarUrl
                        avatarRadius: 7
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "@" + tile.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                }
                onClicked: field.insertMention(index)
            }
        }
    }

    Component.onDestruction: mentionState.dispose()
}
