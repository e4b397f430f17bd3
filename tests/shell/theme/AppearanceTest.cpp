// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/SettingsStore.h"
#include "shell/theme/AppFonts.h"
#include "shell/theme/AppTheme.h"
#include "shell/theme/AppearanceController.h"
#include "shell/theme/SchemeGenerator.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QSignalSpy>

using namespace pm;

namespace {

// Fixture for tests that change a setting and read the theme straight afterwards. Its setters wait
// until the store has taken the value, so a test needs no wait of its own between the two.
class AppearanceTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Loaded before the log is cleared, so warnings from loading don't enter the counts of
        // warningsAbout.
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
        Logger::instance().clearRecent();
    }
    // A task that yields no value and a write that reports false both fail here. A failed ASSERT
    // leaves just this helper; the calling test goes on.
    void set(const char *key, const QVariant &value)
    {
        ASSERT_TRUE(
            test::awaitTask(SettingsStore::instance().setVariant(QString::fromLatin1(key), value)).value_or(false));
    }
    void setJson(const char *key, const char *json)
    {
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().setJson(QString::fromLatin1(key), Json::parse(json))));
    }
    AppearanceController &appearance() { return AppearanceController::instance(); }
    AppTheme &theme() { return AppTheme::instance(); }
    // Counts warnings that contain the text anywhere, which lets a test tell "logged once" from
    // "logged on every rebuild".
    static int warningsAbout(const char *text)
    {
        int n = 0;
        for (const LogEntry &e : Logger::instance().recent())
            n += e.level == LogLevel::Warning && e.message.contains(QLatin1String(text));
        return n;
    }
};

} // namespace

TEST_F(AppearanceTest, DefaultsWithNothingStored)
{
    // No value means that no language was chosen, which differs from a chosen default.
    EXPECT_EQ(appearance().locale(), std::nullopt);
    EXPECT_EQ(appearance().themeMode(), ThemeMode::System);
    EXPECT_EQ(appearance().fontFamily(), QStringLiteral("Noto Sans SC"));
    EXPECT_EQ(appearance().seedArgb(), kDefaultSeed);
    EXPECT_EQ(appearance().customColors(), std::nullopt);
    EXPECT_EQ(appearance().cardOpacity(), 1.0);
    EXPECT_TRUE(appearance().backgroundImagePath().isEmpty());
    EXPECT_TRUE(theme().backgroundImage().isEmpty());
    // The opacity 1.0 becomes alpha 1.0 * 255 = 255.
    EXPECT_EQ(theme().current().cardColor.alpha(), 255);
}

TEST_F(AppearanceTest, EveryStoreChangeRebuildsTheTheme)
{
    // Both spies start after the store has loaded, so they count only the changes made below.
    QSignalSpy relayed(&appearance(), &AppearanceController::changed);
    QSignalSpy rebuilt(&theme(), &AppTheme::changed);
    set("theme", "dark");
    EXPECT_TRUE(theme().dark());
    set("theme", "light");
    EXPECT_FALSE(theme().dark());
    set("sendMode", "ctrlEnter"); // any key
    // Three writes give three signals on both objects. sendMode has nothing to do with looks but
    // counts too, so changes aren't filtered by key.
    EXPECT_EQ(relayed.count(), 3);
    EXPECT_EQ(rebuilt.count(), 3);

    set("language", "en");
    EXPECT_EQ(appearance().locale(), QStringLiteral("en"));
    set("cardOpacity", 0.6);
    // 0.6 * 255 gives alpha 153.
    EXPECT_EQ(theme().current().cardColor.alpha(), qRound(0.6 * 255));
    set("themeColor", "red");
    // The light primary generated from the red seed 0xfff44336; the table in
    // SchemeGeneratorTest.cpp holds the same pair.
    EXPECT_EQ(theme().lightTheme().colors.primary.rgba(), 0xff904a42u);

    // The theme is light at this point, so the write of "dark" that follows would show if it were
    // still passed on.
    appearance().dispose();
    set("theme", "dark");
    EXPECT_FALSE(theme().dark()) << "no longer relayed after dispose";
}

