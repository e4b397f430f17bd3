// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/theme/SchemeGenerator.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pm;

namespace {
// One row checks a single role of the scheme made from a seed in light or dark form.
struct Expected {
    QRgb seed;
    bool dark;
    const char *role;
    QRgb argb;
};
// Output of the reference colour utilities (tonal spot, contrast 0) run under node for the same seeds.
const Expected kReference[] = {
    {0xff6750a4, false, "primary", 0xff65558f},         {0xff6750a4, false, "surfaceContainerLow", 0xfff8f2fa},
    {0xff6750a4, false, "outlineVariant", 0xffcac4cf},  {0xff6750a4, true, "primary", 0xffcfbdfe},
    {0xff6750a4, true, "onInverseSurface", 0xff322f35}, {0xff6750a4, true, "surfaceContainerHighest", 0xff36343a},
    {0xfff44336, false, "primary", 0xff904a42},         {0xfff44336, false, "primaryContainer", 0xffffdad5},
    {0xfff44336, false, "inverseSurface", 0xff392e2c},  {0xfff44336, true, "onPrimary", 0xff561e18},
    {0xfff44336, true, "surface", 0xff1a1110},          {0xff4caf50, false, "surface", 0xfff7fbf1},
    {0xff4caf50, true, "primaryContainer", 0xff235024}, {0xffff9800, false, "onSurface", 0xff211a14},
    {0xffff9800, true, "primary", 0xfffdb975},          {0xff00ff00, false, "primary", 0xff406836},
    {0xff00ff00, true, "outlineVariant", 0xff43483f},   {0xff00ff00, false, "error", 0xffba1a1a},
};
} // namespace

TEST(SchemeGenerator, MatchesTheReferenceUtilities)
{
    for (const Expected &e : kReference) {
        // Calls the generator directly. schemeFromSeed would answer the default seed's rows from
        // the built-in scheme.
        const auto scheme = theme::generateScheme(e.seed, e.dark);
        ASSERT_TRUE(scheme.has_value());
        EXPECT_EQ(scheme->dark, e.dark);
        // Hex output makes a failing seed readable in the same form as in the table.
        EXPECT_EQ(scheme->role(QLatin1String(e.role)).rgba(), e.argb)
            << std::hex << e.seed << (e.dark ? " dark " : " light ") << e.role;
    }
}

TEST(SchemeGenerator, EveryRoleIsFilledAndOpaque)
{
    for (bool dark : {false, true}) {
        const ColorScheme s = theme::schemeFromSeed(0xff2196f3, dark);
        // Walks the scheme's own list of roles through member pointers, so a role added to that
        // list is checked here without further work.
        for (const auto &role : ColorScheme::roles()) {
            const QColor c = s.*(role.member);
            EXPECT_TRUE(c.isValid()) << role.name;
            EXPECT_EQ(c.alpha(), 255) << role.name;
        }
        // These two roles have no colour of their own: each must repeat another role, in light and
        // dark alike.
        EXPECT_EQ(s.surfaceTint, s.primary);
        EXPECT_EQ(s.surfaceVariant, s.surfaceContainerHighest);
    }
}

TEST(SchemeGenerator, BuiltInSchemeIsTheGeneratorsForTheDefaultSeed)
{
    // Themes of the default seed use the built-in scheme without starting the generator.
    const int runs = theme::schemeGeneratorRuns();
    for (bool dark : {false, true})
        EXPECT_EQ(theme::schemeFromSeed(0xff6750a4, dark), theme::baselineScheme(dark)) << dark;
    // Read before the direct generator calls below. An unchanged count proves that both built-in
    // schemes came without a run.
    EXPECT_EQ(theme::schemeGeneratorRuns(), runs);
    // Ties the built-in colours to the generator, so a change to either one alone fails here.
    for (bool dark : {false, true}) {
        const auto generated = theme::generateScheme(0xff6750a4, dark);
        ASSERT_TRUE(generated.has_value());
        EXPECT_EQ(*generated, theme::baselineScheme(dark)) << dark;
    }
}

// Follows one seed through generation, memory and disk, using the run counter to tell a stored
// answer from a new one. It needs a cache folder that holds nothing for this seed yet.
TEST(SchemeGenerator, OtherSeedsAreGeneratedOnceAndThenReadFromDisk)
{
    const QRgb seed = 0xff009688;
    // The counter belongs to the process and other tests raise it too, so the checks compare with
    // this starting value.
    const int before = theme::schemeGeneratorRuns();
    const ColorScheme light = theme::schemeFromSeed(seed, false);
    EXPECT_EQ(theme::schemeGeneratorRuns(), before + 1);

    // A later start: nothing in memory, the scheme comes from the cache file unchanged.
    theme::forgetSchemesInMemory();
    EXPECT_EQ(theme::schemeFromSeed(seed, false), light);
    EXPECT_EQ(theme::schemeGeneratorRuns(), before + 1);

    // A damaged cache file is generated again and rewritten.
    const QDir dir(paths::cacheDir() + QStringLiteral("/color-schemes"));
    // The pattern leaves the start of the name open and fixes the seed and the light form.
    const QStringList files = dir.entryList({QStringLiteral("*-ff009688-light.json")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    {
        // The inner block closes the file, so the broken text is on disk before the scheme is
        // asked for again.
        QFile damaged(dir.filePath(files.constFirst()));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Breaks off inside a value, so it can't be parsed as JSON.
        damaged.write("{\"primary\": \"#ff");
    }
    theme::forgetSchemesInMemory();
    EXPECT_EQ(theme::schemeFromSeed(seed, false), light);
    // The second run: the first made the scheme, this one replaced the damaged file.
    EXPECT_EQ(theme::schemeGeneratorRuns(), before + 2);
    theme::forgetSchemesInMemory();
    EXPECT_EQ(theme::schemeFromSeed(seed, false), light);
    // Still two runs with memory emptied again, so the rewritten file was read and found good.
    EXPECT_EQ(theme::schemeGeneratorRuns(), before + 2);
}
