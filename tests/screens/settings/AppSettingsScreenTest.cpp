// SPDX-License-Identifier: GPL-3.0-or-later
// The settings page on screen: wide rail and narrow chooser, the search, and a tile's write.
#include "QmlHarness.h"
#include "SettingsTestSupport.h"
#include "shell/router/AppRouter.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <QQuickItem>

using namespace pm;
using namespace pm::test;

namespace {

// Loads the settings page into a QML view, drives it with clicks and typed text, and checks both
// what is shown and what reaches the settings store. The first three tests load a bare page
// through load() and reach its state object through stateOf(). The last two build their own scene,
// because the page or its RouterView needs a router set as a context property first. Effects of
// input are mostly polled with waitUntil, since bindings, delegates and writes may settle after
// the click returns.
class AppSettingsScreenTest : public SettingsPageTest {
protected:
    bool load(QmlHarness &h, int width, int height = 700)
    {
        // The window gets its size before the scene is loaded, so the first layout already picks
        // rail or chooser for that width. In the QML, the Binding on width replaces the literal
        // 800 and follows later resizes too.
        h.view().resize(width, height);
        return h.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    id: root
    width: 800; height: 700
    Binding on width { value: root.Window.width }
    AppSettingsScreen { objectName: "page"; anchors.fill: parent }
})");
    }
    static AppSettingsState *stateOf(QmlHarness &h)
    {
        // Needs a loaded page: the found item is dereferenced at once, so call this only after
        // load() has been asserted. A "settings" property holding another type yields null from
        // the cast.
        return qobject_cast<AppSettingsState *>(h.find(u("page"))->property("settings").value<QObject *>());
    }
};

TEST_F(AppSettingsScreenTest, TheSelectionSurvivesSwitchingBetweenRailAndChooser)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, 900)) << h.errors().toStdString();
    AppSettingsState *s = stateOf(h);
    ASSERT_NE(s, nullptr);
    QQuickItem *rail = h.find(u("settingsRail"));
    QQuickItem *chooser = h.find(u("settingsCategoryChooser"));
    ASSERT_TRUE(rail && chooser);
    // 900 px is above the default wide threshold of 600 px, so the rail is expected and the
    // chooser must be hidden.
    ASSERT_TRUE(waitUntil([&] { return rail->isVisible(); }));
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(rail->width(), 240);
    QQuickItem *connection = nullptr;
    // The lookup runs inside the wait because the rail's entries may appear later than the rail
    // itself. The assignment in the lambda keeps the item that ended the wait, and that is the one
    // clicked.
    ASSERT_TRUE(waitUntil([&] { return (connection = h.findVisible(u("settingsRail_2"))) != nullptr; }));
    h.click(connection);
    ASSERT_TRUE(waitUntil([&] { return s->selectedCategory() == 2; }));
    EXPECT_NE(h.find(u("settingTile_mediaProxyEnabled")), nullptr);

    // 500 px falls below the 600 px threshold, so the layout flips while the page stays loaded.
    // The index must carry over: chooser and rail both show the state's category 2, and its media
    // proxy tile is still there.
    h.view().resize(500, 700);
    ASSERT_TRUE(waitUntil([&] { return chooser->isVisible() && !rail->isVisible(); }));
    EXPECT_EQ(chooser->property("currentIndex").toInt(), 2);
    EXPECT_EQ(s->selectedCategory(), 2);
    EXPECT_NE(h.find(u("settingTile_mediaProxyEnabled")), nullptr);

    // "forceWide" brings the rail back at any width.
    put(u("layoutMode"), u("forceWide"));
    // The window is still 500 px wide here, so only the stored layout mode can have brought the
    // rail back.
    EXPECT_TRUE(waitUntil([&] { return rail->isVisible(); }));
}

