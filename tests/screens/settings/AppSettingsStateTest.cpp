// SPDX-License-Identifier: GPL-3.0-or-later
// The settings page's state: its lists, the values its tiles show and what each tile writes.
#include "SettingsTestSupport.h"
#include "services/api/IpOverride.h"
#include "services/api/session/SessionScoped.h"
#include "services/links/DomainTrust.h"
#include "services/settings/DraftStore.h"
#include "services/transfer/MediaProxy.h"
#include "shell/theme/FontCatalog.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>

using namespace pm;
using namespace pm::test;

namespace {

// Calls the settings state's methods directly and checks the result in its row models, in the
// settings store and in the services that a setting controls. Plain methods such as changeSwitch
// return before their write is known to be done, so tests wait with storedBecomes or waitUntil.
// The run methods return a task that awaitVoid carries to its end, so the next line can check at
// once. Tests select a category before they ask for its rows. DraftStore, MediaProxy, DomainTrust
// and IpOverrideStore are single instances, so a test first puts them into the state it needs.
class AppSettingsStateTest : public SettingsPageTest {};

TEST_F(AppSettingsStateTest, ListsStayConsistentThroughSelectionSearchAndLanguageChanges)
{
    AppSettingsState &s = open();
    // The testers listen to the models for the rest of the test and, in Fatal mode, abort on the
    // first inconsistent signal. They are created before any change so that each later selection,
    // search and language switch is checked.
    QAbstractItemModelTester rows(s.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester categories(s.categories(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester hits(s.hits(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(s.categories()->rowCount(), 7);
    EXPECT_EQ(s.selectedCategory(), 0);
    EXPECT_EQ(s.rows()->rowCount(), 20);
    // Indexed by category: category 3, for example, must list 4 rows.
    const int expected[] = {20, 6, 20, 4, 8, 2, 3}; // hidden items are not listed
    for (int c = 0; c < 7; ++c) {
        s.selectCategory(c);
        EXPECT_EQ(s.rows()->rowCount(), expected[c]) << c;
    }
    s.selectCategory(0);
    // The spies start after the last category switch, so whatever they count comes from the
    // language change alone.
    QSignalSpy changed(s.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(s.rows(), &QAbstractItemModel::modelReset);
    // Stays in force to the end of the test, so the search below runs with Chinese titles.
    ScopedLanguage zh("zh");
    // A new language must refresh the rows in place through dataChanged. A model reset would make
    // attached views rebuild their delegates.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(s.categories()->data(s.categories()->index(0, 0), SettingsCategoryModel::TitleRole).toString(),
              u("界面"));
    EXPECT_EQ(row(u("language"))->title, u("语言"));

    s.setSearchMode(true);
    // Search mode means the search is open; searching means that it also has a query that is not
    // blank. Only the second fills the hit list, so spaces alone give no hits.
    EXPECT_FALSE(s.searching());
    s.setQuery(u("ipoverride"));
    EXPECT_TRUE(s.searching());
    ASSERT_EQ(s.hits()->rowCount(), 3);
    EXPECT_EQ(s.hitModel().at(0).categoryTitle, u("连接"));
    s.setQuery(u("  "));
    EXPECT_FALSE(s.searching());
    EXPECT_EQ(s.hits()->rowCount(), 0);
    s.setQuery(u("User-Agent"));
    // Exactly one hit, so index 0 below can only be this row.
    ASSERT_EQ(s.hits()->rowCount(), 1);
    s.chooseHit(0);
    // The browser's user agent row: its category opens and lists it, drawn by its own tile.
    EXPECT_EQ(s.selectedCategory(), int(settingsschema::SettingCategory::security));
    EXPECT_FALSE(s.searchMode());
    EXPECT_EQ(s.query(), QString());
    ASSERT_TRUE(row(u("browserUserAgent")).has_value());
    EXPECT_EQ(row(u("browserUserAgent"))->tile, u("userAgent"));
}

TEST_F(AppSettingsStateTest, AnEmptyStoreShowsEveryDefault)
{
    AppSettingsState &s = open();
    EXPECT_EQ(row(u("language"))->currentText, u("System Default"));
    EXPECT_EQ(row(u("language"))->labels.size(), 4);
    EXPECT_EQ(row(u("theme"))->tile, u("themeToggle"));
    // The index counts from 0 in the row's choices; "Dark", for instance, is index 2.
    EXPECT_EQ(row(u("theme"))->currentIndex, 0);
    EXPECT_EQ(row(u("fontFamily"))->tile, u("font"));
    EXPECT_EQ(row(u("fontFamily"))->currentText, u("Noto Sans SC (Default, Recommended)"));
    EXPECT_EQ(row(u("sendMode"))->tile, u("radio"));
    EXPECT_EQ(row(u("sendMode"))->currentIndex, 0);
    EXPECT_EQ(row(u("cardOpacity"))->valueText, u("100%"));
    EXPECT_EQ(row(u("cardOpacity"))->from, 0.0);
    // The window's slider starts at 0.1 while the cards' starts at 0, so the slider cannot make
    // the whole window fully transparent.
    EXPECT_EQ(row(u("windowOpacity"))->from, 0.1);
    EXPECT_EQ(row(u("automaticPreviewMaxMiB"))->currentText, u("10 MiB"));
    // The choices run Off, 1 MiB, 10 MiB and on, which puts the 10 MiB default at index 2.
    EXPECT_EQ(row(u("automaticPreviewMaxMiB"))->currentIndex, 2);
    EXPECT_EQ(row(u("wideScreenThreshold"))->valueText, u("600 px"));
    // Enabled because no layout is forced by default; a forced mode turns both threshold rows off.
    EXPECT_TRUE(row(u("wideScreenThreshold"))->enabled);
    EXPECT_EQ(row(u("splitScreenThreshold"))->valueText, u("1000 px"));
    // The row is listed but has an empty tile until the theme colour is "Custom". Keeping it in
    // the list leaves the row count unchanged when the tile appears.
    EXPECT_EQ(row(u("customTheme"))->tile, u("empty"));
    EXPECT_EQ(row(u("enableAnimations"))->value, QVariant(true));
    EXPECT_EQ(row(u("singlePageStyle"))->value, QVariant(false));
    s.selectCategory(int(settingsschema::SettingCategory::connection));
    EXPECT_EQ(row(u("imageCompressionQuality"))->valueText, u("80%"));
    EXPECT_EQ(row(u("explicitSyncCooldownSeconds"))->currentText, u("30 seconds"));
    EXPECT_EQ(row(u("trustedDomains"))->tile, u("connectionList"));
    EXPECT_EQ(row(u("connectionStatus"))->tile, u("connectionStatus"));
    EXPECT_EQ(row(u("connectivitySelfCheck"))->tile, u("connectivitySelfCheck"));
    s.selectCategory(int(settingsschema::SettingCategory::notifications));
    // A group row carries its switches as a list of maps, each with its own key and value, in
    // display order.
    const QVariantList children = row(u("chatNotifications"))->children;
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children.at(0).toMap().value(u("key")), u("privateChat"));
    EXPECT_EQ(children.at(1).toMap().value(u("value")), QVariant(true));
    s.selectCategory(int(settingsschema::SettingCategory::storage));
    EXPECT_EQ(row(u("maxCachedRooms"))->valueText, u("50 rooms"));
    EXPECT_EQ(row(u("localStorage"))->title, u("Local storage"));
}

TEST_F(AppSettingsStateTest, SwitchesSlidersAndOptionsWriteTheirKeys)
{
    AppSettingsState &s = open();
    s.changeSwitch(u("enableAnimations"), false);
    EXPECT_TRUE(storedBecomes(u("enableAnimations"), false));
    EXPECT_EQ(row(u("enableAnimations"))->value, QVariant(false));

    // Zero is a real value for the cards and must not be taken for a missing one.
    s.changePercentSetting(u("cardOpacity"), 0.0);
    EXPECT_TRUE(waitUntil([&] { return row(u("cardOpacity"))->valueText == u("0%"); }));
    // 0.02 lies below the window's minimum and is stored as 0.1. The live window must take the
    // limited value as well, not the requested one.
    s.changePercentSetting(u("windowOpacity"), 0.02);
    EXPECT_TRUE(waitUntil([&] { return store().get(settings::windowOpacity) == 0.1; }));
    EXPECT_DOUBLE_EQ(mainWindow().opacity(), 0.1);
    s.changePercentSetting(u("windowOpacity"), 0.8);
    EXPECT_TRUE(waitUntil([&] { return row(u("windowOpacity"))->valueText == u("80%"); }));
    EXPECT_DOUBLE_EQ(mainWindow().opacity(), 0.8);

    // Options are chosen by the label shown and stored by their key: "Red" becomes "red".
    s.selectOption(u("themeColor"), u("Red"));
    EXPECT_TRUE(storedBecomes(u("themeColor"), u("red")));
    // An unknown label must write nothing. The check comes after the later theme write has
    // arrived, which gives a wrong write time to show up.
    s.selectOption(u("themeColor"), u("Not a label"));
    s.selectOption(u("theme"), u("Dark"));
    EXPECT_TRUE(storedBecomes(u("theme"), u("dark")));
    EXPECT_EQ(store().get(settings::themeColor), u("red"));
    EXPECT_TRUE(waitUntil([&] { return row(u("theme"))->currentIndex == 2; }));

    // The slider gives a fraction, the store keeps a whole number: 712.4 becomes 712. The
    // threshold itself counts as wide, so 712 is wide and 711 is not.
    s.changeLayoutThreshold(u("wideScreenThreshold"), 712.4);
    EXPECT_TRUE(storedBecomes(u("wideScreenThreshold"), qint64(712)));
    EXPECT_TRUE(s.isWide(712));
    EXPECT_FALSE(s.isWide(711));
    s.selectOption(u("layoutMode"), u("Force Narrow"));
    EXPECT_TRUE(storedBecomes(u("layoutMode"), u("forceNarrow")));
    // A forced mode wins over any width, so the thresholds have no effect and their rows are
    // disabled.
    EXPECT_FALSE(s.isWide(5000));
    EXPECT_FALSE(row(u("wideScreenThreshold"))->enabled);
    EXPECT_FALSE(row(u("splitScreenThreshold"))->enabled);

    s.selectCategory(int(settingsschema::SettingCategory::connection));
    s.changeSwitch(u("imageCompressionEnabled"), false);
    // Turning compression off empties the quality tile but keeps its row, and turning it on again
    // brings the slider back.
    EXPECT_TRUE(waitUntil([&] { return row(u("imageCompressionQuality"))->tile == u("empty"); }));
    s.changeSwitch(u("imageCompressionEnabled"), true);
    EXPECT_TRUE(waitUntil([&] { return row(u("imageCompressionQuality"))->tile == u("percentSlider"); }));

    s.selectOption(u("ipOverrideMode"), u("Selected domains"));
    EXPECT_TRUE(storedBecomes(u("ipOverrideMode"), u("mixed")));
    // The choice must reach the running override store too, not just the saved setting.
    EXPECT_EQ(IpOverrideStore::instance().mode(), IpOverrideMode::Mixed);

    s.selectCategory(int(settingsschema::SettingCategory::notifications));
    s.changeSwitch(u("groupChat"), false);
    EXPECT_TRUE(storedBecomes(u("groupChat"), false));
    EXPECT_EQ(stored(u("chatNotifications")), u("<none>"));
}

TEST_F(AppSettingsStateTest, StoredValuesOutsideTheChoicesShowAsThemselves)
{
    // These values are stored before the state opens, so its first read has to cope with them.
    put(u("layoutMode"), u("tablet"));
    put(u("wideScreenThreshold"), qint64(2000));
    put(u("automaticPreviewMaxMiB"), qint64(7));
    put(u("maxCachedRooms"), qint64(500));
    AppSettingsState &s = open();
    // An unknown value gets index -1 and is shown as it is stored. It is not added to the choices,
    // so there are still three labels.
    EXPECT_EQ(row(u("layoutMode"))->currentIndex, -1);
    EXPECT_EQ(row(u("layoutMode"))->currentText, u("tablet"));
    EXPECT_EQ(row(u("layoutMode"))->labels.size(), 3);
    // The threshold is limited to the slider's range in both text and value: 2000 shows as 1200.
    // Showing it must not rewrite the store, which still holds 2000 below.
    EXPECT_EQ(row(u("wideScreenThreshold"))->valueText, u("1200 px"));
    EXPECT_EQ(row(u("wideScreenThreshold"))->value, QVariant(1200.0));
    EXPECT_EQ(row(u("automaticPreviewMaxMiB"))->currentText, u("7 MiB"));
    EXPECT_EQ(row(u("automaticPreviewMaxMiB"))->currentIndex, -1);
    EXPECT_EQ(stored(u("wideScreenThreshold")), QVariant(qint64(2000)));
    s.selectCategory(int(settingsschema::SettingCategory::storage));
    // Here only the slider's position is limited, to 200; the text still tells the true 500.
    EXPECT_EQ(row(u("maxCachedRooms"))->valueText, u("500 rooms"));
    EXPECT_EQ(row(u("maxCachedRooms"))->value, QVariant(200.0));
    s.changeMaxCachedRooms(87);
    EXPECT_TRUE(storedBecomes(u("maxCachedRooms"), qint64(87)));
}

TEST_F(AppSettingsStateTest, PreviewSizePresetsAndTheCustomSize)
{
    AppSettingsState &s = open();
    EXPECT_EQ(row(u("automaticPreviewMaxMiB"))->labels,
              (QStringList{u("Off"), u("1 MiB"), u("10 MiB"), u("50 MiB"), u("100 MiB"), u("Custom")}));
    // The result says whether the custom dialog is needed: false means the preset was written,
    // true that the caller must ask for a size. Index 0 is "Off", stored as 0.
    EXPECT_FALSE(s.selectPreviewSize(0));
    EXPECT_TRUE(storedBecomes(u("automaticPreviewMaxMiB"), qint64(0)));
    EXPECT_TRUE(waitUntil([&] { return row(u("automaticPreviewMaxMiB"))->currentText == u("Off"); }));
    EXPECT_TRUE(s.selectPreviewSize(5)); // "Custom" asks for the dialog and writes nothing
    // Only whole numbers from 0 to 4096 are accepted. The list covers empty and blank text, values
    // just and far above the limit, a negative, trailing letters and a fraction.
    for (const char *refused : {"", "4097", "99999", "-1", "12a", "1.5", " "})
        EXPECT_FALSE(s.enterCustomPreviewSize(u(refused))) << refused;
    // None of the refused entries, nor the choice of "Custom" itself, may have replaced the 0
    // stored by "Off".
    EXPECT_EQ(stored(u("automaticPreviewMaxMiB")), QVariant(qint64(0)));
    EXPECT_TRUE(s.enterCustomPreviewSize(u("4096")));
    EXPECT_TRUE(storedBecomes(u("automaticPreviewMaxMiB"), qint64(4096)));
    // Zero is a valid custom size and has the same stored form as "Off".
    EXPECT_TRUE(s.enterCustomPreviewSize(u("0")));
    EXPECT_TRUE(storedBecomes(u("automaticPreviewMaxMiB"), qint64(0)));
}

TEST_F(AppSettingsStateTest, TurningChatDraftsOffClearsOnlyThisAccountsChatDrafts)
{
    DraftStore &drafts = DraftStore::instance();
    const QString serverA = u("https://pm.example"), serverB = u("https://other.example");
    const QJsonObject text{{u("text"), u("hello")}};
    // All three accounts save a chat draft under the same id, "U1". This one shares the uid 7 with
    // the account under test, and the next shares its server, so clearing by uid alone or by
    // server alone would remove too much.
    drafts.attach(SessionContext{serverB, 7, {}});
    ASSERT_TRUE(awaitVoid(drafts.saveDraft(DraftStore::kChatScope, u("U1"), text)));
    drafts.attach(SessionContext{serverA, 8, {}});
    ASSERT_TRUE(awaitVoid(drafts.saveDraft(DraftStore::kChatScope, u("U1"), text)));
    // Attached last, so this is the account whose drafts the switches below will clear.
    drafts.attach(SessionContext{serverA, 7, {}});
    ASSERT_TRUE(awaitVoid(drafts.saveDraft(DraftStore::kChatScope, u("U1"), text)));
    ASSERT_TRUE(awaitVoid(drafts.saveDraft(DraftStore::kForumPostScope, u("p1"), text)));

    AppSettingsState &s = open();
    ASSERT_TRUE(awaitVoid(s.runChangeSwitch(u("saveChatDrafts"), false)));
    EXPECT_EQ(stored(u("saveChatDrafts")), QVariant(false));
    // Turned on again to show that the drafts were deleted and not merely hidden while the setting
    // was off.
    ASSERT_TRUE(awaitVoid(s.runChangeSwitch(u("saveChatDrafts"), true)));
    // Nothing comes back, and the forum drafts and the other accounts' chat drafts stay.
    EXPECT_FALSE(awaitTask(drafts.loadDraft(DraftStore::kChatScope, u("U1"))).value().has_value());
    // The outer value is the result of the load, the inner optional the draft itself; an empty
    // inner one means that no draft exists.
    EXPECT_TRUE(awaitTask(drafts.loadDraft(DraftStore::kForumPostScope, u("p1"))).value().has_value());
    for (const auto &[server, uid] : {std::pair{serverB, 7}, std::pair{serverA, 8}}) {
        drafts.attach(SessionContext{server, uid, {}});
        EXPECT_TRUE(awaitTask(drafts.loadDraft(DraftStore::kChatScope, u("U1"))).value().has_value()) << uid;
    }
    // The loop left another account attached, so the first must be attached again before its forum
    // drafts are cleared.
    drafts.attach(SessionContext{serverA, 7, {}});
    ASSERT_TRUE(awaitVoid(s.runChangeSwitch(u("saveForumDrafts"), false)));
    EXPECT_FALSE(awaitTask(drafts.loadDraft(DraftStore::kForumPostScope, u("p1"))).value().has_value());
    // The draft store is shared by the whole process and would otherwise keep this account
    // attached after the test.
    drafts.detach();
}

TEST_F(AppSettingsStateTest, TurningTheMediaProxyOffClosesItsPort)
{
    MediaProxy &proxy = MediaProxy::instance();
    ASSERT_TRUE(awaitVoid(proxy.ensureStarted()));
    ASSERT_TRUE(proxy.port().has_value());
    // Copied now, because the proxy no longer reports a port once it is closed.
    const quint16 port = *proxy.port();
    AppSettingsState &s = open();
    ASSERT_TRUE(awaitVoid(s.runChangeSwitch(u("mediaProxyEnabled"), true)));
    EXPECT_EQ(proxy.port(), port); // turning it on only writes
    ASSERT_TRUE(awaitVoid(s.runChangeSwitch(u("mediaProxyEnabled"), false)));
    EXPECT_FALSE(proxy.port().has_value());
    QTcpSocket socket;
    // Connecting to the remembered port shows that nothing listens there any more, beyond port()
    // being empty. A refused attempt brings the socket back to UnconnectedState with the error
    // checked below.
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST_F(AppSettingsStateTest, CustomColoursSetClearAndReset)
{
    AppSettingsState &s = open();
    s.selectOption(u("themeColor"), u("Custom"));
    EXPECT_TRUE(waitUntil([&] { return row(u("customTheme"))->tile == u("customColors"); }));
    // One child for each colour role that can be set.
    EXPECT_EQ(row(u("customTheme"))->children.size(), 7);
    EXPECT_FALSE(s.customColor(u("primary")).isValid());
    s.setCustomColor(u("primary"), QColor(255, 0, 0));
    // An unknown role must be ignored. The stored JSON below proves it by holding "primary" alone.
    s.setCustomColor(u("nonsense"), QColor(1, 2, 3));
    EXPECT_TRUE(waitUntil([&] { return s.customColor(u("primary")).isValid(); }));
    // Colours are stored as unsigned ARGB numbers: opaque red is 0xFFFF0000, which is 4294901760
    // in decimal.
    EXPECT_EQ(json::dump(*store().getJson(u("customColors"))), QByteArray(R"({"primary":4294901760})"));
    s.setCustomColor(u("error"), QColor(0, 0, 255, 128));
    EXPECT_TRUE(waitUntil([&] { return s.customColor(u("error")).isValid(); }));
    // The alpha byte must survive the trip through the store; 128 is about half transparent.
    EXPECT_EQ(s.customColor(u("error")).value<QColor>().alpha(), 128);
    s.clearCustomColor(u("primary"));
    EXPECT_TRUE(waitUntil([&] { return !s.customColor(u("primary")).isValid(); }));
    // One role is cleared while "error" is still set, so the key has to stay.
    EXPECT_TRUE(store().getJson(u("customColors")).has_value());
    s.clearCustomColor(u("error"));
    // The last role gone, the key goes too.
    EXPECT_TRUE(storedBecomes(u("customColors"), u("<none>")));

    s.setCustomColor(u("seedColor"), QColor(0, 128, 0));
    EXPECT_TRUE(waitUntil([&] { return s.customColor(u("seedColor")).isValid(); }));
    // The fixture's reply to the confirmation. When it is refused, the reset must finish without
    // touching the colours.
    answer = false;
    ASSERT_TRUE(awaitVoid(s.runResetCustomColors()));
    EXPECT_TRUE(s.customColor(u("seedColor")).isValid());
    answer = true;
    ASSERT_TRUE(awaitVoid(s.runResetCustomColors()));
    EXPECT_EQ(stored(u("customColors")), u("<none>"));
    // One notice for two runs: the refused reset reports nothing.
    EXPECT_EQ(notices, QStringList{u("ok: Reset Custom Colors")});
}

TEST_F(AppSettingsStateTest, FontsOfOlderVersionsAreRewrittenAndUnknownOnesShowTheSystemDefault)
{
    // An old short id, stored before the state opens. It has to be replaced by the family name,
    // which is choice 1 in the list.
    put(u("fontFamily"), u("noto"));
    AppSettingsState &s = open();
    EXPECT_TRUE(storedBecomes(u("fontFamily"), u("Noto Sans SC")));
    EXPECT_EQ(row(u("fontFamily"))->currentIndex, 1);
    // The same rewriting must work for a value that arrives while the state is already open.
    put(u("fontFamily"), u("system"));
    EXPECT_TRUE(storedBecomes(u("fontFamily"), u("System Default")));
    put(u("fontFamily"), u("Font That Is Not Installed"));
    EXPECT_TRUE(waitUntil([&] { return row(u("fontFamily"))->currentText == u("System Default"); }));
    // An unknown font changes only what is shown. The stored name stays, unlike the old ids above,
    // which are replaced.
    EXPECT_EQ(stored(u("fontFamily")), u("Font That Is Not Installed"));

    // Only offered choices are stored; a typed path is nothing the chooser offers.
    ASSERT_TRUE(awaitVoid(s.runSelectFont(u("/etc/passwd"))));
    EXPECT_EQ(stored(u("fontFamily")), u("Font That Is Not Installed"));
    ASSERT_TRUE(awaitVoid(s.runSelectFont(u("__custom__"))));
    // The custom entry is stored as a marker, while the font's name goes under a key of its own.
    EXPECT_EQ(stored(u("fontFamily")), u("__custom__"));
    s.setCustomFontName(u("Segoe UI"));
    EXPECT_TRUE(storedBecomes(u("customFontName"), u("Segoe UI")));
    ASSERT_TRUE(awaitVoid(s.runSelectFont(u("System Default"))));
    EXPECT_EQ(stored(u("fontFamily")), u("System Default"));
}

TEST_F(AppSettingsStateTest, ResettingTrustedDomainsBringsBackTheBuiltInList)
{
    ASSERT_TRUE(awaitVoid(DomainTrust::instance().saveTrustedDomains({u("a.example")})));
    EXPECT_EQ(DomainTrust::instance().trustedDomainPatterns(), QStringList{u("a.example")});
    AppSettingsState &s = open();
    // Created after the list was saved, so the single change counted below is the reset's own.
    QSignalSpy changed(&DomainTrust::instance(), &DomainTrust::changed);
    ASSERT_TRUE(awaitVoid(s.runResetTrustedDomains()));
    // The reset removes the key and does not store a copy of the built-in list; with no key, the
    // built-in patterns apply.
    EXPECT_EQ(stored(u("trustedDomains")), u("<none>"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(DomainTrust::instance().trustedDomainPatterns(), DomainTrust::builtInPatterns());
}

} // namespace
