// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/markdown/RenderModel.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace pm::markdown;
using Kind = RenderBlock::Kind;

namespace {

// Leaves the formulas and highlight callbacks unset. A test that needs answers from the engines
// adds its own.
RenderOptions options()
{
    RenderOptions o;
    o.style.text = Qt::black;
    o.style.link = Qt::blue;
    o.style.highlight = Qt::yellow;
    return o;
}

// Reduces a model to its sequence of block kinds. Tests assert on this list first, which also
// proves that the blocks they then index exist.
QList<Kind> kinds(const RenderModel &m)
{
    QList<Kind> out;
    for (const RenderBlock &b : m.blocks)
        out.append(b.kind);
    return out;
}

} // namespace

TEST(RenderModel, BlocksOfAMessage)
{
    // The heading and the paragraph after it share one text block. The image splits its own
    // paragraph, so the word after it becomes a sixth block.
    const RenderModel m = buildRenderModel(
        QStringLiteral("# Title\n\nsome *text* @bob\n\n```cpp\nint a = 1;\n```\n\n"
                       "---\n\n| a |\n|---|\n| b |\n\n![pic](https://x.test/a.png) after"),
        options());
    ASSERT_EQ(kinds(m), (QList<Kind>{Kind::text, Kind::code, Kind::rule, Kind::table, Kind::image, Kind::text}));
    EXPECT_TRUE(m.blocks[0].html.contains(QLatin1String("font-size:28px")));
    EXPECT_TRUE(m.blocks[0].html.contains(QLatin1String("<i>text</i>")));
    ASSERT_EQ(m.blocks[0].inlineSlots.size(), 1);
    // The slot stores the name without the "@", although the parser's element text includes it.
    EXPECT_EQ(m.blocks[0].inlineSlots[0].text, QStringLiteral("bob"));
    EXPECT_EQ(m.blocks[0].inlineSlots[0].kind, InlineSlot::Kind::mention);
    // The placeholder address is rebuilt from the slot's index, its own width and the height 22,
    // so the HTML and the slot must agree on the room reserved.
    EXPECT_TRUE(m.blocks[0].html.contains(slotSource(0, m.blocks[0].inlineSlots[0].width, 22)));
    EXPECT_EQ(m.blocks[1].code, QStringLiteral("int a = 1;"));
    EXPECT_EQ(m.blocks[1].language, QStringLiteral("cpp"));
    EXPECT_EQ(m.blocks[4].source, QStringLiteral("https://x.test/a.png"));
    EXPECT_TRUE(m.blocks[5].html.contains(QLatin1String("after")));
}

TEST(RenderModel, TaskBoxesShareTheLineOfTheirItem)
{
    // Both items belong to one list and therefore to one block. The box and the text must sit
    // directly in the same li, joined by a non-breaking space, or the box could end up on a line
    // of its own.
    const RenderModel m = buildRenderModel(QStringLiteral("- [x] done\n- [ ] to do"), options());
    ASSERT_EQ(m.blocks.size(), 1);
    EXPECT_TRUE(m.blocks[0].html.contains(QStringLiteral("<li>☑&nbsp;done</li>"))) << m.blocks[0].html.toStdString();
    EXPECT_TRUE(m.blocks[0].html.contains(QStringLiteral("<li>☐&nbsp;to do</li>")));
}

TEST(RenderModel, ChipsAndSpoilersInTableCellsTakeTheirRoom)
{
    RenderOptions o = options();
    const QString text = QStringLiteral("| who | what |\n|---|---|\n| @alice | =!a long secret!= |");
    const RenderModel hidden = buildRenderModel(text, o);
    ASSERT_EQ(kinds(hidden), QList<Kind>{Kind::table});
    // Slots are numbered across the cells in document order: the mention is 0 and the spoiler is
    // 1.
    ASSERT_EQ(hidden.blocks[0].inlineSlots.size(), 2);
    EXPECT_EQ(hidden.blocks[0].inlineSlots[1].kind, InlineSlot::Kind::spoiler);
    // The slot carries the full text even while the spoiler is hidden. Only the width reserved for
    // it differs.
    EXPECT_EQ(hidden.blocks[0].inlineSlots[1].text, QStringLiteral("a long secret"));
    // Revealing is an input of the build, so the model has to be built again for the new width to
    // take effect.
    o.spoilersRevealed = true;
    const RenderModel shown = buildRenderModel(text, o);
    // Revealed, the chip holds the text instead of the short label.
    EXPECT_GT(shown.blocks[0].inlineSlots[1].width, hidden.blocks[0].inlineSlots[1].width);
}

