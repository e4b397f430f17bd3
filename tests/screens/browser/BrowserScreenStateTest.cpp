// SPDX-License-Identifier: GPL-3.0-or-later
// The browser screen's state over the real tab manager, store and preferences, with recording
// stand-ins for the web views, the web engine's browser side, dialogs and the launcher.
#include "AwaitTask.h"
#include "BrowserFakes.h"
#include "PageServer.h"
#include "TestApp.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "platform/ClipboardChannel.h"
#include "platform/PlatformRegistry.h"
#include "screens/browser/BrowserViewHost.h"
#include "services/browser/BrowserStore.h"
#include "services/links/DomainTrust.h"
#include "services/settings/SettingsStore.h"

#include <QDir>
#include <QFile>

using namespace pm;
using namespace pm::test;

namespace {

/// Whether a line the logger kept names the text in its message or its error.
bool logged(const QString &text)
{
    // Searches only the entries the logger still holds, so tests that look for a particular
    // failure clear the list first; otherwise an older line could satisfy the check.
    const QList<LogEntry> entries = appLogger().recent();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const LogEntry &e) { return e.message.contains(text) || e.error.contains(text); });
}

// The tabs live in the BrowserTabManager singleton and not in the screen, so a test can unmount
// the screen and mount another over the same tabs. The fake web view and the dialog script record
// what the screen does to the outside.
class BrowserScreenStateTest : public AppTest {
protected:
    void SetUp() override
    {
        // The plain pointer is taken before the move because the unique_ptr is empty afterwards.
        // The registry then owns the fake, and fakeWeb only observes it. Registration comes ahead
        // of the base SetUp, so the channel is already in place when that runs.
        auto web = std::make_unique<FakeWebView>();
        fakeWeb = web.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("test"))
            .registerChannel(std::move(web));
        AppTest::SetUp();
    }
    void TearDown() override
    {
        // The screen goes first, while the controllers it was given still exist, and the base
        // class tears down only after both are gone.
        screen.reset();
        controllers.clear();
        AppTest::TearDown();
    }
    /// A mounted screen, started, as the router builds it.
    BrowserScreenState &open(const QString &initialUrl = {})
    {
        // Assigning the new screen alone would build it while the old one still lives. Resetting
        // first makes sure two screens never share the tab manager.
        screen.reset();
        screen = std::make_unique<BrowserScreenState>(script.ports());
        // The address has to be set before start(), which is what opens it or switches to its tab.
        screen->setInitialUrl(initialUrl);
        screen->start();
        return *screen;
    }
    /// The current tab's view comes up.
    FakeController &attach(int index = -1)
    {
        // An index of -1 picks the current tab. The screen must be open already, since at() throws
        // when there is no such tab.
        const auto &tabs = BrowserTabManager::instance().tabs();
        const auto &tab = tabs.at(size_t(index < 0 ? BrowserTabManager::instance().currentIndex() : index));
        // Each controller has its own allocation, so references returned earlier stay valid when
        // the vector grows.
        controllers.push_back(std::make_unique<FakeController>());
        // The view key goes along with the tab id because a tab can get a new view after a crash:
        // the id stays and the key changes.
        screen->setTabController(tab->id(), tab->viewKey(), controllers.back().get());
        return *controllers.back();
    }
    static std::shared_ptr<BrowserTab> tab(int index) { return BrowserTabManager::instance().tabs().at(size_t(index)); }
    static QStringList historyUrls()
    {
        QStringList out;
        for (const Json &e : BrowserStore::instance().loadHistory())
            out.append(BrowserStore::entryUrl(e));
        return out;
    }
    void loaded(int tabId, const QString &url, const QString &title = {})
    {
        // A load is two reports: a start at progress 0 without a title, then an end at 100. A
        // missing title is passed as an invalid QVariant, meaning nothing was reported, which
        // differs from an empty title.
        screen->onTabStateChanged(tabId, QVariant(), url, true, 0, false);
        screen->onTabStateChanged(tabId, title.isEmpty() ? QVariant() : QVariant(title), url, false, 100, false);
    }

    FakeWebView *fakeWeb = nullptr;
    // Declared before screen and therefore destroyed after it, which the ports need because they
    // point into this object.
    DialogScript script;
    std::unique_ptr<BrowserScreenState> screen;
    // Declared after screen, so default destruction would free these first. TearDown resets the
    // screen explicitly to avoid that order.
    std::vector<std::unique_ptr<FakeController>> controllers;
};

