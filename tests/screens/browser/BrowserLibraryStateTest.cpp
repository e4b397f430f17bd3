// SPDX-License-Identifier: GPL-3.0-or-later
// The library page's list over the real store: day headers, the delayed filter, deletes, clearing.
#include "screens/browser/BrowserLibraryState.h"
#include "TestApp.h"
#include "core/JsonType.h"
#include "screens/browser/BrowserViewHost.h"
#include "services/browser/BrowserStore.h"

#include <QAbstractItemModelTester>
#include <QDateTime>

using namespace pm;
using namespace pm::test;

namespace {

// Runs the library state against the singleton store under the fake clock, so a test decides when
// an entry was visited and when the filter delay runs out.
class BrowserLibraryStateTest : public AppTest {
protected:
    /// Today at the given local time, as the fake clock's now.
    void setNow(int hour, int minute = 0)
    {
        // Built in local time on a fixed date, so hour 0 is local midnight in whatever zone the
        // test runs and the day headers don't depend on the machine.
        const QDateTime at(QDate(2026, 3, 18), QTime(hour, minute));
        clock().setNowMs(at.toMSecsSinceEpoch());
    }
    // Flattens headers and entries into one list, so a single comparison checks the grouping and
    // the order together. The "# " prefix keeps a header from passing for an entry with the same
    // text.
    static QStringList shown(const BrowserLibraryState &state)
    {
        QStringList out;
        for (const LibraryRow &r : state.shownRows())
            out.append(r.isHeader ? QStringLiteral("# ") + r.header : r.title);
        return out;
    }
};

TEST_F(BrowserLibraryStateTest, DayHeadersSplitTheHistoryByCalendarDay)
{
    setNow(10);
    const qint64 day = 24 * 3600 * 1000LL;
    BrowserStore &store = BrowserStore::instance();
    // From 10:00 on 18 March this steps back to 15 March, which is neither today nor yesterday and
    // so gets a dated header.
    clock().setNowMs(clock().nowMs() - 3 * day);
    store.addHistoryEntry(QStringLiteral("https://old.test/"), QStringLiteral("Old"));
    setNow(0, 5);
    // This visit is only about ten hours before the final now of 10:00. Grouping by the last 24
    // hours would put it under Today; grouping by calendar day puts it under Yesterday.
    clock().setNowMs(clock().nowMs() - 10 * 60 * 1000); // 23:55 yesterday
    store.addHistoryEntry(QStringLiteral("https://late.test/"), QStringLiteral("Late"));
    setNow(9);
    store.addHistoryEntry(QStringLiteral("https://a.test/"), QStringLiteral("Alpha"));
    setNow(9, 30);
    // With no title stored, the row is expected to show the address instead.
    store.addHistoryEntry(QStringLiteral("https://b.test/"), QString());
    setNow(10);

    BrowserLibraryState state;
    // Attached before load(), so it watches the rows being filled and every later change. Fatal
    // mode aborts the test as soon as the model's signals and its contents disagree.
    QAbstractItemModelTester tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    state.load();
    EXPECT_EQ(shown(state),
              (QStringList{QStringLiteral("# Today"), QStringLiteral("https://b.test/"), QStringLiteral("Alpha"),
                           QStringLiteral("# Yesterday"), QStringLiteral("Late"), QStringLiteral("# 2026/3/15"),
                           QStringLiteral("Old")}));

    // The filter waits half a second after the last change, and keeps the header of what it finds.
    state.onSearchTextChanged(QStringLiteral("  OL"));
    // Short of the half second, so the first text must not have been applied when the second one
    // arrives.
    advance(400);
    state.onSearchTextChanged(QStringLiteral("  OLD "));
    advance(400);
    // 800 ms have passed since the first change but only 400 since the second. If the second
    // change had not restarted the wait, the filter would have run at 500 and fewer than four
    // entries would be left.
    EXPECT_EQ(state.entryCount(), 4);
    advance(100);
    // "  OLD " finds "Old", so the text is trimmed and compared without regard to case. Headers
    // left without entries disappear too.
    EXPECT_EQ(shown(state), (QStringList{QStringLiteral("# 2026/3/15"), QStringLiteral("Old")}));
    state.onSearchTextChanged(QStringLiteral("nothing"));
    advance(500);
    // The count covers entries only: the unfiltered list has seven rows, three of them headers,
    // and counts as 4.
    EXPECT_EQ(state.entryCount(), 0);
    EXPECT_EQ(state.query(), QStringLiteral("nothing"));
    state.closeSearch();
    // No time is advanced here: closing the search restores the full list at once instead of
    // waiting for the filter delay.
    EXPECT_EQ(state.entryCount(), 4);

    state.remove(QStringLiteral("https://a.test/"));
    EXPECT_EQ(state.entryCount(), 3);
    EXPECT_TRUE(state.message().isEmpty()); // history deletes say nothing
    // The store is read again to show that the deletion reached it and did not just hide the row.
    EXPECT_EQ(store.loadHistory().size(), 3u);
    state.clearHistory();
    EXPECT_EQ(state.entryCount(), 0);
    EXPECT_TRUE(store.loadHistory().empty());
}

TEST_F(BrowserLibraryStateTest, DeletingABookmarkSaysSoAndAPickGoesBackToTheBrowser)
{
    BrowserStore::instance().addBookmark(QStringLiteral("https://a.test/"), QStringLiteral("A"));
    BrowserStore::instance().addBookmark(QStringLiteral("https://b.test/"), QStringLiteral("B"));
    BrowserLibraryState state;
    state.setMode(QStringLiteral("bookmarks"));
    state.load();
    // The bookmark added last comes first, and bookmarks get no day headers.
    EXPECT_EQ(shown(state), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    state.remove(QStringLiteral("https://b.test/"));
    EXPECT_EQ(state.message(), QStringLiteral("Bookmark removed"));
    EXPECT_EQ(shown(state), QStringList{QStringLiteral("A")});
    state.pick(QStringLiteral("https://a.test/"));
    // The pick is handed over through the shared BrowserViewHost instance, not through a signal or
    // a return value.
    EXPECT_EQ(BrowserViewHost::instance().libraryPick, QStringLiteral("https://a.test/"));
}

// The letter comes from the title, upper-cased ("news" gives N), then from the host when there is
// no title (a.test gives A), and is "?" when neither exists.
TEST_F(BrowserLibraryStateTest, SiteBadges)
{
    const QVariantMap titled = BrowserViewHost::badgeFor(QStringLiteral("news"), QStringLiteral("https://a.test/"));
    EXPECT_EQ(titled.value(QStringLiteral("letter")).toString(), QStringLiteral("N"));
    EXPECT_EQ(BrowserViewHost::badgeFor({}, QStringLiteral("https://a.test/")).value(QStringLiteral("letter")),
              QStringLiteral("A"));
    EXPECT_EQ(BrowserViewHost::badgeFor({}, QStringLiteral("no host")).value(QStringLiteral("letter")),
              QStringLiteral("?"));
    // Title and path differ here while the host is the same, so the colour must not depend on
    // either of the first two.
    EXPECT_EQ(titled.value(QStringLiteral("color")),
              BrowserViewHost::badgeFor(QStringLiteral("x"), QStringLiteral("https://a.test/p"))
                  .value(QStringLiteral("color")));
}

} // namespace