// Two inputs decide: animations run when the setting is on and no suppression is active. The two
// are kept apart, so neither overwrites the other.
TEST_F(AppearanceTest, AnimationsFollowTheSettingUnlessSuppressed)
{
    QSignalSpy rebuilt(&theme(), &AppTheme::changed);
    EXPECT_TRUE(theme().animationsEnabled());
    set("enableAnimations", false);
    EXPECT_FALSE(theme().animationsEnabled());
    set("enableAnimations", true);
    EXPECT_TRUE(theme().animationsEnabled());

    // Suppressed: off whatever the setting says, through every rebuild, until lifted.
    const int before = rebuilt.count();
    theme().setAnimationsSuppressed(true);
    EXPECT_EQ(rebuilt.count(), before + 1) << "bindings hear of it";
    EXPECT_FALSE(theme().animationsEnabled());
    set("theme", "dark");
    set("enableAnimations", true);
    // Writing true to the setting itself is the strongest attempt to turn animations back on, and
    // the suppression must outlast it.
    EXPECT_FALSE(theme().animationsEnabled()) << "a settings change lifted the suppression";
    theme().setAnimationsSuppressed(false);
    EXPECT_TRUE(theme().animationsEnabled());
    set("enableAnimations", false);
    // The setting is off before the suppression begins, so lifting it has to lead back to off.
    theme().setAnimationsSuppressed(true);
    theme().setAnimationsSuppressed(false);
    EXPECT_FALSE(theme().animationsEnabled()) << "lifting it gives the setting back, not 'on'";
}

TEST_F(AppearanceTest, CustomColoursApplyOnlyWithTheCustomPreset)
{
    // The colours are stored as decimal ARGB: 4294198070 is 0xfff44336 and 4294967295 is
    // 0xffffffff.
    setJson("customColors", R"({"seedColor": 4294198070, "surface": 4294967295, "primary": "blue"})");
    EXPECT_EQ(appearance().seedArgb(), kDefaultSeed) << "blue preset";
    EXPECT_FALSE(appearance().snapshot().customColors.has_value());

    set("themeColor", "custom");
    EXPECT_EQ(appearance().seedArgb(), 0xfff44336u);
    const AppThemeData light = theme().lightTheme();
    EXPECT_EQ(light.colors.surface.rgba(), 0xffffffffu);
    // Text on the white surface is chosen for contrast and becomes a near-black instead of the
    // seed's own onSurface.
    EXPECT_EQ(light.colors.onSurface.rgba(), qRgb(26, 26, 26));
    // The entry that is not an integer is left out: primary comes from the seed.
    EXPECT_EQ(light.colors.primary.rgba(), theme::schemeFromSeed(0xfff44336, false).primary.rgba());
    // At least one, as the same entry may be read and reported more than once.
    EXPECT_GE(warningsAbout("customColors"), 1);

    // Custom without stored colours: the default seed, no custom roles.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().setJson(QStringLiteral("customColors"), std::nullopt)));
    EXPECT_EQ(appearance().seedArgb(), kDefaultSeed);
    // The whole scheme must match, so the custom-colour step is skipped here. Run with an empty
    // map, it would still set the on-colours by luminance.
    EXPECT_EQ(theme().lightTheme().colors, theme::schemeFromSeed(kDefaultSeed, false));
}

