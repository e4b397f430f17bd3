import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views.markdown

// Selectable monospace text in an outlined box: the PEM keys and SHA-256 fingerprints of the
// server-key dialogs and the API test page; spaces and line breaks are kept.
Rectangle {
    id: block
    objectName: "monospaceTextBlock"
    property string text
    readonly property alias textItem: value
    function escaped(t) {
        return t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/\n/g, "<br>")
    }
    implicitWidth: value.implicitWidth + 20
    implicitHeight: value.implicitHeight + 16
    radius: 8
    border.width: 1
    border.color: AppTheme.colors.outlineVariant
    color: AppTheme.colors.surfaceContainerHighest

    TextEdit {
        id: value
        objectName: "monospaceText"
        x: 10
        y: 8
        width: block.width - 20
        // Rich text only for the 1.4 line height, which plain TextEdit text cannot take.
        text: "<div style=\"line-height:140%; white-space:pre-wrap\">" + block.escaped(block.text) + "</div>"
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.WrapAnywhere
        font: MarkdownStyle.monospaceFont(11)
        color: AppTheme.colors.onSurface
        selectionColor: AppTheme.colors.primaryContainer
        selectedTextColor: AppTheme.colors.onPrimaryContainer
    }
}
