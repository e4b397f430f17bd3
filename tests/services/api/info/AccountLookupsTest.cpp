// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/AccountLookups.h"
#include "core/JsonType.h"

#include "AwaitTask.h"
#include "InfoServerFixture.h"
#include "TestLog.h"
#include "services/api/PmApiClient.h"

using namespace pm;
using fake::FakeServer;
using fake::Request;
using fake::Response;

namespace {

// Checks the account lookups against a fake HTTP server: one user by uid, many uids in a batch,
// and the signed-in user's own profile. SetUp registers three accounts; a test may then replace a
// route's reply, runs a lookup to its end with lookUp or awaitTask, and compares the result with
// the server's request log and the client's recent log lines. The request log grows until
// clearLog, so counts cover all lookups made so far in a test. A lookup gives two layers: the
// outer one says whether the task delivered, the inner one whether a profile was found.
class AccountLookupsTest : public test::InfoServerTest {
protected:
    void SetUp() override
    {
        InfoServerTest::SetUp();
        // Account i is named user i with password pw i, so uids[1] belongs to "user1" and uids[0]
        // signs in with "pw0".
        for (int i = 0; i < 3; ++i)
            uids.append(server->state().addAccount(QStringLiteral("user%1").arg(i), QStringLiteral("pw%1").arg(i)));
        // Lines logged during setup must not count in tests that search the recent log.
        appLogger().clearRecent();
    }

    // Runs the batch lookup to its end. A task that delivers nothing is recorded as a failure and
    // gives an empty map, so the test goes on without touching a missing value. In the map, a uid
    // without a profile has a key with an empty optional.
    QMap<qint64, std::optional<UserProfile>> lookUp(QList<qint64> ids)
    {
        auto result = test::awaitTask(api::getUsersByUids(base(), std::move(ids)), 30'000);
        EXPECT_TRUE(result);
        return result.value_or(QMap<qint64, std::optional<UserProfile>>{});
    }

    /// The uids the batch request asked for, in order, and how many single lookups were made.
    QStringList batchUids() const
    {
        // Only the first logged batch is read, so after a second lookUp this still gives the uids
        // of the first. Without a request the list is empty, whereas splitting an empty string
        // would give one empty element. The query is decoded before the split because the commas
        // are sent as %2C.
        const auto sent = server->requestsTo(QStringLiteral("/auth/uids"));
        return sent.isEmpty() ? QStringList()
                              : sent.first()
                                    .request.query.queryItemValue(QStringLiteral("uids"), QUrl::FullyDecoded)
                                    .split(QLatin1Char(','));
    }
    int singleLookups() const
    {
        const auto &log = server->requests();
        // The closing slash in the prefix keeps "/auth/uids" batch requests out of the count.
        return static_cast<int>(std::count_if(log.begin(), log.end(), [](const auto &r) {
            return r.request.path.startsWith(QStringLiteral("/auth/uid/"));
        }));
    }
    QString base() const { return server->httpUrl(); }

    QList<qint64> uids;
};

} // namespace

TEST_F(AccountLookupsTest, SingleLookupBuildsTheProfileWithItsAvatar)
{
    // The last argument is the avatar version and comes back as "v=4" in the avatar address below.
    const auto profile = test::awaitTask(api::getUserByUid(base(), uids[1], 4));
    ASSERT_TRUE(profile && *profile);
    EXPECT_EQ((*profile)->username, u"user1");
    EXPECT_EQ((*profile)->avatarUrl(), base() + QStringLiteral("/avatar/get_avatar/user/%1?v=4").arg(uids[1]));

    // Unknown user: the empty object, none, and nothing logged.
    const auto unknown = test::awaitTask(api::getUserByUid(base(), 424242));
    // The task must deliver, yet the optional inside it must be empty: an unknown user is an
    // answer, not a failure.
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(*unknown);
    EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("getUserByUid 424242 failed")), 0);
}

TEST_F(AccountLookupsTest, BadSingleRepliesAreNoneWithTheirLogLine)
{
    // In order: a username of the wrong type, an array where an object is needed, text that is no
    // JSON, and a 404. The first three are unreadable successes and must log one error each; the
    // 404 gives none in silence.
    const QList<Response> replies = {Response::json(Json{{"uid", 1}, {"username", 5}, {"stat", "user"}}),
                                     Response::text("[1]"), Response::text("not json"), Response::text("{}", 404)};
    for (const Response &reply : replies) {
        // Each round expects the same message for uid 7, so a line left from the round before
        // would be counted again.
        appLogger().clearRecent();
        // The handler holds its own copy of the reply and does not depend on the loop's reference.
        server->route("GET", QStringLiteral("/auth/uid/7"), [reply](FakeServer &, const Request &) { return reply; });
        const auto profile = test::awaitTask(api::getUserByUid(base(), 7));
        ASSERT_TRUE(profile);
        EXPECT_FALSE(*profile) << reply.body.toStdString();
        EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("getUserByUid 7 failed")),
                  reply.status == 200 ? 1 : 0)
            << reply.body.toStdString();
    }
}

