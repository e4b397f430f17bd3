// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Json.h"
#include "models/ServerNotification.h"
#include "shell/router/RouteTable.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Throws on malformed text, so a mistyped literal stops the test and cannot pass for an entry that
// the reader refused.
Json J(const char *text) { return Json::parse(text); }

// A refused entry is recorded as a failure with the reader's reason, and a default record is
// returned. The caller's checks then run on without touching an empty optional.
ServerNotification server(const char *text)
{
    QString why;
    const auto n = ServerNotification::fromServerJson(J(text), &why);
    if (!n)
        ADD_FAILURE() << text << ": " << qPrintable(why);
    return n.value_or(ServerNotification{});
}

// Has the signature routeFor() and toContent() take for their route check, so links are judged by
// the app's real table.
bool inAppTable(const QString &location) { return router::RouteTable::app().match(location).has_value(); }

} // namespace

TEST(ServerNotificationForms, ServerFormReadsNestedEventsAndTheLooseMembers)
{
    // The event and sender sit one info deeper than usual, while id and time_stamp stay on the
    // outside.
    const ServerNotification nested = server(
        R"({"id": 5, "time_stamp": 17, "info": {"info": {"event": "friend.request", "sender": "U42"}}})");
    EXPECT_EQ(nested.id, 5);
    EXPECT_EQ(nested.event, QStringLiteral("friend.request"));
    EXPECT_EQ(nested.senderUid(), 42);
    // The key joins stamp, event, sender, mid, client_mid and content with bars. The last three
    // are absent here and leave their places empty, which keeps the number of fields fixed.
    EXPECT_EQ(nested.dedupeKey(), QStringLiteral("17.0|friend.request|U42|||"));

    struct Case {
        const char *entry;
        std::function<void(const ServerNotification &)> check;
    };
    // The first three cases fix where the stamp comes from: the outer time_stamp wins, the one in
    // info is the fallback, and 0 stands for neither.
    const Case cases[] = {
        {R"({"info": {"time_stamp": 9.5, "event": "x"}})", [](auto &n) { EXPECT_EQ(n.timeStamp, 9.5); }},
        {R"({"info": {"event": "x"}})", [](auto &n) { EXPECT_EQ(n.timeStamp, 0); }},
        {R"({"time_stamp": 3, "info": {"time_stamp": 9}})", [](auto &n) { EXPECT_EQ(n.timeStamp, 3); }},
        {R"({"info": {"sender": 42}})",
         [](auto &n) {
             // A numeric sender is kept as text, and senderUid() takes plain digits as well as the
             // U form. Text such as "abc" still reads as a sender but has no uid.
             EXPECT_EQ(n.sender, QStringLiteral("42"));
             EXPECT_EQ(n.senderUid(), 42);
         }},
        {R"({"info": {"sender": "abc"}})", [](auto &n) { EXPECT_EQ(n.senderUid(), std::nullopt); }},
        {R"({"info": {"sender": "U7", "info": {"event": "e"}}})",
         [](auto &n) { EXPECT_EQ(n.sender, QStringLiteral("U7")); }},
        {R"({"id": "7"})", [](auto &n) { EXPECT_EQ(n.id, 7); }},
        {R"({"id": "x", "read_at": "12.5"})",
         [](auto &n) {
             // An id that does not read becomes -1 and the entry stays, unlike a mid of the wrong
             // type, which fails the whole entry further down.
             EXPECT_EQ(n.id, -1);
             // Text is accepted for read_at when it holds a finite number; an unusable value
             // leaves the entry unread.
             EXPECT_EQ(n.readAt, 12.5);
         }},
        {R"({"read_at": ""})", [](auto &n) { EXPECT_FALSE(n.readAt); }},
        {R"({"read_at": "nan"})", [](auto &n) { EXPECT_FALSE(n.readAt); }},
        {R"({"read_at": true})", [](auto &n) { EXPECT_FALSE(n.readAt); }},
        {R"({"info": {"meta": 12}})",
         [](auto &n) {
             // A bare number in place of meta is taken as the quoted message's id. meta itself
             // becomes an empty object, so code that looks up its members need not check the type
             // first.
             EXPECT_EQ(n.quoteMid, 12);
             EXPECT_EQ(n.meta, Json::object());
         }},
        {R"({"info": {"quote": "3", "reply_preview": {"mid": 3}}})",
         [](auto &n) {
             // quote may be an id written as text, with the preview beside it under reply_preview.
             EXPECT_EQ(n.quoteMid, 3);
             EXPECT_EQ(n.quotePreview, J(R"({"mid": 3})"));
         }},
        {R"({"info": {"quote": {"mid": 4}}})",
         [](auto &n) {
             // A quote that is an object counts as the preview alone; its mid is not lifted into
             // quoteMid.
             EXPECT_FALSE(n.quoteMid);
             EXPECT_EQ(n.quotePreview, J(R"({"mid": 4})"));
         }},
        {R"({"info": {"forwarded_message_id": "8", "forwarded_message": {"mid": 8}, "file": {"name": "f"}}})",
         [](auto &n) {
             // These are the longer spellings of the forward members. The round-trip test below
             // uses the short ones, forwarded and forward_preview, so both have to stay readable.
             EXPECT_EQ(n.forwardedMid, 8);
             EXPECT_TRUE(n.forwardPreview);
             EXPECT_TRUE(n.fileMetadata);
         }},
        {R"({"info": {"message_mid": "6", "mid": 5, "deleted_by": "2", "deleted_at": 1e12}})",
         [](auto &n) {
             // message_mid names the recalled message, so the 5 in mid does not end up here.
             EXPECT_EQ(n.recalledMid, 6);
             EXPECT_EQ(n.deletedBy, 2);
             // A numeric deleted_at is taken as milliseconds without scaling, whereas time_stamp
             // counts seconds.
             EXPECT_EQ(n.deletedAtMs, 1'000'000'000'000LL);
         }},
        {R"({"info": {"deleted_at": 1e300, "duration": "x"}})",
         [](auto &n) {
             // 1e300 fits no qint64, and converting it anyway would be undefined behaviour. The
             // value is dropped and the rest of the entry is kept.
             EXPECT_FALSE(n.deletedAtMs);
             EXPECT_FALSE(n.duration);
         }},
        {R"({"locked": true, "info": {"mentioned_uids": [1, 2.5], "mentions_me": true, "should_alert": false}})",
         [](auto &n) {
             EXPECT_TRUE(n.locked);
             // Fractions are cut off, so 2.5 becomes 2. An element that is no number fails the
             // entry, as the last refused case shows.
             EXPECT_EQ(n.mentionedUids, (QList<qint64>{1, 2}));
             EXPECT_TRUE(n.mentionsMe);
             EXPECT_EQ(n.shouldAlert, false);
         }},
    };
    for (const Case &c : cases)
        c.check(server(c.entry));

    // One member of the wrong type fails the whole read, with the reason.
    for (const char *bad :
         {R"(3)", R"({"info": 1})", R"({"time_stamp": "1"})", R"({"info": {"time_stamp": "1"}})",
          R"({"info": {"mid": "5"}})", R"({"info": {"group_id": "9"}})", R"({"info": {"event": 1}})",
          R"({"info": {"title": []}})", R"({"info": {"content": 2}})", R"({"info": {"client_mid": 1}})",
          R"({"info": {"room_id": 9}})", R"({"info": {"file_hash": {}}})", R"({"info": {"mentions_me": 1}})",
          R"({"info": {"should_alert": "no"}})", R"({"locked": 0})", R"({"info": {"mentioned_uids": 5}})",
          R"({"info": {"mentioned_uids": [1, "2"]}})"}) {
        // Declared inside the loop, so a reason left by an earlier case cannot satisfy the check.
        QString why;
        EXPECT_FALSE(ServerNotification::fromServerJson(J(bad), &why)) << bad;
        EXPECT_FALSE(why.isEmpty()) << bad;
    }
}

