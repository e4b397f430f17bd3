// SPDX-License-Identifier: GPL-3.0-or-later
// The browser screen with real web views (QtWebEngine) against a loopback server whose host names
// ("a.test", "b.test", ...) the engine resolves to 127.0.0.1.
#include "../../../services/links/LinkTestSupport.h"
#include "../PageServer.h"
#include "../ProcessTree.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "core/JsonType.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WebViewChannel.h"
#include "screens/browser/BrowserScreenState.h"
#include "screens/browser/BrowserViewHost.h"
#include "services/browser/BrowserStore.h"
#include "shell/alerts/AlertService.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace pm;
using namespace pm::test;

namespace {

// Runs the browser screen inside a Loader, so a test can destroy the screen and bring it back
// while the window stays. Most checks pair what the screen reports with an independent witness:
// the requests the server received, the engine's cookie list, the live view count or the recording
// launcher. Tests add their pages first, call openScreen() with the first address, then wait for a
// load or a title before checking anything, as the engine works in other processes and answers
// late. The state() helper looks the screen up afresh on each call, so it follows a recreated
// screen.
class BrowserWebTest : public AppTest {
protected:
    void SetUp() override
    {
        auto recording = std::make_unique<RecordingLauncher>();
        // Kept before the move hands the object to the registry, which owns it from then on.
        launcher = recording.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("test"))
            .registerChannel(std::move(recording));
        AppTest::SetUp();
        // The title starts as "x" and the script replaces it with the types of two names a bridge
        // would have left in the page, so a test can read them from the tab's title.
        server.addPage(QStringLiteral("/theme"), R"(<html><head><title>x</title>
<meta name="theme-color" content="#80112233"></head><body><p>Themed page</p>
<script>document.title = 'bridge:' + (typeof qt) + ':' + (typeof window.pmThemeColor);</script></body></html>)");
        server.addPage(QStringLiteral("/plain"),
                       "<html><head><title>Plain</title></head><body>cat cat cat</body></html>");
    }
    void TearDown() override
    {
        // The views go before the engine they run in: a script's answer still on its way would
        // otherwise reach a view whose engine is gone.
        (void)awaitVoid(BrowserTabManager::instance().closeAll());
        processEvents();
        harness.reset();
        AppTest::TearDown();
    }
    // Builds the window with the address already in place, so the first tab opens through the
    // screen's arguments as it does on a normal visit. Loads the QML but does not wait for the
    // page; loadedInCurrentTab() does that.
    bool openScreen(const QString &initialUrl)
    {
        harness = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
        const QByteArray qml = R"(
import QtQuick
import Pellmar
ThemeScope {
    property string initialUrl: "URL"
    width: 1000; height: 800
    Loader {
        objectName: "screenLoader"; anchors.fill: parent
        sourceComponent: BrowserScreen { objectName: "screen"; args: ({ initialUrl: initialUrl }) }
    }
    AlertLayer { }
})";
        QByteArray text = qml;
        // The replacement is case-sensitive, so it hits the quoted placeholder and leaves the
        // "Url" in initialUrl alone. The address lands inside a QML string literal: a quote or
        // backslash in it would break the text.
        text.replace("URL", initialUrl.toUtf8());
        const bool ok = harness->loadText(text);
        EXPECT_TRUE(ok) << harness->errors().toStdString();
        return ok;
    }
    BrowserScreenState *state() const
    {
        return qvariant_cast<BrowserScreenState *>(harness->find(QStringLiteral("screen"))->property("browserState"));
    }
    // Waits until the current tab shows exactly this address with its load finished. An error page
    // counts as failure even when the load ended, and its text goes into the test output.
    bool loadedInCurrentTab(const QString &url)
    {
        // Until the view's load ends the tab only holds the address it was opened with.
        const bool done = waitUntil(
            [&] {
                const auto tab = BrowserTabManager::instance().currentTab();
                return tab && tab->url == url && !tab->isLoading && tab->progress == 100;
            },
            30'000);
        EXPECT_FALSE(state()->currentHasError()) << state()->currentErrorText().toStdString();
        return done && !state()->currentHasError();
    }
    QString url(const char *host, const char *path) const
    {
        return server.url(QString::fromLatin1(path), QString::fromLatin1(host));
    }

    PageServer server;
    RecordingLauncher *launcher = nullptr;
    std::unique_ptr<QmlHarness> harness;
};

