// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the envelope, /friend/: requests, friendships and blocks of the fake's accounts.
//   requests                     the requests addressed to the caller
//   add_friend {added, req_word} "True", filing "friend.request" for the target; FRIEND_BLOCKED
//                                when either has blocked the other
//   deal_ship {dealt, stat}      answers the request dealt sent the caller ("allow" files
//                                "friend.accepted" for the requester and gives both a direct
//                                room in their chat lists); a request that does not exist, or
//                                is not addressed to the caller, is refused
//   block / unblock {target}     "True"; a block ends the friendship
//   list, relationship {target}, blocked
// (/friend/presence lives with the presence endpoints.)
#include "FriendEndpoints.h"
#include "ChatRooms.h"
#include "FakeRealtime.h"
#include "NotificationEndpoints.h"
#include "SignedRoute.h"

#include <QDateTime>

namespace pm::fake {

namespace {

// Names of the state tables. The requests are one flat array for all accounts, friendships and
// blocks are objects from a uid to a list of uids, and the switches are one object of settings.
const QString kRequests = QStringLiteral("friend_requests");
const QString kFriends = QStringLiteral("friendships");
const QString kBlocks = QStringLiteral("blocks");
const QString kSwitches = QStringLiteral("friend_switches");

// Settings by which a test makes the routes misbehave. They are created on first use with values
// that change nothing: no refusals, status 0 for a normal blocked list, and no delay.
Json &switches(FakeServer &server)
{
    Json &t = server.state().table(kSwitches);
    if (!t.is_object())
        t = Json{{"refuse_relationship", false}, {"refuse_list", false}, {"blocked_status", 0}, {"delay_ms", 0}};
    return t;
}

/// The route's answer, later by the test's delay.
SignedAnswer delayed(SignedAnswer answer)
{
    return [answer = std::move(answer)](FakeServer &s, const Account &me, const Json &inner) {
        SecretReply reply = answer(s, me, inner);
        // The longer of the two delays wins; they are not added. A reply that already waits 200 ms
        // stays at 200 with a switch of 50. The switch is read at each call, so a test can change
        // it after the routes are set up.
        reply.delayMs = std::max(reply.delayMs, switches(s)["delay_ms"].get<int>());
        return reply;
    };
}

// Creates the table and the uid's list when they are missing and returns the stored list itself,
// so a push_back on the result is kept. An unknown uid simply gets an empty list.
Json &listOf(FakeServer &server, const QString &table, qint64 uid)
{
    Json &t = server.state().table(table);
    if (!t.is_object())
        t = Json::object();
    Json &list = t[std::to_string(uid)];
    if (!list.is_array())
        list = Json::array();
    return list;
}

bool contains(const Json &list, qint64 uid)
{
    return std::any_of(list.begin(), list.end(), [uid](const Json &v) { return v == uid; });
}

// Keeps the order of the remaining uids. A uid that is not in the list changes nothing, so callers
// need not check first.
void removeFrom(Json &list, qint64 uid)
{
    Json kept = Json::array();
    for (const Json &v : list) {
        if (v != uid)
            kept.push_back(v);
    }
    list = std::move(kept);
}

Json &requests(FakeServer &server)
{
    Json &t = server.state().table(kRequests);
    if (!t.is_array())
        t = Json::array();
    return t;
}

// Accepts JSON integers only; a uid sent as the string "7" counts as missing, which keeps get()
// from throwing on client input.
std::optional<qint64> uidOf(const Json &inner, const char *key)
{
    const auto it = inner.find(key);
    if (it == inner.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

/// The direct room of peer in uid's chat list, added unless it is there.
void addDirectRoom(FakeServer &server, qint64 uid, qint64 peer)
{
    ChatRooms &rooms = ChatRooms::of(server);
    // This is a working copy, so the new entry takes effect only through setChatList at the end.
    // The early return for a room already there leaves the stored list as it was.
    Json list = rooms.chatList(uid);
    const std::string key = "U" + std::to_string(peer);
    if (std::any_of(list.begin(), list.end(),
                    [&key](const Json &e) { return e.value("room_id", std::string()) == key; }))
        return;
    const Account *account = server.state().account(peer);
    list.push_back(ChatRooms::directEntry(peer, account ? account->username : QString()));
    rooms.setChatList(uid, std::move(list));
}

/// New friends learn each other's presence at once, as the server tells its friends.
void tellPresence(FakeServer &server, qint64 uid, qint64 peer)
{
    const Json &table = server.state().table(QStringLiteral("friend_presence"));
    const std::string key = std::to_string(uid);
    // The push goes to peer and carries uid's status; nothing is sent when no status is recorded.
    // The contains test must come before the lookup, since the table is const and a const
    // operator[] needs an existing key.
    if (table.is_object() && table.contains(key) && table[key].is_string())
        server.realtime().push(peer, Json{{"type", "presence.update"}, {"uid", uid}, {"status", table[key]}});
}

SecretReply badRequest(const char *what)
{
    return SecretReply::error(QStringLiteral("BAD_REQUEST"), QString::fromLatin1(what));
}

} // namespace

// Appends without looking for an earlier request of the same pair, for blocks or for a friendship;
// the add_friend route checks those before calling. requestAt is in seconds and may have a
// fraction.
void fileFriendRequest(FakeServer &server, qint64 from, qint64 to, const QString &message, double requestAt)
{
    requests(server).push_back(
        Json{{"from", from}, {"to", to}, {"message", message.toStdString()}, {"request_at", requestAt}});
}

void refuseRelationship(FakeServer &server, bool on) { switches(server)["refuse_relationship"] = on; }
void refuseFriendList(FakeServer &server, bool on) { switches(server)["refuse_list"] = on; }
void setBlockedListStatus(FakeServer &server, int status) { switches(server)["blocked_status"] = status; }
void delayFriendReplies(FakeServer &server, int ms) { switches(server)["delay_ms"] = ms; }

namespace {
/// The addressee's answer to a pending request; false when there was none.
bool answerFriendRequest(FakeServer &s, qint64 from, const Account &me, bool allow)
{
    Json &all = requests(s);
    Json kept = Json::array();
    bool found = false;
    for (const Json &r : all) {
        // Matching on the addressee as well as the sender is what stops others from answering: a
        // request from 3 to 4 is not found when account 5 deals with it.
        if (r["from"] == from && r["to"] == me.uid)
            found = true;
        else
            kept.push_back(r);
    }
    if (!found)
        return false;
    // The request is dropped for a rejection as well as an acceptance, so answering a second time
    // finds nothing and returns false. A rejection ends here without telling the requester.
    all = std::move(kept);
    if (allow) {
        // Friendship, chat rooms and presence are set up for both sides, while the notification
        // goes to the requester alone, since the addressee is the one who answered.
        makeFriends(s, me.uid, from);
        addDirectRoom(s, me.uid, from);
        addDirectRoom(s, from, me.uid);
        tellPresence(s, me.uid, from);
        tellPresence(s, from, me.uid);
        fileNotification(s, from, QStringLiteral("friend.accepted"), me.username, QString(),
                         QStringLiteral("U%1").arg(me.uid), Json{{"uid", me.uid}});
    }
    return true;
}
} // namespace

// Takes the same path as the deal_ship route, so a test gets the same rooms, pushes and
// notification. It returns false when the addressee has no account or there was no such request.
bool acceptFriendRequest(FakeServer &server, qint64 from, qint64 to)
{
    const Account *addressee = server.state().account(to);
    return addressee && answerFriendRequest(server, from, *addressee, true);
}

// A friendship is stored in both lists, and each side is checked separately, so calling this again
// adds no duplicate and fills in a side that is missing. It looks at neither requests nor blocks.
void makeFriends(FakeServer &server, qint64 a, qint64 b)
{
    if (!contains(listOf(server, kFriends, a), b))
        listOf(server, kFriends, a).push_back(b);
    if (!contains(listOf(server, kFriends, b), a))
        listOf(server, kFriends, b).push_back(a);
}

QList<qint64> friendsOf(FakeServer &server, qint64 uid)
{
    QList<qint64> out;
    for (const Json &v : listOf(server, kFriends, uid))
        out.append(v.get<qint64>());
    return out;
}

// One direction only: a block by blocker says nothing about the reverse, so callers that care
// about either side ask twice.
bool hasBlocked(FakeServer &server, qint64 blocker, qint64 target)
{
    return contains(listOf(server, kBlocks, blocker), target);
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(friends)
{
    using namespace pm::fake;
    // Hides the plain signedRoute call behind a wrapper, so the routes registered below all take
    // the test's delay.
    auto route = [&server](const char *path, SignedAnswer answer) {
        signedRoute(server, path, delayed(std::move(answer)));
    };

    route("/friend/requests", [](FakeServer &s, const Account &me, const Json &) {
        Json out = Json::array();
        for (const Json &r : requests(s)) {
            if (r["to"] != me.uid)
                continue;
            // A request can come from a uid without an account, because fileFriendRequest does not
            // check; it is then listed with an empty username.
            const Account *from = s.state().account(r["from"].get<qint64>());
            out.push_back(Json{{"uid", r["from"]},
                               {"username", from ? from->username.toStdString() : std::string()},
                               {"sign", ""},
                               {"message", r["message"]},
                               {"request_at", r["request_at"]}});
        }
        return SecretReply::json(out);
    });

    route("/friend/add_friend", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> target = uidOf(inner, "added");
        const auto word = inner.find("req_word");
        if (!target || word == inner.end() || !word->is_string())
            return badRequest("added and req_word are required");
        if (*target == me.uid || !s.state().account(*target))
            return SecretReply::error(QStringLiteral("USER_NOT_FOUND"), QStringLiteral("no such user"));
        // Blocks are checked before friendship, and the answer is the same whichever side blocked.
        if (hasBlocked(s, me.uid, *target) || hasBlocked(s, *target, me.uid))
            return SecretReply::error(QStringLiteral("FRIEND_BLOCKED"), QStringLiteral("one of you blocked the other"));
        if (contains(listOf(s, kFriends, me.uid), *target))
            return SecretReply::error(QStringLiteral("ALREADY_FRIENDS"), QStringLiteral("already friends"));
        Json &all = requests(s);
        Json kept = Json::array();
        for (const Json &r : all) {
            // An earlier request to the same target is replaced, so asking twice leaves one entry
            // with the latest words and time. A request in the opposite direction stays pending
            // and is not taken as an acceptance.
            if (!(r["from"] == me.uid && r["to"] == *target))
                kept.push_back(r);
        }
        // Milliseconds become seconds with a fraction: 1700000000250 gives 1700000000.25.
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        // This must come before fileFriendRequest, which appends to the same stored array;
        // assigned afterwards, the filtered list would wipe out the new request.
        all = std::move(kept);
        fileFriendRequest(s, me.uid, *target, QString::fromStdString(word->get<std::string>()), now);
        fileNotification(s, *target, QStringLiteral("friend.request"), me.username,
                         QString::fromStdString(word->get<std::string>()), QStringLiteral("U%1").arg(me.uid),
                         Json{{"uid", me.uid}});
        return SecretReply::plain("True");
    });

    route("/friend/deal_ship", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> dealt = uidOf(inner, "dealt");
        const auto stat = inner.find("stat");
        if (!dealt || stat == inner.end() || !stat->is_string())
            return badRequest("dealt and stat are required");
        const std::string answer = stat->get<std::string>();
        // Other words are refused before the request is touched, so a mistyped answer leaves it
        // pending.
        if (answer != "allow" && answer != "reject")
            return badRequest("stat is allow or reject");
        // Only the addressee answers, and only a request that was sent.
        if (!answerFriendRequest(s, *dealt, me, answer == "allow"))
            return SecretReply::error(QStringLiteral("FRIEND_REQUEST_NOT_FOUND"), QStringLiteral("no such request"));
        return SecretReply::plain("True");
    });

    route("/friend/block", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> target = uidOf(inner, "target");
        if (!target)
            return badRequest("target is required");
        if (*target == me.uid || !s.state().account(*target))
            return SecretReply::error(QStringLiteral("USER_NOT_FOUND"), QStringLiteral("no such user"));
        // Blocking again still answers "True" but adds no second entry.
        if (!hasBlocked(s, me.uid, *target))
            listOf(s, kBlocks, me.uid).push_back(*target);
        // The friendship has to go from both lists, or the blocked side would still see the caller
        // as a friend.
        removeFrom(listOf(s, kFriends, me.uid), *target);
        removeFrom(listOf(s, kFriends, *target), me.uid);
        return SecretReply::plain("True");
    });
    route("/friend/unblock", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> target = uidOf(inner, "target");
        if (!target)
            return badRequest("target is required");
        // Lifts the caller's own block only: a block by the other side stays, and the friendship
        // that the block ended is not restored. Unblocking someone who was not blocked also
        // answers "True".
        removeFrom(listOf(s, kBlocks, me.uid), *target);
        return SecretReply::plain("True");
    });

