// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeRealtime.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/session/ServerFixture.h"
#include "services/realtime/PresenceService.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace pm;
using namespace pm::test;

namespace {

// Starts a refresh the test does not have to wait for, so it can act while the answer is pending.
// QCoro tasks run at once up to their first suspension, so the call itself starts the refresh. The
// flag is written after the wait and has to outlive it.
QCoro::Task<void> refreshThenMark(bool *done)
{
    co_await PresenceService::instance().refreshFriends();
    *done = true;
}

/// A signed-in session against the fake server, whose /friend/presence answers from `table`
/// (only the asked uids when the request lists some) after `delays` milliseconds, in order.
class PresenceQueryTest : public SessionTest {
protected:
    // The order matters: the session context exists only after the sign-in, and attach()
    // dereferences it. The route is set before attach(), so requests made from then on get the
    // test's answer.
    void SetUp() override
    {
        SessionTest::SetUp();
        fake.start();
        ASSERT_FALSE(fake.signIn());
        // The answer is built from `table` when the request arrives and only its delivery is
        // delayed. Changing the table afterwards does not alter an answer already under way.
        fake.server->secretRoute(QStringLiteral("/friend/presence"), [this](const fake::SecretCall &call) {
            // Records the request as the server saw it: "all" when no uids were sent, otherwise
            // the JSON list, such as "[5]".
            asked.append(call.inner.contains("uids") ? QString::fromStdString(call.inner["uids"].dump())
                                                     : QStringLiteral("all"));
            fake::Json presence = fake::Json::object();
            for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
                const bool listed = !call.inner.contains("uids")
                    || std::find(call.inner["uids"].begin(), call.inner["uids"].end(), it.key())
                        != call.inner["uids"].end();
                if (listed)
                    presence[std::to_string(it.key())] = it.value().toStdString();
            }
            fake::SecretReply reply = fake::SecretReply::json({{"success", true}, {"presence", presence}});
            // Each request uses up one delay, first come first served; with none left the answer
            // goes out at once.
            reply.delayMs = delays.isEmpty() ? 0 : delays.takeFirst();
            return reply;
        });
        PresenceService::instance().attach(*AuthState::instance().sessionContext());
        QObject::connect(&PresenceService::instance(), &PresenceService::changed, [this] { ++notified; });
    }
    // Blocks for at most 20 seconds. True means that the refresh ended, not that the server
    // accepted it: a refused query returns true as well.
    static bool refresh(std::optional<QList<qint64>> uids = std::nullopt)
    {
        return awaitVoid(PresenceService::instance().refreshFriends(std::move(uids)), 20'000);
    }
    // Hands a live update straight to the service, without a socket in between.
    static void packet(qint64 uid, const char *status)
    {
        PresenceService::instance().onPacket(ChatWsPacket{
            QStringLiteral("presence.update"), Json{{"type", "presence.update"}, {"uid", uid}, {"status", status}}});
    }

    FakeServerSelection fake;
    QHash<qint64, QString> table;
    QList<int> delays;
    QStringList asked;
    int notified = 0;
};

} // namespace

// A full refresh replaces the map, so uids missing from the answer lose their entries. A refresh
// for a list replaces only the entries of the uids it names.
TEST_F(PresenceQueryTest, FullRefreshKeepsExactlyWhatTheServerReportedAndAListTouchesOnlyItsUids)
{
    auto &presence = PresenceService::instance();
    // The seed covers uids 3 and 6, which the answer leaves out, and 5, which it confirms.
    packet(3, "online");
    packet(5, "online");
    packet(6, "offline");
    // The seed packets have notified as well; from here on only the refreshes count.
    notified = 0;
    table = {{1, QStringLiteral("online")}, {2, QStringLiteral("away")}, {5, QStringLiteral("online")}};
    ASSERT_TRUE(refresh());
    EXPECT_EQ(asked, QStringList{QStringLiteral("all")});
    EXPECT_TRUE(presence.isOnline(1));
    EXPECT_TRUE(presence.hasEntry(2));
    EXPECT_FALSE(presence.isOnline(2)) << "any status but online is stored as offline";
    EXPECT_FALSE(presence.hasEntry(3));
    EXPECT_FALSE(presence.hasEntry(6));
    EXPECT_TRUE(presence.isOnline(5));
    EXPECT_EQ(notified, 1) << "one answer, one notification";

    ASSERT_TRUE(refresh());
    EXPECT_EQ(notified, 1) << "the same answer again changes nothing";

    // A list: uid 5 is not in the answer and goes; 1 and 2 stay as they were.
    table.remove(5);
    ASSERT_TRUE(refresh(QList<qint64>{5}));
    EXPECT_EQ(asked.last(), QStringLiteral("[5]"));
    EXPECT_FALSE(presence.hasEntry(5));
    EXPECT_TRUE(presence.isOnline(1));
    EXPECT_TRUE(presence.hasEntry(2));
    // The list refresh removed uid 5, one change and thus one more notification after the first.
    EXPECT_EQ(notified, 2);
}