TEST_F(BrowserScreenStateTest, StartOpensPrefixesAndSwitchesToAnExactMatch)
{
    open();
    ASSERT_EQ(screen->tabCount(), 1);
    EXPECT_EQ(screen->currentUrl(), QStringLiteral("about:blank"));
    screen->openInNewTab(QStringLiteral("a.test/x"));
    EXPECT_EQ(screen->currentUrl(), QStringLiteral("http://a.test/x"));
    // Moves away from the matching tab, so that finding index 1 current later proves a switch took
    // place.
    screen->selectTab(0);
    // Opened again with the same address: that tab, not a second one.
    open(QStringLiteral(" a.test/x "));
    EXPECT_EQ(screen->tabCount(), 2);
    EXPECT_EQ(screen->currentIndex(), 1);
    // Tabs live on while no screen is mounted.
    screen.reset();
    EXPECT_EQ(BrowserTabManager::instance().tabs().size(), 2u);
}

TEST_F(BrowserScreenStateTest, HistoryHasOneEntryPerAddressChange)
{
    open();
    const int id = screen->currentTabId();
    // Loading the blank page leaves no history entry, as the list checked below shows.
    loaded(id, QStringLiteral("about:blank"));
    loaded(id, QStringLiteral("http://a.test/"), QStringLiteral("A"));
    loaded(id, QStringLiteral("http://a.test/")); // a reload of the same address
    // The empty address means that only the title changed: the tab is renamed and no entry is
    // added.
    screen->onTabStateChanged(id, QStringLiteral("A, retitled"), {}, false, 100, false);
    loaded(id, QStringLiteral("http://b.test/"));
    EXPECT_EQ(historyUrls(), (QStringList{QStringLiteral("http://b.test/"), QStringLiteral("http://a.test/")}));
    // The load of b.test reported no title, so the earlier one is still there; an invalid title
    // must not erase it.
    EXPECT_EQ(tab(0)->title, QStringLiteral("A, retitled"));
    // A tab opened with its address records it when its first load ends, and only then.
    screen->openInNewTab(QStringLiteral("http://c.test/"));
    const int opened = screen->currentTabId();
    loaded(opened, QStringLiteral("http://c.test/"), QStringLiteral("C"));
    loaded(opened, QStringLiteral("http://c.test/"));
    EXPECT_EQ(historyUrls(),
              (QStringList{QStringLiteral("http://c.test/"), QStringLiteral("http://b.test/"),
                           QStringLiteral("http://a.test/")}));
    screen->selectTab(0);
    // A failure keeps the progress and shows the error; the next start clears it.
    screen->onTabStateChanged(id, QVariant(), {}, true, 40, false);
    // The error text arrives between the start and the end of the load, and the end report then
    // carries the failure flag. The text must survive that last report.
    screen->onTabLoadError(id, QStringLiteral("net::ERR_NAME_NOT_RESOLVED"));
    screen->onTabStateChanged(id, QVariant(), {}, false, 40, true);
    EXPECT_TRUE(screen->currentHasError());
    EXPECT_EQ(tab(0)->progress, 40);
    screen->onTabStateChanged(id, QVariant(), {}, true, 0, false);
    EXPECT_FALSE(screen->currentHasError());
    EXPECT_TRUE(screen->currentErrorText().isEmpty());
}

TEST_F(BrowserScreenStateTest, TheNinthTabIsRefusedFromEveryWay)
{
    open();
    // Starts at 1 because open() has already made one tab, which brings the total to exactly
    // kMaxTabs.
    for (int i = 1; i < BrowserScreenState::kMaxTabs; ++i)
        screen->openInNewTab(QStringLiteral("http://t%1.test/").arg(i));
    ASSERT_EQ(screen->tabCount(), 8);
    screen->openInNewTab(QStringLiteral("about:blank"));
    // A window opened by a page takes a different route from the user's own new tab, and the same
    // limit has to hold on both.
    screen->onTabNewWindow(QStringLiteral("http://popup.test/"));
    EXPECT_EQ(screen->tabCount(), 8);
    EXPECT_EQ(screen->message(), QStringLiteral("Too many tabs open. Close a tab first"));
    // The message clears itself after kMessageMs; the fake clock gets there without a real wait.
    advance(BrowserScreenState::kMessageMs);
    EXPECT_TRUE(screen->message().isEmpty());
}

