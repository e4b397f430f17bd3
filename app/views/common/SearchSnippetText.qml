import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// A search hit's line with its match marked (semi-bold, on the primary container), at most four
// lines. The match is held inside the text; none (start below 0 or no length) marks nothing.
Label {
    id: label
    objectName: "searchSnippetText"
    property var snippet: ({ text: "", highlightStart: -1, highlightLength: 0 })
    readonly property string plain: snippet && snippet.text ? String(snippet.text) : ""
    readonly property int start: snippet ? Number(snippet.highlightStart) : -1
    readonly property int length: snippet ? Number(snippet.highlightLength) : 0
    readonly property bool marked: start >= 0 && length > 0
    // The marked run as it is shown, for the view and its tests.
    readonly property int markStart: marked ? Math.min(start, plain.length) : -1
    readonly property int markEnd: marked ? Math.max(0, Math.min(start + length, plain.length)) : -1
    textFormat: marked ? Text.StyledText : Text.PlainText
    maximumLineCount: 4
    wrapMode: Text.Wrap
    elide: Text.ElideRight

    function escaped(t) {
        return t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }
    text: {
        if (!marked)
            return plain
        return escaped(plain.slice(0, markStart))
            + "<span style=\"background-color:" + AppTheme.colors.primaryContainer + "; color:"
            + AppTheme.colors.onPrimaryContainer + "\"><b>" + escaped(plain.slice(markStart, markEnd)) + "</b></span>"
            + escaped(plain.slice(markEnd))
    }
}
