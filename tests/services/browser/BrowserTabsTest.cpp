// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/browser/BrowserTabs.h"

#include "AwaitTask.h"
#include "TestApp.h"

#include "core/Service.h"

#include <QPointer>

#include <map>
#include <tuple>

using namespace pm;

namespace {

/// Handles that note their release, in order.
struct ReleaseLog {
    // Filled in the order in which release() ran, so tests can compare it with strip order as well
    // as count entries.
    QStringList released;
    int made = 0;
};

// Handle whose release() leaves a trace in a log shared with the fixture. Ownership is shared so
// that an entry can still be read after the tab and its handle are gone.
class RecordingKeepAlive : public KeepAliveHandle {
public:
    RecordingKeepAlive(std::shared_ptr<ReleaseLog> log, QString id) : m_log(std::move(log)), m_id(std::move(id)) {}
    [[nodiscard]] QString id() const override { return m_id; }
    QCoro::Task<void> release() override
    {
        m_log->released.append(m_id);
        co_return;
    }

private:
    std::shared_ptr<ReleaseLog> m_log;
    QString m_id;
};

class BrowserTabsTest : public test::AppTest {
protected:
    std::shared_ptr<ReleaseLog> log = std::make_shared<ReleaseLog>();
    BrowserTabManager &tabs() { return BrowserTabManager::instance(); }

    void SetUp() override
    {
        AppTest::SetUp();
        // The base set-up has to run first, and the factory has to be in place before a test adds
        // a tab, or that tab would carry a handle the log knows nothing about. The lambda holds
        // its own copy of the shared pointer. The postfix increment makes the first id "h0", the
        // next "h1".
        tabs().setKeepAliveFactory(
            [log = log] { return std::make_unique<RecordingKeepAlive>(log, QStringLiteral("h%1").arg(log->made++)); });
    }
    QStringList urls()
    {
        QStringList out;
        for (const auto &t : tabs().tabs())
            out.append(t->url);
        return out;
    }
    // Appends to whatever is open, so callers start from an empty strip; otherwise the given index
    // would not point into A, B, C.
    void openThree(int current)
    {
        for (const char *u : {"A", "B", "C"})
            tabs().addTab(QString::fromLatin1(u));
        tabs().setCurrentIndex(current);
    }
};

} // namespace

