// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/NotificationsApi.h"
#include "SocialApiFixture.h"
#include "endpoints/NotificationEndpoints.h"
#include "services/api/NotificationLocalStore.h"
#include "services/settings/PrefsKeys.h"

using namespace pm;
using namespace pm::test;

namespace {

// Runs the notification calls as alice against the fake server, with bob as sender of the filed
// entries. The helpers turn lists and numbers into short texts, so that a check can compare a
// whole reply or request body at once.
class NotificationsApiTest : public SocialApiTest {
protected:
    // Puts the entry straight into the fake inbox without a client call. The returned entry
    // carries the id and time_stamp the server gave it, which the tests need for their requests.
    Json file(const char *event, bool locked = false)
    {
        return fake::fileNotification(*server, alice, QString::fromLatin1(event), QStringLiteral("t"),
                                      QStringLiteral("c"), QStringLiteral("U%1").arg(bob), Json::object(), locked);
    }
    static QString events(const std::optional<QList<ServerNotification>> &list)
    {
        // Keeps a failed call apart from an empty inbox, which joins to an empty text.
        if (!list)
            return QStringLiteral("none");
        QStringList out;
        for (const ServerNotification &n : *list)
            out.append(n.event);
        return out.join(u' ');
    }
    // Uses the JSON writer itself, so an expected body has the same digits as one the client wrote
    // from that stamp.
    static QString number(double stamp) { return QString::fromUtf8(json::dump(Json(stamp))); }
};

// The stamp grows with the id by one second each, so entries with different ids differ in both,
// and whole seconds of this size are exact in a double.
ServerNotification inboxEntry(qint64 id, const QString &event = QStringLiteral("friend.request"))
{
    ServerNotification n;
    n.id = id;
    n.timeStamp = 1'700'000'000.0 + static_cast<double>(id);
    n.event = event;
    n.sender = QStringLiteral("U7");
    return n;
}

} // namespace

// The steps share one inbox and build on each other: the counts and lists further down depend on
// what was marked and deleted before. Each call is checked for its result and mostly also for the
// exact body sent.
TEST_F(NotificationsApiTest, TheSixOperationsAgainstTheInbox)
{
    // Filed oldest first, whereas the queries answer newest first, so the expected texts below run
    // the other way round.
    const Json first = file("friend.request");
    const Json second = file("group.invited");
    const Json third = file("auth.login", true);
    const qint64 firstId = first.at("id").get<qint64>();
    const qint64 thirdId = third.at("id").get<qint64>();
    const double firstStamp = first.at("time_stamp").get<double>();
    const double thirdStamp = third.at("time_stamp").get<double>();
    const QString pw = kPassword;

    EXPECT_EQ(events(await(api::queryAllNotifications(alice, pw))),
              QStringLiteral("auth.login group.invited friend.request"));
    EXPECT_EQ(sentBody(QStringLiteral("/notification/query_all")), QStringLiteral("{}"));
    // The bound is exclusive: the entry that has this very stamp is not returned.
    EXPECT_EQ(events(await(api::queryNotificationsAfter(alice, pw, firstStamp))),
              QStringLiteral("auth.login group.invited"));
    EXPECT_EQ(sentBody(QStringLiteral("/notification/query_after")), "{\"time_stamp\":" + number(firstStamp) + "}");
    // Exclusive as well, so the third entry is missing. The caller names no limit, and the call
    // sends 50.
    const auto older = await(api::queryNotificationsBefore(alice, pw, thirdStamp));
    EXPECT_EQ(events(older), QStringLiteral("group.invited friend.request"));
    EXPECT_EQ(sentBody(QStringLiteral("/notification/query_before")),
              "{\"time_stamp\":" + number(thirdStamp) + ",\"limit\":50}");
    // Must come before last(), which needs a list that exists and is not empty.
    ASSERT_TRUE(older && older->size() == 2);
    EXPECT_EQ(older->last().senderUid(), bob);
    EXPECT_FALSE(older->last().readAt);

    EXPECT_EQ(await(api::unreadNotificationCount(alice, pw)), 3);
    EXPECT_TRUE(await(api::markNotificationsRead(alice, pw, {firstId})));
    EXPECT_EQ(sentBody(QStringLiteral("/notification/mark_read")), QStringLiteral("{\"ids\":[%1]}").arg(firstId));
    EXPECT_EQ(await(api::unreadNotificationCount(alice, pw)), 2);
    // The list is newest first, so last() is the entry just marked.
    EXPECT_TRUE(await(api::queryAllNotifications(alice, pw))->last().readAt);

    EXPECT_TRUE(await(api::deleteNotifications(alice, pw, {firstId})));
    EXPECT_EQ(sentBody(QStringLiteral("/notification/delete_ids")), QStringLiteral("{\"ids\":[%1]}").arg(firstId));
    // The family's refusal: a locked entry stays, and the client reads the error map as a failure.
    EXPECT_FALSE(await(api::deleteNotifications(alice, pw, {thirdId})));
    // Shows that the refused call removed nothing: the locked entry is still there, and only the
    // first one has gone.
    EXPECT_EQ(events(await(api::queryAllNotifications(alice, pw))), QStringLiteral("auth.login group.invited"));
    // Nothing to delete: done at once, nothing sent.
    const int sent = server->count(QStringLiteral("/notification/delete_ids"));
    EXPECT_TRUE(await(api::deleteNotifications(alice, pw, {})));
    EXPECT_EQ(server->count(QStringLiteral("/notification/delete_ids")), sent);
}

