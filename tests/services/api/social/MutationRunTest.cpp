// SPDX-License-Identifier: GPL-3.0-or-later
// Ten thousand mutated notification entries, replies and cache texts (fixed seed) through the
// readers: no crash, and every read is a whole record or the reader's own failure.
#include "SocialApiFixture.h"
#include "services/api/FriendsApi.h"
#include "services/api/GroupsApi.h"
#include "services/api/NotificationLocalStore.h"
#include "services/api/NotificationsApi.h"

#include <functional>
#include <random>

using namespace pm;

namespace {

// Runs take the seven seeds in turn, so 10,000 runs give the first four seeds 1,429 inputs and the
// other three 1,428.
constexpr int kRuns = 10'000;

// A value of a random kind, sometimes one a reader does not expect where it stands.
Json randomValue(std::mt19937 &rng, int depth = 0)
{
    // Cases 9 and 10 nest further values. From depth 2 on the draw is below 9, so only scalars
    // come out and the recursion ends.
    switch (rng() % (depth > 1 ? 9 : 11)) {
    case 0: return nullptr;
    case 1: return rng() % 2 == 0;
    // The generator yields 32 bits, so this runs from -2,000,000,000 to 2,294,967,295 and can pass
    // the range of a 32-bit int on the upper side.
    case 2: return static_cast<qint64>(rng()) - 2'000'000'000LL;
    case 3: return static_cast<double>(rng()) / 7.0;
    // A finite number far outside qint64: a reader has to check the range before it converts to an
    // integer.
    case 4: return 1e300 * ((rng() % 2) ? 1 : -1);
    // The JSON library keeps this as an unsigned number, and it does not fit a qint64.
    case 5: return std::numeric_limits<quint64>::max();
    case 6: return std::to_string(rng() % 100);
    case 7: return "U" + std::to_string(rng() % 50);
    case 8: return std::string("pellmar://forum/") + std::to_string(rng() % 9);
    // A braced list is evaluated left to right, so the draws from rng come in a fixed order, which
    // a repeatable run needs.
    case 9: return Json::array({randomValue(rng, depth + 1), randomValue(rng, depth + 1)});
    default: return Json{{"gid", randomValue(rng, depth + 1)}, {"info", randomValue(rng, depth + 1)}};
    }
}

// Replaces, removes or adds one member somewhere in the value.
void mutateJson(Json &value, std::mt19937 &rng)
{
    // Points into the caller's value, so the edit below changes it in place. When the walk takes
    // no step, the root itself is edited.
    Json *node = &value;
    // Goes down at most four levels, each time with a chance of two in three. The empty() test
    // must stand before the modulo below, which would otherwise divide by zero.
    for (int step = 0; step < 4 && (node->is_object() || node->is_array()) && !node->empty() && rng() % 3; ++step) {
        auto it = node->begin();
        std::advance(it, static_cast<long>(rng() % node->size()));
        node = &*it;
    }
    // A non-empty object loses a member in 1/3 of the cases, gets one set in 2/9 and is replaced
    // whole in 4/9. An empty object skips the first draw, and arrays and scalars are replaced
    // every time.
    if (node->is_object() && !node->empty() && rng() % 3 == 0) {
        auto it = node->begin();
        std::advance(it, static_cast<long>(rng() % node->size()));
        node->erase(it.key());
    } else if (node->is_object() && rng() % 3 == 0) {
        // Names from several of the reply shapes, so a member can land in a reply that does not
        // use it. Where the name is already there, its value is overwritten.
        static const char *const keys[] = {"info", "time_stamp", "event",          "mid",     "meta",
                                           "uid",  "members",    "count",          "success", "blocked",
                                           "gid",  "deleted_at", "mentioned_uids", "error"};
        (*node)[keys[rng() % std::size(keys)]] = randomValue(rng);
    } else {
        *node = randomValue(rng);
    }
}

// Edits bytes rather than JSON, so the result is often no JSON at all and may hold invalid UTF-8.
// Works on its own copy and leaves the seed text as it was.
QByteArray mutateBytes(QByteArray text, std::mt19937 &rng)
{
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits && !text.isEmpty(); ++i) {
        const qsizetype at = static_cast<qsizetype>(rng() % static_cast<quint32>(text.size()));
        switch (rng() % 3) {
        case 0: text[at] = static_cast<char>(rng()); break;
        // Takes out one to eight bytes. Near the end, remove() stops at the last byte.
        case 1: text.remove(at, 1 + static_cast<qsizetype>(rng() % 8)); break;
        // The literal holds seven characters that matter to a JSON parser, so an index of 0 to 6
        // never picks the terminating null.
        default: text.insert(at, "{[\"\\,:0"[rng() % 7]); break;
        }
    }
    return text;
}