// Each part ends in a refresh that completes without applying an answer: with the feature off,
// with a server that refuses, and with no session attached. Only detach() empties the map.
TEST_F(PresenceQueryTest, NoQueryWithTheSwitchOffOrWithoutASessionAndFailuresKeepTheMap)
{
    auto &presence = PresenceService::instance();
    packet(1, "online");
    ServerFeatures off;
    off.presence = false;
    FeatureFlags::instance().update(off);
    table = {{2, QStringLiteral("online")}};
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(asked.isEmpty());
    packet(4, "online");
    EXPECT_TRUE(presence.isOnline(4)) << "live packets still count";
    // Back to default features, so that the next refresh is not stopped by the switch before it
    // reaches the refusing route.
    FeatureFlags::instance().update(ServerFeatures{});

    // The server refuses: nothing changes.
    fake.server->secretRoute(QStringLiteral("/friend/presence"), [](const fake::SecretCall &) {
        return fake::SecretReply::json({{"success", false}});
    });
    notified = 0;
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(presence.isOnline(1));
    EXPECT_EQ(notified, 0);

    // Detaching drops the entries too: uid 1 survived the refusal but not the end of the session.
    PresenceService::instance().detach();
    EXPECT_FALSE(presence.hasEntry(1));
    const int before = fake.server->count(QStringLiteral("/friend/presence"));
    ASSERT_TRUE(refresh());
    EXPECT_EQ(fake.server->count(QStringLiteral("/friend/presence")), before) << "no session, no query";
}

// Two refreshes overlap and their answers come back in reverse order. The one asked last has to
// win, whichever arrives last.
TEST_F(PresenceQueryTest, AnOlderAnswerNeverOverwritesANewerOne)
{
    auto &presence = PresenceService::instance();
    // The first refresh is answered last, with what was true before the second one asked.
    table = {{1, QStringLiteral("offline")}};
    // The first request is held for 400 ms, the second is answered at once.
    delays = {400, 0};
    bool firstDone = false;
    QCoro::Task<void> first = refreshThenMark(&firstDone);
    // Waiting for the request to reach the server makes sure that it took the 400 ms delay and the
    // "offline" table. Without this the two requests could swap roles.
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }, 20'000));
    table = {{1, QStringLiteral("online")}};
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(presence.isOnline(1));
    // The older answer has to have been handled before the final check, or that check would pass
    // simply by being early.
    ASSERT_TRUE(waitUntil([&] { return firstDone; }, 20'000));
    EXPECT_TRUE(presence.isOnline(1)) << "the late answer of the older refresh was applied";

    // A session that ended meanwhile takes no answer either.
    delays = {300};
    bool lateDone = false;
    QCoro::Task<void> late = refreshThenMark(&lateDone);
    // Two requests came before, so the third entry shows that this one is with the server and
    // detach() falls within its 300 ms delay.
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 3; }, 20'000));
    presence.detach();
    ASSERT_TRUE(waitUntil([&] { return lateDone; }, 20'000));
    // The answer reports uid 1 as online, so applying it after detach() would have brought the
    // entry back.
    EXPECT_FALSE(presence.hasEntry(1));
}

namespace {

/// The fake server's own /friend/presence table.
class PresenceEndpointQueryTest : public SessionTest {
protected:
    // No route is replaced here, so the fake server's built-in endpoint answers from what
    // setPresence stored.
    void SetUp() override
    {
        SessionTest::SetUp();
        fake.start();
        ASSERT_FALSE(fake.signIn());
        PresenceService::instance().attach(*AuthState::instance().sessionContext());
    }
    FakeServerSelection fake;
};

} // namespace

TEST_F(PresenceEndpointQueryTest, TheServersTableIsReadForEveryFriendOrTheListedOnes)
{
    auto &presence = PresenceService::instance();
    fake::setPresence(*fake.server, 11, QStringLiteral("online"));
    fake::setPresence(*fake.server, 12, QStringLiteral("hidden"));
    fake::setPresence(*fake.server, 13, QStringLiteral("offline"));
    ASSERT_TRUE(awaitVoid(presence.refreshFriends(), 20'000));
    EXPECT_TRUE(presence.isOnline(11));
    // In a query answer "hidden" leaves an entry that reads as offline; in a live packet the same
    // word removes the entry.
    EXPECT_TRUE(presence.hasEntry(12));
    EXPECT_FALSE(presence.isOnline(12));
    EXPECT_TRUE(presence.hasEntry(13));

    // The server now disagrees with the map about uid 11. As the next refresh asks only for 13,
    // the old value must stay.
    fake::setPresence(*fake.server, 11, QStringLiteral("offline"));
    fake::setPresence(*fake.server, 13, QString());
    ASSERT_TRUE(awaitVoid(presence.refreshFriends(QList<qint64>{13}), 20'000));
    EXPECT_FALSE(presence.hasEntry(13));
    EXPECT_TRUE(presence.isOnline(11)) << "not asked about, so left alone";
}