// Scripted replies replace the inbox here, so malformed answers can be tried one by one. The point
// is the difference between an empty result, a refusal and a failed read.
TEST_F(NotificationsApiTest, RepliesAreReadWhollyOrGiveTheirFailure)
{
    const QString pw = kPassword;
    struct ListCase {
        const char *reply;
        const char *events;
        bool logged;
    };
    // One bad element loses the whole list: an entry followed by 5 gives "none", not "a". An empty
    // array is a valid reply and logs nothing.
    const ListCase lists[] = {
        {R"([{"id": 1, "info": {"event": "a"}}, {"id": 2, "info": {"info": {"event": "b"}}}])", "a b", false},
        {R"([])", "", false},
        {R"([{"id": 1, "info": {"event": "a"}}, 5])", "none", true},
        {R"([{"id": 1, "info": {"event": "a"}}, {"info": {"mid": "x"}}])", "none", true},
        {R"({"items": []})", "none", true},
        {"True", "none", true},
    };
    for (const ListCase &c : lists) {
        // Clears the earlier cases' messages, so the count below is exactly 0 or 1 for this case.
        Logger::instance().clearRecent();
        answer(QStringLiteral("/notification/query_after"), c.reply);
        EXPECT_EQ(events(await(api::queryNotificationsAfter(alice, pw, 1.5))), QString::fromLatin1(c.events))
            << c.reply;
        EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("queryNotificationsAfter parse failed")),
                  c.logged ? 1 : 0)
            << c.reply;
    }
    // No clearing is needed here, since the messages counted next carry the names of other calls.
    answer(QStringLiteral("/notification/query_all"), "[7]");
    EXPECT_EQ(events(await(api::queryAllNotifications(alice, pw))), QStringLiteral("none"));
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("queryAllNotifications parse failed")), 1);
    answer(QStringLiteral("/notification/query_before"), "{}");
    EXPECT_EQ(events(await(api::queryNotificationsBefore(alice, pw, 1.5))), QStringLiteral("none"));
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("queryNotificationsBefore parse failed")), 1);

    struct CountCase {
        const char *reply;
        std::optional<qint64> count;
    };
    // A missing or null count means 0, and 4.0 reads as 4. Text, an array or a bare number is a
    // failed read and must not pass for an empty inbox.
    for (const CountCase &c : {CountCase{R"({"count": 4})", 4}, CountCase{R"({"count": 4.0})", 4}, CountCase{"{}", 0},
                               CountCase{R"({"count": null})", 0}, CountCase{R"({"count": "4"})", std::nullopt},
                               CountCase{"[4]", std::nullopt}, CountCase{"4", std::nullopt}}) {
        answer(QStringLiteral("/notification/unread_count"), c.reply);
        EXPECT_EQ(await(api::unreadNotificationCount(alice, pw)), c.count) << c.reply;
    }
    struct MarkCase {
        const char *reply;
        bool ok;
    };
    // Only a JSON true under success counts as done; the number 1 and the bare word True do not.
    for (const MarkCase &c : {MarkCase{R"({"success": true})", true}, MarkCase{R"({"success": false})", false},
                              MarkCase{"{}", false}, MarkCase{R"({"success": 1})", false}, MarkCase{"True", false}}) {
        answer(QStringLiteral("/notification/mark_read"), c.reply);
        EXPECT_EQ(await(api::markNotificationsRead(alice, pw, {1})), c.ok) << c.reply;
    }
    // The log has not been cleared since the last list case, so this sums over the loop above: "4"
    // as text, [4] and 4 make three.
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("unreadNotificationCount parse failed")), 3);
    // Four of the replies gave false but only two are logged as parse failures; the others are
    // read as an ordinary refusal.
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("markNotificationsRead parse failed")), 2);
    // This endpoint confirms in plain text, so the reply must not be put through the JSON reader
    // that mark_read uses.
    answer(QStringLiteral("/notification/delete_ids"), "Deleted: True");
    EXPECT_TRUE(await(api::deleteNotifications(alice, pw, {1})));

    // No reply at all: a failed count is told apart from a real 0, and nothing counts as done.
    for (const char *path : {"/notification/unread_count", "/notification/query_all", "/notification/mark_read",
                             "/notification/delete_ids"})
        server->secretRoute(QString::fromLatin1(path),
                            [](const fake::SecretCall &) { return fake::SecretReply::plain("", 503); });
    EXPECT_EQ(await(api::unreadNotificationCount(alice, pw)), std::nullopt);
    EXPECT_FALSE(await(api::queryAllNotifications(alice, pw)));
    EXPECT_FALSE(await(api::markNotificationsRead(alice, pw, {1})));
    EXPECT_FALSE(await(api::deleteNotifications(alice, pw, {1})));
}

