// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/forums/ForumPendingService.h"
#include "../notifications/InboxFixture.h"
#include "endpoints/ForumEndpoints.h"
#include "services/api/ForumsApi.h"

using namespace pm;
using namespace pm::test;

namespace {

// Checks when ForumPendingService reads the queue of forums waiting for review: on start, after a
// burst of review notices, and by polling while the socket is down. The ports hand it the admin
// flag, the signer and the fetch, and the number of requests at the fake server tells how often it
// read. advance() moves the time, so the limits can be met to the millisecond. Being an admin has
// two sides, the fixture's flag that the service asks and the role the server checks; makeAdmin
// sets both, and a test can withdraw them one at a time.
class ForumPendingServiceTest : public InboxTest {
protected:
    void SetUp() override
    {
        InboxTest::SetUp();
        ForumPendingPorts ports;
        // Reads the member at the time of the call, so a test can take the flag away while the
        // service runs.
        ports.isAdmin = [this] { return admin; };
        ports.signer = &currentForumSigner;
        ports.fetchQueue = [](qint64 uid, QString password) {
            return api::getApprovingForumList(uid, std::move(password));
        };
        pending().setPortsForTests(std::move(ports));
    }
    void TearDown() override
    {
        // Asking first keeps the teardown from creating the service just to stop it.
        if (ForumPendingService::exists())
            pending().stop();
        InboxTest::TearDown();
    }
    static ForumPendingService &pending() { return ForumPendingService::instance(); }
    qsizetype queueReads() const { return requests("/forum/get_approving_forum_list"); }
    // reads is the total since the test began, not the number of new ones. One read too many makes
    // the wait fail as well.
    bool refreshed(qsizetype reads)
    {
        return waitUntil([&] { return queueReads() == reads && !pending().loading(); }, 20'000);
    }
    void makeAdmin()
    {
        admin = true;
        fake.server->state().setRole(uid(), QStringLiteral("admin"));
    }
    void fileReview(const QString &content)
    {
        file(QStringLiteral("forum.review.pending"), content, QStringLiteral("U7"), Json{{"qid", 1}});
    }

    bool admin = false;
};

} // namespace

TEST_F(ForumPendingServiceTest, ANonAdminGetsZeroAndNoTimer)
{
    startSignedIn();
    // Something is queued, so a count of 0 comes from the missing admin flag and not from an empty
    // queue.
    fake::queueForumRequest(*fake.server, uid(), QStringLiteral("F"), QString());
    pending().start();
    processEvents();
    EXPECT_EQ(pending().count(), 0);
    EXPECT_FALSE(pending().isPolling());
    EXPECT_EQ(pending().error(), std::nullopt);
    fileReview(QStringLiteral("r"));
    ASSERT_TRUE(waitUntil([] { return inbox().notifications().size() == 1; }, 20'000));
    EXPECT_TRUE(pending().isDebouncing()); // the tick finds no admin and counts nothing
    advance(ForumPendingService::kDebounceMs);
    advance(ForumPendingService::kPollIntervalMs);
    processEvents();
    EXPECT_EQ(queueReads(), 0);
    EXPECT_EQ(pending().count(), 0);
}

TEST_F(ForumPendingServiceTest, FedByTheSocketABurstOfReviewNoticesRefreshesOnce3sAfterTheLast)
{
    makeAdmin();
    fake::queueForumRequest(*fake.server, uid(), QStringLiteral("A"), QString());
    startSignedIn();
    pending().start();
    ASSERT_TRUE(refreshed(1));
    EXPECT_EQ(pending().count(), 1);
    EXPECT_FALSE(pending().isPolling());

    fake::queueForumRequest(*fake.server, uid(), QStringLiteral("B"), QString());
    for (int i = 0; i < 3; ++i) {
        fileReview(QStringLiteral("r%1").arg(i));
        // Waiting for each notice keeps them apart; otherwise several could reach the inbox
        // together and the burst would not be tested.
        ASSERT_TRUE(waitUntil([i] { return inbox().notifications().size() == i + 1; }, 20'000));
        advance(300);
    }
    // One millisecond short of the limit the start is still the one read made; the next
    // millisecond brings the second, which finds forum B too.
    advance(ForumPendingService::kDebounceMs - 1);
    processEvents();
    EXPECT_EQ(queueReads(), 1);
    advance(1);
    ASSERT_TRUE(refreshed(2));
    EXPECT_EQ(pending().count(), 2);
    // With the socket up, a whole poll interval passes without a further read.
    advance(ForumPendingService::kPollIntervalMs);
    processEvents();
    EXPECT_EQ(queueReads(), 2);
}

TEST_F(ForumPendingServiceTest, WithTheSocketDownItPollsEvery300sUntilTheSocketIsBack)
{
    makeAdmin();
    startSignedIn();
    pending().start();
    ASSERT_TRUE(refreshed(1));
    EXPECT_FALSE(pending().isPolling());

    // The network goes first, so that the dropped socket has no connection to come back on.
    network->set({});
    rt().dropAll();
    ASSERT_TRUE(waitUntil([] { return !socket().isAuthenticated(); }, 20'000));
    // The next change of the inbox (its own poll, now that the socket is gone) starts the timer.
    advance(NotificationService::kPollIntervalMs);
    ASSERT_TRUE(waitUntil([] { return pending().isPolling(); }, 20'000));
    ASSERT_TRUE(idle());
    // Counting starts at 2 because the start made read 1; each interval then adds exactly one.
    for (qsizetype tick = 2; tick <= 3; ++tick) {
        advance(ForumPendingService::kPollIntervalMs);
        ASSERT_TRUE(refreshed(tick));
    }
    network->set({platform::ConnectionKind::Ethernet});
    ASSERT_TRUE(reconnect());
    ASSERT_TRUE(idle());
    ASSERT_TRUE(waitUntil([] { return !pending().isPolling(); }, 20'000));
}

TEST_F(ForumPendingServiceTest, AFailedRefreshKeepsTheCountAndSaysLoadFailed)
{
    makeAdmin();
    fake::queueForumRequest(*fake.server, uid(), QStringLiteral("A"), QString());
    fake::queueForumRequest(*fake.server, uid(), QStringLiteral("B"), QString());
    startSignedIn();
    pending().start();
    ASSERT_TRUE(refreshed(1));
    ASSERT_EQ(pending().count(), 2);

    // The role changes on the server alone. The service still sees an admin, so it sends the
    // request and has to cope with the refusal.
    fake.server->state().setRole(uid(), QStringLiteral("user")); // the server now refuses
    ASSERT_TRUE(awaitVoid(pending().refresh(), 20'000));
    EXPECT_EQ(pending().count(), 2);
    EXPECT_EQ(pending().error(), ForumPendingService::kLoadFailed);
    EXPECT_FALSE(pending().loading());
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("ForumPendingService.refresh failed")), 1);

    admin = false; // no longer an admin here either: the count goes
    // Now the service's own check decides, and the error of the failed read is cleared along with
    // the count.
    ASSERT_TRUE(awaitVoid(pending().refresh(), 20'000));
    EXPECT_EQ(pending().count(), 0);
    EXPECT_EQ(pending().error(), std::nullopt);
}

TEST_F(ForumPendingServiceTest, StopThenStartListensOnce)
{
    makeAdmin();
    startSignedIn();
    pending().start();
    pending().start();
    // A second start reads the queue again, which makes two reads.
    ASSERT_TRUE(refreshed(2));
    pending().stop();
    EXPECT_FALSE(pending().isListening());
    fileReview(QStringLiteral("while stopped"));
    ASSERT_TRUE(waitUntil([] { return inbox().notifications().size() == 1; }, 20'000));
    // The notice did reach the inbox, so the missing debounce shows that the stopped service no
    // longer listens.
    EXPECT_FALSE(pending().isDebouncing());

    pending().start();
    ASSERT_TRUE(refreshed(3));
    EXPECT_TRUE(pending().isListening());
    fileReview(QStringLiteral("again"));
    ASSERT_TRUE(waitUntil([] { return inbox().notifications().size() == 2; }, 20'000));
    EXPECT_TRUE(pending().isDebouncing());
    advance(ForumPendingService::kDebounceMs);
    // Four in total: two from the double start, one from the restart and one for the notice.
    ASSERT_TRUE(refreshed(4));
}
