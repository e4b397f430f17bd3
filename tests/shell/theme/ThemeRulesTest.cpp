// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/theme/ThemeRules.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "shell/theme/SchemeGenerator.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {
// Reduces a colour to 8-bit ARGB. Comparing QColor objects directly would also compare their
// colour model and finer component values.
QRgb rgb(const QColor &c) { return c.rgba(); }
// The dark text colour expected on light backgrounds; on dark ones it is pure white.
const QRgb kAlmostBlack = qRgb(26, 26, 26);
} // namespace

TEST(ThemeRules, LerpAndLuminance)
{
    // 255 * (1 - 0.085) = 233.3, which rounds to 233.
    EXPECT_EQ(rgb(lerpColor(Qt::white, Qt::black, 0.085)), qRgb(233, 233, 233));
    EXPECT_EQ(rgb(lerpColor(QColor(0, 0, 0), QColor(200, 100, 50), 0.5)), qRgb(100, 50, 25));
    // A share of 0 must return the first colour unchanged.
    EXPECT_EQ(rgb(lerpColor(QColor(10, 20, 30), QColor(90, 80, 70), 0)), qRgb(10, 20, 30));
    // Compared with a tolerance, as the weighted sum of the channels may miss 1.0 by a rounding
    // error.
    EXPECT_NEAR(luminance(Qt::white), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(luminance(Qt::black), 0.0);
    EXPECT_EQ(rgb(contrastingOn(Qt::white)), kAlmostBlack);
    EXPECT_EQ(rgb(contrastingOn(QColor(0, 0, 128))), qRgb(255, 255, 255));
    // Mid grey 0x80 has luminance ≈ 0.216: white text.
    EXPECT_EQ(rgb(contrastingOn(QColor(128, 128, 128))), qRgb(255, 255, 255));
}

// Each case sets one or two custom roles on a built-in scheme and looks at a single role of the
// result, either one that was set, one derived from it, or one that must stay as it was.
TEST(ThemeRules, ApplyCustomColors)
{
    const ColorScheme light = theme::baselineScheme(false);
    const ColorScheme dark = theme::baselineScheme(true);
    struct Case {
        const char *name;
        // A reference, so the light and dark schemes above have to outlive the table.
        const ColorScheme &scheme;
        CustomColors custom;
        const char *role;
        QRgb expected;
    };
    const QRgb white = 0xffffffff;
    const QRgb navy = 0xff000080;
    // Two worked rows: for "dark lowest", 0x20 is 32, and 32 * 0.8 = 25.6 gives 26; for "dark
    // highest", black moves 8.5 % towards white, and 255 * 0.085 = 21.7 gives 22.
    const Case cases[] = {
        // A pure white base in a light scheme.
        {"white onSurface", light, {{"surface", white}}, "onSurface", kAlmostBlack},
        {"white lowest", light, {{"surface", white}}, "surfaceContainerLowest", white},
        {"white highest", light, {{"surface", white}}, "surfaceContainerHighest", qRgb(233, 233, 233)},
        {"white low", light, {{"surface", white}}, "surfaceContainerLow", qRgb(248, 248, 248)},
        {"white high", light, {{"surface", white}}, "surfaceContainerHigh", qRgb(241, 241, 241)},
        {"white container", light, {{"surface", white}}, "surfaceContainer", white},
        {"white outline", light, {{"surface", white}}, "outline", qRgb(175, 175, 175)},
        {"white outlineVariant", light, {{"surface", white}}, "outlineVariant", qRgb(218, 218, 218)},
        {"white onSurfaceVariant", light, {{"surface", white}}, "onSurfaceVariant", qRgb(106, 106, 106)},
        // Surface wins over background; background alone is the base.
        {"surface wins", light, {{"background", navy}, {"surface", white}}, "surface", white},
        {"background alone", light, {{"background", navy}}, "surface", navy},
        {"background on", light, {{"background", navy}}, "onSurface", white},
        // Dark schemes move towards white; the lowest goes 20 % to black.
        {"dark lowest", dark, {{"surface", 0xff202020}}, "surfaceContainerLowest", qRgb(26, 26, 26)},
        {"dark highest", dark, {{"surface", 0xff000000}}, "surfaceContainerHighest", qRgb(22, 22, 22)},
        // Accents and their on-colours.
        {"primary", light, {{"primary", 0xffffeb3b}}, "primary", 0xffffeb3b},
        {"onPrimary light", light, {{"primary", 0xffffeb3b}}, "onPrimary", kAlmostBlack},
        {"onError dark red", light, {{"error", 0xff800000}}, "onError", white},
        {"secondary kept", light, {{"primary", navy}}, "secondary", rgb(light.secondary)},
        // Roles outside the list stay as they were.
        {"container kept", light, {{"surface", white}}, "primaryContainer", rgb(light.primaryContainer)},
        {"inverse kept", dark, {{"surface", white}}, "inverseSurface", rgb(dark.inverseSurface)},
    };
    for (const Case &c : cases) {
        const ColorScheme out = applyCustomColors(c.scheme, c.custom);
        EXPECT_EQ(rgb(out.role(QLatin1String(c.role))), c.expected) << c.name;
        // The dark flag comes from the base scheme and isn't worked out from the new surface: the
        // "inverse kept" case puts white on a dark scheme and it stays dark.
        EXPECT_EQ(out.dark, c.scheme.dark) << c.name;
    }
    // Without custom roles the on-colours still follow the luminance rule.
    const ColorScheme untouched = applyCustomColors(light, {});
    EXPECT_EQ(rgb(untouched.surface), rgb(light.surface));
    // An empty map is therefore not the same as leaving the step out: the surface stays, but the
    // text on it is chosen anew.
    EXPECT_EQ(rgb(untouched.onSurface), kAlmostBlack);
}

// A bad entry is dropped by itself and the rest of the object is kept. Only a value that isn't an
// object at all, or no value, gives no result.
TEST(ThemeRules, CustomColorsParsing)
{
    Logger::instance().clearRecent();
    EXPECT_FALSE(parseCustomColors(std::nullopt).has_value());
    EXPECT_FALSE(parseCustomColors(Json::array()).has_value());

    // Three number forms are accepted: a plain integer, a float without a fraction (4283646756.0
    // is 0xff534324) and a negative one, where -16777216 has the 32 bits 0xff000000.
    const Json stored = Json::parse(R"({"primary": 4294198070, "surface": "white", "error": 1.5,
                                        "seedColor": 4283646756.0, "secondary": null, "tertiary": -16777216})");
    const auto parsed = parseCustomColors(stored);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->value(QStringLiteral("primary")), 0xfff44336u);
    EXPECT_EQ(parsed->value(QStringLiteral("seedColor")), 0xff534324u);
    EXPECT_EQ(parsed->value(QStringLiteral("tertiary")), 0xff000000u);
    EXPECT_FALSE(parsed->contains(QStringLiteral("surface")));
    EXPECT_FALSE(parsed->contains(QStringLiteral("error")));
    EXPECT_FALSE(parsed->contains(QStringLiteral("secondary")));
    int warnings = 0;
    for (const LogEntry &e : Logger::instance().recent())
        warnings += e.level == LogLevel::Warning && e.message.contains(QLatin1String("customColors"));
    // One warning for each dropped entry: the string "white", the fraction 1.5 and the null.
    EXPECT_EQ(warnings, 3);
}