// Back undoes one thing at a time: address editing first, then the find bar, then a step in the
// page's history, then closing the tab if others remain. Only when none of these applies does
// handleBack return false and let the screen be left.
TEST_F(BrowserScreenStateTest, BackHandlingTable)
{
    open();
    FakeController &first = attach();
    screen->beginEditing();
    EXPECT_TRUE(screen->handleBack());
    EXPECT_FALSE(screen->addressBar()->isEditing());

    loaded(screen->currentTabId(), QStringLiteral("http://a.test/"));
    screen->showFindBar();
    EXPECT_TRUE(screen->handleBack());
    EXPECT_FALSE(screen->findBarVisible());
    // Hiding the bar must also reach the view, or the page would keep its search marks.
    EXPECT_EQ(first.calls.last(), QStringLiteral("clearFind"));

    first.canGoBack = true;
    EXPECT_TRUE(screen->handleBack());
    EXPECT_EQ(first.calls.last(), QStringLiteral("goBack"));

    // One tab that cannot go back: the screen is left, the tab stays.
    first.canGoBack = false;
    EXPECT_FALSE(screen->handleBack());
    EXPECT_TRUE(screen->canLeave());
    EXPECT_EQ(screen->tabCount(), 1);

    // The single tab from above is still there, so the two new ones make three. Back on the third
    // closes it and returns to b.test.
    open();
    screen->openInNewTab(QStringLiteral("http://b.test/"));
    screen->openInNewTab(QStringLiteral("http://c.test/"));
    EXPECT_TRUE(screen->handleBack());
    // handleBack returns before the tab is gone, so the test waits for the count to drop.
    ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 2; }));
    EXPECT_EQ(screen->currentUrl(), QStringLiteral("http://b.test/"));
}

TEST_F(BrowserScreenStateTest, ClosingTheLastTabLeavesAndTheNextOpeningIsBlank)
{
    open(QStringLiteral("http://a.test/"));
    ASSERT_TRUE(awaitVoid(screen->closeTab(tab(0))));
    EXPECT_TRUE(screen->canLeave());
    open();
    EXPECT_EQ(screen->tabCount(), 1);
    EXPECT_EQ(screen->currentUrl(), QStringLiteral("about:blank"));
}

