// SPDX-License-Identifier: GPL-3.0-or-later
// The notifications page over the real inbox: filters with their counts, the summary, mark-all-read
// per list, paging near the end, opening and deleting entries, and the page offscreen with its
// swipe, long press and accessibility delete.
#include "NotificationsScreenFixture.h"
#include "screens/notifications/NotificationsPageState.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

namespace pm::test {
namespace {

using Filter = NotificationsPageState::Filter;

// The tests file entries on a fake server, sign in and drive a NotificationsPageState, whose rows,
// chips and summary follow the shared inbox. Filing, and replacing the full reply, come before
// startSignedIn(), because the sign-in does the first full load. The server's log then tells which
// requests an action sent, and the rows tell what it changed. The view tests at the end derive
// from this fixture and load the QML page, so mouse, scrolling and accessibility input reach the
// same state and inbox.
class NotificationsPageTest : public NotificationScreenTest {
protected:
    /// One entry of each kind, the punishment locked; all unread.
    void fileMixed()
    {
        // The order matters to the callers: lists show the newest first, so "Maintenance", filed
        // last, comes out on top and "Bob" at the bottom.
        fileAs(QStringLiteral("friend.request"), QStringLiteral("Bob"), QStringLiteral("wants to be friends"),
               QStringLiteral("U7"));
        fileAs(QStringLiteral("forum.comment.new"), QStringLiteral("Comment"), QStringLiteral("on your post"),
               QStringLiteral("U8"), Json{{"fid", 3}, {"pid", 9}});
        fileAs(QStringLiteral("group.invited"), QStringLiteral("Sailing"), QStringLiteral("join us"),
               QStringLiteral("U9"), Json{{"gid", 5}});
        fileAs(QStringLiteral("punishment.mute"), QStringLiteral("Muted"), QStringLiteral("for a day"),
               QStringLiteral("system"), Json::object(), true);
        fileAs(QStringLiteral("system.notice"), QStringLiteral("Maintenance"), QStringLiteral("tonight"),
               QStringLiteral("system"));
    }
    static QList<qint64> chipCounts(const NotificationsPageState &state)
    {
        // Gives the counts in chip order, so a list compared with it checks the order of the chips
        // as well.
        QList<qint64> out;
        for (const QVariant &chip : state.chips())
            out << chip.toMap().value(QStringLiteral("count")).toLongLong();
        return out;
    }
    /// The ids sent by the last mark_read.
    QList<qint64> lastMarked() const
    {
        // The log runs from oldest to newest, so last() is the latest call. With no call, or one
        // without a readable body, the result is empty.
        const auto calls = fake.server->requestsTo(QStringLiteral("/notification/mark_read"));
        QList<qint64> ids;
        if (!calls.isEmpty() && calls.last().inner)
            for (const Json &id : calls.last().inner->value("ids", Json::array()))
                ids << id.get<qint64>();
        return ids;
    }
    /// The server's full reply stops at its newest 500, so older pages are to be had.
    void capFullReply()
    {
        // Call this before startSignedIn(), or the first load brings the whole inbox and leaves
        // nothing to page. The entries stay in serverInbox(), where the query for older ones still
        // finds them.
        fake.server->secretRoute(QStringLiteral("/notification/query_all"), [this](const fake::SecretCall &) {
            Json newest = Json::array();
            // New entries are added at the back, so walking in reverse collects the newest first.
            // Of 530 entries the oldest 30 are left out.
            for (auto it = serverInbox().rbegin(); it != serverInbox().rend() && newest.size() < 500; ++it)
                newest.push_back(*it);
            return fake::SecretReply::json(newest);
        });
    }
};

TEST_F(NotificationsPageTest, FiltersCountTheirListsAndTheSummaryTheWholeInbox)
{
    fileMixed();
    startSignedIn();
    NotificationsPageState state;
    // Selecting a filter swaps the rows under this tester, so a wrong reset or insert signal
    // aborts the run.
    QAbstractItemModelTester tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // All, System (punishment and notice), Forum, Friends, Groups (the friend entry too).
    EXPECT_EQ(chipCounts(state), (QList<qint64>{5, 2, 1, 1, 2}));
    EXPECT_EQ(state.summary(), QStringLiteral("5 notifications · 5 unread"));
    EXPECT_EQ(state.rows()->rowCount(), 5);
    EXPECT_EQ(state.body(), QStringLiteral("list"));

    state.selectFilter(Filter::Group);
    // The group filter takes in friend entries, while each row keeps its own category label.
    EXPECT_EQ(column(*state.rows(), "title"), (QStringList{"Sailing", "Bob"}));
    EXPECT_EQ(column(*state.rows(), "categoryLabel"), (QStringList{"Groups", "Friends"}));
    state.selectFilter(Filter::Group); // the selected chip again: it stays
    EXPECT_EQ(state.selectedFilter(), Filter::Group);
    // The filter's value is also its position among the chips, so the two orders must stay the
    // same.
    EXPECT_EQ(state.chips().at(Filter::Group).toMap().value(QStringLiteral("selected")).toBool(), true);

    state.selectFilter(Filter::System);
    // The notice is newer than the punishment, so the locked row comes second.
    EXPECT_EQ(column(*state.rows(), "locked"), (QStringList{"false", "true"}));
    // The key carries the entry's id, so a row can be recognised wherever it moves. The view tests
    // find a card by a name of the same form.
    EXPECT_EQ(column(*state.rows(), "key").first(),
              QStringLiteral("notification-%1").arg(inbox().systemNotifications().first().id));
    // The summary stays that of the whole inbox.
    EXPECT_EQ(state.summary(), QStringLiteral("5 notifications · 5 unread"));
}

TEST_F(NotificationsPageTest, MarkAllReadShowsForUnreadListsAndMarksOnlyThatList)
{
    fileMixed();
    startSignedIn();
    NotificationsPageState state;
    state.selectFilter(Filter::Forum);
    ASSERT_TRUE(state.showMarkAll());
    // Read beforehand, to compare with the ids the server receives.
    const qint64 forumId = inbox().forumNotifications().first().id;
    ASSERT_TRUE(awaitVoid(state.runMarkAllRead(), 20'000));
    EXPECT_FALSE(state.markingAll());
    EXPECT_EQ(lastMarked(), QList<qint64>{forumId});
    // The button belongs to the chosen list. Four entries elsewhere are still unread, yet it goes
    // away here.
    EXPECT_FALSE(state.showMarkAll());
    EXPECT_EQ(state.summary(), QStringLiteral("5 notifications · 4 unread"));
    EXPECT_EQ(column(*state.rows(), "unread"), QStringList{"false"});

    // Every list at once from "All": four requests, all of them on their way together.
    state.selectFilter(Filter::All);
    ASSERT_TRUE(state.showMarkAll());
    // Drops the forum's request from above, so that the count below covers this run alone.
    fake.server->clearLog();
    QList<bool> marking;
    // Notes the flag at each change signal. A flag that rose without a signal would leave the
    // page's button as it was, and the check for true below would fail.
    QObject::connect(&state, &NotificationsPageState::changed, &state, [&] { marking << state.markingAll(); });
    state.markAllRead();
    // The flag is set before markAllRead() returns. That is what lets the second press be turned
    // away.
    EXPECT_TRUE(state.markingAll());
    state.markAllRead(); // a second press while it runs starts nothing
    ASSERT_TRUE(waitUntil([&] { return !state.markingAll(); }, 20'000));
    EXPECT_EQ(requests("/notification/mark_read"), 3); // the forum list has nothing left to mark
    EXPECT_TRUE(marking.contains(true));
    EXPECT_FALSE(state.showMarkAll());
    EXPECT_EQ(inbox().unreadCount(), 0);
}

TEST_F(NotificationsPageTest, ScrollingNearTheEndLoadsOlderPagesUntilThereAreNoMore)
{
    // The full reply holds 500, so 30 entries are left for one older page.
    fileMany(530);
    capFullReply();
    startSignedIn();
    NotificationsPageState state;
    ASSERT_TRUE(state.hasMore());
    // A list that fits asks for nothing; far from the end neither.
    state.scrolled(0, 0);
    state.scrolled(100, 2000);
    // Lets queued work run first; otherwise a request wrongly started above might not be in the
    // log yet.
    processEvents();
    EXPECT_EQ(requests("/notification/query_before"), 0);
    // The arguments are the position and its maximum. 1681 of 2000 leaves 319 to go, which is near
    // enough to load, while the 1900 left by the call above was not.
    state.scrolled(1681, 2000);
    EXPECT_TRUE(state.loadingOlder());
    state.scrolled(1700, 2000); // the inbox is paging already: no second request
    ASSERT_TRUE(waitUntil([&] { return !state.loadingOlder(); }, 20'000));
    EXPECT_EQ(requests("/notification/query_before"), 1);
    EXPECT_FALSE(state.hasMore());
    // 500 from the full reply and 30 from the older page, with none lost or doubled where they
    // meet.
    EXPECT_EQ(state.rows()->rowCount(), 530);
    // Ten from the end would load again, but hasMore() is false by now and stops it.
    state.scrolled(1990, 2000);
    processEvents();
    EXPECT_EQ(requests("/notification/query_before"), 1);
}

TEST_F(NotificationsPageTest, OpeningMarksReadAndFollowsTheRouteExceptToTheAccount)
{
    fileAs(QStringLiteral("friend.request"), QStringLiteral("Bob"), QStringLiteral("hi"), QStringLiteral("U7"));
    fileAs(QStringLiteral("forum.comment.new"), QStringLiteral("Comment"), QStringLiteral("x"), QStringLiteral("U8"),
           Json{{"fid", 3}, {"pid", 9}});
    startSignedIn();
    NotificationsPageState state;
    QStringList opened;
    // The state only announces the route and leaves the move to its listener, so the test can
    // collect routes without a page.
    QObject::connect(&state, &NotificationsPageState::openRoute, &state, [&](const QString &r) { opened << r; });
    ASSERT_EQ(column(*state.rows(), "title"), (QStringList{"Comment", "Bob"}));
    // The route is built from the entry's meta, fid 3 and pid 9, and is out before open() returns.
    // The read mark follows later, hence the wait.
    state.open(0);
    EXPECT_EQ(opened, QStringList{"/forum/3/post/9"});
    ASSERT_TRUE(waitUntil([&] { return role(*state.rows(), 0, "unread") == QStringLiteral("false"); }, 20'000));
    // A friend entry points to the account tab: it is only marked read.
    state.open(1);
    EXPECT_EQ(opened, QStringList{"/forum/3/post/9"});
    ASSERT_TRUE(waitUntil([&] { return role(*state.rows(), 1, "unread") == QStringLiteral("false"); }, 20'000));
    // A read entry is not marked again.
    const qsizetype marks = requests("/notification/mark_read");
    state.open(0);
    // Gives a wrongly sent mark the chance to reach the log before the count is compared.
    processEvents();
    EXPECT_EQ(requests("/notification/mark_read"), marks);
    // The route is followed again although the entry was read: two openings of the comment and
    // none of Bob.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(NotificationsPageTest, DeletingLockedRefusedAndFailedEntries)
{
    fileAs(QStringLiteral("punishment.mute"), QStringLiteral("Muted"), QStringLiteral("a day"),
           QStringLiteral("system"), Json::object(), true);
    fileAs(QStringLiteral("system.notice"), QStringLiteral("Notice"), QStringLiteral("x"), QStringLiteral("system"));
    fileAs(QStringLiteral("system.notice"), QStringLiteral("Other"), QStringLiteral("y"), QStringLiteral("system"));
    startSignedIn();
    NotificationsPageState state;
    // A refused deletion takes a row out and puts it back, and the tester checks both moves.
    QAbstractItemModelTester tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(column(*state.rows(), "title"), (QStringList{"Other", "Notice", "Muted"}));

    // Locked: its text, and nothing sent.
    EXPECT_FALSE(awaitTask(state.runDelete(inbox().notifications().at(2)), 20'000).value_or(true));
    EXPECT_EQ(snackbar(), QStringLiteral("This notice stays until the punishment expires"));
    // The lock is checked before anything is sent. The true given to value_or above makes a
    // timeout fail the check instead of passing as the expected false.
    EXPECT_EQ(requests("/notification/delete_ids"), 0);

    EXPECT_TRUE(awaitTask(state.runDelete(inbox().notifications().at(1)), 20'000).value_or(false));
    EXPECT_EQ(snackbar(), QStringLiteral("Notification deleted"));
    EXPECT_EQ(column(*state.rows(), "title"), (QStringList{"Other", "Muted"}));

    // The server refuses: the row comes back where it was.
    fake.server->secretRoute(QStringLiteral("/notification/delete_ids"),
                             [](const fake::SecretCall &) { return fake::SecretReply::plain("False"); });
    // "Other", the top row, is the one refused, so a row put back at the end of the list would
    // show up in the order below.
    EXPECT_FALSE(awaitTask(state.runDelete(inbox().notifications().at(0)), 20'000).value_or(true));
    EXPECT_EQ(snackbar(), QStringLiteral("Delete failed, please retry"));
    // The rows are read once the app is at rest, so a passing state between removal and return is
    // not what gets compared.
    ASSERT_TRUE(idle());
    EXPECT_EQ(column(*state.rows(), "title"), (QStringList{"Other", "Muted"}));
}

TEST_F(NotificationsPageTest, TheBodyIsTheSpinnerTheListTheEmptyStateOrTheError)
{
    struct Case {
        bool loading, failed, empty;
        const char *body;
    };
    // Rows win over everything: with entries present the list stays, during a reload and after a
    // failed one. With none, loading comes before the error, so a retry after a failure shows the
    // spinner, and the empty state is left for a load that went well.
    const Case cases[] = {
        {true, false, true, "loading"}, {true, true, true, "loading"}, {true, false, false, "list"},
        {false, false, true, "empty"},  {false, false, false, "list"}, {false, true, false, "list"},
        {false, true, true, "error"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(notificationsBody(c.loading, c.failed, c.empty), QString::fromLatin1(c.body))
            << c.loading << c.failed << c.empty;
}

TEST_F(NotificationsPageTest, TheErrorViewsRetryReloadsInFullAndTheRefreshFetches)
{
    startSignedIn();
    NotificationsPageState state;
    EXPECT_EQ(state.body(), QStringLiteral("empty"));
    // An empty inbox has no summary, not one that counts zero.
    EXPECT_EQ(state.summary(), QString());
    // Both steps compare with a count taken just before, since the sign-in has sent queries of its
    // own.
    const qsizetype full = requests("/notification/query_all");
    state.retry();
    ASSERT_TRUE(waitUntil([&] { return requests("/notification/query_all") == full + 1; }, 20'000));
    ASSERT_TRUE(idle());
    // Taken after the app came to rest, so that requests still following from the retry do not
    // pass for the refresh.
    const qsizetype fetches = listQueries();
    state.refresh();
    ASSERT_TRUE(waitUntil([&] { return listQueries() == fetches + 1; }, 20'000));
}

// --- The page offscreen ---------------------------------------------------------------------------

class NotificationsPageViewTest : public NotificationsPageTest {
protected:
    // Gives false when the QML does not load. The caller then prints h.errors(), so a typing error
    // in the text shows up by name.
    bool load(QmlHarness &h)
    {
        h.view().resize(480, 800);
        return h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.notifications\n"
                          "ThemeScope { width: 480; height: 800\n"
                          " NotificationsPage { objectName: \"page\"; anchors.fill: parent } }");
    }
    static QObject *pageState(QmlHarness &h)
    {
        return h.find(QStringLiteral("page"))->findChild<NotificationsPageState *>();
    }
    // Takes the entry as it was filed and finds its card by id. The result is null when no such
    // card is visible, which the tests use to see that a deletion has reached the screen.
    static QQuickItem *card(QmlHarness &h, const Json &entry)
    {
        return h.findVisible(QStringLiteral("notification-%1").arg(entry.value("id", qint64(0))));
    }
    /// A drag from right to left across a card.
    static void swipeLeft(QmlHarness &h, QQuickItem *item)
    {
        // Starts 20 pixels inside the right edge at half height. The position is mapped to the
        // scene because the mouse events go to the window, not to the item.
        const QPointF start = item->mapToScene(QPointF(item->width() - 20, item->height() / 2));
        QTest::mousePress(&h.view(), Qt::LeftButton, {}, start.toPoint());
        // Ten steps of a tenth of the width each, so a card 400 wide moves 40 at a time. The view
        // needs moves between press and release to see a drag at all.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&h.view(), (start - QPointF(step * item->width() / 10, 0)).toPoint());
        // Let go a full width from the start, 20 pixels beyond the card's left edge, far enough to
        // count as a complete swipe.
        QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, (start - QPointF(item->width(), 0)).toPoint());
    }
};

TEST_F(NotificationsPageViewTest, SwipeLongPressAndTheAccessibleActionDelete)
{
    const Json locked = fileAs(QStringLiteral("punishment.mute"), QStringLiteral("Muted"), QStringLiteral("a day"),
                               QStringLiteral("system"), Json::object(), true);
    const Json first = fileAs(QStringLiteral("system.notice"), QStringLiteral("First"), QStringLiteral("x"),
                              QStringLiteral("system"));
    // Markup in both texts: if the card took them as rich text, the title would lose its tags and
    // the content would ask for an image. The log is searched for that image at the end.
    const Json second = fileAs(QStringLiteral("system.notice"), QStringLiteral("Second <b>bold</b>"),
                               QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\">"), QStringLiteral("system"));
    startSignedIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h)) << h.errors().toStdString();
    ASSERT_TRUE(h.waitSettled());
    QQuickItem *lockedCard = card(h, locked);
    ASSERT_NE(lockedCard, nullptr);
    // Server texts show as they are.
    QQuickItem *secondCard = card(h, second);
    ASSERT_NE(secondCard, nullptr);
    EXPECT_EQ(findItem(secondCard, QStringLiteral("notificationTitle"))->property("text").toString(),
              QStringLiteral("Second <b>bold</b>"));
    // The format is checked besides the text, as the text property alone would read the same for a
    // label that renders markup.
    EXPECT_EQ(findItem(secondCard, QStringLiteral("notificationTitle"))->property("textFormat").toInt(),
              int(Qt::PlainText));
    EXPECT_EQ(findItem(secondCard, QStringLiteral("notificationContent"))->property("textFormat").toInt(),
              int(Qt::PlainText));
    EXPECT_TRUE(findItem(lockedCard, QStringLiteral("notificationLockedTag"), true));

    // A swipe on the locked notice: its text, and the row springs back.
    swipeLeft(h, lockedCard);
    ASSERT_TRUE(waitSnackbar(QStringLiteral("This notice stays until the punishment expires")));
    // The swipe position is 0 when the card is closed, and the way back may take a few frames.
    ASSERT_TRUE(waitUntil(
        [&] { return lockedCard->property("swipe").value<QObject *>()->property("position").toDouble() == 0; }));
    EXPECT_EQ(requests("/notification/delete_ids"), 0);

    // A swipe on a plain one deletes it.
    swipeLeft(h, card(h, first));
    ASSERT_TRUE(waitSnackbar(QStringLiteral("Notification deleted")));
    ASSERT_TRUE(waitUntil([&] { return card(h, first) == nullptr; }));

    // A long press asks in a sheet; its tile deletes.
    SnackbarService::instance().show(QString());
    QQuickItem *target = card(h, second);
    // Taken from the card's centre now, because the cards have moved up since the first one was
    // deleted.
    const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mousePress(&h.view(), Qt::LeftButton, {}, at.toPoint());
    QQuickItem *confirm = nullptr;
    // The button stays down during the wait, since letting go early would make this a click. The
    // assignment inside the condition keeps the tile for the click below.
    ASSERT_TRUE(waitUntil(
        [&] { return (confirm = h.findVisible(QStringLiteral("notificationDeleteConfirm"))) != nullptr; }, 20'000));
    QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, at.toPoint());
    // The sheet may still be moving, and a click aimed at the tile then could miss it.
    ASSERT_TRUE(h.waitSettled());
    h.click(confirm);
    // The swipe left this very text behind. Had it not been replaced before the press, this wait
    // would pass at once.
    ASSERT_TRUE(waitSnackbar(QStringLiteral("Notification deleted")));
    ASSERT_TRUE(waitUntil([&] { return card(h, second) == nullptr; }));

    // The accessibility action deletes without the sheet; on the locked one it only tells why not.
    SnackbarService::instance().show(QString());
    QQuickItem *action = findItem(card(h, locked), QStringLiteral("notificationDeleteAction"));
    ASSERT_NE(action, nullptr);
    // Asks for the interface a screen reader would use, so the action is tested without a mouse.
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(action);
    ASSERT_NE(a11y, nullptr);
    ASSERT_NE(a11y->actionInterface(), nullptr);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Delete"));
    a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitSnackbar(QStringLiteral("This notice stays until the punishment expires")));
    // Counted over the whole test: one for the swipe on the first card and one for the tile in the
    // sheet. The two tries on the locked card sent none.
    EXPECT_EQ(requests("/notification/delete_ids"), 2);
    EXPECT_EQ(h.findVisible(QStringLiteral("notificationDeleteConfirm")), nullptr);
    // Nothing fetched what the texts named.
    for (const fake::LoggedRequest &r : fake.server->requests())
        EXPECT_FALSE(r.request.path.contains(QLatin1String("x.png")));
}

TEST_F(NotificationsPageViewTest, TheFooterSpinsWhileOlderEntriesLoadThenSaysThereAreNoMore)
{
    // The same 530 entries and limit of 500 as in the paging test above, this time seen through
    // the page's footer.
    fileMany(530);
    capFullReply();
    // Stands in for the server's own older query so that the reply can be delayed. It walks from
    // the newest entry back and takes up to 50 that are older than the time asked for.
    const auto older = [this](const fake::SecretCall &call) {
        // A call without a time would get 0 and so an empty page.
        const double before = call.inner.value("time_stamp", 0.0);
        Json page = Json::array();
        for (auto it = serverInbox().rbegin(); it != serverInbox().rend() && page.size() < 50; ++it)
            if (it->value("time_stamp", 0.0) < before)
                page.push_back(*it);
        // The 30 entries left after the first 500 all fit under the limit of 50, so one reply
        // brings the rest.
        fake::SecretReply reply = fake::SecretReply::json(page);
        // Without a delay the reply could arrive before the spinner had been seen.
        reply.delayMs = 400;
        return reply;
    };
    fake.server->secretRoute(QStringLiteral("/notification/query_before"), older);
    startSignedIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h)) << h.errors().toStdString();
    auto *list = qobject_cast<QQuickItem *>(h.findVisible(QStringLiteral("notificationsList")));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(h.waitSettled());
    // The page rests at the top, and laying out the list must not count as scrolling near its end.
    EXPECT_EQ(requests("/notification/query_before"), 0);
    // Jumps to the last row without a drag; the change of position alone has to start the loading.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("notificationsOlderBusy")) != nullptr; }, 20'000));
    // The request is logged when it arrives, 400 ms before its reply, so the inbox must also
    // report that it has finished.
    ASSERT_TRUE(
        waitUntil([&] { return requests("/notification/query_before") == 1 && !inbox().isLoadingOlder(); }, 20'000));
    // The 30 new rows lie below the place the first jump reached, so the footer is out of view
    // until the list moves to its new end.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QQuickItem *end = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (end = h.findVisible(QStringLiteral("notificationsNoMore"))) != nullptr; }, 20'000));
    EXPECT_EQ(end->property("text").toString(), QStringLiteral("No more notifications"));
    // Reaching the end a second time sent nothing: the page knows that no older entries are left.
    EXPECT_EQ(requests("/notification/query_before"), 1);
}

} // namespace
} // namespace pm::test