// Takes one entry with its members filled through the server reader, then checks the flat form's
// keys, its ISO date and the way back. Afterwards the flat reader's own rules are tested, which
// differ from the server reader's.
TEST(ServerNotificationForms, FlatFormRoundTripsAllTwentySixKeys)
{
    // Uses the server's names; quote, forwarded and file turn up in the flat form as quote_mid,
    // forwarded_mid and file_metadata.
    ServerNotification n = server(R"({"id": 9, "time_stamp": 1700000000.25, "read_at": 1700000001, "locked": true,
        "info": {"event": "message.group", "title": "t", "content": "c|d", "sender": "U3",
                 "meta": {"gid": 4, "nested": {"x": [1, -0.5]}}, "mid": 11, "client_mid": "c1", "room_id": "G4",
                 "file_hash": "h", "duration": 12, "group_id": 4, "mentioned_uids": [3, 5], "mentions_me": true,
                 "should_alert": true, "quote": 10, "quote_preview": {"mid": 10}, "forwarded": 8,
                 "forward_preview": {"mid": 8}, "file": {"size": 1}, "recalled_mid": 7, "deleted_by": 3,
                 "deleted_at": "2026-01-02T03:04:05.678Z"}})");
    // The comparison below covers order as well as names. This order is not alphabetical, so the
    // JSON type has to keep members in the order they were written.
    const QStringList keys = {"id",
                              "time_stamp",
                              "read_at",
                              "event",
                              "title",
                              "content",
                              "sender",
                              "meta",
                              "mid",
                              "client_mid",
                              "room_id",
                              "file_hash",
                              "duration",
                              "group_id",
                              "mentioned_uids",
                              "mentions_me",
                              "should_alert",
                              "quote_mid",
                              "quote_preview",
                              "forwarded_mid",
                              "forward_preview",
                              "file_metadata",
                              "recalled_mid",
                              "deleted_by",
                              "deleted_at",
                              "locked"};
    QStringList written;
    // Kept in a variable because begin() and end() must belong to the same object; two calls of
    // toJson() would give two.
    const Json flat = n.toJson();
    for (auto it = flat.begin(); it != flat.end(); ++it)
        written.append(QString::fromStdString(it.key()));
    EXPECT_EQ(written, keys);
    EXPECT_EQ(n.toJson().at("deleted_at"), "2026-01-02T03:04:05.678Z");

    const auto again = [](const ServerNotification &r) {
        // Goes through real text rather than handing the JSON value straight over, so the way
        // numbers are printed and parsed is tested too.
        const auto read = ServerNotification::fromJson(*json::parse(QByteArrayView(json::dump(r.toJson()))));
        EXPECT_TRUE(read);
        return read.value_or(ServerNotification{});
    };
    EXPECT_EQ(again(n), n);
    // A bare entry, absent values written as null; and a deletion beyond what ISO text can hold.
    ServerNotification bare;
    EXPECT_EQ(bare.toJson().at("sender"), nullptr);
    EXPECT_EQ(again(bare), bare);
    // This lies about 253,500 years after 1970, far past the four-digit years of ISO dates. The
    // flat form must carry it some other way and still give back the same number.
    n.deletedAtMs = 8'000'000'000'000'000LL;
    n.timeStamp = 5;
    EXPECT_EQ(again(n), n);

    // What the cache reader refuses, and what it reads loosely.
    for (const char *bad :
         {R"({"time_stamp": "1"})", R"({"event": 1})", R"({"title": 1})", R"({"content": []})", R"({"client_mid": 1})",
          R"({"room_id": 1})", R"({"file_hash": 1})", R"({"mentions_me": "true"})", R"({"should_alert": 1})",
          R"({"locked": "no"})", R"({"deleted_at": 5})", R"({"mentioned_uids": [true]})", R"([])"})
        EXPECT_FALSE(ServerNotification::fromJson(J(bad))) << bad;
    // The flat reader takes mid as text, which the server reader refuses. For deleted_at,
    // unreadable text merely counts as absent, but a number, as in the list above, fails the
    // entry.
    const auto loose = ServerNotification::fromJson(
        J(R"({"id": "4", "mid": "5", "group_id": 2.5, "mentioned_uids": "1,2", "meta": [], "deleted_at": "junk"})"));
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->id, 4);
    EXPECT_EQ(loose->mid, 5);
    EXPECT_EQ(loose->groupId, 2);
    // Text in place of the list gives an empty list, while a list with a wrong element is refused.
    EXPECT_TRUE(loose->mentionedUids.isEmpty());
    EXPECT_EQ(loose->meta, Json::object());
    EXPECT_FALSE(loose->deletedAtMs);
}

