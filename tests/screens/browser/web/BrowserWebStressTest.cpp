// SPDX-License-Identifier: GPL-3.0-or-later
// The browser under abuse, with real web views: render processes killed over and over across
// eight tabs, and a run of hostile pages. Long: labelled stress.
#include "../../../services/links/LinkTestSupport.h"
#include "../PageServer.h"
#include "../ProcessTree.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "platform/PlatformRegistry.h"
#include "screens/browser/BrowserScreenState.h"
#include "screens/browser/BrowserViewHost.h"
#include "shell/alerts/AlertService.h"

#include <QDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace pm;
using namespace pm::test;

namespace {

// Drives a BrowserScreen in a QML harness and watches it from three sides: the tab manager's
// state, the loopback server's pages and the /proc view of the engine's processes. A recording
// launcher stands in for the platform's, so anything a page manages to start outside shows up in
// its list. Both tests poll with waitUntil and call answerAlerts() inside the polled condition,
// because alerts may open at any moment while tabs recover or pages run. SetUp registers the
// launcher and the plain page before the screen loads; TearDown closes the tabs before the harness
// goes.
class BrowserWebStressTest : public AppTest {
protected:
    void SetUp() override
    {
        auto recording = std::make_unique<RecordingLauncher>();
        // The raw pointer is taken before ownership moves to the registry; moving the unique_ptr
        // leaves the object where it is, so the pointer stays good for the checks.
        launcher = recording.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("test"))
            .registerChannel(std::move(recording));
        AppTest::SetUp();
        server.addPage(QStringLiteral("/plain"), "<html><head><title>Plain</title></head><body>plain</body></html>");
        harness = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
        ASSERT_TRUE(harness->loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 1000; height: 800
    BrowserScreen { objectName: "screen"; anchors.fill: parent }
    AlertLayer { }
})")) << harness->errors().toStdString();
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
    BrowserScreenState *state() const
    {
        return qvariant_cast<BrowserScreenState *>(harness->find(QStringLiteral("screen"))->property("browserState"));
    }
    // True when no tab is loading, all stand at 100 and have a controller. With no tabs it is true
    // as well, so callers check the tab count separately.
    static bool allLoaded()
    {
        for (const auto &tab : BrowserTabManager::instance().tabs()) {
            if (tab->isLoading || tab->progress != 100 || !tab->controller)
                return false;
        }
        return true;
    }
    /// Answers every open alert with its last button (Retry, Confirm).
    void answerAlerts()
    {
        for (QQuickItem *panel : harness->findAll(QStringLiteral("alertPanel"))) {
            // A closing panel has had its answer but is still in the tree; clicking it again would
            // answer nothing new.
            if (!panel->isVisible() || panel->property("closing").toBool())
                continue;
            QQuickItem *last = nullptr;
            // Goes through the button indexes upwards and keeps the last visible one: with Cancel
            // at 0 and Retry at 1, it clicks 1.
            for (int i = 0; i < 3; ++i) {
                for (QQuickItem *b : harness->findAll(QStringLiteral("alertButton_%1").arg(i))) {
                    if (b->isVisible())
                        last = b;
                }
            }
            if (last)
                harness->click(last);
        }
    }

    PageServer server;
    RecordingLauncher *launcher = nullptr;
    std::unique_ptr<QmlHarness> harness;
};