TEST_F(BrowserTabsTest, ClosingATabKeepsTheRightTabCurrent)
{
    struct Case {
        const char *name;
        int current;
        int close;
        QStringList left;
        int currentAfter;
        QStringList released;
    };
    // Closing below the current index lowers it by one (2 becomes 1). Closing the current tab
    // keeps the index unless it falls off the end: 1 stays 1, while 2 with two tabs left becomes
    // 1. An index outside 0 to 2 closes nothing.
    const Case cases[] = {
        {"before the current one", 2, 0, {"B", "C"}, 1, {"A"}}, // C stays current
        {"the current last one", 2, 2, {"A", "B"}, 1, {"C"}},   // B, the new last
        {"the current middle one", 1, 1, {"A", "C"}, 1, {"B"}}, // C moved into its place
        {"after the current one", 0, 2, {"A", "B"}, 0, {"C"}},
        {"at the count", 2, 3, {"A", "B", "C"}, 2, {}},
        {"negative", 2, -1, {"A", "B", "C"}, 2, {}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(test::awaitVoid(tabs().closeAll()));
        openThree(c.current);
        // Handle numbers go on growing from round to round, so ids are mapped to the tab names a
        // table row can state. The map is built before the close, while the tab is still in the
        // strip.
        std::map<QString, QString> handleOf;
        for (const auto &t : tabs().tabs())
            handleOf[t->keepAlive().id()] = t->url;
        // The closeAll() at the top of the round released the previous round's handles; without
        // this they would count as released here.
        log->released.clear();

        // A QPointer turns null when its object is destroyed, which makes disposal visible. The
        // range check keeps at() from being called with 3 or -1.
        QPointer<TabProgress> progress = c.close >= 0 && c.close < 3
            ? tabs().tabs().at(size_t(c.close))->progressNotifier()
            : nullptr;
        ASSERT_TRUE(test::awaitVoid(tabs().closeTabAt(c.close))) << c.name;
        EXPECT_EQ(urls(), c.left) << c.name;
        EXPECT_EQ(tabs().currentIndex(), c.currentAfter) << c.name;
        QStringList releasedTabs;
        for (const QString &h : log->released)
            releasedTabs.append(handleOf[h]);
        EXPECT_EQ(releasedTabs, c.released) << c.name;
        // For rows that close nothing the pointer was null from the start, so checking it would
        // prove nothing.
        if (!c.released.isEmpty()) {
            EXPECT_TRUE(progress.isNull()) << c.name; // disposed with the tab
        }
    }
}

TEST_F(BrowserTabsTest, ClosingTheOnlyTabAndClosingAllLeaveIndexZeroAndIdsNeverRepeat)
{
    auto only = tabs().addTab(QStringLiteral("about:blank"));
    EXPECT_EQ(only->id(), 0);
    ASSERT_TRUE(test::awaitVoid(tabs().closeTabAt(0)));
    EXPECT_TRUE(tabs().isEmpty());
    EXPECT_EQ(tabs().currentIndex(), 0);
    EXPECT_EQ(tabs().currentTab(), nullptr);

    openThree(1);
    // Read before closeAll(), since afterwards there are no tabs left to ask.
    const QStringList handles = {tabs().tabs()[0]->keepAlive().id(), tabs().tabs()[1]->keepAlive().id(),
                                 tabs().tabs()[2]->keepAlive().id()};
    log->released.clear();
    ASSERT_TRUE(test::awaitVoid(tabs().closeAll()));
    EXPECT_TRUE(tabs().isEmpty());
    EXPECT_EQ(tabs().currentIndex(), 0);
    EXPECT_EQ(log->released, handles); // in strip order, web view or not

    auto next = tabs().addTab(QStringLiteral("https://x.test/"));
    // The first tab had id 0 and the three after it took 1 to 3. Emptying the strip does not
    // restart the count.
    EXPECT_EQ(next->id(), 4);
    EXPECT_EQ(next->viewKey(), QStringLiteral("4-0"));
    EXPECT_EQ(tabs().currentIndex(), 0);
}

TEST_F(BrowserTabsTest, ResetRenewsTheHandleOnlyWhenAWebViewExists)
{
    QObject controller;
    auto tab = tabs().addTab(QStringLiteral("https://page.test/"));
    tab->title = QStringLiteral("Page");
    tab->isLoading = true;
    tab->progress = 40;
    tab->progressNotifier()->setValue(0.4);
    tab->hasError = true;
    tab->errorText = QStringLiteral("net::ERR");
    tab->themeColor = QColor(Qt::red);
    const QString firstHandle = tab->keepAlive().id();

    // No web view yet: only the generation and the load state change.
    ASSERT_TRUE(test::awaitVoid(tabs().resetTab(tab)));
    EXPECT_EQ(tab->keepAlive().id(), firstHandle);
    EXPECT_TRUE(log->released.isEmpty());
    // The key is the tab id, a dash and the number of resets so far: "0-0" at first, "0-1" now.
    EXPECT_EQ(tab->viewKey(), QStringLiteral("0-1"));
    EXPECT_FALSE(tab->isLoading);
    EXPECT_EQ(tab->progress, 0);
    EXPECT_EQ(tab->progressNotifier()->value(), 0.0);
    EXPECT_FALSE(tab->hasError);
    EXPECT_FALSE(tab->errorText.has_value());
    EXPECT_FALSE(tab->themeColor.has_value());
    EXPECT_EQ(tab->url, QStringLiteral("https://page.test/"));
    EXPECT_EQ(tab->title, QStringLiteral("Page"));

    // With a web view: its handle is released and a fresh one takes its place.
    tab->controller = &controller;
    ASSERT_TRUE(test::awaitVoid(tabs().resetTab(tab)));
    EXPECT_EQ(log->released, QStringList{firstHandle});
    EXPECT_NE(tab->keepAlive().id(), firstHandle);
    // The controller object is still alive here, so the null pointer shows that the reset cleared
    // it.
    EXPECT_TRUE(tab->controller.isNull());
    EXPECT_EQ(tab->viewKey(), QStringLiteral("0-2"));
    EXPECT_EQ(tab->id(), 0);
}

TEST_F(BrowserTabsTest, UrlLookupIsExactAndFindResultsReachTheGivenCallback)
{
    QList<std::tuple<int, int, bool>> results;
    tabs().addTab(QStringLiteral("https://a.test"));
    auto b = tabs().addTab(QStringLiteral("https://b.test/"), [&](int active, int count, bool done) {
        results.append({active, count, done});
    });
    tabs().addTab(QStringLiteral("https://b.test/"));
    // Two tabs hold this address, at 1 and 2, and the lookup gives the first. The next line
    // differs from an open address by just the final slash and finds nothing.
    EXPECT_EQ(tabs().indexOfUrl(QStringLiteral("https://b.test/")), 1);
    EXPECT_EQ(tabs().indexOfUrl(QStringLiteral("https://a.test/")), std::nullopt);
    b->findController().report(2, 5, true);
    EXPECT_EQ(results, (QList<std::tuple<int, int, bool>>{{2, 5, true}}));
}

// Runs without the fixture, so no recording factory is installed and the manager's own handles are
// tested.
TEST(BrowserTabsDefaults, HandlesWithoutAWebViewEachHaveTheirOwnIdentity)
{
    BrowserTabManager &tabs = BrowserTabManager::instance();
    auto a = tabs.addTab(QStringLiteral("about:blank"));
    auto b = tabs.addTab(QStringLiteral("about:blank"));
    EXPECT_FALSE(a->keepAlive().id().isEmpty());
    EXPECT_NE(a->keepAlive().id(), b->keepAlive().id());
    EXPECT_TRUE(test::awaitVoid(tabs.closeAll()));
    // No fixture tears down after this test, so it drops the services itself and leaves no tabs
    // behind for the next one.
    ServiceRegistry::destroyAllForTests();
}
