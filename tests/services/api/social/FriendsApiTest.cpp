// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/FriendsApi.h"
#include "SocialApiFixture.h"
#include "endpoints/FriendEndpoints.h"
#include "models/DateTimeFormat.h"
#include "services/api/session/PasswordLogin.h"

#include <functional>

using namespace pm;
using namespace pm::test;

namespace {

// Runs the friend calls against a fake server and pins the JSON body each one sends, the value its
// reply becomes and, in places, the log line left behind. Most tests turn results into short text,
// so calls with different return types can share one table. In the first test the rows also share
// the server's state, so their order is part of the test. Later tests feed canned replies to the
// same calls, or call the blocked-list reader and the date formatting directly, with no server
// involved.
class FriendsApiTest : public SocialApiTest {};

// Keeps a missing list apart from an empty one: nullopt gives "none", an empty list gives "[]",
// and 3 and 5 give "[3,5]".
QString uids(const std::optional<QList<qint64>> &list)
{
    if (!list)
        return QStringLiteral("none");
    QStringList out;
    for (qint64 uid : *list)
        out.append(QString::number(uid));
    return QLatin1Char('[') + out.join(u',') + QLatin1Char(']');
}

} // namespace

TEST_F(FriendsApiTest, EveryOperationSendsItsBodyInOrderAndReadsTheFakesAnswer)
{
    // Carol becomes a friend before bob's request is accepted, which is why the friend list
    // expected below reads carol first, then bob.
    const qint64 carol = server->state().addAccount(QStringLiteral("carol"), kPassword);
    fake::makeFriends(*server, alice, carol);
    // bob asked alice; she answers it below.
    const QString pw = kPassword;
    ASSERT_TRUE(await(api::addFriend(bob, pw, alice, QStringLiteral("hello"))).ok);
    // The run member makes the call and returns its outcome as text; body is the exact JSON the
    // call must have sent to path.
    struct Row {
        QString path;
        std::function<QString()> run;
        QString body;
        QString result;
    };
    // Each row works on what the earlier ones left. Bob's request is listed, then allowed, so the
    // friend list holds carol and bob. Blocking carol ends that friendship, the relationship and
    // blocked rows see it, and asking her again is refused until the last row unblocks her. Moving
    // a row changes the expected results of its neighbours.
    const std::vector<Row> rows = {
        {"/friend/requests",
         [&] {
             const auto list = await(api::queryFriendRequests(alice, pw));
             if (!list || list->size() != 1)
                 return QStringLiteral("none");
             // The request time differs from run to run, so it is reduced to 1 when positive,
             // while uid, name and message must match exactly.
             return QStringLiteral("%1 %2 %3 %4")
                 .arg(list->first().uid)
                 .arg(list->first().username, list->first().message)
                 .arg(int(list->first().requestAt > 0));
         },
         "{}", QStringLiteral("%1 bob hello 1").arg(bob)},
        {"/friend/deal_ship",
         [&] { return QString::number(await(api::dealFriendShip(alice, pw, bob, api::FriendAnswer::allow))); },
         QStringLiteral(R"({"dealt":%1,"stat":"allow"})").arg(bob), "1"},
        {"/friend/list", [&] { return uids(await(api::getFriendList(alice, pw))); }, "{}",
         QStringLiteral("[%1,%2]").arg(carol).arg(bob)},
        {"/friend/add_friend",
         [&] {
             // Dave's account is created while the arguments are evaluated, so it exists before
             // the request goes out. His uid is unknown when the table is built, which is why this
             // row's body still holds a bare %1.
             const AddFriendResult r = await(
                 api::addFriend(alice, pw, server->state().addAccount("dave", pw), QString()));
             return QStringLiteral("%1 %2").arg(int(r.ok)).arg(r.errorCode.value_or(QStringLiteral("-")));
         },
         R"({"added":%1,"req_word":""})", "1 -"},
        {"/friend/block", [&] { return QString::number(await(api::blockUser(alice, pw, carol))); },
         QStringLiteral(R"({"target":%1})").arg(carol), "1"},
        {"/friend/relationship",
         [&] {
             const auto r = await(api::queryRelationship(alice, pw, carol));
             // The digits are isFriend, blockedByMe and blockedByPeer in that order, so the
             // expected "010" means that alice blocks carol and the friendship is gone.
             return r
                 ? QStringLiteral("%1%2%3").arg(int(r->isFriend)).arg(int(r->blockedByMe)).arg(int(r->blockedByPeer))
                 : QStringLiteral("none");
         },
         QStringLiteral(R"({"target":%1})").arg(carol), "010"},
        {"/friend/blocked", [&] { return uids(await(api::getBlockedUsers(alice, pw))); }, "{}",
         QStringLiteral("[%1]").arg(carol)},
        {"/friend/add_friend", // the family's refusal: blocked users cannot ask
         [&] {
             const AddFriendResult r = await(api::addFriend(alice, pw, carol, QStringLiteral("sorry")));
             return QStringLiteral("%1 %2").arg(int(r.ok)).arg(r.errorCode.value_or(QStringLiteral("-")));
         },
         QStringLiteral(R"({"added":%1,"req_word":"sorry"})").arg(carol), "0 FRIEND_BLOCKED"},
        {"/friend/unblock", [&] { return QString::number(await(api::unblockUser(alice, pw, carol))); },
         QStringLiteral(R"({"target":%1})").arg(carol), "1"},
    };
    for (const Row &row : rows) {
        // The call has to run before the body check below, since that check reads what this call
        // sent.
        EXPECT_EQ(row.run(), row.result) << qPrintable(row.path);
        QString body = row.body;
        // Only dave's row still has a placeholder; the others were filled in when the table was
        // built. Adding one to carol's uid relies on the fake numbering accounts consecutively,
        // with none created between carol and dave.
        if (body.contains(QLatin1String("%1")))
            body = body.arg(carol + 1); // dave, made inside the row
        EXPECT_EQ(sentBody(row.path), body) << qPrintable(row.path);
    }
    EXPECT_TRUE(test::countLogged(
        LogLevel::Info,
        QStringLiteral("dealFriendShip: uid=%1 dealt=%2 stat=allow rawResult=True parsed=true").arg(alice).arg(bob)));
    // Checks the server's own state as well, because the "1" from the unblock row only shows what
    // the client made of the reply.
    EXPECT_FALSE(fake::hasBlocked(*server, alice, carol));
}