TEST(RenderModel, UnsafeInputStaysInert)
{
    const RenderModel html = buildRenderModel(QStringLiteral("<script>alert(1)</script>\n\nhi <b onclick=x>b</b>"),
                                              options());
    // The HTML of all blocks is joined, so the checks hold wherever the pieces of the input end
    // up.
    QString all;
    for (const RenderBlock &b : html.blocks)
        all += b.html;
    // The escaped form must be present as well as the raw form absent. Without this check, a model
    // that simply dropped the input would pass.
    EXPECT_TRUE(all.contains(QLatin1String("&lt;script&gt;")));
    EXPECT_TRUE(all.contains(QLatin1String("&lt;b onclick=x&gt;")));
    EXPECT_FALSE(all.contains(QLatin1String("<script")));
    EXPECT_FALSE(all.contains(QLatin1String("<b onclick")));

    // Only http(s) addresses and server paths load as images.
    const struct {
        const char *source;
        bool allowed;
    } images[] = {
        {"https://x.test/a.png", true},      {"http://x.test/a.png", true}, {"/file/get_file/abc", true},
        {"file:///etc/passwd", false},       {"//evil.test/a.png", false},  {"javascript:alert(1)", false},
        {"data:image/png;base64,AA", false}, {"qrc:/x.png", false},         {"", false},
    };
    // "//evil.test/a.png" starts with a slash like a server path but names another host, so a
    // leading slash alone must not be enough. Each address goes through the predicate and through
    // a full build, which shows that the model applies the same rule.
    for (const auto &c : images) {
        EXPECT_EQ(isAllowedImageSource(QString::fromLatin1(c.source)), c.allowed) << c.source;
        const RenderModel m = buildRenderModel(QStringLiteral("![x](%1)").arg(QString::fromLatin1(c.source)),
                                               options());
        EXPECT_EQ(kinds(m).contains(Kind::image), c.allowed) << c.source;
    }
}

TEST(RenderModel, NestingPastTheLimitRendersPlain)
{
    // Quotes, lists and emphasis nest in different ways, so each is taken to 5000 markers. The
    // limit may flatten the structure but must not lose the text at the innermost level.
    for (const QString &prefix : {QStringLiteral(">"), QStringLiteral("- "), QStringLiteral("*")}) {
        const QString text = prefix.repeated(5000) + QStringLiteral("deep end");
        const RenderModel m = buildRenderModel(text, options());
        ASSERT_FALSE(m.blocks.isEmpty()) << prefix.toStdString();
        EXPECT_TRUE(m.blocks.last().html.contains(QLatin1String("deep end"))) << prefix.toStdString();
    }
    // 64 quote levels still render as quotes.
    const RenderModel within = buildRenderModel(QStringLiteral(">").repeated(60) + QStringLiteral(" x"), options());
    // One opening tag per marker: 60 levels give exactly 60, none merged or dropped. The closing
    // tags start with "</" and are not counted.
    EXPECT_EQ(within.blocks.at(0).html.count(QLatin1String("<blockquote")), 60);
}

TEST(RenderModel, FormulasAndCodeTakeWhatTheEnginesAnswer)
{
    RenderOptions o = options();
    int asked = 0;
    // The callbacks capture answer and highlighted by reference, so assigning to them later
    // changes what the same options return. While they hold no value, the engine counts as still
    // working.
    std::optional<FormulaImage> answer;
    o.formulas = [&](const QString &, bool, bool) {
        ++asked;
        return answer;
    };
    std::optional<QString> highlighted;
    o.highlight = [&](const QString &, const QString &, bool) { return highlighted; };

    // Still being typeset: the source shows, and the model says so.
    RenderModel m = buildRenderModel(QStringLiteral("a $x^2$ b\n\n$$y$$\n\n```\ncode\n```"), o);
    EXPECT_TRUE(m.pendingFormulas);
    EXPECT_TRUE(m.pendingHighlight);
    EXPECT_TRUE(m.blocks[0].html.contains(QLatin1String("$x^2$")));
    // A display formula alone in its paragraph becomes a block of its own, while the inline one
    // stays inside the text block.
    ASSERT_EQ(kinds(m), (QList<Kind>{Kind::text, Kind::formula, Kind::code}));
    EXPECT_EQ(m.blocks[1].source, QStringLiteral("$$y$$"));

    answer = FormulaImage{QStringLiteral("image://pmtex/1"), 20, 10, false};
    highlighted = QStringLiteral("<span style=\"color:#f00;\">code</span>");
    // The same text is built again now that both engines answer. The pending flag clears and the
    // image takes the place of the source.
    m = buildRenderModel(QStringLiteral("a $x^2$ b\n\n$$y$$\n\n```\ncode\n```"), o);
    EXPECT_FALSE(m.pendingFormulas);
    EXPECT_TRUE(m.blocks[0].html.contains(QLatin1String("src=\"image://pmtex/1\" width=\"20\" height=\"10\"")));
    EXPECT_EQ(m.blocks[1].formula.url, QStringLiteral("image://pmtex/1"));
    EXPECT_EQ(m.blocks[2].highlighted, *highlighted);

    // Rejected: the source in red. Empty: the source as it is, never asked.
    answer = FormulaImage{QString(), 0, 0, true};
    // The failed answer has no address and no size, so the text can only come from the source,
    // delimiters included.
    m = buildRenderModel(QStringLiteral("$\\frac{1}{$"), o);
    EXPECT_TRUE(m.blocks[0].html.contains(QLatin1String("color:#f44336;\">$\\frac{1}{$")));
    // The builds above have already raised the counter, so it is reset to count only the next one.
    asked = 0;
    // A formula holding nothing but a space counts as empty. The callback would still return the
    // rejected answer, so asking for either one would be counted here.
    m = buildRenderModel(QStringLiteral("$ $ and $$ $$"), o);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(m.blocks[0].html.contains(QLatin1String("$ $ and $$ $$")));
}

TEST(RenderModel, MonospaceFallsBackToTheGenericFixedFont)
{
    const QFont font = monospaceFont(13);
    // families() lists the names asked for, whether installed or not. QFontInfo below describes
    // the font that was actually matched, so only that check depends on the machine.
    EXPECT_EQ(font.families().first(), QStringLiteral("Fira Code"));
    EXPECT_EQ(font.pixelSize(), 13);
    // None of the named families needs to be installed: what is drawn is fixed-pitch all the same.
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
}
