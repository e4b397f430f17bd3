// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/markdown/MarkdownParser.h"

#include <QStringList>
#include <cmark-gfm.h>
#include <gtest/gtest.h>

using namespace pm::markdown;

namespace {

// The app's elements of a text in document order, as "kind:text" ("cell" marks one in a table cell).
QStringList elementsOf(const QString &text)
{
    // Indexed by the numeric value of InlineKind, so the order must follow that enum. The empty
    // first entry is never printed, because the loop skips InlineKind::none.
    static const char *names[] = {"", "mention", "highlight", "spoiler", "latex"};
    const Document doc = parse(text.toUtf8());
    QStringList out;
    // The iterator walks nodes that belong to doc, so doc must outlive it. It is a plain cmark
    // object and has to be freed by hand below.
    cmark_iter *iter = cmark_iter_new(doc.get());
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(iter);
        const InlineKind kind = inlineKind(node);
        // cmark visits a node with children twice, on entering and on leaving. Counting only the
        // entry keeps such an element from being listed twice.
        if (event != CMARK_EVENT_ENTER || kind == InlineKind::none)
            continue;
        // Only the direct parent is examined, so an element nested deeper inside a cell would be
        // listed without the cell mark.
        const bool inCell = qstrcmp(cmark_node_get_type_string(cmark_node_parent(node)), "table_cell") == 0;
        out.append(QString::fromLatin1(names[int(kind)]) + (inCell ? QStringLiteral("@cell:") : QStringLiteral(":"))
                   + plainText(node));
    }
    cmark_iter_free(iter);
    return out;
}

// The whole paragraph as text, elements included (nothing of the source is lost).
QString paragraphText(const QString &text)
{
    const Document doc = parse(text.toUtf8());
    return plainText(doc.get()).trimmed();
}

} // namespace

TEST(MarkdownParser, InlineSyntaxes)
{
    // Highlights and spoilers are expected without their delimiters, mentions and formulas with
    // them: "==hi==" gives "hi", but "$x$" stays "$x$". Two dollars on one line make a formula
    // even in a sentence about prices, so "costs $5 and $6" gives "$5 and $", while a pair split
    // by a line break gives nothing.
    const struct {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"hi @alice, see", {"mention:@alice"}},
        {"mail x@y", {}},
        {"(@bob)", {}},
        {"@张三。", {"mention:@张三"}},
        {"**@bob**", {}},
        {"a @b@c", {}},
        {"line\n@bob", {"mention:@bob"}},
        {"\\@bob", {}},
        {"==a=b==", {}},
        {"==**x**==", {"highlight:**x**"}},
        {"==!a!==", {"highlight:!a!"}},
        {"==$x$==", {"highlight:$x$"}},
        {"==a\nb==", {"highlight:a\nb"}},
        {"=!secret!= and =!two!=", {"spoiler:secret", "spoiler:two"}},
        {"=!a!b!=", {}},
        {"$$x^2$$", {"latex:$$x^2$$"}},
        {"$x^2$", {"latex:$x^2$"}},
        {"costs $5 and $6", {"latex:$5 and $"}},
        {"$$x$", {"latex:$x$"}},
        {"`$x$` and `==a==`", {}},
        {"$a ` b$", {"latex:$a ` b$"}},
        {"\\$x$", {}},
        {"$a\nb$", {}},
        {"```\n==a== =!b!= @bob $x$\n```", {}},
        {"    @bob ==x== $y$", {}},
        {"| a | b |\n|---|---|\n| @alice | ==hi== |\n| =!s!= | $x$ |",
         {"mention@cell:@alice", "highlight@cell:hi", "spoiler@cell:s", "latex@cell:$x$"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(elementsOf(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(MarkdownParser, NothingOfTheSourceIsLost)
{
    EXPECT_EQ(paragraphText(QStringLiteral("hi @alice, see")), QStringLiteral("hi @alice, see"));
    EXPECT_EQ(paragraphText(QStringLiteral("a ==b== c =!d!= e $f$")), QStringLiteral("a b c d e $f$"));
    // Cell texts are joined without a separator and the delimiter row adds nothing, so "@alice"
    // and "x" come out as "@alicex".
    EXPECT_EQ(paragraphText(QStringLiteral("| @alice |\n|---|\n| ==x== |")), QStringLiteral("@alicex"));
}

TEST(MarkdownParser, TexSpans)
{
    // The content is not trimmed: "$$ $$" yields one space. Two dollars alone are an empty inline
    // formula, not an opened display one. It takes four, "$$$$", to make an empty display formula.
    const struct {
        const char *match;
        const char *content;
        bool isInline;
    } cases[] = {
        {"$$x^2$$", "x^2", false}, {"$x^2$", "x^2", true}, {"$$ $$", " ", false},
        {"$ $", " ", true},        {"$$$$", "", false},    {"$$", "", true},
    };
    for (const auto &c : cases) {
        const TexSpan span = texSpanOf(QString::fromUtf8(c.match));
        EXPECT_EQ(span.content, QString::fromUtf8(c.content)) << c.match;
        EXPECT_EQ(span.isInline, c.isInline) << c.match;
    }
}