TEST_F(FriendsApiTest, AnswersToRequestsThatAreNotThereAreRefused)
{
    const QString pw = kPassword;
    ASSERT_TRUE(await(api::addFriend(bob, pw, alice, QStringLiteral("hi"))).ok);
    const qint64 carol = server->state().addAccount(QStringLiteral("carol"), pw);
    // No request from carol; and bob cannot answer his own request in alice's place.
    EXPECT_FALSE(await(api::dealFriendShip(alice, pw, carol, api::FriendAnswer::allow)));
    EXPECT_FALSE(await(api::dealFriendShip(bob, pw, alice, api::FriendAnswer::allow)));
    // A refused answer must not create a friendship as a side effect.
    EXPECT_TRUE(fake::friendsOf(*server, bob).isEmpty());
    // The caller only gets false, so the raw reply in the log is what tells the reason for the
    // refusal.
    EXPECT_TRUE(logged(LogLevel::Info, QStringLiteral("stat=allow rawResult={\"error\":\"FRIEND_REQUEST_NOT_FOUND\"")));
    // This succeeds only if bob's request is still pending after the two refusals. True means the
    // server took the answer, not that the two are now friends, as the next check shows.
    EXPECT_TRUE(await(api::dealFriendShip(alice, pw, bob, api::FriendAnswer::reject)));
    EXPECT_TRUE(fake::friendsOf(*server, alice).isEmpty());
    // Without a reply: false, none and ok false, logged by the client as the request's failure.
    const QString wrong = QStringLiteral("nope");
    // The override makes this one path answer 502 with no body, so the result must be "none" and
    // not the "[]" of somebody without friends.
    server->secretRoute(QStringLiteral("/friend/list"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("", 502); });
    EXPECT_EQ(uids(await(api::getFriendList(alice, pw))), QStringLiteral("none"));
    EXPECT_TRUE(
        logged(LogLevel::Info, QStringLiteral("dealFriendShip: uid=%1 dealt=%2 stat=reject").arg(alice).arg(bob)));
    EXPECT_FALSE(await(api::blockUser(alice, wrong, bob)));
    const AddFriendResult refused = await(api::addFriend(alice, wrong, bob, QString()));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorCode, QStringLiteral("AUTH_FAILED")); // the refusal's own code
}