TEST_F(AppSettingsScreenTest, SearchShowsHitsAndABlankQueryTheCategory)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, 900)) << h.errors().toStdString();
    AppSettingsState *s = stateOf(h);
    QQuickItem *tiles = h.find(u("settingsTiles"));
    QQuickItem *hits = h.find(u("settingsHits"));
    QQuickItem *field = h.find(u("settingsSearchField"));
    ASSERT_TRUE(tiles && hits && field);
    h.click(u("settingsSearchToggle"));
    ASSERT_TRUE(waitUntil([&] { return field->isVisible(); }));
    // The typed text is matched without regard to the setting names' capitals: "ipoverride" finds
    // three entries, ipOverrideMode being one such key.
    h.typeText(field, u("ipoverride"));
    ASSERT_TRUE(waitUntil([&] { return hits->property("count").toInt() == 3; }));
    EXPECT_FALSE(tiles->isVisible());
    // Three spaces are a blank query. The hits give way to the category's tiles, yet search mode
    // stays on, so the field remains open for more typing.
    field->setProperty("text", u("   "));
    ASSERT_TRUE(waitUntil([&] { return tiles->isVisible(); }));
    EXPECT_TRUE(s->searchMode());
    // A query that has text but no hits gets its own notice, unlike the blank query above.
    field->setProperty("text", u("隐私"));
    QQuickItem *none = h.find(u("settingsNoMatch"));
    ASSERT_TRUE(waitUntil([&] { return none->isVisible(); }));
    field->setProperty("text", u("sticker"));
    QQuickItem *hit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (hit = h.findVisible(u("settingsHit_0"))) != nullptr; }));
    h.click(hit);
    // Choosing a hit does three things at once: it leaves search mode, selects the hit's category
    // (3 here) and empties the query. The field must follow the state, or old text would greet the
    // next search.
    ASSERT_TRUE(waitUntil([&] { return !s->searchMode(); }));
    EXPECT_EQ(s->selectedCategory(), 3);
    EXPECT_EQ(field->property("text").toString(), QString());
    EXPECT_TRUE(tiles->isVisible());
}

TEST_F(AppSettingsScreenTest, ASwitchWritesAndAPlaceholderSaysSo)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, 900)) << h.errors().toStdString();
    AppSettingsState *s = stateOf(h);
    QQuickItem *sw = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sw = h.findVisible(u("settingSwitch_enableMarkdownRendering"))) != nullptr; }));
    ASSERT_TRUE(h.waitVisible(sw));
    // The switch starts on, so a single click has to store false.
    h.click(sw);
    EXPECT_TRUE(storedBecomes(u("enableMarkdownRendering"), false));
    // The font list opens at most 320 px high.
    QQuickItem *fonts = h.findVisible(u("settingFontChooser"));
    ASSERT_NE(fonts, nullptr);
    QObject *popup = fonts->property("popup").value<QObject *>();
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "open");
    // A popup reports "opened" only once it is fully open, so the height read below is the final
    // one.
    ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
    EXPECT_LE(popup->property("height").toDouble(), 320);
    // The lower bound catches a collapsed or empty list, which the upper bound alone would let
    // pass.
    EXPECT_GT(popup->property("height").toDouble(), 100);
    QMetaObject::invokeMethod(popup, "close");
    // Categories count from 0, so 6 is the last of the seven.
    s->selectCategory(6);
    // The About entry leads to its page; the update check is a tile of its own.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(u("settingAbout")) != nullptr; }));
    EXPECT_TRUE(h.findVisible(u("updateCheckTile")));
}