TEST(ThemeRules, SeedsModesAndFonts)
{
    const CustomColors withSeed{{QStringLiteral("seedColor"), 0xff123456}};
    // A stored seedColor counts only under "custom", which is why "red" with a seed keeps its own
    // red. Unknown names, an empty name and "custom" without a seed lead to the default.
    const struct {
        const char *themeColor;
        std::optional<CustomColors> custom;
        QRgb seed;
    } seeds[] = {
        {"red", {}, qRgb(244, 67, 54)},
        {"green", {}, qRgb(76, 175, 80)},
        {"purple", {}, qRgb(156, 39, 176)},
        {"orange", {}, qRgb(255, 152, 0)},
        {"blue", {}, kDefaultSeed},
        {"teal", {}, kDefaultSeed},
        {"", {}, kDefaultSeed},
        {"custom", std::nullopt, kDefaultSeed},
        {"custom", CustomColors{}, kDefaultSeed},
        {"custom", withSeed, 0xff123456},
        {"red", withSeed, qRgb(244, 67, 54)},
    };
    for (const auto &c : seeds)
        EXPECT_EQ(seedForThemeColor(QString::fromLatin1(c.themeColor), c.custom), c.seed) << c.themeColor;

    EXPECT_EQ(themeModeFor(QStringLiteral("light")), ThemeMode::Light);
    EXPECT_EQ(themeModeFor(QStringLiteral("dark")), ThemeMode::Dark);
    EXPECT_EQ(themeModeFor(QStringLiteral("system")), ThemeMode::System);
    // Names are compared with their case, so "Dark" is unknown and falls back to System.
    EXPECT_EQ(themeModeFor(QStringLiteral("Dark")), ThemeMode::System);

    EXPECT_EQ(resolveFontFamily(QStringLiteral("Noto Sans SC"), {}), QStringLiteral("Noto Sans SC"));
    // The custom name "X" is ignored, because it applies only together with "__custom__".
    EXPECT_EQ(resolveFontFamily(QStringLiteral("System Default"), QStringLiteral("X")), std::nullopt);
    EXPECT_EQ(resolveFontFamily(QStringLiteral("__custom__"), {}), std::nullopt);
    // The one combination in which the custom name is used.
    EXPECT_EQ(resolveFontFamily(QStringLiteral("__custom__"), QStringLiteral("DejaVu Serif")),
              QStringLiteral("DejaVu Serif"));
}