// A list with a single unusable element is dropped as a whole, so callers never get part of a
// reply that looks complete.
TEST_F(FriendsApiTest, RepliesAreReadWhollyOrNotAtAll)
{
    struct Case {
        const char *path;
        const char *reply; // nullptr: no reply at all
        std::function<QString()> run;
        QString result;
        const char *logged; // the error line, or nullptr
    };
    const QString pw = kPassword;
    // Fields are joined by colons, so a default shows up as a gap: an empty map reads as "0::::0".
    // A reply of [] gives empty text, which differs from the "none" of a failed read.
    const auto requests = [&] {
        const auto list = await(api::queryFriendRequests(alice, pw));
        if (!list)
            return QStringLiteral("none");
        QStringList out;
        for (const FriendRequest &r : *list)
            out.append(QStringLiteral("%1:%2:%3:%4:%5").arg(r.uid).arg(r.username, r.sign, r.message).arg(r.requestAt));
        return out.join(u' ');
    };
    // A reply whose success is false gives "none" without an error line, while a reply of the
    // wrong shape gives "none" and logs one. Flags count only as the boolean true: is_friend 1
    // with blocked_by_peer true reads as "001".
    const auto relationship = [&] {
        const auto r = await(api::queryRelationship(alice, pw, bob));
        return r ? QStringLiteral("%1%2%3").arg(int(r->isFriend)).arg(int(r->blockedByMe)).arg(int(r->blockedByPeer))
                 : QStringLiteral("none");
    };
    const auto list = [&] { return uids(await(api::getFriendList(alice, pw))); };
    // Text ending in True means the request was sent, so "Request sent: True" gives "1 -" but
    // "True." gives "0 -". An error map never counts as sent: an empty code becomes UNKNOWN_ERROR,
    // and a null one leaves no code at all.
    const auto add = [&] {
        const AddFriendResult r = await(api::addFriend(alice, pw, bob, QString()));
        return QStringLiteral("%1 %2").arg(int(r.ok)).arg(r.errorCode.value_or(QStringLiteral("-")));
    };
    // Fractions are cut off in uids but kept in times: uid 4.7 with request_at 59.9 reads as
    // "4:u:::59.9", and the list [3, 5.0, 7.9] as "[3,5,7]". A uid given as a string is not
    // converted; it fails the whole reply.
    const Case cases[] = {
        {"/friend/requests", R"([{"uid": 4.7, "username": "u", "request_at": 59.9}, {}])", requests,
         "4:u:::59.9 0::::0", nullptr},
        {"/friend/requests", R"([{"uid": 4}, {"uid": "5"}])", requests, "none", "queryFriendRequests parse failed"},
        {"/friend/requests", R"([3])", requests, "none", "queryFriendRequests parse failed"},
        {"/friend/requests", R"({"uid": 4})", requests, "none", "queryFriendRequests parse failed"},
        {"/friend/requests", "True", requests, "none", "queryFriendRequests parse failed"},
        {"/friend/requests", R"([])", requests, "", nullptr},
        {"/friend/relationship", R"({"success": false, "is_friend": true})", relationship, "none", nullptr},
        {"/friend/relationship", R"({"success": true})", relationship, "000", nullptr},
        {"/friend/relationship", R"({"success": true, "is_friend": 1, "blocked_by_peer": true,
                                     "relationship": "blocked"})",
         relationship, "001", nullptr},
        {"/friend/relationship", R"({"success": true, "relationship": 2})", relationship, "none",
         "queryRelationship parse failed"},
        {"/friend/relationship", R"([true])", relationship, "none", "queryRelationship parse failed"},
        {"/friend/list", R"([3, 5.0, 7.9])", list, "[3,5,7]", nullptr},
        {"/friend/list", R"([3, "5"])", list, "none", "getFriendList parse failed"},
        {"/friend/list", R"({"friends": []})", list, "none", "getFriendList parse failed"},
        {"/friend/add_friend", R"({"error": "FRIEND_BLOCKED", "error_message": "..."})", add, "0 FRIEND_BLOCKED",
         nullptr},
        {"/friend/add_friend", R"({"error": ""})", add, "0 UNKNOWN_ERROR", nullptr},
        {"/friend/add_friend", R"({"error": null, "note": "True"})", add, "0 -", nullptr},
        {"/friend/add_friend", "True", add, "1 -", nullptr},
        {"/friend/add_friend", "Request sent: True", add, "1 -", nullptr},
        {"/friend/add_friend", "True.", add, "0 -", nullptr},
    };
    for (const Case &c : cases) {
        // Without this, error lines from earlier cases would spoil the exact counts of one and
        // zero below.
        Logger::instance().clearRecent();
        answer(QString::fromLatin1(c.path), QByteArray(c.reply));
        EXPECT_EQ(c.run(), c.result) << c.path << " " << c.reply;
        if (c.logged)
            EXPECT_EQ(test::countLogged(LogLevel::Error, QString::fromLatin1(c.logged)), 1) << c.reply;
        else
            EXPECT_EQ(test::countLoggedStartingWith(LogLevel::Error, QString()), 0) << c.reply;
    }
}