TEST_F(AccountLookupsTest, AReplyPastTheBodyLimitFailsWithALineNamingTheLimit)
{
    // The reply below is a well-formed profile, but its 4096-character username takes it past 1024
    // bytes, so the limit is the only reason for it to fail.
    PmApiClient::instance().httpClient().setMaxBodyBytes(1024);
    server->route("GET", QStringLiteral("/auth/uid/7"), [](FakeServer &, const Request &) {
        return Response::json(Json{{"uid", 7}, {"username", std::string(4096, 'x')}, {"stat", "user"}});
    });
    const auto profile = test::awaitTask(api::getUserByUid(base(), 7));
    ASSERT_TRUE(profile);
    EXPECT_FALSE(*profile);
    const auto logs = appLogger().recent();
    // The message is the same as for other failed lookups; the limit, 1024 bytes written as 1 KiB,
    // is named in the entry's error text.
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const LogEntry &e) {
        return e.level == LogLevel::Error && e.message == QStringLiteral("getUserByUid 7 failed")
            && e.error.contains(QStringLiteral("reply body exceeds the limit of 1 KiB"));
    }));
}

TEST_F(AccountLookupsTest, BatchSkipsNonPositiveAndRepeatedUids)
{
    // With no positive uid left there is nothing to ask, so not even an empty batch is sent.
    EXPECT_TRUE(lookUp({0, -3}).isEmpty());
    EXPECT_TRUE(server->requests().isEmpty());

    // Four uids go in and one remains: 0 and -3 are dropped and the repeated uid is asked for
    // once.
    const auto found = lookUp({0, -3, uids[2], uids[2]});
    EXPECT_EQ(batchUids(), QStringList{QString::number(uids[2])});
    EXPECT_EQ(singleLookups(), 0);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.value(uids[2])->username, u"user2");
    // Commas travel percent-encoded.
    lookUp({uids[0], uids[1]});
    // The last request is the one with two uids; the first carried a single uid and so no comma.
    // The fully encoded form is needed here, since decoding would hide the %2C.
    EXPECT_TRUE(server->requestsTo(QStringLiteral("/auth/uids"))
                    .last()
                    .request.query.query(QUrl::FullyEncoded)
                    .contains(QStringLiteral("%2C")));
}

TEST_F(AccountLookupsTest, BeyondOneHundredTheRestIsLookedUpSingly)
{
    QList<qint64> many = uids;
    // Starts from the three accounts of SetUp and adds 247. The current size makes each name
    // unique, from "more3" to "more249".
    while (many.size() < 250)
        many.append(server->state().addAccount(QStringLiteral("more%1").arg(many.size()), QStringLiteral("pw")));
    const auto found = lookUp(many);
    EXPECT_EQ(server->count(QStringLiteral("/auth/uids")), 1);
    // 250 uids split into 100 in the one batch, taken from the front of the list, and 150 single
    // requests. The results of both are merged into one map.
    EXPECT_EQ(batchUids().size(), 100);
    EXPECT_EQ(batchUids().first(), QString::number(many.first()));
    EXPECT_EQ(singleLookups(), 150);
    EXPECT_EQ(found.size(), 250);
    EXPECT_TRUE(std::all_of(found.begin(), found.end(), [](const auto &p) { return p.has_value(); }));
}

TEST_F(AccountLookupsTest, WhatTheBatchDidNotAnswerIsLookedUpSingly)
{
    // No account has this uid, so the single lookup finds nothing either; the uid must still
    // appear in the map, with an empty value.
    const qint64 gone = 999999;
    // Skipped members: a name that is no integer, a value that is no object, uids not asked for.
    server->route("GET", QStringLiteral("/auth/uids"), [this](FakeServer &, const Request &) {
        Json reply = Json::object();
        // A readable profile under a name that is no integer, so the name alone is the reason to
        // skip it.
        reply["x1"] = Json{{"uid", 1}, {"username", "x"}, {"stat", "user"}};
        reply[std::to_string(uids[0])] = Json{{"uid", uids[0]}, {"username", "from batch"}, {"stat", "user"}};
        reply[std::to_string(uids[1])] = 5;
        return Response::json(reply);
    });
    const auto found = lookUp({uids[0], uids[1], gone});
    // The server knows this account as "user0", so the name shows that the batch answer was used
    // and not looked up again.
    EXPECT_EQ(found.value(uids[0])->username, u"from batch");
    EXPECT_EQ(found.value(uids[1])->username, u"user1");
    EXPECT_TRUE(found.contains(gone));
    EXPECT_FALSE(found.value(gone));
    // One for uids[1], whose batch value was a number, and one for the uid nobody has.
    EXPECT_EQ(singleLookups(), 2);
}