TEST_F(AppearanceTest, UnknownNamesAndMissingFilesFallBackToTheDefaultsAndAreLogged)
{
    set("theme", "sepia");
    set("themeColor", "teal");
    set("language", "fr");
    EXPECT_EQ(appearance().themeMode(), ThemeMode::System);
    EXPECT_EQ(appearance().seedArgb(), kDefaultSeed);
    EXPECT_EQ(appearance().locale(), std::nullopt);
    // The bad name stays stored during the two writes after it, yet it is reported a single time.
    EXPECT_EQ(warningsAbout("unknown theme \"sepia\""), 1) << "logged once, not on every rebuild";
    EXPECT_EQ(warningsAbout("unknown themeColor \"teal\""), 1);
    EXPECT_EQ(warningsAbout("unknown language \"fr\""), 1);

    set("backgroundImagePath", homePath() + QStringLiteral("/missing.png"));
    EXPECT_TRUE(theme().backgroundImage().isEmpty());
    EXPECT_FALSE(theme().current().hasBackgroundImage);
    // A path without a file must not make the page transparent, as there would be no picture
    // behind it.
    EXPECT_EQ(theme().current().pageBackground.alpha(), 255);
    EXPECT_GE(warningsAbout("background image not found"), 1);

    const QString image = homePath() + QStringLiteral("/bg.png");
    // A real file is needed, since a path that leads nowhere is treated as no picture.
    QImage pixel(4, 4, QImage::Format_RGB32);
    pixel.fill(Qt::blue);
    ASSERT_TRUE(pixel.save(image));
    set("backgroundImagePath", image);
    EXPECT_EQ(theme().backgroundImage(), QUrl::fromLocalFile(image));
    // Page and app bar turn fully transparent so that the picture behind them can be seen.
    EXPECT_EQ(theme().current().pageBackground.alpha(), 0);
    EXPECT_EQ(theme().current().appBarBackground.alpha(), 0);

    // The backdrop behind the pages carries it.
    test::QmlHarness harness;
    ASSERT_TRUE(harness.loadText(
        "import QtQuick\nimport Pellmar\nItem { AppBackdrop { objectName: \"backdrop\"; anchors.fill: parent } }"))
        << harness.errors().toStdString();
    QQuickItem *backdrop = harness.find(QStringLiteral("backdrop"));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->isVisible());
    QQuickItem *picture = test::findItem(backdrop, QStringLiteral("appBackdropImage"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->property("source").toUrl(), QUrl::fromLocalFile(image));
    EXPECT_DOUBLE_EQ(picture->opacity(), 0.2);
    set("backgroundImagePath", "");
    // The QML loaded above isn't loaded again; the visible item follows the setting by itself.
    EXPECT_FALSE(backdrop->isVisible());
}

TEST_F(AppearanceTest, FontsResolveToRealFamilies)
{
    set("fontFamily", "__custom__");
    // "__custom__" without a font name resolves to no family, and the theme then falls back to a
    // name that isn't empty.
    EXPECT_EQ(appearance().fontFamily(), std::nullopt);
    EXPECT_FALSE(theme().fontFamily().isEmpty()) << "the platform's font";
    set("customFontName", "DejaVu Serif");
    EXPECT_EQ(theme().fontFamily(), QStringLiteral("DejaVu Serif"));
    set("fontFamily", "System Default");
    // The custom name is still stored but has no effect under this choice.
    EXPECT_EQ(appearance().fontFamily(), std::nullopt);

    // The default family and the icon font can really be drawn with.
    fonts::ensureAppFonts();
    EXPECT_TRUE(fonts::hasFamily(QStringLiteral("Noto Sans SC")));
    EXPECT_TRUE(fonts::hasFamily(QStringLiteral("Material Icons")));
    // The family asked for and the one used have different names. QFontInfo gives the latter,
    // which shows that the glyphs don't come from some unrelated fallback.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Noto Sans SC"))).family(), QStringLiteral("Noto Sans CJK SC"));
}

// Unlike AppearanceTest, it doesn't load the store in SetUp, which the test below depends on.
class AppearanceBeforeLoadTest : public test::AppTest {};

TEST_F(AppearanceBeforeLoadTest, ThemeCreatedBeforeTheStoreLoadsPicksUpTheStoredValues)
{
    // Goes to the preferences channel directly, so the value is there for the store to find when
    // it loads.
    platform::channel<platform::PreferencesChannel>(platform::names::kPreferences)
        ->setValue(QStringLiteral("theme"), QStringLiteral("dark"));
    // Using the theme here, before the load, makes it start from the default.
    EXPECT_FALSE(AppTheme::instance().snapshot().mode == ThemeMode::Dark) << "not loaded: the default";
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    // Nothing asks the theme to refresh: the store's loading alone must bring it up to date.
    EXPECT_EQ(AppTheme::instance().snapshot().mode, ThemeMode::Dark);
    EXPECT_TRUE(AppTheme::instance().dark());
}
