// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumEditorToolbar.h"

#include <algorithm>
#include <utility>

namespace pm::forum {

namespace {

// Turns a toolbar tool and a selection into a new text and caret, keeping no state between calls.
// applyEditorTool turns negative bounds away, clamps and orders the rest, then asks wrapping for a
// marker pair; a tool without one goes through linePrefix instead. editorToolNamed maps the string
// names onto the tools.
struct Markers {
    QString open;
    QString close;
};

std::optional<Markers> wrapping(EditorTool tool)
{
    switch (tool) {
    case EditorTool::bold: return Markers{QStringLiteral("**"), QStringLiteral("**")};
    case EditorTool::italic: return Markers{QStringLiteral("*"), QStringLiteral("*")};
    case EditorTool::strikethrough: return Markers{QStringLiteral("~~"), QStringLiteral("~~")};
    case EditorTool::code: return Markers{QStringLiteral("`"), QStringLiteral("`")};
    case EditorTool::link: return Markers{QStringLiteral("["), QStringLiteral("](url)")};
    default: return std::nullopt;
    }
}

// Reached only for tools that have no markers in wrapping, so the default case stands for quote.
QString linePrefix(EditorTool tool)
{
    switch (tool) {
    case EditorTool::heading: return QStringLiteral("## ");
    case EditorTool::list: return QStringLiteral("- ");
    default: return QStringLiteral("> ");
    }
}

/// The selection ordered and kept inside the text.
std::pair<int, int> ordered(const QString &text, int start, int end)
{
    const int size = int(text.size());
    // Cuts the upper end only, so negative bounds must be turned away before the call.
    start = std::min(start, size);
    end = std::min(end, size);
    return start <= end ? std::pair(start, end) : std::pair(end, start);
}

} // namespace

std::optional<EditorTool> editorToolNamed(const QString &name)
{
    static const std::pair<const char *, EditorTool> kNames[] = {
        {"bold", EditorTool::bold}, {"italic", EditorTool::italic}, {"strikethrough", EditorTool::strikethrough},
        {"code", EditorTool::code}, {"link", EditorTool::link},     {"heading", EditorTool::heading},
        {"list", EditorTool::list}, {"quote", EditorTool::quote},
    };
    for (const auto &[key, tool] : kNames) {
        if (name == QLatin1String(key))
            return tool;
    }
    return std::nullopt;
}

std::optional<FieldEdit> applyEditorTool(EditorTool tool, const QString &text, int start, int end)
{
    if (start < 0 || end < 0)
        return std::nullopt;
    const auto [from, to] = ordered(text, start, end);
    if (const std::optional<Markers> markers = wrapping(tool)) {
        const QString selected = text.mid(from, to - from);
        QString out = text;
        out.replace(from, to - from, markers->open + selected + markers->close);
        // The caret stops before the closing marker: link on "site" at 0 to 4 gives "[site](url)"
        // with the caret at 1 + 4 = 5.
        return FieldEdit{out, from + int(markers->open.size() + selected.size())};
    }
    const QString prefix = linePrefix(tool);
    int lineStart = from;
    // Tests the character before lineStart, so a caret just after a newline stays on its own line:
    // in "a\nb" with from 2, the prefix goes in at 2.
    while (lineStart > 0 && text.at(lineStart - 1) != u'\n')
        --lineStart;
    QString out = text;
    out.insert(lineStart, prefix);
    return FieldEdit{out, from + int(prefix.size())};
}

} // namespace pm::forum