TEST_F(AccountLookupsTest, OnlyABatchTheServerRefusedFallsBackToSingleLookups)
{
    struct Case {
        const char *name;
        Response reply;
        // Expected single lookups. Above zero also means that each uid ends up with a profile,
        // since the single route still answers normally.
        int singles;
        // Start of the one expected warning, or null where the batch must log no warning at all.
        const char *warning;
    };
    Response dropped;
    dropped.drop = true;
    const Case cases[] = {
        {"refused", Response::text("no such path", 404), 3, nullptr},
        {"server error", Response::text("boom", 500), 3, nullptr},
        {"unreadable", Response::text("not json"), 3, "getUsersByUids failed, falling back to per-uid: "},
        // The network failed: asking once per user would only fail again, each after its own wait.
        {"connection dropped", dropped, 0, "getUsersByUids failed: "},
    };
    for (const Case &c : cases) {
        // Both logs are emptied for each case, because the counts below are per case.
        server->clearLog();
        appLogger().clearRecent();
        server->route("GET", QStringLiteral("/auth/uids"),
                      [reply = c.reply](FakeServer &, const Request &) { return reply; });
        const auto found = lookUp(uids);
        EXPECT_EQ(singleLookups(), c.singles) << c.name;
        // Even with the connection dropped, each uid asked for has its key in the map, with an
        // empty value.
        ASSERT_EQ(found.size(), 3) << c.name;
        for (qint64 uid : uids)
            EXPECT_EQ(found.value(uid).has_value(), c.singles > 0) << c.name;
        const auto logs = appLogger().recent();
        const auto warned = std::count_if(logs.begin(), logs.end(), [&](const LogEntry &e) {
            return e.level == LogLevel::Warning && e.message.startsWith(QLatin1String("getUsersByUids"));
        });
        const auto named = std::count_if(logs.begin(), logs.end(), [&](const LogEntry &e) {
            // The null check comes first: a null warning would turn into an empty prefix, which
            // matches messages it should not.
            return c.warning && e.message.startsWith(QString::fromUtf8(c.warning));
        });
        EXPECT_EQ(warned, c.warning ? 1 : 0) << c.name;
        // Together with the line above, this means that the one batch warning has the expected
        // wording, or that there is none.
        EXPECT_EQ(named, warned) << c.name;
    }
}

TEST_F(AccountLookupsTest, AnUnreadableProfileStopsTheBatchAndKeepsWhatItRead)
{
    server->route("GET", QStringLiteral("/auth/uids"), [this](FakeServer &, const Request &) {
        Json reply = Json::object();
        reply[std::to_string(uids[0])] = Json{{"uid", uids[0]}, {"username", "kept"}, {"stat", "user"}};
        // The number as username ends the reading of the batch. The test relies on the members
        // being read in uid order, so that uids[0] is already kept and uids[2], readable in
        // itself, is not reached.
        reply[std::to_string(uids[1])] = Json{{"uid", uids[1]}, {"username", 12}, {"stat", "user"}};
        reply[std::to_string(uids[2])] = Json{{"uid", uids[2]}, {"username", "never read"}, {"stat", "user"}};
        return Response::json(reply);
    });
    const auto found = lookUp(uids);
    EXPECT_EQ(found.value(uids[0])->username, u"kept");
    EXPECT_EQ(found.value(uids[1])->username, u"user1");
    EXPECT_EQ(found.value(uids[2])->username, u"user2");
    // uids[1] and uids[2] are asked for singly, which is why they carry the server's own names
    // above.
    EXPECT_EQ(singleLookups(), 2);
}

TEST_F(AccountLookupsTest, OwnProfileThroughTheEnvelope)
{
    const auto self = test::awaitTask(api::getSelfProfile(base(), uids[0], QStringLiteral("pw0"), 9));
    ASSERT_TRUE(self && *self);
    EXPECT_EQ((*self)->username, u"user0");
    EXPECT_EQ((*self)->avatarUrl(), base() + QStringLiteral("/avatar/get_avatar/user/%1?v=9").arg(uids[0]));

    // Refused credentials and a reply without uid both give none.
    const auto refused = test::awaitTask(api::getSelfProfile(base(), uids[0], QStringLiteral("wrong")));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);
    // Replaces the reply inside the envelope with a profile that has a username but no uid.
    server->secretRoute(QStringLiteral("/auth/query_self"), [](const fake::SecretCall &) {
        return fake::SecretReply::json(Json{{"username", "x"}});
    });
    // The password is right this time, so only the missing uid can be the reason for an empty
    // result.
    const auto noUid = test::awaitTask(api::getSelfProfile(base(), uids[0], QStringLiteral("pw0")));
    ASSERT_TRUE(noUid);
    EXPECT_FALSE(*noUid);
}