TEST_F(BrowserWebTest, APageLoadsIntoHistoryAndItsThemeColourIsReadWithoutABridge)
{
    const QString page = url("a.test", "/theme");
    ASSERT_TRUE(openScreen(page));
    ASSERT_TRUE(loadedInCurrentTab(page));
    // Neither the web channel nor a handler function exists in the page's world.
    ASSERT_TRUE(waitUntil(
        [&] { return BrowserTabManager::instance().currentTab()->title.value_or(QString()).startsWith(u'b'); },
        30'000));
    EXPECT_EQ(BrowserTabManager::instance().currentTab()->title, QStringLiteral("bridge:undefined:undefined"));
    ASSERT_TRUE(waitUntil([&] { return state()->hasThemeColor(); }, 30'000));
    // The colour is read with alpha first: #80112233 has alpha 0x80, which is 128, and 112233 as
    // its colour. Reading it in CSS order would give alpha 0x33.
    EXPECT_EQ(state()->barColor().alpha(), 128);
    // rgb() always reports an opaque alpha, so the mask drops that byte before comparing.
    EXPECT_EQ(state()->barColor().rgb() & 0xFFFFFF, 0x112233u);
    const std::vector<Json> history = BrowserStore::instance().loadHistory();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(BrowserStore::entryUrl(history[0]), page);
    // The display address leaves out the port that the loaded address carries.
    EXPECT_EQ(state()->currentDisplayUrl(), QStringLiteral("http://a.test/theme"));
}

TEST_F(BrowserWebTest, SwitchingTabsNeverReloadsAndTabsOutliveTheScreen)
{
    const QString a = url("a.test", "/plain");
    ASSERT_TRUE(openScreen(a));
    ASSERT_TRUE(loadedInCurrentTab(a));
    const QString b = url("b.test", "/plain");
    state()->openInNewTab(b);
    ASSERT_TRUE(loadedInCurrentTab(b));
    // Three switches, ending on the first tab; a view that was rebuilt or reloaded by any of them
    // would send another request.
    state()->selectTab(0);
    state()->selectTab(1);
    state()->selectTab(0);
    processEvents();
    // One request from each of the two tabs. Both hosts lead to the same server, so they add up
    // under one path.
    EXPECT_EQ(server.count(QStringLiteral("/plain")), 2);
    EXPECT_EQ(BrowserViewHost::instance().liveViews(), 2);
    // The screen goes and comes back (the window's engine stays, as in the program): the same
    // pages, still loaded.
    QObject *loader = harness->find(QStringLiteral("screenLoader"));
    // Unloading destroys the screen item with its state, while the tabs and views belong to
    // objects outside it. The null lookup below proves the screen is really gone before the views
    // are counted.
    loader->setProperty("active", false);
    processEvents();
    ASSERT_EQ(harness->find(QStringLiteral("screen")), nullptr);
    EXPECT_EQ(BrowserViewHost::instance().liveViews(), 2);
    // The Loader builds a new screen from this property. Emptied, it no longer hands the first
    // address to the returning screen, so any further request would be a reload.
    harness->root()->setProperty("initialUrl", QString());
    loader->setProperty("active", true);
    ASSERT_TRUE(waitUntil([&] { return state()->tabCount() == 2; }));
    // Still two: the returned screen took over the loaded views and fetched nothing.
    EXPECT_EQ(server.count(QStringLiteral("/plain")), 2);
}

TEST_F(BrowserWebTest, PagesStartNothingOutsideOnTheirOwnAndNeverPassEightTabs)
{
    // Pop-ups in a loop, scripted navigations to other schemes, a file: link; the title says when
    // the page has tried them all.
    server.addPage(QStringLiteral("/hostile"),
                   QStringLiteral(R"(<html><body><a id="f" href="file:///etc/passwd">f</a>
<script>
for (var i = 0; i < 20; i++) window.open('http://b.test:%1/plain?' + i);
setTimeout(function () { location.href = 'mailto:x@a.test'; }, 50);
setTimeout(function () { location.href = 'pellmar-test://open'; }, 100);
setTimeout(function () { location.href = 'file:///etc/passwd'; }, 150);
setTimeout(function () { document.getElementById('f').click(); }, 200);
setTimeout(function () { document.title = 'done'; }, 400);
</script></body></html>)")
                       .arg(server.port())
                       .toUtf8());
    // With this page in the first tab, seven of its twenty pop-ups can fill the eight places; the
    // rest have to be refused, which is what brings up the message checked below.
    const QString page = url("a.test", "/hostile");
    ASSERT_TRUE(openScreen(page));
    // The message bar's text stands for a few seconds only: keep every text it showed.
    QStringList messages;
    QObject::connect(state(), &BrowserScreenState::messageChanged, state(), [&] {
        if (!state()->message().isEmpty())
            messages.append(state()->message());
    });
    ASSERT_TRUE(waitUntil([&] { return state()->tabCount() == BrowserScreenState::kMaxTabs; }, 30'000));
    // The title is set at 400 ms, after the last attempt at 200 ms, so the checks below see the
    // outcome of all of them. The page's own tab is the first in the list.
    const bool finished = waitUntil(
        [&] { return BrowserTabManager::instance().tabs().front()->title == QStringLiteral("done"); }, 30'000);
    ASSERT_TRUE(finished)
        << BrowserTabManager::instance().tabs().front()->title.value_or(QStringLiteral("(none)")).toStdString();
    EXPECT_TRUE(waitUntil([&] { return messages.contains(QStringLiteral("Too many tabs open. Close a tab first")); }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(state()->tabCount(), BrowserScreenState::kMaxTabs);
    EXPECT_TRUE(launcher->launches.isEmpty());
    // The attempts raised no question to the user either.
    EXPECT_EQ(AlertService::instance().openCount(), 0);
    // The page is still at its own address, so the scripted navigations did not replace it.
    EXPECT_EQ(BrowserTabManager::instance().tabs().front()->url, page);
}

TEST_F(BrowserWebTest, AKilledRenderProcessIsRetriedInAFreshView)
{
    const QString page = url("a.test", "/plain");
    ASSERT_TRUE(openScreen(page));
    ASSERT_TRUE(loadedInCurrentTab(page));
    // Remembered before the kill; a different key later shows that the retry built a new view.
    const QString key = BrowserTabManager::instance().currentTab()->viewKey();
    const QList<pid_t> renderers = liveRenderers();
    ASSERT_FALSE(renderers.isEmpty());
    // Nothing here tells which process draws the page, so all of them are killed.
    for (const pid_t pid : renderers)
        ::kill(pid, SIGKILL); // the test's own child processes
    // The open count alone is not enough: the button must be on screen before it can be clicked.
    ASSERT_TRUE(waitUntil(
        [&] {
            return AlertService::instance().openCount() == 1 && harness->findVisible(QStringLiteral("alertButton_1"));
        },
        30'000));
    harness->click(harness->findVisible(QStringLiteral("alertButton_1"))); // Retry
    ASSERT_TRUE(waitUntil([&] { return BrowserTabManager::instance().currentTab()->viewKey() != key; }, 30'000));
    // The second request proves that the retry fetched the page again; the first was the load
    // before the kill.
    ASSERT_TRUE(
        waitUntil([&] { return server.count(QStringLiteral("/plain")) == 2 && !state()->currentLoading(); }, 30'000));
    EXPECT_EQ(state()->tabCount(), 1);
    EXPECT_EQ(BrowserViewHost::instance().liveViews(), 1);
}

TEST_F(BrowserWebTest, ClearingCookiesOfTheLastDayTakesEveryCookieOfEachVisitedHost)
{
    // The first cookie has no Domain and stays with the exact host. The second covers a.test and
    // its subdomains, and its path /deep keeps it from being sent to /set, so it shows up in the
    // store's list but not in requests to that page.
    server.addPage(QStringLiteral("/set"), "<html><body>set</body></html>", "text/html",
                   "Set-Cookie: plain=1; Path=/\r\nSet-Cookie: wide=1; Domain=a.test; Path=/deep\r\n");
    const QString a = url("a.test", "/set");
    ASSERT_TRUE(openScreen(a));
    ASSERT_TRUE(loadedInCurrentTab(a));
    // Only a.test is in the history: its subdomain's cookies go with it, b.test's stays.
    state()->loadInCurrentTab(url("www.a.test", "/set"));
    ASSERT_TRUE(loadedInCurrentTab(url("www.a.test", "/set")));
    // Taking the visit out of the history leaves its cookies in place; that difference is what the
    // clearing is tested on.
    BrowserStore::instance().removeHistoryEntry(url("www.a.test", "/set"));
    state()->openInNewTab(url("b.test", "/set"));
    ASSERT_TRUE(loadedInCurrentTab(url("b.test", "/set")));
    BrowserStore::instance().removeHistoryEntry(url("b.test", "/set"));
    auto *web = platform::channel<platform::WebViewChannel>(platform::names::kWebView);
    // Lists the store's cookies as name@domain, sorted because the store promises no order.
    auto domains = [&] {
        QStringList out;
        for (const QNetworkCookie &c : web->browserCookies())
            out.append(QString::fromUtf8(c.name()) + u'@' + c.domain());
        out.sort();
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return domains().size() == 4; }, 30'000)) << domains().join(u' ').toStdString();
    const std::optional<bool> ok = awaitTask(state()->clearBrowsingData(1, false, true, false), 30'000);
    ASSERT_TRUE(ok && *ok);
    // The store may report the removals after the task has ended, so the list is polled before the
    // final comparison.
    const bool settled = waitUntil([&] { return domains().size() == 1; }, 30'000);
    ASSERT_TRUE(settled) << domains().join(u' ').toStdString();
    EXPECT_EQ(domains(), QStringList{QStringLiteral("plain@b.test")});
}

TEST_F(BrowserWebTest, PageDialogsAreTitledWithThePagesHostAnsweredToThePageAndFindCountsMatches)
{
    // The page writes each answer into its title, so the test reads what the page was told.
    server.addPage(QStringLiteral("/ask"), R"(<html><head><title>asking</title></head><body>cat cat cat
<script>setTimeout(function () {
  var first = confirm('Sure?');
  document.title = 'first:' + first;
  // Later, so the renderer is not held in a dialog when the title goes out.
  setTimeout(function () { document.title = 'first:' + first + ' second:' + confirm('Again?'); }, 100);
}, 100);</script></body></html>)");
    const QString page = url("shop.test", "/ask");
    ASSERT_TRUE(openScreen(page));
    // Used before each of the two answers. Exactly one alert must be open, with its second button
    // visible, so a click cannot land on a dialog that is still missing.
    const auto dialogOpen = [&] {
        return waitUntil(
            [&] {
                return AlertService::instance().openCount() == 1
                    && harness->findVisible(QStringLiteral("alertButton_1"));
            },
            30'000);
    };
    // Empty when there is no current tab, so the polling can go on without a null check of its
    // own.
    const auto pageTitle = [] {
        const auto tab = BrowserTabManager::instance().currentTab();
        return tab ? tab->title.value_or(QString()) : QString();
    };
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(harness->findVisible(QStringLiteral("alertTitle"))->property("text").toString(),
              QStringLiteral("shop.test"));
    // Cancel must reach the page as false. The script goes on only once confirm() returns, so the
    // new title also shows that the page was released.
    harness->click(harness->findVisible(QStringLiteral("alertButton_0"))); // Cancel
    ASSERT_TRUE(waitUntil([&] { return pageTitle() == QStringLiteral("first:false"); }, 30'000))
        << pageTitle().toStdString();
    ASSERT_TRUE(dialogOpen());
    harness->click(harness->findVisible(QStringLiteral("alertButton_1"))); // Confirm
    ASSERT_TRUE(waitUntil([&] { return pageTitle() == QStringLiteral("first:false second:true"); }, 30'000))
        << pageTitle().toStdString();
    // The last dialog has to be gone before the find bar is tried.
    ASSERT_TRUE(waitUntil([&] { return AlertService::instance().openCount() == 0; }));

    state()->showFindBar();
    state()->onFindChanged(QStringLiteral("cat"));
    // The page's text holds "cat" three times; the search starts on the first match.
    ASSERT_TRUE(waitUntil([&] { return state()->findCounter() == QStringLiteral("1/3"); }, 30'000))
        << state()->findCounter().toStdString();
    // False moves forward here: from 1/3 to 2/3.
    state()->findNext(false);
    ASSERT_TRUE(waitUntil([&] { return state()->findCounter() == QStringLiteral("2/3"); }, 30'000));
    // A new word replaces the old search and its count; the page has no "dog".
    state()->onFindChanged(QStringLiteral("dog"));
    ASSERT_TRUE(waitUntil([&] { return state()->findCounter() == QStringLiteral("No results"); }, 30'000));
}

} // namespace
