// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/markdown/MarkdownEngines.h"
#include "AwaitTask.h"

#include <gtest/gtest.h>

using namespace pm::markdown;

namespace {
constexpr int kEngineDeadlineMs = 60'000; // the first call loads the bundle (slow under the sanitizers)
} // namespace

TEST(MarkdownEngines, HighlightingUsesThePublishedThemesAndTheDefaultGrammar)
{
    CodeHighlighter &h = CodeHighlighter::shared();
    const QString code = QStringLiteral("const answer = 42; // why");
    std::optional<QString> dark;
    // The lambda stores every poll's answer in dark and tests only whether the optional is
    // engaged, so the wait ends on the first finished answer and dark still holds it for the
    // checks below. ASSERT is needed because those checks dereference it.
    ASSERT_TRUE(pm::test::waitUntil([&] { return bool(dark = h.lookup(code, QString(), true)); }, kEngineDeadlineMs));
    // a11y-dark: keywords #dcc6e0, numbers #f5ab35, comments #d4d0ab.
    EXPECT_TRUE(dark->contains(QLatin1String("<span style=\"color:#dcc6e0;\">const</span>"))) << dark->toStdString();
    EXPECT_TRUE(dark->contains(QLatin1String("color:#f5ab35;\">42")));
    EXPECT_TRUE(dark->contains(QLatin1String("color:#d4d0ab;")));
    // Colours have to be written into the markup as inline styles. A class attribute would leave
    // them to a style sheet.
    EXPECT_FALSE(dark->contains(QLatin1String("class=")));

    std::optional<QString> light;
    ASSERT_TRUE(pm::test::waitUntil([&] { return bool(light = h.lookup(code, QStringLiteral("javascript"), false)); },
                                    kEngineDeadlineMs));
    EXPECT_NE(*light, *dark);
    // A cache hit answers at once.
    EXPECT_TRUE(h.lookup(code, QString(), true).has_value());

    // A language the bundle lacks: empty, so the code shows in the base style.
    std::optional<QString> unknown;
    // An engaged optional counts as true even when the string inside is empty, so this wait can
    // end for a language without a grammar. No value means not answered yet, an empty string means
    // answered with nothing to colour.
    ASSERT_TRUE(pm::test::waitUntil([&] { return bool(unknown = h.lookup(code, QStringLiteral("klingon"), true)); },
                                    kEngineDeadlineMs));
    EXPECT_TRUE(unknown->isEmpty());
}

TEST(MarkdownEngines, FormulasAreTypesetAndErrorsShowTheSource)
{
    TexRenderer &tex = TexRenderer::shared();
    std::optional<FormulaImage> inlineFormula;
    ASSERT_TRUE(pm::test::waitUntil(
        [&] { return bool(inlineFormula = tex.lookup(QStringLiteral("x^2"), false, false)); }, kEngineDeadlineMs));
    EXPECT_FALSE(inlineFormula->failed);
    EXPECT_GT(inlineFormula->width, 5);
    EXPECT_GT(inlineFormula->height, 5);
    const QImage drawn = tex.image(inlineFormula->url.section(u'/', -1));
    ASSERT_FALSE(drawn.isNull());
    // The picture has two pixels for each unit of reported width, so a formula reported as 20 wide
    // is drawn 40 pixels wide.
    EXPECT_EQ(drawn.width(), inlineFormula->width * 2);

    std::optional<FormulaImage> display;
    ASSERT_TRUE(pm::test::waitUntil(
        [&] { return bool(display = tex.lookup(QStringLiteral("\\sum_{i=1}^n \\frac{1}{i}"), true, true)); },
        kEngineDeadlineMs));
    EXPECT_FALSE(display->failed);
    EXPECT_GT(display->height, inlineFormula->height);
    // Dark draws white: some pixel of the formula is light.
    const QImage white = tex.image(display->url.section(u'/', -1));
    // Alpha is checked along with red, so a nearly transparent pixel does not count as drawn,
    // whatever its colour channels hold. The flag sits in both loop conditions and ends the scan
    // at the first hit.
    bool light = false;
    for (int y = 0; y < white.height() && !light; ++y)
        for (int x = 0; x < white.width() && !light; ++x)
            light = qAlpha(white.pixel(x, y)) > 200 && qRed(white.pixel(x, y)) > 200;
    EXPECT_TRUE(light);

    std::optional<FormulaImage> broken;
    // A formula with an unclosed brace still gets an engaged answer, so the wait ends normally and
    // the error is reported through failed.
    ASSERT_TRUE(pm::test::waitUntil(
        [&] { return bool(broken = tex.lookup(QStringLiteral("\\frac{1}{"), false, false)); }, kEngineDeadlineMs));
    EXPECT_TRUE(broken->failed);
}

TEST(MarkdownEngines, AnErrorMarkedSvgIsNotDrawn)
{
    EXPECT_FALSE(
        drawFormulaSvg(QStringLiteral("<svg viewBox=\"0 0 10 10\"><g data-mjx-error=\"x\"/></svg>"), false, 16));
    EXPECT_FALSE(drawFormulaSvg(QString(), false, 16));
    // The rectangle covers the whole view box, which starts at y = -750, so a wrong origin would
    // leave part of the picture unpainted.
    const auto drawn = drawFormulaSvg(
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 -750 2000 1000\">"
                       "<rect fill=\"currentColor\" x=\"0\" y=\"-750\" width=\"2000\" height=\"1000\"/></svg>"),
        false, 16);
    ASSERT_TRUE(drawn);
    // 1000 view-box units are one em of 16 px.
    EXPECT_EQ(drawn->width, 32);
    // The height uses the same scale as the width: 2000 / 1000 * 16 = 32 across and 1000 / 1000 *
    // 16 = 16 down.
    EXPECT_EQ(drawn->height, 16);
    EXPECT_EQ(drawn->image.pixelColor(10, 10), QColor(Qt::black));
}