TEST_F(BrowserScreenStateTest, FindCounterFollowsOnlyTheCurrentTab)
{
    open(QStringLiteral("http://a.test/"));
    // This view belongs to the background tab and is kept to show at the end that no find call
    // ever reached it.
    FakeController &view = attach();
    const int first = screen->currentTabId();
    screen->openInNewTab(QStringLiteral("http://b.test/"));
    FakeController &second = attach();
    screen->showFindBar();
    screen->onFindChanged(QStringLiteral("cat"));
    EXPECT_EQ(second.calls.last(), QStringLiteral("find cat"));
    // The counter stays empty until the view reports a result; the search text alone does not fill
    // it.
    EXPECT_TRUE(screen->findCounter().isEmpty());
    // The reported match index starts at 0 and the counter at 1, so index 1 of 3 reads "2/3".
    screen->onTabFindResult(screen->currentTabId(), 1, 3, true);
    EXPECT_EQ(screen->findCounter(), QStringLiteral("2/3"));
    screen->onTabFindResult(first, 0, 9, true); // not the current tab
    EXPECT_EQ(screen->findCounter(), QStringLiteral("2/3"));
    screen->findNext(true);
    EXPECT_EQ(second.calls.last(), QStringLiteral("find cat back"));
    screen->onTabFindResult(screen->currentTabId(), 0, 0, true);
    EXPECT_EQ(screen->findCounter(), QStringLiteral("No results"));
    // Emptying the text is not the same as finding nothing: the counter goes blank instead of
    // saying "No results", and the view is told to clear its search.
    screen->onFindChanged(QString());
    EXPECT_TRUE(screen->findCounter().isEmpty());
    EXPECT_EQ(second.calls.last(), QStringLiteral("clearFind"));
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST_F(BrowserScreenStateTest, BookmarkTwiceAddsThenRemoves)
{
    open(QStringLiteral("http://a.test/"));
    ASSERT_TRUE(awaitVoid(screen->toggleBookmark()));
    EXPECT_TRUE(screen->bookmarked());
    EXPECT_EQ(screen->message(), QStringLiteral("Bookmark added"));
    ASSERT_TRUE(awaitVoid(screen->toggleBookmark()));
    EXPECT_FALSE(screen->bookmarked());
    EXPECT_EQ(screen->message(), QStringLiteral("Bookmark removed"));
    EXPECT_TRUE(BrowserStore::instance().loadBookmarks().empty());
    // The start page has nothing to bookmark.
    screen->openInNewTab(QStringLiteral("about:blank"));
    // The toggle still completes on the start page; it just stores nothing.
    ASSERT_TRUE(awaitVoid(screen->toggleBookmark()));
    EXPECT_TRUE(BrowserStore::instance().loadBookmarks().empty());
}

TEST_F(BrowserScreenStateTest, OnlyOpenAnywayMarksTrustsAndOpens)
{
    open(QStringLiteral("https://a.test/page"));
    const QString url = QStringLiteral("https://a.test/page");
    for (const QVariant &answer : {QVariant(false), QVariant()}) { // Cancel, dismissed
        // Each round replaces the queue with a single answer, and both a false and an invalid
        // answer must count as a refusal: no launch, no mark.
        script.answers = {answer};
        ASSERT_TRUE(awaitVoid(screen->toggleAlwaysExternal(url)));
    }
    EXPECT_TRUE(script.launched.isEmpty());
    EXPECT_FALSE(BrowserStore::instance().isAlwaysExternal(QStringLiteral("a.test")));
    EXPECT_EQ(script.shown.first().title, QStringLiteral("Open in external browser?"));

    script.answers = {true};
    ASSERT_TRUE(awaitVoid(screen->toggleAlwaysExternal(url)));
    EXPECT_TRUE(BrowserStore::instance().isAlwaysExternal(QStringLiteral("a.test")));
    EXPECT_TRUE(DomainTrust::instance().trustedDomainPatterns().contains(QStringLiteral("a.test/*")));
    ASSERT_EQ(script.launched.size(), 1);
    EXPECT_EQ(script.launched[0].first, QUrl(url));
    EXPECT_TRUE(script.launched[0].second);

    // A marked host: confirming removes the mark, and the page still opens.
    script.answers = {true};
    ASSERT_TRUE(awaitVoid(screen->toggleAlwaysExternal(url)));
    EXPECT_EQ(script.shown.last().title, QStringLiteral("Stop opening externally?"));
    EXPECT_FALSE(BrowserStore::instance().isAlwaysExternal(QStringLiteral("a.test")));
    // The second launch comes from the confirmation that removed the mark: both directions of the
    // toggle open the page.
    EXPECT_EQ(script.launched.size(), 2);

    // No host: straight out, no dialog; a failed launch says so.
    const qsizetype dialogs = script.shown.size();
    script.launchWorks = false;
    ASSERT_TRUE(awaitVoid(screen->toggleAlwaysExternal(QStringLiteral("mailto:x@a.test"))));
    EXPECT_EQ(script.shown.size(), dialogs);
    EXPECT_EQ(screen->message(), QStringLiteral("No app found to open this link"));
}

TEST_F(BrowserScreenStateTest, APagesOtherSchemeLinkAsksNamingHostAndTarget)
{
    open(QStringLiteral("https://shop.test/"));
    const int id = screen->currentTabId();
    // Refuses the first link and accepts the second. The single launch seen below therefore
    // belongs to the second, and the refusal launched nothing.
    script.answers = {false, true};
    screen->onTabExternalLink(id, QStringLiteral("mailto:sales@shop.test"), QStringLiteral("https://shop.test/page"));
    ASSERT_TRUE(waitUntil([&] { return script.shown.size() == 1; }));
    EXPECT_EQ(script.shown[0].title, QStringLiteral("shop.test wants to open another app"));
    EXPECT_TRUE(script.shown[0].message.contains(QStringLiteral("mailto:sales@shop.test")));
    // The same link from the same page asks again, so an earlier refusal is not remembered.
    screen->onTabExternalLink(id, QStringLiteral("mailto:sales@shop.test"), QStringLiteral("https://shop.test/page"));
    ASSERT_TRUE(waitUntil([&] { return script.launched.size() == 1; }));
    EXPECT_FALSE(script.launched[0].second); // the system's handler for the scheme
    // Local files and scripts never go out, not even after a click.
    screen->onTabExternalLink(id, QStringLiteral("file:///etc/passwd"), QStringLiteral("https://shop.test/"));
    // There is no event to wait for when nothing should happen, so pending events are run to give
    // a wrong dialog its chance to show up before the count is checked.
    processEvents();
    EXPECT_EQ(script.shown.size(), 2);
}

TEST_F(BrowserScreenStateTest, TypedAndHandedFileAddressesAreRefused)
{
    open(QStringLiteral("file:///etc/passwd"));
    // A refused initial address still leaves a usable screen, with the blank page in its place.
    EXPECT_EQ(screen->currentUrl(), QStringLiteral("about:blank"));
    FakeController &view = attach();
    screen->loadInCurrentTab(QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_EQ(screen->message(), QStringLiteral("Local files cannot be opened in the browser"));
    screen->loadInCurrentTab(QStringLiteral("a.test"));
    // Comparing the whole list also proves that the file address never reached the view.
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("load http://a.test")});
}