    route("/friend/list", [](FakeServer &s, const Account &me, const Json &) {
        // With the switch on, the answer is plain text in place of the JSON array of uids, so a
        // test can see how a client copes with a reply that is not a list.
        if (switches(s)["refuse_list"].get<bool>())
            return SecretReply::plain("no list");
        return SecretReply::json(listOf(s, kFriends, me.uid));
    });
    route("/friend/relationship", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> target = uidOf(inner, "target");
        // Failures on this route are JSON objects with success false, not the error replies that
        // the neighbouring routes use.
        if (!target)
            return SecretReply::json(Json{{"success", false}, {"error", "BAD_REQUEST"}});
        if (switches(s)["refuse_relationship"].get<bool>())
            return SecretReply::json(Json{{"success", false}});
        const bool isFriend = contains(listOf(s, kFriends, me.uid), *target);
        const bool byMe = hasBlocked(s, me.uid, *target);
        const bool byPeer = hasBlocked(s, *target, me.uid);
        // Friendship takes precedence over a block in this word, while the flags report the blocks
        // separately. Both can hold at once when makeFriends is called for a pair with a block.
        const char *relationship = isFriend ? "friend" : (byMe || byPeer) ? "blocked" : "none";
        return SecretReply::json(Json{{"success", true},
                                      {"relationship", relationship},
                                      {"is_friend", isFriend},
                                      {"blocked_by_me", byMe},
                                      {"blocked_by_peer", byPeer}});
    });
    route("/friend/blocked", [](FakeServer &s, const Account &me, const Json &) {
        // A server without the blocked list answers 404 or 405.
        if (const int status = switches(s)["blocked_status"].get<int>(); status != 0)
            return SecretReply::plain("Not Found", status);
        return SecretReply::json(Json{{"success", true}, {"blocked", listOf(s, kBlocks, me.uid)}});
    });
}