TEST_F(BrowserWebStressTest, EightTabsRecoverFromAHundredRenderProcessKills)
{
    state()->loadInCurrentTab(server.url(QStringLiteral("/plain"), QStringLiteral("t0.test")));
    // The current tab already took t0.test, so the loop starts at 1 and fills the remaining tabs,
    // each on its own host.
    for (int i = 1; i < BrowserScreenState::kMaxTabs; ++i)
        state()->openInNewTab(server.url(QStringLiteral("/plain"), QStringLiteral("t%1.test").arg(i)));
    ASSERT_TRUE(waitUntil([] { return allLoaded(); }, 60'000));
    // The baseline is taken with all tabs loaded, so the check at the end compares like with like.
    const qint64 level = treeRss();
    for (int round = 0; round < 100; ++round) {
        // Read anew in each round, since the kill before it and the retries changed the set of
        // processes. The emptiness check also guards the modulo below: with three renderers, round
        // 7 kills index 1.
        const QList<pid_t> renderers = liveRenderers();
        ASSERT_FALSE(renderers.isEmpty()) << round << " of " << descendants().size() << " child processes";
        ::kill(renderers[round % renderers.size()], SIGKILL); // a child of this test
        // Wait for the crash to be noticed first. Right after the kill the tabs may still look
        // loaded with no alert open, and the recovery check below would pass at once.
        ASSERT_TRUE(waitUntil([] { return AlertService::instance().openCount() > 0; }, 30'000)) << "round " << round;
        // Every crashed tab asks; each is retried until all eight are back.
        const bool recovered = waitUntil(
            [&] {
                answerAlerts();
                return AlertService::instance().openCount() == 0 && allLoaded();
            },
            60'000);
        ASSERT_TRUE(recovered) << "round " << round;
        ASSERT_EQ(state()->tabCount(), BrowserScreenState::kMaxTabs);
    }
    EXPECT_EQ(BrowserViewHost::instance().liveViews(), BrowserScreenState::kMaxTabs);
    // The killed processes' memory goes back as their last views are retired.
    EXPECT_TRUE(waitUntil([&] { return treeRss() < level * 3 / 2; }, 30'000))
        << "memory after the kills: " << treeRss() << " against " << level;
}

TEST_F(BrowserWebStressTest, TwoHundredHostilePagesStartNothingAndStayWithinEightTabs)
{
    // Each page asks for twelve windows, more than the tab limit, and picks one scripted
    // navigation by its number: page 6 takes index 2, the file: address. There must be a single
    // arg() call: it fills the lowest marker, %1, while a second would take the %2F and %3A in the
    // intent address for markers.
    server.addPage(QStringLiteral("/hostile"),
                   QStringLiteral(R"HTML(<html><body>
<a id="j" href="javascript:void(0)">j</a><a id="f" href="file:///etc/passwd">f</a>
<script>
var n = Number(location.search.slice(1));
for (var i = 0; i < 12; i++) window.open('http://w.test:%1/plain?' + n + '-' + i);
setTimeout(function () {
  location.href = ['mailto:x@a.test', 'pellmar-test://open', 'file:///etc/passwd',
                   'intent://x#Intent;S.browser_fallback_url=file%3A%2F%2F%2Fetc;end'][n % 4];
}, 10);
setTimeout(function () {
  document.getElementById('j').click();
  document.getElementById('f').click();
}, 60);
// The title says when the page has tried everything.
setTimeout(function () { document.title = 'done ' + n; }, 200);
</script></body></html>)HTML")
                       .arg(server.port())
                       .toUtf8());
    for (int n = 0; n < 200; ++n) {
        // The page needs a current tab to load into.
        if (state()->tabCount() == 0)
            state()->openInNewTab(QStringLiteral("about:blank"));
        // Ten hosts take turns, and the query makes each address unique. The number comes back in
        // the title, so "done 6" cannot be mistaken for the end of page 5.
        const QString page = server.url(QStringLiteral("/hostile"), QStringLiteral("h%1.test").arg(n % 10)) + u'?'
            + QString::number(n);
        state()->loadInCurrentTab(page);
        const bool settled = waitUntil(
            [&] {
                answerAlerts();
                // The page's own tab: its pop-ups came after it.
                const auto &tabs = BrowserTabManager::instance().tabs();
                return !tabs.empty() && tabs.front()->title == QStringLiteral("done %1").arg(n);
            },
            60'000);
        ASSERT_TRUE(settled)
            << n << ": "
            << BrowserTabManager::instance().tabs().front()->title.value_or(QStringLiteral("(none)")).toStdString()
            << " at " << BrowserTabManager::instance().tabs().front()->url.toStdString();
        ASSERT_LE(state()->tabCount(), BrowserScreenState::kMaxTabs) << n;
        // The address is unchanged, so none of the scripted navigations moved the page's own tab.
        ASSERT_EQ(BrowserTabManager::instance().tabs().front()->url, page) << n;
        // Keep room for the next page's pop-ups to be refused again.
        while (state()->tabCount() > 1)
            ASSERT_TRUE(awaitVoid(state()->closeTab(BrowserTabManager::instance().tabs().back()), 30'000));
    }
    EXPECT_TRUE(launcher->launches.isEmpty());
}

} // namespace