TEST_F(BrowserScreenStateTest, ClearingCookiesByRangeTakesEveryCookieOfEachVisitedHost)
{
    open();
    const qint64 now = clock().nowMs();
    BrowserStore::instance().addHistoryEntry(QStringLiteral("https://old.test/"), QStringLiteral("old"));
    // Puts three days between the visits, so that old.test falls outside the range cleared first
    // and a.test inside it.
    advance(3 * 24 * 3600 * 1000LL);
    BrowserStore::instance().addHistoryEntry(QStringLiteral("http://a.test/x"), QStringLiteral("a"));
    ASSERT_GT(clock().nowMs(), now);
    // Path and secure flag vary so that a match on the host alone is seen to take cookies whatever
    // their other attributes are.
    auto cookie = [](const char *name, const char *domain, const char *path, bool secure) {
        QNetworkCookie c(name, "v");
        c.setDomain(QString::fromLatin1(domain));
        c.setPath(QString::fromLatin1(path));
        c.setSecure(secure);
        return c;
    };
    fakeWeb->cookies = {cookie("s", "a.test", "/", false), cookie("t", ".a.test", "/deep/path", true),
                        cookie("u", "www.a.test", "/", false), cookie("v", "evila.test", "/", false),
                        cookie("w", "old.test", "/", false)};
    // The flags ask for history, cookies and cache in that order. The hosts come from the very
    // history being cleared, so they have to be collected before its entries are removed.
    const std::optional<bool> ok = awaitTask(screen->clearBrowsingData(1, true, true, false));
    ASSERT_TRUE(ok && *ok);
    EXPECT_EQ(fakeWeb->deleted,
              (QStringList{QStringLiteral("s@a.test"), QStringLiteral("t@.a.test"), QStringLiteral("u@www.a.test")}));
    EXPECT_EQ(historyUrls(), QStringList{QStringLiteral("https://old.test/")});
    EXPECT_EQ(screen->message(), QStringLiteral("Browsing data cleared"));
    EXPECT_EQ(fakeWeb->cacheCleared, 0);

    // All time: every cookie, whatever the history holds.
    ASSERT_TRUE(awaitTask(screen->clearBrowsingData(3, false, true, true)).value_or(false));
    // Clearing for all time uses the one bulk call instead of deleting cookie by cookie, which
    // also reaches hosts that history does not list.
    EXPECT_EQ(fakeWeb->deletedAll, 1);
    EXPECT_EQ(fakeWeb->cacheCleared, 1);

    // A failing step is reported as such, and the others still run.
    fakeWeb->storeBroken = true;
    appLogger().clearRecent();
    // An empty result, from a task that did not finish, becomes true here and fails the assertion,
    // so it cannot pass for the expected false.
    ASSERT_FALSE(awaitTask(screen->clearBrowsingData(3, true, true, false)).value_or(true));
    EXPECT_EQ(screen->message(), QStringLiteral("Some browsing data could not be cleared"));
    // History is gone although the cookie step failed: one failure must not stop the rest of the
    // run.
    EXPECT_TRUE(historyUrls().isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("Failed to clear cookies")));
}

