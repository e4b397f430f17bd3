// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the envelope, /notification/: each user's own inbox, which the server's group and
// friend endpoints fill (a friend request files "friend.request" for its target). Every entry
// filed is pushed as NOTIFICATION.NEW to the user's signed-in sockets.
//   query_all                   every entry, newest first
//   query_after {time_stamp}    the entries newer than it, newest first
//   query_before {time_stamp, limit}
//   unread_count                {"count": n}
//   mark_read {ids}             {"success": true}; ids of other users' entries are passed over
//   delete_ids {ids}            "True"; an id of a locked entry refuses the whole request
#include "NotificationEndpoints.h"
#include "SignedRoute.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace pm::fake {

namespace {

// Two tables of the server's state: the inboxes, an object from uid as text to a list of entries,
// oldest first, and the counters, which all users share.
const QString kInboxes = QStringLiteral("notification_inboxes");
const QString kCounters = QStringLiteral("notification_counters");

std::optional<QList<qint64>> idsOf(const Json &inner)
{
    const auto it = inner.find("ids");
    if (it == inner.end() || !it->is_array())
        return std::nullopt;
    QList<qint64> ids;
    // One id that is not an integer voids the whole list. An empty list is valid and matches no
    // entry.
    for (const Json &id : *it) {
        if (!id.is_number_integer())
            return std::nullopt;
        ids.append(id.get<qint64>());
    }
    return ids;
}

std::optional<double> stampOf(const Json &inner)
{
    const auto it = inner.find("time_stamp");
    // Whole numbers and fractions both pass, so 1700000000 and 1700000000.25 are good stamps.
    if (it == inner.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

double stampOfEntry(const Json &e) { return e.value("time_stamp", 0.0); }
qint64 idOfEntry(const Json &e) { return e.value("id", qint64(0)); }
bool isUnread(const Json &e)
{
    // A missing read_at and a null one both mean unread; new entries are filed with null.
    const auto it = e.find("read_at");
    return it == e.end() || it->is_null();
}

// Newest first, as the inbox shows them.
Json newestFirst(const Json &entries, const std::function<bool(const Json &)> &keep, size_t limit = SIZE_MAX)
{
    // Entries are appended as they are filed, so walking backwards gives the newest first without
    // sorting. The limit counts the entries kept, not those looked at: with stamps 1, 2, 3, 4,
    // "before 4" and limit 2 give 3 and 2.
    Json out = Json::array();
    for (auto it = entries.rbegin(); it != entries.rend() && out.size() < limit; ++it) {
        if (keep(*it))
            out.push_back(*it);
    }
    return out;
}

} // namespace

Json &inboxOf(FakeServer &server, qint64 uid)
{
    // Makes the table and the user's inbox on first use, so callers always get an array. The
    // reference points into the server's state: changes made through it last, and a query for a
    // user without entries leaves an empty inbox behind.
    Json &inboxes = server.state().table(kInboxes);
    if (!inboxes.is_object())
        inboxes = Json::object();
    Json &inbox = inboxes[std::to_string(uid)];
    if (!inbox.is_array())
        inbox = Json::array();
    return inbox;
}

Json fileNotification(FakeServer &server, qint64 uid, const QString &event, const QString &title,
                      const QString &content, const QString &sender, const Json &meta, bool locked)
{
    Json &counters = server.state().table(kCounters);
    if (!counters.is_object())
        counters = Json{{"next_id", 1}, {"last_stamp", 0.0}};
    // One counter serves every user, so an id names one entry in the whole server and can never
    // match in somebody else's inbox.
    const qint64 id = counters["next_id"].get<qint64>();
    counters["next_id"] = id + 1;
    const double wall = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // Keeps stamps strictly rising even when two entries fall into the same millisecond or the
    // clock steps back: with the wall clock and the last stamp both at 100.000, the new one gets
    // 100.001. The queries by time rely on this to tell neighbours apart.
    const double stamp = std::max(wall, counters["last_stamp"].get<double>() + 0.001);
    counters["last_stamp"] = stamp;
    Json entry = Json::object();
    entry["id"] = id;
    entry["time_stamp"] = stamp;
    entry["read_at"] = nullptr;
    entry["locked"] = locked;
    entry["info"] = Json{{"event", event.toStdString()},
                         {"title", title.toStdString()},
                         {"content", content.toStdString()},
                         {"sender", sender.toStdString()},
                         {"meta", meta}};
    // The inbox gets its own copy, so the same entry can still be pushed and returned. Filing
    // comes before the push, so a client that queries on hearing the push finds the entry.
    inboxOf(server, uid).push_back(entry);
    // Each new entry also goes to the user's signed-in sockets, as the server's own pushes do.
    server.realtime().push(uid, Json{{"type", "NOTIFICATION.NEW"}, {"notification", entry}});
    return entry;
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(notifications)
{
    using namespace pm::fake;
    // Wraps signedRoute so that each answer gets the caller's uid and nothing else of the account;
    // all routes below reach an inbox only through that uid. The answer is captured by value
    // because the handler outlives this function.
    auto route = [&server](const char *path,
                           std::function<SecretReply(FakeServer &, qint64 uid, const Json &)> answer) {
        signedRoute(server, path, [answer](FakeServer &s, const Account &caller, const Json &inner) {
            return answer(s, caller.uid, inner);
        });
    };

    route("/notification/query_all", [](FakeServer &s, qint64 uid, const Json &) {
        return SecretReply::json(newestFirst(inboxOf(s, uid), [](const Json &) { return true; }));
    });
    route("/notification/query_after", [](FakeServer &s, qint64 uid, const Json &inner) {
        const std::optional<double> after = stampOf(inner);
        if (!after)
            return SecretReply::error(QStringLiteral("BAD_REQUEST"), QStringLiteral("time_stamp missing"));
        // Strictly newer, so a client that passes the stamp of its latest entry does not get that
        // entry again.
        return SecretReply::json(newestFirst(inboxOf(s, uid), [&](const Json &e) { return stampOfEntry(e) > *after; }));
    });
    route("/notification/query_before", [](FakeServer &s, qint64 uid, const Json &inner) {
        const std::optional<double> before = stampOf(inner);
        const auto limit = inner.find("limit");
        // The order matters: limit is looked into only once it is known to exist. Values below 1
        // are refused before the cast to size_t, which would turn -1 into a huge limit.
        if (!before || limit == inner.end() || !limit->is_number_integer() || limit->get<qint64>() < 1)
            return SecretReply::error(QStringLiteral("BAD_REQUEST"), QStringLiteral("time_stamp or limit missing"));
        // Strictly older, so passing the oldest stamp of one page as the next time_stamp continues
        // without repeats or gaps.
        return SecretReply::json(newestFirst(
            inboxOf(s, uid), [&](const Json &e) { return stampOfEntry(e) < *before; },
            static_cast<size_t>(limit->get<qint64>())));
    });
    route("/notification/unread_count", [](FakeServer &s, qint64 uid, const Json &) {
        const Json &inbox = inboxOf(s, uid);
        const auto unread = std::count_if(inbox.begin(), inbox.end(), isUnread);
        return SecretReply::json(Json{{"count", unread}});
    });
    route("/notification/mark_read", [](FakeServer &s, qint64 uid, const Json &inner) {
        const std::optional<QList<qint64>> ids = idsOf(inner);
        if (!ids)
            return SecretReply::error(QStringLiteral("BAD_REQUEST"), QStringLiteral("ids must be a list of integers"));
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        // An entry already read keeps its first read_at, so marking it again changes nothing. Ids
        // not found in this inbox are ignored and the answer is still a success.
        for (Json &e : inboxOf(s, uid)) {
            if (ids->contains(idOfEntry(e)) && isUnread(e))
                e["read_at"] = now;
        }
        return SecretReply::json(Json{{"success", true}});
    });
    route("/notification/delete_ids", [](FakeServer &s, qint64 uid, const Json &inner) {
        const std::optional<QList<qint64>> ids = idsOf(inner);
        if (!ids)
            return SecretReply::error(QStringLiteral("BAD_REQUEST"), QStringLiteral("ids must be a list of integers"));
        Json &inbox = inboxOf(s, uid);
        // All entries are checked before any is removed, so a refusal leaves the inbox as it was:
        // with 4 free and 5 locked, deleting [4, 5] removes neither.
        for (const Json &e : inbox) {
            if (ids->contains(idOfEntry(e)) && e.value("locked", false))
                return SecretReply::error(QStringLiteral("NOTIFICATION_LOCKED"),
                                          QStringLiteral("a locked notification cannot be deleted"));
        }
        // The rest is copied in its old order, which the newest-first queries depend on. Unknown
        // ids simply match nothing.
        Json kept = Json::array();
        for (const Json &e : inbox) {
            if (!ids->contains(idOfEntry(e)))
                kept.push_back(e);
        }
        // inbox is a reference into the state, so this assignment is what makes the deletion last.
        inbox = std::move(kept);
        return SecretReply::plain("True");
    });
}