// The keys decide which stored cache belongs to which server and user. A change in how they are
// formed would leave caches already stored unreachable.
TEST(NotificationCacheKeys, OriginAndKeys)
{
    using Store = NotificationLocalStore;
    struct Case {
        const char *base;
        const char *origin; // "" for none
    };
    for (const Case &c :
         {Case{"https://chat.example:8443", "https://chat.example:8443"},
          Case{"https://chat.example", "https://chat.example:443"},
          Case{"http://Chat.Example/api/", "http://chat.example:80"},
          Case{"http://127.0.0.1:8080", "http://127.0.0.1:8080"}, Case{"not a url", ""}, Case{"", ""}}) {
        EXPECT_EQ(Store::scopeOrigin(QString::fromLatin1(c.base)).value_or(QString()), QString::fromLatin1(c.origin))
            << c.base;
    }
    EXPECT_EQ(Store::cacheKey(QStringLiteral("https://chat.example:8443"), 7),
              QStringLiteral("pellmar_notification_cache/https://chat.example:8443/7"));
    EXPECT_EQ(Store::lastFetchTimeKey(QStringLiteral("https://chat.example:8443"), 7),
              QStringLiteral("notif_last_fetch_time:https://chat.example:8443:7"));
    // The filled-in port makes the address with and without ":443" share one cache.
    EXPECT_EQ(Store::cacheKey(QStringLiteral("https://chat.example"), 7),
              QStringLiteral("pellmar_notification_cache/https://chat.example:443/7"));
    // Without an origin the cache key falls back to the address as given, while the fetch-time key
    // below is refused altogether.
    EXPECT_EQ(Store::cacheKey(QStringLiteral("not a url"), 7),
              QStringLiteral("pellmar_notification_cache/not a url/7"));
    EXPECT_FALSE(Store::lastFetchTimeKey(QStringLiteral("not a url"), 7));
}

