// SPDX-License-Identifier: GPL-3.0-or-later
// The markdown toolbar as a table over (text, selection) -> (text, caret).
#include "screens/forum/editor/ForumEditorToolbar.h"

#include <gtest/gtest.h>

using namespace pm::forum;

TEST(ForumEditorToolbar, EachToolOnItsSelection)
{
    struct Row {
        const char *tool;
        QString text;
        int start;
        int end;
        std::optional<FieldEdit> expected;
    };
    const Row rows[] = {
        // Markers around a collapsed cursor: the caret sits between them.
        {"bold", "ab", 1, 1, FieldEdit{"a****b", 3}},
        {"italic", "", 0, 0, FieldEdit{"**", 1}},
        {"strikethrough", "x", 1, 1, FieldEdit{"x~~~~", 3}},
        // A word: wrapped, the caret right after it, before the closing marker.
        {"link", "see docs now", 4, 8, FieldEdit{"see [docs](url) now", 9}},
        {"code", "run it", 0, 3, FieldEdit{"`run` it", 4}},
        // A selection made backwards is the same selection.
        {"bold", "run it", 3, 0, FieldEdit{"**run** it", 5}},
        // A quote in the middle of the second line goes to that line's start; caret +2.
        {"quote", "one\ntwo three", 8, 8, FieldEdit{"one\n> two three", 10}},
        {"list", "first", 3, 5, FieldEdit{"- first", 5}},
        // Heading twice: the prefix again, no check for the one already there.
        {"heading", "## title", 3, 3, FieldEdit{"## ## title", 6}},
        // Never focused: nothing changes.
        {"link", "text", -1, -1, std::nullopt},
        {"heading", "text", -1, 2, std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<EditorTool> tool = editorToolNamed(QString::fromLatin1(row.tool));
        ASSERT_TRUE(tool) << row.tool;
        EXPECT_EQ(applyEditorTool(*tool, row.text, row.start, row.end), row.expected)
            << row.tool << " on " << row.text.toStdString() << " [" << row.start << "," << row.end << ")";
    }
    EXPECT_EQ(editorToolNamed(QStringLiteral("stickers")), std::nullopt);
}

TEST(ForumEditorToolbar, HeadingTwiceOnACollapsedCursorStacksThePrefix)
{
    const FieldEdit once = *applyEditorTool(EditorTool::heading, QStringLiteral("a\nbc"), 3, 3);
    EXPECT_EQ(once, (FieldEdit{QStringLiteral("a\n## bc"), 6}));
    const FieldEdit twice = *applyEditorTool(EditorTool::heading, once.text, once.caret, once.caret);
    EXPECT_EQ(twice, (FieldEdit{QStringLiteral("a\n## ## bc"), 9}));
}