// Writes the record in its flat form and reads it back: a half-read or out-of-range member would
// show up as a difference. A failed ASSERT returns from this helper only, and the run loop notices
// it through HasFatalFailure().
void expectWholeNotification(const ServerNotification &n, const QByteArray &input)
{
    const std::optional<ServerNotification> back = ServerNotification::fromJson(n.toJson());
    ASSERT_TRUE(back && *back == n) << input.constData();
}

// One valid reply with the reader checks that suit it. The callback gets the decoded text to read
// and the raw bytes for the failure message.
struct Seed {
    const char *text;
    std::function<void(const QString &, const QByteArray &)> read;
};

} // namespace

// Each run mutates one seed and hands it to that seed's callback. A reader may refuse the input in
// its own way, but whatever it does return has to pass the callback's checks.
TEST(MutationRun, ReadersGiveWholeRecordsOrTheirFailure)
{
    // Refused replies can be logged, and thousands of them would flood stderr. The last line of
    // the test turns the echo on again, so the loop must end with break and not with return.
    Logger::instance().setEchoToStderr(false);
    const auto list = [](const QString &text, const QByteArray &input) {
        const auto entries = api::readNotificationList(text, QStringLiteral("queryAllNotifications"));
        if (!entries)
            return;
        // Parses the same text a second time to compare sizes: a list with one unreadable element
        // must be refused whole, not returned shorter.
        const std::optional<Json> value = json::parse(text);
        ASSERT_TRUE(value && value->is_array() && value->size() == static_cast<size_t>(entries->size()))
            << input.constData();
        for (const ServerNotification &n : *entries)
            expectWholeNotification(n, input);
    };
    // Tries both record readers on the same value, whichever form the seed was written in.
    const auto entry = [](const QString &text, const QByteArray &input) {
        const std::optional<Json> value = json::parse(text);
        if (!value)
            return;
        if (const auto n = ServerNotification::fromServerJson(*value))
            expectWholeNotification(*n, input);
        if (const auto n = ServerNotification::fromJson(*value))
            expectWholeNotification(*n, input);
    };
    const auto cache = [](const QString &text, const QByteArray &input) {
        const QList<ServerNotification> read = NotificationLocalStore::readCacheText(text);
        // The first read may skip entries. What it kept must survive writing and reading without
        // further loss, up to the cache's limit of 300.
        EXPECT_EQ(NotificationLocalStore::readCacheText(NotificationLocalStore::cacheText(read)), read.mid(0, 300))
            << input.constData();
    };
    const auto groups = [](const QString &text, const QByteArray &input) {
        try {
            // A throw here also passes over readCreatedGroupId for this input.
            if (const auto p = api::readGroupPreview(text)) {
                EXPECT_EQ(GroupPreview::fromJson(p->toJson()), p) << input.constData();
            }
            (void)api::readCreatedGroupId(text);
        } catch (const std::exception &) {
            // the map-reading calls' own failure
        }
        // Stands outside the try blocks, as does the members reader below, so an exception from
        // either fails the test.
        for (const Json &r : api::readJoinRequests(text)) {
            EXPECT_TRUE(r.is_object());
        }
        if (const auto reply = api::readGroupMembersReply(text))
            (void)api::readGroupMembers(*reply);
        try {
            // A returned row has eight members whatever the input held; the seed's own row has
            // nine elements.
            for (const Json &g : api::readGroupSearch(text.toUtf8())) {
                EXPECT_EQ(g.size(), 8u) << input.constData();
            }
        } catch (const std::exception &) {
            // no JSON: the caller's error
        }
    };
    const auto friends = [](const QString &text, const QByteArray &input) {
        if (const auto requests = api::readFriendRequests(text)) {
            for (const FriendRequest &r : *requests) {
                EXPECT_EQ(FriendRequest::fromJson(r.toJson()), r) << input.constData();
            }
        }
        (void)api::readFriendList(text);
        (void)api::readRelationship(text);
        // The add reply must agree with the client's general test for a true response on the same
        // text.
        EXPECT_EQ(api::readAddFriendReply(text).ok, PmApiClient::isTrueResponse(text));
        // BlockedListError is the one accepted failure. Another exception type would escape and
        // fail the test.
        try {
            (void)api::parseBlockedUsersReply(200, text);
        } catch (const api::BlockedListError &) {}
        (void)api::readUnreadCount(text);
        (void)api::readMarkRead(text);
    };
    // Each text must be valid JSON as it stands, because the run loop parses it without a guard
    // before mutating it.
    const Seed seeds[] = {
        {R"([{"id": 5, "time_stamp": 17, "read_at": null, "locked": false, "info": {"info": {"event": "friend.request",
            "title": "alice", "content": "hi", "sender": "U42", "meta": {"uid": 42}}}},
            {"id": 6, "info": {"time_stamp": 18.5, "event": "message.group", "group_id": 9, "mid": 3, "quote": "2",
            "mentioned_uids": [1, 2], "deleted_at": "2026-01-02T03:04:05Z", "meta": {"fid": 3, "pid": 4}}}])",
         list},
        {R"({"id": "9", "time_stamp": 1700000000.25, "read_at": "17", "locked": true, "info": {"event": "group.join.request",
            "sender": 7, "meta": {"gid": 4, "rid": 2, "action_uri": "pellmar://forum/3"}, "forwarded": "8",
            "forward_preview": {"mid": 8}, "file": {"size": 1}, "message_mid": 7, "deleted_at": 1e12}})",
         entry},
        {R"([{"id":9,"time_stamp":5.0,"read_at":null,"event":"friend.request","title":"","content":"","sender":"U7",
            "meta":{},"mid":1,"client_mid":"c","room_id":"U7","file_hash":null,"duration":3,"group_id":null,
            "mentioned_uids":[7],"mentions_me":false,"should_alert":true,"quote_mid":null,"quote_preview":{"m":1},
            "forwarded_mid":null,"forward_preview":null,"file_metadata":null,"recalled_mid":null,"deleted_by":2,
            "deleted_at":"2026-01-02T03:04:05.678Z","locked":false},{"event":"x"}])",
         cache},
        {R"({"gid": 3, "groupname": "g", "member_count": 2, "is_member": true, "members": [{"uid": 4},
            {"uid": 5, "username": "e", "role": "admin"}], "settings": {"enter_hint": "hi"}})",
         groups},
        {R"([[5, 1, "a/b", "[1, 2.0]", 0, "hint", "intro", true, false], {"rid": 1}])", groups},
        {R"([{"uid": 4, "username": "u", "sign": "s", "message": "m", "request_at": 59.9}])", friends},
        {R"({"success": true, "blocked": [3, 5.0], "count": 3, "is_friend": true, "relationship": "friend"})", friends},
    };
    // The standard fixes this generator's sequence, and the helpers use plain modulo instead of
    // library distributions, whose results vary by implementation. A changed or added draw shifts
    // the inputs of later runs.
    std::mt19937 rng(37);
    for (int run = 0; run < kRuns; ++run) {
        const Seed &seed = seeds[static_cast<size_t>(run) % std::size(seeds)];
        QByteArray input;
        if (rng() % 10 < 7) {
            // Parsed afresh in each run, so edits do not pile up from one run to the next.
            Json value = Json::parse(seed.text);
            for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits)
                mutateJson(value, rng);
            input = json::dump(value);
        } else {
            input = mutateBytes(QByteArray(seed.text), rng);
        }
        // fromUtf8 turns invalid bytes into replacement characters, so the message prints the
        // original bytes instead.
        seed.read(QString::fromUtf8(input), input);
        // Only ASSERT failures end the loop; after a failed EXPECT the remaining runs go on.
        if (::testing::Test::HasFatalFailure())
            break;
    }
    Logger::instance().setEchoToStderr(true);
}
