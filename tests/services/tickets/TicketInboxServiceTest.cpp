// SPDX-License-Identifier: GPL-3.0-or-later
// The ticket counters over the real inbox and socket: who asks what, when a refresh follows the
// inbox, the staff poll while the socket is down, and the reset at the end of the session.
#include "services/tickets/TicketInboxService.h"
#include "AwaitTask.h"
#include "TicketFixture.h"
#include "services/tickets/TicketApi.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Runs the ticket counters against the fake server, with the role and the sign-in replaced by two
// flags of the fixture while the counts still come from the real API calls. SetUp installs these
// ports before a test calls start. A test then changes the inbox, the socket or a flag, moves time
// on with advance, and compares the number of requests at the desk with the counters of the
// service. The ports capture the fixture, so the service is stopped before the fixture is torn
// down.
class TicketInboxTest : public TicketTest {
protected:
    void SetUp() override
    {
        TicketTest::SetUp();
        TicketInboxPorts ports;
        ports.isStaff = [this] { return staff; };
        ports.signer = [this]() -> std::optional<std::pair<qint64, QString>> {
            // Lets a test take the account away from the counters alone, while the session and the
            // socket carry on.
            if (!signedIn)
                return std::nullopt;
            return std::make_pair(uid(), kUserPassword);
        };
        ports.unreadCount = [](qint64 u, QString p) { return api::getTicketUnreadCount(u, std::move(p)); };
        ports.pendingCount = [](qint64 u, QString p) { return api::getTicketPendingCount(u, std::move(p)); };
        tickets().setPortsForTests(std::move(ports));
    }
    void TearDown() override
    {
        // Asked first so that a test whose service is already gone does not bring up a new one
        // just to stop it.
        if (TicketInboxService::exists())
            tickets().stop();
        TicketTest::TearDown();
    }
    static TicketInboxService &tickets() { return TicketInboxService::instance(); }
    // Waits for exact totals since the start of the test, not for additional calls. With pending
    // left at 0 it also demands that the pending count was never requested.
    bool countsAsked(int unread, int pending = 0)
    {
        return waitUntil(
                   [&] { return calls("/ticket/my_count") == unread && calls("/ticket/pending_count") == pending; },
                   20'000)
            && waitUntil([] { return true; });
    }
    // Puts a notice in the inbox without touching a ticket, so it can trigger a refresh but does
    // not raise the unread count.
    void fileTicketEvent(const QString &content)
    {
        file(QStringLiteral("ticket.reply"), content, QStringLiteral("U") + QString::number(staffUid));
    }
    /// A staff reply on a ticket of the user, so the server's unread count rises.
    void staffReplies(qint64 ticket)
    {
        // Lives until the end of this helper, after which requests carry the user's session again.
        // A failing ASSERT below leaves the helper, not the calling test.
        const StaffCalls asStaff;
        ASSERT_EQ(
            *awaitTask(api::sendTicketMessage(staffUid, kStaffPassword, ticket, QStringLiteral("on it"), {}), 20'000),
            std::nullopt);
    }

    /// The user becomes staff here and at the server.
    void makeStaff()
    {
        // Both sides are needed: the flag decides whether the service asks for the pending count,
        // the role whether the server answers it.
        staff = true;
        fake.server->state().setRole(uid(), QStringLiteral("admin"));
    }

    bool staff = false;
    bool signedIn = true;
};

TEST_F(TicketInboxTest, AUserIsNeverAskedThePendingCountAndATicketNoticeRefreshes3sLater)
{
    startSignedIn();
    const qint64 ticket = fake::TicketDesk::file(*fake.server, uid(), {});
    tickets().start();
    // start() asks once by itself, so the totals in these tests begin at 1.
    ASSERT_TRUE(countsAsked(1));
    EXPECT_FALSE(tickets().isPolling());

    staffReplies(ticket); // files the notice too
    ASSERT_TRUE(waitUntil([] { return tickets().isRefreshPending(); }, 20'000));
    // One millisecond short of the delay: nothing may be sent yet, and the single millisecond
    // further down sets the refresh off.
    advance(TicketInboxService::kRefreshDelayMs - 1);
    processEvents();
    EXPECT_EQ(calls("/ticket/my_count"), 1);
    advance(1);
    ASSERT_TRUE(countsAsked(2));
    ASSERT_TRUE(waitUntil([] { return tickets().unreadCount() == 1; }, 20'000));
    EXPECT_EQ(tickets().pendingCount(), 0);
    // A whole poll interval passes without a request for the pending count, so no staff poll is
    // running for a plain user.
    advance(TicketInboxService::kPollIntervalMs);
    processEvents();
    EXPECT_EQ(calls("/ticket/pending_count"), 0);
}

TEST_F(TicketInboxTest, FiveChangesWithin2sGiveOneRefresh3sAfterTheLast)
{
    startSignedIn();
    tickets().start();
    ASSERT_TRUE(countsAsked(1));
    for (int i = 0; i < 5; ++i) {
        fileTicketEvent(QStringLiteral("t%1").arg(i));
        // Each entry must have arrived before time moves on, or several could fall together and
        // the delay would not be restarted five times.
        ASSERT_TRUE(waitUntil([i] { return inbox().notifications().size() == i + 1; }, 20'000));
        advance(400);
    }
    // 400 ms have already passed since the last entry. With a delay of 3000 ms, 2599 more lead to
    // 1 ms before the refresh, counted from the last change and not from the first.
    advance(TicketInboxService::kRefreshDelayMs - 400 - 1);
    processEvents();
    EXPECT_EQ(calls("/ticket/my_count"), 1);
    advance(1);
    ASSERT_TRUE(countsAsked(2));
    // Long enough for a timer left over from the first four entries to show itself as a third
    // request.
    advance(TicketInboxService::kRefreshDelayMs * 3);
    processEvents();
    EXPECT_EQ(calls("/ticket/my_count"), 2);
}

TEST_F(TicketInboxTest, OnlyNewOrUnreadTicketEntriesRefresh)
{
    fileTicketEvent(QStringLiteral("old"));
    // Marked as read before signing in, so the entry reaches the service as old history and not as
    // news.
    serverInbox().back()["read_at"] = 1'767'225'000.0; // read before the session
    startSignedIn();
    tickets().start();
    ASSERT_TRUE(countsAsked(1));
    fileMany(3); // other notices change the inbox; the ticket entry there is old and read
    ASSERT_TRUE(waitUntil([] { return inbox().notifications().size() == 4; }, 20'000));
    // The inbox did change, so this shows that the service looks at the entries and does not
    // refresh on the change alone.
    EXPECT_FALSE(tickets().isRefreshPending());
    advance(TicketInboxService::kRefreshDelayMs);
    processEvents();
    EXPECT_EQ(calls("/ticket/my_count"), 1);
}

TEST_F(TicketInboxTest, StaffPollEvery300sOnlyWhileTheSocketIsDown)
{
    makeStaff();
    fake::TicketDesk::file(*fake.server, uid(), {});
    startSignedIn();
    tickets().start();
    ASSERT_TRUE(countsAsked(1, 1));
    ASSERT_TRUE(waitUntil([] { return tickets().pendingCount() == 1; }, 20'000));
    EXPECT_FALSE(tickets().isPolling());

    // The network goes first, so that the dropped socket does not simply reconnect and end the
    // outage.
    network->set({});
    rt().dropAll();
    ASSERT_TRUE(waitUntil([] { return !socket().isAuthenticated(); }, 20'000));
    advance(NotificationService::kPollIntervalMs); // the inbox's own poll is the next change
    ASSERT_TRUE(waitUntil([] { return tickets().isPolling(); }, 20'000));
    ASSERT_TRUE(idle());
    // Totals are taken once the traffic has settled, because going offline and the inbox poll may
    // have caused requests of their own. What counts is one more of each per interval.
    const int pendingBefore = calls("/ticket/pending_count");
    const int unreadBefore = calls("/ticket/my_count");
    advance(TicketInboxService::kPollIntervalMs);
    ASSERT_TRUE(countsAsked(unreadBefore + 1, pendingBefore + 1));

    network->set({platform::ConnectionKind::Ethernet});
    ASSERT_TRUE(reconnect());
    ASSERT_TRUE(idle());
    ASSERT_TRUE(waitUntil([] { return !tickets().isPolling(); }, 20'000));
}

TEST_F(TicketInboxTest, WithoutASessionBothCountersAreZeroAndTheEndOfTheSessionResetsThem)
{
    const qint64 ticket = fake::TicketDesk::file(*fake.server, uid(), {});
    // Done while the user is still a plain account, so the reply comes from staff to a user and
    // counts as unread.
    staffReplies(ticket);
    makeStaff();
    startSignedIn();
    tickets().start();
    // The reply moved the ticket on to processing: nothing waits, one reply is unread.
    ASSERT_TRUE(waitUntil([] { return tickets().unreadCount() == 1; }, 20'000));
    EXPECT_EQ(tickets().pendingCount(), 0);

    signedIn = false;
    QSignalSpy changed(&tickets(), &TicketInboxService::changed);
    ASSERT_TRUE(awaitVoid(tickets().refresh(), 20'000));
    EXPECT_EQ(tickets().unreadCount(), 0);
    EXPECT_EQ(tickets().pendingCount(), 0);
    // Dropping both counters to zero is announced once, not once per counter.
    EXPECT_EQ(changed.size(), 1);

    signedIn = true;
    ASSERT_TRUE(awaitVoid(tickets().refresh(), 20'000));
    EXPECT_GT(tickets().unreadCount() + tickets().pendingCount(), 0);
    // The counters are checked straight after the call with no waiting in between, so detach must
    // clear them itself and not through a refresh.
    tickets().detach(); // the session ends
    EXPECT_EQ(tickets().unreadCount(), 0);
    EXPECT_EQ(tickets().pendingCount(), 0);
    EXPECT_FALSE(tickets().isListening());
    EXPECT_FALSE(tickets().isPolling());
    // Two poll intervals give a forgotten timer or a late answer the chance to bring the old count
    // back.
    advance(TicketInboxService::kPollIntervalMs * 2);
    processEvents();
    EXPECT_EQ(tickets().unreadCount(), 0);
}

} // namespace