TEST(FriendReaders, BlockedListByStatusAndReply)
{
    // The reader has three outcomes: a list, nullopt for a server without the feature, and an
    // exception. Turning the exception into its message lets one table cover them all.
    const auto read = [](int status, const char *reply) {
        try {
            return uids(
                api::parseBlockedUsersReply(status, reply ? std::optional(QString::fromUtf8(reply)) : std::nullopt));
        } catch (const api::BlockedListError &e) {
            return QString::fromUtf8(e.what());
        }
    };
    struct Case {
        int status;
        const char *reply;
        const char *result;
    };
    // The status is judged before the reply, so 404 gives "none" even with a good list in the
    // body. Success must be the boolean true; the string "true" is rejected. Unlike the friend
    // list, this reader skips entries that are not numbers: [3, "x", 5.0, null, 6.6] becomes
    // "[3,5,6]".
    const Case cases[] = {
        {404, R"({"success": true, "blocked": [1]})", "none"}, // this server has no blocked list
        {405, nullptr, "none"},
        {0, nullptr, "getBlockedUsers: request failed (status=0)"},
        {500, nullptr, "getBlockedUsers: request failed (status=500)"},
        {200, "True", "getBlockedUsers: undecodable response"},
        {200, R"({"success": false})", "getBlockedUsers: rejected"},
        {200, R"([1, 2])", "getBlockedUsers: rejected"},
        {200, R"({"success": "true", "blocked": [1]})", "getBlockedUsers: rejected"},
        {200, R"({"success": true, "blocked": "none"})", "[]"},
        {200, R"({"success": true})", "[]"},
        {200, R"({"success": true, "blocked": [3, "x", 5.0, null, 6.6]})", "[3,5,6]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(c.status, c.reply), QString::fromUtf8(c.result)) << c.status << " " << (c.reply ? c.reply : "-");
}

TEST_F(FriendsApiTest, BlockedListOfAServerWithoutOne)
{
    // The body is a valid answer on purpose, so only the 404 can lead to "none". This takes the
    // rule through the whole call and not just the reader.
    server->secretRoute(QStringLiteral("/friend/blocked"), [](const fake::SecretCall &) {
        return fake::SecretReply::json(Json{{"success", true}, {"blocked", Json::array({1})}}, 404);
    });
    EXPECT_EQ(uids(await(api::getBlockedUsers(alice, kPassword))), QStringLiteral("none"));
}

TEST_F(FriendsApiTest, UserLookupByName)
{
    const QString pw = kPassword;
    RawHttp raw;
    raw.body = R"({"uid": 42, "username": "a b/c"})";
    const auto found = await(api::getUserByUsername(raw.url(), QStringLiteral("a b/c")));
    ASSERT_EQ(raw.requestLines.size(), 1);
    // The slash in the name must travel as %2F, or it would split the name into two path segments.
    EXPECT_EQ(raw.requestLines.first(), QByteArray("GET /auth/username/a%20b%2Fc HTTP/1.1"));
    ASSERT_TRUE(found);
    // The reply carries no avatar fields, so the address is built from the server's base and the
    // uid, and the version stays 0.
    EXPECT_EQ(found->avatar, raw.url() + QStringLiteral("/avatar/get_avatar/user/42"));
    EXPECT_EQ(found->avatarVersion, 0);
    struct Case {
        int status;
        const char *body;
    };
    // Each reply falls short in one way: no fields, a failed status despite a usable uid, a list
    // in place of a map, and a name that is not text.
    for (const Case &c :
         {Case{200, "{}"}, Case{404, R"({"uid": 1})"}, Case{200, "[]"}, Case{200, R"({"username": 3})"}}) {
        raw.status = c.status;
        raw.body = c.body;
        EXPECT_FALSE(await(api::getUserByUsername(raw.url(), QStringLiteral("x")))) << c.body;
    }
    EXPECT_TRUE(test::countLogged(LogLevel::Error, QStringLiteral("getUserByUsername x failed")) >= 1);
    EXPECT_EQ(await(api::getUserByUsername(base(), QStringLiteral("bob")))->uid, QString::number(bob));
}

TEST(DateTimeTexts, EpochSecondsAndPatterns)
{
    const QString dash = QStringLiteral("\u2014");
    // The expected texts come from the same instant formatted in local time, so the test holds in
    // whatever time zone it runs.
    const QDateTime at59 = QDateTime::fromMSecsSinceEpoch(59'000);
    struct Case {
        std::optional<double> seconds;
        std::optional<QString> pattern;
        QString text;
    };
    // Seconds are cut to whole ones first: 59.9 becomes 59 and matches at59, while 0.9 becomes 0
    // and gives the dash, as do zero, negative and missing values. The upper limit is 8.64e12
    // seconds, which still formats; one second more gives the dash.
    const Case cases[] = {
        {std::nullopt, std::nullopt, dash},
        {0, std::nullopt, dash},
        {-5, std::nullopt, dash},
        {0.9, std::nullopt, dash}, // whole seconds: 0
        {59.9, QStringLiteral("yyyy-MM-dd HH:mm:ss"), at59.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {59.9, std::nullopt, at59.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
        {1.7e9, QStringLiteral("yyyy"), QStringLiteral("2023")},
        {8.64e12, QStringLiteral("yyyy"), QDateTime::fromMSecsSinceEpoch(8'640'000'000'000'000LL).toString("yyyy")},
        {8.64e12 + 1, std::nullopt, dash}, // beyond what a date-time holds: never a throw
        {1e300, std::nullopt, dash},
        {std::numeric_limits<double>::infinity(), std::nullopt, dash},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatEpochSeconds(c.seconds, c.pattern), c.text) << (c.seconds ? *c.seconds : -1.0);
    // Without a pattern the text stops at the minutes.
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6))), QStringLiteral("2026-03-04 05:06"));
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6)), QStringLiteral("yyyy-MM-dd")),
              QStringLiteral("2026-03-04"));
}