// The built-in browser's rows show on the desktop: its engine and user agent are chosen in their
// dialogs, and the last row opens the browser.
TEST_F(AppSettingsScreenTest, TheBrowserRowsChooseTheEngineAndUserAgentAndOpenTheBrowser)
{
    // The router's callback captures this by reference, so it must be declared before the router
    // and outlive it.
    router::RouteEnvironment env;
    env.session.hasProfile = env.session.hasUid = true;
    router::AppRouter appRouter(false, true, [&] { return env; });
    appRouter.go(u("/account"));
    // The unknown engine is stored before the page loads, so the row has to fall back to its
    // default on first display.
    put(u("browserSearchEngine"), u("no such engine"));
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(900, 1000);
    // The scene text names appRouter, so the context property has to be in place before loadText
    // creates the page.
    h.view().engine()->rootContext()->setContextProperty(u("appRouter"), &appRouter);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    width: 900; height: 1000
    AppSettingsScreen { objectName: "page"; anchors.fill: parent; router: appRouter }
})")) << h.errors().toStdString();
    QQuickItem *security = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (security = h.findVisible(u("settingsRail_4"))) != nullptr; }));
    h.click(security);
    QQuickItem *engineRow = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (engineRow = h.findVisible(u("browserSettingRow_browserSearchEngine"))); }));
    EXPECT_NE(h.findVisible(u("settingTile_browserMixedContent")), nullptr);
    // Gathers the text of each visible item below the row, at any depth. The checks can then look
    // for a label by its words without knowing which item draws it.
    auto rowText = [&](QQuickItem *row) {
        QStringList texts;
        for (QQuickItem *label : row->findChildren<QQuickItem *>())
            if (label->isVisible() && label->property("text").isValid())
                texts << label->property("text").toString();
        return texts;
    };
    EXPECT_TRUE(rowText(engineRow).contains(u("Bing"))) << "an unknown engine shows the default";

    // The engine: the dialog starts on the default, a radio picks, Confirm stores.
    h.click(engineRow);
    QQuickItem *duck = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (duck = h.findVisible(u("searchEngineOption_duckduckgo"))) != nullptr; }));
    // The dialog has only just appeared. Letting frames pass gives it time to take its place
    // before a click is aimed at an option in it.
    ASSERT_TRUE(h.waitFrames());
    // The store still holds "no such engine", so the checked radio comes from the fallback and not
    // from a stored match.
    EXPECT_TRUE(h.findVisible(u("searchEngineOption_bing"))->property("checked").toBool());
    EXPECT_NE(h.findVisible(u("searchEnginePrivacy_baidu")), nullptr);
    h.click(duck);
    h.click(u("searchEngineConfirm"));
    EXPECT_TRUE(storedBecomes(u("browserSearchEngine"), u("duckduckgo")));
    EXPECT_TRUE(waitUntil([&] { return rowText(engineRow).contains(u("DuckDuckGo")); }))
        << rowText(engineRow).join(u("|")).toStdString();
    // Cancel stores nothing.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(u("searchEngineConfirm")) == nullptr; }));
    // The same row is used again, which is why the first dialog must be gone before this click.
    h.click(engineRow);
    QQuickItem *baidu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (baidu = h.findVisible(u("searchEngineOption_baidu"))) != nullptr; }));
    ASSERT_TRUE(h.waitFrames());
    h.click(baidu);
    h.click(u("searchEngineCancel"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(u("searchEngineCancel")) == nullptr; }));
    // Read after the dialog has closed: the value must still be the one confirmed earlier,
    // although another radio was picked in between.
    EXPECT_EQ(stored(u("browserSearchEngine")), QVariant(u("duckduckgo")));

    // The user agent: typed in its dialog, stored trimmed, shown under the row.
    QQuickItem *agentRow = h.findVisible(u("browserSettingRow_browserUserAgent"));
    ASSERT_NE(agentRow, nullptr);
    // With no user agent stored, the row shows this text in place of an empty line.
    EXPECT_EQ(h.findVisible(u("browserUserAgentValue"))->property("text").toString(), u("Default (automatic)"));
    h.click(agentRow);
    QQuickItem *area = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (area = h.findVisible(u("textInputArea"))) != nullptr; }));
    ASSERT_TRUE(h.waitFrames());
    h.typeText(area, u("  TestAgent/1.0  "));
    h.click(u("textInputConfirm"));
    EXPECT_TRUE(storedBecomes(u("browserUserAgent"), u("TestAgent/1.0")));
    EXPECT_TRUE(waitUntil(
        [&] { return h.findVisible(u("browserUserAgentValue"))->property("text").toString() == u("TestAgent/1.0"); }));

    // And the way in: the browser's own page.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(u("textInputConfirm")) == nullptr; }));
    QQuickItem *launch = h.findVisible(u("browserSettingRow_launchInAppBrowser"));
    ASSERT_NE(launch, nullptr);
    h.click(launch);
    EXPECT_TRUE(waitUntil([&] { return appRouter.location() == u("/browser"); })) << appRouter.location().toStdString();
    // Drops the scene while the router its bindings refer to still exists.
    h.view().setSource(QUrl());
}

// The route opens the page signed in or not, and its back button leads back.
TEST_F(AppSettingsScreenTest, TheRouteOpensThePageWithAWayBack)
{
    // Left at its defaults, unlike in the test above. With it the router settles on /login, which
    // is the place the back button must return to.
    router::RouteEnvironment env;
    router::AppRouter appRouter(false, false, [&] { return env; });
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(900, 700);
    h.view().engine()->rootContext()->setContextProperty(u("appRouter"), &appRouter);
    ASSERT_TRUE(
        h.loadText("import QtQuick\nimport Pellmar\nItem { RouterView { anchors.fill: parent; router: appRouter } }"))
        << h.errors().toStdString();
    ASSERT_EQ(appRouter.location(), u("/login"));
    // Pushed on top of /login, so the back button has an entry to return to.
    appRouter.push(u("/settings"));
    QQuickItem *back = nullptr;
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(u("appSettingsScreen")) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return (back = h.findVisible(u("settingsBack"))) != nullptr; }));
    h.click(back);
    EXPECT_TRUE(waitUntil([&] { return appRouter.location() == u("/login"); }));
    h.view().setSource(QUrl());
}

} // namespace