TEST_F(BrowserScreenStateTest, AChangedUserAgentReloadsEachOpenTabOnce)
{
    open(QStringLiteral("http://a.test/"));
    FakeController &a = attach();
    screen->openInNewTab(QStringLiteral("http://b.test/"));
    FakeController &b = attach();
    // The agent was set once when the screen started; opening a second tab did not set it again.
    ASSERT_EQ(fakeWeb->agents.size(), 1);
    // The engine's own agent is the base: "; wv" is taken out and the app's name and version are
    // appended.
    EXPECT_TRUE(fakeWeb->agents[0].startsWith(QStringLiteral("Mozilla/5.0 (X11; Linux) Engine/1 Pellmar/")));
    EXPECT_TRUE(a.calls.isEmpty());
    open(); // no change: nothing reloads
    EXPECT_TRUE(a.calls.isEmpty());
    SettingsStore::instance().setValue(QStringLiteral("browserUserAgent"), QStringLiteral("  Custom/1\r\nX: y  "));
    open();
    // Outer spaces are trimmed and the line break is removed, which joins the two parts into
    // "Custom/1X: y". Left in, the break would let the rest read as a separate header line.
    EXPECT_EQ(fakeWeb->agents.last(), QStringLiteral("Custom/1X: y"));
    // Both tabs reload, the background one included, because each page was loaded under the old
    // agent.
    EXPECT_EQ(a.calls, QStringList{QStringLiteral("reload")});
    EXPECT_EQ(b.calls, QStringList{QStringLiteral("reload")});
    open();
    // The agent is now the same as at the previous start, so mounting the screen again must not
    // repeat the reload.
    EXPECT_EQ(a.calls.size(), 1);
}

TEST_F(BrowserScreenStateTest, ACrashedPageIsRetriedWithANewViewOrClosed)
{
    open(QStringLiteral("http://a.test/"));
    attach();
    screen->openInNewTab(QStringLiteral("http://b.test/"));
    attach();
    // Remembered because a retry keeps the tab and its id and changes only this key, which makes
    // the key the sign that a new view is wanted.
    const QString key = tab(1)->viewKey();
    script.answers = {true};
    screen->onTabCrashed(tab(1)->id());
    ASSERT_TRUE(waitUntil([&] { return tab(1)->viewKey() != key; }));
    EXPECT_EQ(script.shown[0].title, QStringLiteral("Page crashed"));
    // The dead view's controller is dropped, and the tab has none until a new view attaches. The
    // address stays, so the new view knows what to load.
    EXPECT_EQ(tab(1)->controller, nullptr);
    EXPECT_EQ(tab(1)->url, QStringLiteral("http://b.test/"));
    script.answers = {QVariant()}; // dismissed: the tab closes
    screen->onTabCrashed(tab(1)->id());
    ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 1; }));
}

TEST_F(BrowserScreenStateTest, LongPressesOpenTheMatchingActions)
{
    open(QStringLiteral("http://a.test/"));
    // One answer for each of the two dialogs below: the link goes to a new tab, the image address
    // to the launcher.
    script.answers = {QStringLiteral("newtab"), QStringLiteral("external")};
    screen->onTabLongPress(7, QStringLiteral("http://b.test/"));
    ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 2; }));
    screen->onTabLongPress(5, QStringLiteral("http://a.test/cat.png"));
    ASSERT_TRUE(waitUntil([&] { return script.launched.size() == 1; }));
    EXPECT_EQ(script.launched[0].first, QUrl(QStringLiteral("http://a.test/cat.png")));
    screen->onTabLongPress(2, QStringLiteral("x"));
    screen->onTabLongPress(7, QString());
    processEvents();
    // The last two presses, one of another type and one without an address, opened no dialog, so
    // the count stays at the two from before.
    EXPECT_EQ(script.shown.size(), 2);
}