// First saves and loads through the store, then writes raw values under the same key to see what
// load() makes of damaged data.
TEST_F(NotificationsApiTest, CacheKeepsTheNewestThreeHundredAndSkipsWhatDoesNotRead)
{
    auto &store = NotificationLocalStore::instance();
    const QString host = QStringLiteral("https://chat.example");
    QList<ServerNotification> many;
    for (qint64 id = 0; id < 450; ++id)
        many.append(inboxEntry(id));
    // Gives one entry inside the kept range a deletion time with odd milliseconds and a filled
    // meta, so the comparison covers more than the plain members.
    many[3].deletedAtMs = 1'767'225'600'123LL;
    many[3].meta = Json{{"gid", 4}, {"action_uri", "pellmar://forum/3"}};
    store.save(host, 7, many);
    const QList<ServerNotification> loaded = store.load(host, 7);
    ASSERT_EQ(loaded.size(), 300);
    // The cut goes by position, not by stamp: ids 0 to 299 stay although 300 to 449 are later. A
    // caller must therefore pass the newest entries first.
    EXPECT_EQ(loaded, many.mid(0, 300));
    // Another user and another port are other caches.
    EXPECT_TRUE(store.load(host, 8).isEmpty());
    EXPECT_TRUE(store.load(QStringLiteral("https://chat.example:8443"), 7).isEmpty());
    // Spelled differently but with the same origin, so it finds the same cache.
    EXPECT_EQ(store.load(QStringLiteral("https://chat.example:443/"), 7).size(), 300);

    auto *channel = prefs();
    // The same key the store uses, so the raw writes below replace what save() stored.
    const QString key = NotificationLocalStore::cacheKey(host, 7);
    Json stored = Json::array({Json{{"id", 1}}, Json{{"event", ""}}, 5, inboxEntry(2).toJson(),
                               Json{{"event", "x"}, {"mid", nullptr}}, Json{{"event", "y"}, {"locked", "no"}},
                               inboxEntry(3, QStringLiteral("auth.login")).toJson()});
    stored[4]["mid"] = Json::array();
    ASSERT_TRUE(prefs::rawSet(*channel, key, json::dumpString(stored)));
    const QList<ServerNotification> kept = store.load(host, 7);
    // Of the seven elements, those without a usable event, the bare 5 and the entry with text for
    // locked are skipped. Unlike a server reply, a bad element costs only itself, and the order of
    // the rest is kept.
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0], inboxEntry(2));
    EXPECT_EQ(kept[1].event, QStringLiteral("x")); // a mid that does not read is just absent
    EXPECT_EQ(kept[2], inboxEntry(3, QStringLiteral("auth.login")));
    // Covers text that is no JSON, JSON that is no array, and a stored value that is not text at
    // all. Each must load as an empty cache, not as an error.
    for (const QVariant &junk : {QVariant(QStringLiteral("not json")), QVariant(QStringLiteral("{}")),
                                 QVariant(QString()), QVariant(qint64(5))}) {
        ASSERT_TRUE(prefs::rawSet(*channel, key, junk));
        EXPECT_TRUE(store.load(host, 7).isEmpty()) << qPrintable(junk.toString());
    }
    // Skipped entries and unreadable caches pass without a warning from the store.
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Warning, QStringLiteral("NotificationLocalStore.")), 0);
}
