// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/l10n/AppLocalizations.h"

#include "AwaitTask.h"
#include "TestApp.h"
#include "services/settings/SettingsStore.h"

using namespace pm;

namespace {

// Checks how byte counts become text, how a language code or locale finds its localizations, and
// which language is used when the wanted one is not supported. The first three tests pass their
// inputs straight to the functions, so they need no application. The last one writes the language
// setting to the shared SettingsStore and then resolves without arguments, which links the stored
// value to the fallback rules tested before it.
TEST(FormatBytes, UnitsAndRounding)
{
    struct Case {
        qint64 bytes;
        // Changes the unit label but not the divisor, which is 1024 either way: 1536 reads "1.5
        // KB" without it and "1.5 KiB" with it.
        bool iec;
        const char *text;
    };
    // Below 1024 the count is printed whole, from there on with one decimal: 524288000 / 1048576
    // gives "500.0 MB". A negative count has no size and shows a dash. The LL suffix keeps the
    // shifts in 64 bits, where 2048LL << 50 still fits.
    for (const Case &c : {
             Case{0, false, "0 B"},
             Case{512, false, "512 B"},
             Case{1023, false, "1023 B"},
             Case{1024, false, "1.0 KB"},
             Case{1536, false, "1.5 KB"},
             Case{1048576, false, "1.0 MB"},
             Case{524288000, false, "500.0 MB"},
             Case{-1, false, "\u2014"},
             Case{1536, true, "1.5 KiB"},
             Case{1023, true, "1023 B"},
             Case{1LL << 40, true, "1.0 TiB"},
             // Past the largest unit the value keeps growing in PB.
             Case{2048LL << 50, false, "2048.0 PB"},
         })
        EXPECT_EQ(formatBytes(c.bytes, c.iec), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(AppLocalizationsLookup, ByLanguageCodeOnly)
{
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("en")).language(), Language::En);
    // Script and region are ignored, so even a Traditional Chinese tag ends at Zh.
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("zh_Hant_TW")).language(), Language::Zh);
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("och")).localeName(), QStringLiteral("och"));
    EXPECT_EQ(lookupAppLocalizations(QLocale(QLocale::English, QLocale::UnitedKingdom)).language(), Language::En);
    // An unsupported language throws instead of falling back, so callers with unchecked codes need
    // isSupported or one of the fallback functions first.
    EXPECT_THROW((void)lookupAppLocalizations(QStringLiteral("fr")), std::invalid_argument);

    EXPECT_TRUE(AppLocalizationsDelegate::isSupported(QStringLiteral("en-US")));
    EXPECT_TRUE(AppLocalizationsDelegate::isSupported(QStringLiteral("OCH")));
    // "iw" is rewritten to "he" first, and "he" is not among the supported languages.
    EXPECT_FALSE(AppLocalizationsDelegate::isSupported(QStringLiteral("iw")));
    EXPECT_FALSE(AppLocalizationsDelegate::isSupported(QStringLiteral("")));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("iw_IL")), QStringLiteral("he"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("in-ID")), QStringLiteral("id"));
    // List equality includes the order, so moving a language fails here too.
    EXPECT_EQ(AppLocalizationsDelegate::supportedLanguages(),
              (QStringList{QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("och")}));
}

struct FallbackCase {
    const char *setting;
    QStringList platform;
    Language window;  // inside the view tree
    Language outside; // tray menu, notifications
};

TEST(AppLocalizationsFallback, WindowFallsBackToEnglishOutsideToSimplifiedChinese)
{
    const FallbackCase cases[] = {
        {"system", {QStringLiteral("fr-FR")}, Language::En, Language::Zh},
        {"system", {QStringLiteral("en-GB")}, Language::En, Language::En},
        {"system", {QStringLiteral("och")}, Language::Och, Language::Och},
        {"system", {QStringLiteral("zh-Hans-CN")}, Language::Zh, Language::Zh},
        // The window takes the first supported of the preferred list; outside only the first counts.
        {"system", {QStringLiteral("fr-FR"), QStringLiteral("en-US")}, Language::En, Language::Zh},
        {"system", {}, Language::En, Language::Zh},
        {"och", {QStringLiteral("en-US")}, Language::Och, Language::Och},
        {"en", {QStringLiteral("zh-CN")}, Language::En, Language::En},
        // An unknown stored code follows the system.
        {"klingon", {QStringLiteral("zh-CN")}, Language::Zh, Language::Zh},
    };
    for (const auto &c : cases) {
        const QString setting = QString::fromLatin1(c.setting);
        EXPECT_EQ(windowLocalizations(setting, c.platform).language(), c.window)
            << c.setting << " " << c.platform.join(',').toStdString();
        // value(0) gives an empty string for an empty list, so the row without platform languages
        // needs no special case and resolves to Zh, while the window gets En.
        EXPECT_EQ(resolveAppLocalizations(setting, c.platform.value(0)).language(), c.outside)
            << c.setting << " " << c.platform.join(',').toStdString();
    }
}

class ResolveFromSettingsTest : public test::AppTest {};

TEST_F(ResolveFromSettingsTest, ReadsTheLanguageSetting)
{
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("language"), "och")));
    EXPECT_EQ(resolveAppLocalizations().language(), Language::Och);
    // A second write in the same run shows that the setting is read again on the next call and the
    // first answer is not kept.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("language"), "en")));
    EXPECT_EQ(resolveAppLocalizations().language(), Language::En);
}

} // namespace
