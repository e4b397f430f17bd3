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

class AppSettingsScreenTest : public SettingsPageTest {
protected:
    bool load(QmlHarness &h, int width, int height = 700)
    {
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
    ASSERT_TRUE(waitUntil([&] { return rail->isVisible(); }));
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(rail->width(), 240);
    QQuickItem *connection = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (connection = h.findVisible(u("settingsRail_2"))) != nullptr; }));
    h.click(connection);
    ASSERT_TRUE(waitUntil([&] { return s->selectedCategory() == 2; }));
    EXPECT_NE(h.find(u("settingTile_mediaProxyEnabled")), nullptr);

    h.view().resize(500, 700);
    ASSERT_TRUE(waitUntil([&] { return chooser->isVisible() && !rail->isVisible(); }));
    EXPECT_EQ(chooser->property("currentIndex").toInt(), 2);
    EXPECT_EQ(s->selectedCategory(), 2);
    EXPECT_NE(h.find(u("settingTile_mediaProxyEnabled")), nullptr);

    // "forceWide" brings the rail back at any width.
    put(u("layoutMode"), u("forceWide"));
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
    h.typeText(field, u("ipoverride"));
    ASSERT_TRUE(waitUntil([&] { return hits->property("count").toInt() == 3; }));
    EXPECT_FALSE(tiles->isVisible());
    field->setProperty("text", u("   "));
    ASSERT_TRUE(waitUntil([&] { return tiles->isVisible(); }));
    EXPECT_TRUE(s->searchMode());
    field->setProperty("text", u("隐私"));
    QQuickItem *none = h.find(u("settingsNoMatch"));
    ASSERT_TRUE(waitUntil([&] { return none->isVisible(); }));
    field->setProperty("text", u("sticker"));
    QQuickItem *hit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (hit = h.findVisible(u("settingsHit_0"))) != nullptr; }));
    h.click(hit);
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
    h.click(sw);
    EXPECT_TRUE(storedBecomes(u("enableMarkdownRendering"), false));
    // The font list opens at most 320 px high.
    QQuickItem *fonts = h.findVisible(u("settingFontChooser"));
    ASSERT_NE(fonts, nullptr);
    QObject *popup = fonts->property("popup").value<QObject *>();
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "open");
    ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
    EXPECT_LE(popup->property("height").toDouble(), 320);
    EXPECT_GT(popup->property("height").toDouble(), 100);
    QMetaObject::invokeMethod(popup, "close");
    s->selectCategory(6);
    // The About entry leads to its page; the update check is a tile of its own.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(u("settingAbout")) != nullptr; }));
    EXPECT_TRUE(h.findVisible(u("updateCheckTile")));
}

// The route opens the page signed in or not, and its back button leads back.
TEST_F(AppSettingsScreenTest, TheRouteOpensThePageWithAWayBack)
{
    router::RouteEnvironment env;
    router::AppRouter appRouter(false, false, [&] { return env; });
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(900, 700);
    h.view().engine()->rootContext()->setContextProperty(u("appRouter"), &appRouter);
    ASSERT_TRUE(
        h.loadText("import QtQuick\nimport Pellmar\nItem { RouterView { anchors.fill: parent; router: appRouter } }"))
        << h.errors().toStdString();
    ASSERT_EQ(appRouter.location(), u("/login"));
    appRouter.push(u("/settings"));
    QQuickItem *back = nullptr;
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(u("appSettingsScreen")) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return (back = h.findVisible(u("settingsBack"))) != nullptr; }));
    h.click(back);
    EXPECT_TRUE(waitUntil([&] { return appRouter.location() == u("/login"); }));
    h.view().setSource(QUrl());
}

} // namespace
