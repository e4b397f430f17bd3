import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// A search hit's snippet: the matched run emphasised, at most two lines.
Label {
    id: label
    property var snippet: ({ text: "", highlightStart: -1, highlightLength: 0 })
    readonly property bool marked: snippet.highlightStart >= 0 && snippet.highlightLength > 0
    textFormat: marked ? Text.StyledText : Text.PlainText
    maximumLineCount: 2
    wrapMode: Text.Wrap
    elide: Text.ElideRight

    function escaped(t) {
        return t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }
    text: {
        const t = snippet.text || ""
        if (!marked)
            return t
        const start = Math.min(snippet.highlightStart, t.length)
        const end = Math.min(start + snippet.highlightLength, t.length)
        return escaped(t.slice(0, start))
            + "<span style=\"background-color:" + AppTheme.colors.primaryContainer + "; color:"
            + AppTheme.colors.onPrimaryContainer + "\"><b>" + escaped(t.slice(start, end)) + "</b></span>"
            + escaped(t.slice(end))
    }
}