TEST_F(BrowserScreenStateTest, OnlyWebDownloadsAreOfferedToTheExternalBrowser)
{
    open(QStringLiteral("http://a.test/"));
    screen->onTabDownload(QStringLiteral("data:text/plain,hi"));
    // Runs whatever the call may have queued, so an unwanted dialog would be recorded before the
    // check.
    processEvents();
    EXPECT_TRUE(script.shown.isEmpty());
    script.answers = {true};
    screen->onTabDownload(QStringLiteral("https://a.test/file.zip"));
    ASSERT_TRUE(waitUntil([&] { return script.launched.size() == 1; }));
    EXPECT_EQ(script.shown[0].title, QStringLiteral("Download"));
}

// Uses the real clock because the image comes from PageServer over a real connection, which takes
// real time that advancing a fake clock would not provide.
class BrowserImageDownloadTest : public BrowserScreenStateTest {
protected:
    bool useFakeClock() const override { return false; }
};

TEST_F(BrowserImageDownloadTest, AnImageIsStreamedPrivatelyAndOfferedToTheSaveDialog)
{
    PageServer server;
    // The length is given explicitly, and the data holds line break bytes, so the comparison after
    // saving catches any change made by text handling.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(1000, 'x');
    // The path has no extension. The name cat.png used further down therefore takes its ending
    // from the image/png type.
    server.addPage(QStringLiteral("/img/cat"), png, "image/png");
    // Ten bytes over the limit, just enough to be refused.
    server.addPage(QStringLiteral("/big.png"), QByteArray(BrowserScreenState::kMaxImageBytes + 10, 'x'), "image/png");
    open(QStringLiteral("http://a.test/"));
    const QString target = QDir(homePath()).filePath(QStringLiteral("saved.png"));
    script.savePath = target;
    ASSERT_TRUE(awaitVoid(screen->downloadImage(server.url(QStringLiteral("/img/cat"))), 20'000));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), png);
    EXPECT_EQ(screen->message(), QStringLiteral("Image saved"));
    // Nobody else may read or plant files in the download folder.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masks out the owner's bits, so only access for the group and for others has to be absent.
    EXPECT_EQ(QFileInfo(BrowserScreenState::privateDownloadDir()).permissions() & others, QFileDevice::Permissions());
    // The download sends the same adjusted agent as the browser's pages, so the server sees one
    // client for both.
    EXPECT_TRUE(server.lastRequest().contains("User-Agent: Mozilla/5.0 (X11; Linux) Engine/1 Pellmar/"));

    // A link planted where the file goes is never written through.
    const QString planted = QDir(BrowserScreenState::privateDownloadDir()).filePath(QStringLiteral("cat.png"));
    const QString victim = QDir(homePath()).filePath(QStringLiteral("victim"));
    QFile(victim).open(QIODevice::WriteOnly);
    // Placed under exactly the name the next download would use, so writing without checking would
    // follow the link.
    ASSERT_TRUE(QFile::link(victim, planted));
    ASSERT_TRUE(awaitVoid(screen->downloadImage(server.url(QStringLiteral("/img/cat"))), 20'000));
    // The victim was created empty. A write through the link would have left the 1008 image bytes
    // in it.
    EXPECT_EQ(QFileInfo(victim).size(), 0);

    // Drops older lines, so the two log checks below can only be met by the failures in this loop.
    appLogger().clearRecent();
    // The first path was never added to the server and the second is over the size limit. The user
    // sees the same message for both; only the log tells the causes apart.
    for (const QString &path : {QStringLiteral("/missing.png"), QStringLiteral("/big.png")}) {
        ASSERT_TRUE(awaitVoid(screen->downloadImage(server.url(path)), 20'000));
        EXPECT_EQ(screen->message(), QStringLiteral("Failed to download image")) << path.toStdString();
    }
    EXPECT_TRUE(logged(QStringLiteral("HTTP 404")));
    EXPECT_TRUE(logged(QStringLiteral("50 MiB")));
    // A local file address ends in the same failure message instead of being read and offered for
    // saving.
    ASSERT_TRUE(awaitVoid(screen->downloadImage(QStringLiteral("file:///etc/passwd"))));
    EXPECT_EQ(screen->message(), QStringLiteral("Failed to download image"));
}

} // namespace

#include "BrowserScreenStateTest.moc"