TEST(ThemeRules, BuildAppTheme)
{
    const ColorScheme light = theme::baselineScheme(false);
    const ColorScheme dark = theme::baselineScheme(true);

    // The third argument tells whether there is a background image, the last is the card's
    // opacity.
    const AppThemeData opaque = buildAppTheme(QStringLiteral("Noto Sans SC"), light, false, 1.0);
    EXPECT_EQ(opaque.cardColor.alpha(), 255);
    EXPECT_EQ(rgb(opaque.cardColor), rgb(light.surfaceContainerLow));
    EXPECT_EQ(rgb(opaque.raisedSurface), rgb(light.surfaceContainerLowest));
    EXPECT_EQ(rgb(opaque.pageBackground), rgb(light.surface));
    EXPECT_EQ(rgb(opaque.snackBarBackground), rgb(light.inverseSurface));
    EXPECT_EQ(rgb(opaque.snackBarAction), rgb(light.inversePrimary));
    EXPECT_EQ(opaque.fontFamily, QStringLiteral("Noto Sans SC"));
    // 0.32 * 255 = 81.6, which rounds to 82.
    EXPECT_EQ(opaque.scrollbarThumb.alpha(), qRound(0.32 * 255));

    // Changes every input at once: no font, the dark scheme, a background image and see-through
    // cards.
    const AppThemeData translucent = buildAppTheme(std::nullopt, dark, true, 0.6);
    EXPECT_EQ(translucent.cardColor.alpha(), qRound(0.6 * 255));
    // rgb() leaves the alpha out, so this checks that opacity changes nothing but the alpha of
    // 153.
    EXPECT_EQ(translucent.cardColor.rgb(), dark.surfaceContainerLow.rgb());
    // Raised surfaces take a different role in each form: surfaceContainerLowest in light,
    // surfaceContainerHigh in dark. The snack bar changes its roles in the same way.
    EXPECT_EQ(rgb(translucent.raisedSurface), rgb(dark.surfaceContainerHigh));
    EXPECT_EQ(translucent.pageBackground.alpha(), 0);
    EXPECT_EQ(translucent.appBarBackground.alpha(), 0);
    EXPECT_EQ(rgb(translucent.snackBarBackground), rgb(dark.surfaceContainerHighest));
    EXPECT_EQ(rgb(translucent.snackBarAction), rgb(dark.primary));
    // A missing family is stored as an empty string, as this field has no "no value" state.
    EXPECT_TRUE(translucent.fontFamily.isEmpty());
    EXPECT_TRUE(translucent.dark);
}
