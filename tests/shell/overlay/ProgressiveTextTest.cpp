// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/overlay/ProgressiveText.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pm;

namespace {
QString lines(int count, const QString &line)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << line;
    return out.join(u'\n');
}
// Paragraphs of one 99-character line each, separated by blank lines: 101 characters per paragraph.
QString paragraphs(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString(99, QChar(u'a' + i % 26));
    return out.join(QStringLiteral("\n\n"));
}
} // namespace

TEST(ProgressiveText, Chunking)
{
    struct Case {
        const char *name;
        QString text;
        QList<int> chunkLines; // lines per chunk
    };
    const QString fence = QStringLiteral("```\n") + lines(100, QStringLiteral("code();")) + QStringLiteral("\n```");
    const QString list12 = lines(12, QStringLiteral("- item"));
    const Case cases[] = {
        {"30 short lines without blanks", lines(30, QStringLiteral("line")), {30}},
        {"only white space", QStringLiteral("  \n\t\n   \n"), {}},
        {"empty", QString(), {}},
        // 2,000 characters in paragraphs: the first cut is at the first blank line after 900 characters
        // (the blank line itself is trailing white space of the chunk and goes).
        {"paragraphs", paragraphs(20), {17, 17, 3}},
        // A fence of 100 lines is never cut inside; the chunk ends at the first blank line after it.
        {"fence", fence + QStringLiteral("\nafter\n\nnext"), {103, 1}},
        // 24 lines reached inside a list: cut at the 10th consecutive list line.
        {"long list", lines(20, QStringLiteral("text")) + u'\n' + list12, {30, 2}},
        {"numbered list", lines(20, QStringLiteral("text")) + u'\n' + lines(12, QStringLiteral("12) step")), {30, 2}},
        // Four spaces of indentation is not a list marker, nor is a marker without a following blank.
        {"not lists",
         lines(20, QStringLiteral("text")) + u'\n' + lines(12, QStringLiteral("    - code")) + u'\n'
             + lines(12, QStringLiteral("-dash")),
         {44}},
        // "~~~" fences too, with leading blanks; a blank line inside a fence does not cut.
        {"tilde fence", lines(30, QStringLiteral("x")) + QStringLiteral("\n  ~~~\n\n~~~\n\ny"), {33, 1}},
    };
    for (const Case &c : cases) {
        const QStringList chunks = progressive::chunk(c.text);
        QList<int> counts;
        for (const QString &ch : chunks)
            counts << int(ch.split(u'\n').size());
        EXPECT_EQ(counts, c.chunkLines) << c.name;
    }
    // Nothing is lost or reordered apart from the blank chunks and the blank lines that ended them.
    const QString text = paragraphs(20);
    EXPECT_EQ(progressive::chunk(text).join(QStringLiteral("\n\n")), text);
    // The cut of the paragraph text falls after at least 900 characters.
    EXPECT_GE(progressive::chunk(text).first().size() + 1, progressive::kChunkMinChars);
}

TEST(ProgressiveText, PreviewTakesWholeChunks)
{
    // One chunk of 3,000 characters: the whole chunk, however long.
    const QString big = QString(3000, u'x');
    EXPECT_EQ(progressive::preview(progressive::chunk(big)), big);
    // Small chunks are collected until 700 characters, trailing white space removed.
    const QStringList small{QString(300, u'a'), QString(300, u'b'), QString(300, u'c') + QStringLiteral("  "),
                            QString(300, u'd')};
    EXPECT_EQ(progressive::preview(small), small.mid(0, 3).join(u'\n').trimmed());
    EXPECT_EQ(progressive::preview({}), QString());
}

TEST(ProgressiveText, StateShowsChunksThreeAtATime)
{
    EXPECT_EQ(progressive::initialCount(0), 0);
    EXPECT_EQ(progressive::initialCount(2), 2);
    EXPECT_EQ(progressive::initialCount(3), 2);
    EXPECT_EQ(progressive::initialCount(10), 2);

    ProgressiveTextState state;
    state.setText(paragraphs(90)); // 10 chunks of 9 paragraphs
    ASSERT_EQ(state.chunks().size(), 10);
    EXPECT_EQ(state.rendered(), 2);
    EXPECT_EQ(state.shownChunks().size(), 2);

    // Content that does not fill the box yet: each frame adds 3.
    state.afterFrame(0, 300, 400);
    EXPECT_EQ(state.rendered(), 5);
    // Content scrolls and the end is far away: the frame check leaves it to scrolling.
    state.afterFrame(0, 2000, 400);
    EXPECT_EQ(state.rendered(), 5);
    // Scrolling far from the end adds nothing; within 320 px of the end adds 3, never past the total.
    state.onScrolled(100, 2000, 400);
    EXPECT_EQ(state.rendered(), 5);
    state.onScrolled(1300, 2000, 400);
    EXPECT_EQ(state.rendered(), 8);
    state.onScrolled(3500, 3800, 400);
    EXPECT_EQ(state.rendered(), 10);
    EXPECT_FALSE(state.hasMore());
    QSignalSpy spy(&state, &ProgressiveTextState::renderedChanged);
    state.onScrolled(3500, 3800, 400);
    state.afterFrame(0, 100, 400);
    EXPECT_EQ(spy.count(), 0);

    // The same text again changes nothing; a new one is cut again and starts at two chunks.
    QSignalSpy chunks(&state, &ProgressiveTextState::chunksChanged);
    state.setText(paragraphs(90));
    EXPECT_EQ(chunks.count(), 0);
    EXPECT_EQ(state.rendered(), 10);
    state.setText(paragraphs(45));
    EXPECT_EQ(chunks.count(), 1);
    EXPECT_EQ(state.chunks().size(), 5);
    EXPECT_EQ(state.rendered(), 2);
}

TEST(ProgressiveText, ChunksLoseTrailingWhiteSpaceOfAnyKind)
{
    // A chunk ends where its text ends: tabs, no-break and ideographic spaces and the BOM are white space.
    const QString text = QStringLiteral("only line\t\u00a0\u3000\ufeff\n \n\ufeff");
    EXPECT_EQ(progressive::chunk(text), QStringList{QStringLiteral("only line")});
    EXPECT_TRUE(progressive::chunk(QStringLiteral("\ufeff\n\u3000\n")).isEmpty());
}