// Covers what is computed from a record and not stored in it: the dedupe key, the room, the in-app
// route and the content to show.
TEST(ServerNotificationDerived, KeysRoomsAndRoutes)
{
    struct Key {
        double stamp;
        const char *text;
    };
    // The stamp is part of a key compared as text, so its form must not vary. Whole numbers keep
    // ".0", large ones get no exponent, and 0.1 is printed without rounding digits.
    for (const Key &k :
         {Key{5, "5.0"}, Key{17.5, "17.5"}, Key{1700000000, "1700000000.0"}, Key{0.1, "0.1"}, Key{-2, "-2.0"}}) {
        ServerNotification n;
        n.timeStamp = k.stamp;
        n.event = QStringLiteral("e");
        // With only an event set, 5 gives "5.0|e||||": the four bars after the event precede
        // sender, mid, client_mid and content, all empty.
        EXPECT_EQ(n.dedupeKey(), QString::fromLatin1(k.text) + QStringLiteral("|e||||")) << k.text;
    }
    const ServerNotification full = server(
        R"({"time_stamp": 2, "info": {"event": "message.private", "sender": "U9", "mid": 4, "client_mid": "c", "content": "hi"}})");
    EXPECT_EQ(full.dedupeKey(), QStringLiteral("2.0|message.private|U9|4|c|hi"));

    struct Route {
        const char *entry;
        const char *route;
        const char *roomKey; // "" for none
    };
    const Route routes[] = {
        {R"({"info": {"event": "forum.post.new", "meta": {"action_uri": "pellmar://forum/3"}}})", "/forum/3", ""},
        {R"({"info": {"event": "x", "meta": {"action_uri": "pellmar:///chat/U7"}}})", "/chat/U7", ""},
        {R"({"info": {"event": "x", "meta": {"action_uri": "/announcement"}}})", "/announcement", ""},
        {R"({"info": {"event": "x", "meta": {"action_uri": "other://x"}}})", "/account", ""},
        {R"({"info": {"event": "x", "meta": {"action_uri": "//host/x"}}})", "/account", ""},
        {R"({"info": {"event": "x", "meta": {"action_uri": "pellmar:////chat/U7"}}})", "/account", ""},
        {R"({"info": {"event": "x", "meta": {"action_uri": "/no/such/page"}}})", "/account", ""},
        {R"({"info": {"event": "message.group", "meta": {"action_uri": "https://evil.test/"}, "group_id": 9}})",
         "/chat/G9", "G9"},
        {R"({"info": {"event": "message.group", "room_id": "G2", "group_id": 9}})", "/chat/G2", "G2"},
        {R"({"info": {"event": "message.private", "room_id": "", "sender": "x-U5"}})", "/chat/U5", "U5"},
        {R"({"info": {"event": "message.group", "sender": "nobody"}})", "/account", ""},
        {R"({"info": {"event": "announcement.new"}})", "/announcement", ""},
        {R"({"info": {"event": "friend.request", "group_id": 9}})", "/account", ""},
        {R"({"info": {"event": "forum.review.pending", "meta": {"fid": 3}}})", "/admin/pending-forums", ""},
        {R"({"info": {"event": "forum.post.deleted", "meta": {"fid": 3, "pid": 8}}})", "/forum/3", ""},
        {R"({"info": {"event": "forum.post.mentioned", "meta": {"fid": 3.9, "pid": 8}}})", "/forum/3/post/8", ""},
        {R"({"info": {"event": "forum.post.mentioned", "meta": {"fid": "3", "pid": 8}}})", "/forum", ""},
        {R"({"info": {"event": "forum.join.approved", "meta": {"fid": 3}}})", "/forum/3", ""},
    };
    for (const Route &r : routes) {
        const ServerNotification n = server(r.entry);
        EXPECT_EQ(n.routeFor(inAppTable), QString::fromLatin1(r.route)) << r.entry;
        // QString treats null and empty as equal, so a missing room matches the "" in the table.
        EXPECT_EQ(n.roomKeyFor().value_or(QString()), QString::fromLatin1(r.roomKey)) << r.entry;
    }
    // Without a route table to ask, no link the server sent is followed.
    EXPECT_EQ(server(routes[0].entry).routeFor({}), QStringLiteral("/forum"));

    // The gid 4.0 must read as 4, and the subtitle is a number on purpose: it must not show up in
    // the content as "5".
    const ServerNotification join = server(
        R"({"time_stamp": 1, "info": {"event": "group.join.request", "title": "crew", "content": "bob",
                   "sender": "U2", "meta": {"gid": 4.0, "rid": 7, "subtitle": 5, "avatar": "a.png"}}})");
    EXPECT_EQ(join.metaGroupId(), 4);
    EXPECT_EQ(join.requestId(), 7);
    const NotificationContent c = join.toContent(inAppTable);
    // The dedupe key here is "1.0|group.join.request|U2|||bob". A join request belongs to no chat
    // room, so the route is /account although meta names a group.
    EXPECT_EQ(c,
              (NotificationContent{join.dedupeKey(), "crew", "bob", std::nullopt, QStringLiteral("a.png"), "/account",
                                   "group.join.request", QStringLiteral("U2"), std::nullopt}));
    // No room_id was sent, so the private chat's room comes from the sender, and thread, room and
    // route agree on U9.
    const NotificationContent chat = full.toContent(inAppTable);
    EXPECT_EQ(chat.threadKey, QStringLiteral("U9"));
    EXPECT_EQ(chat.roomId, QStringLiteral("U9"));
    EXPECT_EQ(chat.route, QStringLiteral("/chat/U9"));
    // Called on a const object, so it hands back changed content and leaves chat as it was.
    EXPECT_EQ(chat.withAvatarUrl(QStringLiteral("b.png")).avatarUrl, QStringLiteral("b.png"));
    // The stamp of 2 is in seconds, while QDateTime takes milliseconds.
    EXPECT_EQ(full.time(), QDateTime::fromMSecsSinceEpoch(2000));
}
