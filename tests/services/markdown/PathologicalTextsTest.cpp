// SPDX-License-Identifier: GPL-3.0-or-later
// Ten thousand generated hostile texts through the parser and the render model: deep quotes and
// lists, runs of "$", unclosed fences and syntaxes, megabyte lines, broken UTF-8 and bidi controls.
// Under the sanitizers any overflow, leak or deep recursion fails the run.
#include "services/markdown/RenderModel.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace pm::markdown;

namespace {

// Rounds 0 to 8 return fixed giants and draw nothing from rng. Later rounds depend on all the
// draws made before them, so to reproduce the text of one round, run the generator from its seed
// through the rounds before it.
QByteArray pathological(QRandomGenerator &rng, int i)
{
    static const QByteArray pieces[] = {
        "> ",
        "- ",
        "1. ",
        "* ",
        "```",
        "~~~",
        "$",
        "$$",
        "==",
        "=!",
        "!=",
        "@",
        "@a",
        "\\",
        "`",
        "**",
        "_",
        "[",
        "](",
        ")",
        "![x](",
        "|",
        "|---|",
        "\n",
        "\n\n",
        "    ",
        "<b>",
        "<!--",
        "&amp;",
        "http://x.test",
        "\xe2\x80\xae",
        "\xe2\x80\x8f",
        "\xef\xbb\xbf",
        "\xff",
        "\xc3",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\xe5\xbc\xa0",
        "\xef\xbc\x8c",
        "- [x] ",
        "\t",
        "\r\n",
        "\r",
    };
    // A few giants, the rest random mixtures.
    switch (i) {
    case 0: return QByteArray(100'000, '$');
    case 1: return QByteArray(1 << 20, 'a');
    // 20,000 quote markers on a single line, each opening one more level, with the word at the
    // innermost one. Code that recursed once per level would go just as deep.
    case 2: return QByteArray("> ").repeated(20'000) + "deep";
    case 3: return QByteArray("- ").repeated(20'000) + "deep";
    case 4: return QByteArray("==").repeated(50'000) + QByteArray("=!").repeated(50'000);
    // The fence is never closed, so by the CommonMark rules it runs to the end of the text and all
    // 20,000 lines are code, not formulas, mentions or highlights.
    case 5: return "```\n" + QByteArray("$x$ @a ==b==\n").repeated(20'000);
    case 6: return QByteArray("@").repeated(100'000) + QByteArray(" @a").repeated(30'000);
    case 7: return QByteArray("[").repeated(50'000) + QByteArray("*").repeated(50'000);
    // One table with 10,000 body rows, each carrying a formula, a spoiler and a mention.
    case 8: return QByteArray("| a |\n|---|\n") + QByteArray("| $x$ =!s!= @a |\n").repeated(10'000);
    default: break;
    }
    QByteArray out;
    // bounded() excludes its upper limit, so a text is made of 1 to 60 pieces.
    const int n = 1 + int(rng.bounded(60));
    for (int k = 0; k < n; ++k) {
        const QByteArray &piece = pieces[rng.bounded(int(std::size(pieces)))];
        // About one piece in eight is repeated 1 to 300 times, which builds long runs of a single
        // marker. The others appear once.
        out += rng.bounded(8) == 0 ? piece.repeated(1 + rng.bounded(300)) : piece;
        if (rng.bounded(3) == 0)
            out += "word";
    }
    return out;
}

} // namespace

TEST(MarkdownPathological, TenThousandHostileTextsRenderWithoutHarm)
{
    // The fixed seed gives the same texts on every run, so a failing round number can be
    // reproduced.
    QRandomGenerator rng(20'260'101);
    RenderOptions options;
    options.formulas = [](const QString &tex, bool, bool) {
        return std::optional<FormulaImage>(
            FormulaImage{QStringLiteral("image://pmtex/1"), 10, 10, tex.size() % 2 == 0});
    };
    options.highlight = [](const QString &code, const QString &, bool) { return std::optional<QString>(code); };
    for (int i = 0; i < 10'000; ++i) {
        const QByteArray input = pathological(rng, i);
        // Odd rounds reveal the spoilers and even ones hide them, so both forms are built.
        options.spoilersRevealed = i % 2;
        const RenderModel model = buildRenderModel(QString::fromUtf8(input), options);
        for (const RenderBlock &b : model.blocks) {
            if (b.kind == RenderBlock::Kind::text || b.kind == RenderBlock::Kind::table) {
                // Each placeholder image in the HTML must have its entry in inlineSlots. A
                // mismatch would leave a gap with no chip, or a chip with no place.
                ASSERT_EQ(b.html.count(QLatin1String("image://pmmdslot/")), b.inlineSlots.size()) << i;
                ASSERT_FALSE(b.html.contains(QLatin1String("<!--"))) << i; // raw HTML stays text
            }
            if (b.kind == RenderBlock::Kind::image) {
                ASSERT_TRUE(isAllowedImageSource(b.source)) << i;
            }
        }
    }
}
