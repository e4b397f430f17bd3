// SPDX-License-Identifier: GPL-3.0-or-later
// /announcement/: the server-wide notices. Anyone reads them with a plain GET; only accounts whose
// role is "admin" or "root" upload, edit or delete (others get a permission error). A change files
// "announcement.created", ".edited" or ".deleted" in every account's inbox.
//   GET query_all                          {"<id>": {"sender": uid, "content": text}, ...}
//   upload_announcement {content}          "True"; the id is the current second (the next free one)
//   edit_announcement {time_stamp, content} "True", "False" for an unknown id
//   delete_announcement {time_stamp}       "True", "False" for an unknown id
#include "AnnouncementEndpoints.h"
#include "NotificationEndpoints.h"
#include "SignedRoute.h"

#include <QDateTime>

namespace pm::fake {

namespace {

const QString kTable = QStringLiteral("announcements");
// Planned failures wait in a table of their own, so they never mix with the announcements that
// query_all returns.
const QString kFailures = QStringLiteral("announcement_failures");

bool mayChange(const Account &caller)
{
    return caller.role == QLatin1String("admin") || caller.role == QLatin1String("root");
}

// Empty for a missing member or one that isn't a string; an empty string is passed on as a value.
std::optional<std::string> textOf(const Json &inner, const char *key)
{
    const auto it = inner.find(key);
    if (it == inner.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

/// One entry in every account's inbox.
void fileForEveryone(FakeServer &server, const char *event, const QString &title, const QString &content, qint64 sender,
                     const QString &id)
{
    // The sender's own inbox gets an entry too. The sender is written in the "U" form, so uid 7
    // becomes "U7", and the announcement's id travels as text under "time_stamp".
    for (const qint64 uid : server.state().accountUids())
        fileNotification(server, uid, QString::fromLatin1(event), title, content, QStringLiteral("U%1").arg(sender),
                         Json{{"time_stamp", id.toStdString()}});
}

} // namespace

// Turns a table that isn't an object into an empty one, so callers can index it right away. The
// reference points into the server's state: a change made through it is what the next query_all
// returns.
Json &Announcements::all(FakeServer &server)
{
    Json &table = server.state().table(kTable);
    if (!table.is_object())
        table = Json::object();
    return table;
}

QString Announcements::post(FakeServer &server, qint64 sender, const QString &content, qint64 second)
{
    Json &table = all(server);
    // The second doubles as the key, so a taken one moves on instead of overwriting: with 100 and
    // 101 in the table, a post at 100 gets the id 101 + 1 = 102.
    while (table.contains(std::to_string(second)))
        ++second;
    const std::string id = std::to_string(second);
    table[id] = Json{{"sender", sender}, {"content", content.toStdString()}};
    // Callers must use this id rather than the second they passed in, since the two differ after a
    // collision.
    return QString::fromStdString(id);
}

QString Announcements::upload(FakeServer &server, qint64 sender, const QString &content)
{
    // The announcement is stored first because the inbox entries need its final id.
    const QString id = post(server, sender, content, QDateTime::currentSecsSinceEpoch());
    fileForEveryone(server, "announcement.created", QStringLiteral("New announcement"), content, sender, id);
    return id;
}

void Announcements::failNextQuery(FakeServer &server, int status, const QByteArray &body)
{
    // Each call queues one more failure, and push_back turns a still null table into an array. Two
    // calls make the next two queries fail, in that order.
    server.state().table(kFailures).push_back(Json{{"status", status}, {"body", body.toStdString()}});
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(announcements)
{
    using namespace pm::fake;
    server.route("GET", QStringLiteral("/announcement/query_all"), [](FakeServer &s, const Request &) {
        Json &failures = s.state().table(kFailures);
        if (failures.is_array() && !failures.empty()) {
            // Copied rather than referenced, since the erase on the next line destroys the element
            // that front() refers to.
            const Json failure = failures.front();
            failures.erase(failures.begin());
            return Response::text(QByteArray::fromStdString(failure.value("body", std::string())),
                                  failure.value("status", 500));
        }
        return Response::json(Announcements::all(s));
    });
    signedRoute(server, "/announcement/upload_announcement",
                [](FakeServer &s, const Account &caller, const Json &inner) {
                    if (!mayChange(caller))
                        return SecretReply::error(QStringLiteral("permission_denied"), QStringLiteral("admins only"));
                    const std::optional<std::string> content = textOf(inner, "content");
                    // Only a missing or mistyped content is an error here; an empty text is
                    // posted.
                    if (!content)
                        return SecretReply::error(QStringLiteral("bad_request"), QStringLiteral("content missing"));
                    (void)Announcements::upload(s, caller.uid, QString::fromStdString(*content));
                    return SecretReply::plain("True");
                });
    signedRoute(server, "/announcement/edit_announcement", [](FakeServer &s, const Account &caller, const Json &inner) {
        if (!mayChange(caller))
            return SecretReply::error(QStringLiteral("permission_denied"), QStringLiteral("admins only"));
        // The id must come as a string, as the table's keys are. A numeric time_stamp yields
        // nothing and ends in "False".
        const std::optional<std::string> id = textOf(inner, "time_stamp");
        const std::optional<std::string> content = textOf(inner, "content");
        Json &table = Announcements::all(s);
        if (!id || !content || !table.contains(*id))
            return SecretReply::plain("False");
        // Only the text is replaced. The entry keeps its original sender and id, while the inbox
        // entries name the account that edited it.
        table[*id]["content"] = *content;
        fileForEveryone(s, "announcement.edited", QStringLiteral("Announcement edited"),
                        QString::fromStdString(*content), caller.uid, QString::fromStdString(*id));
        return SecretReply::plain("True");
    });
    signedRoute(server, "/announcement/delete_announcement",
                [](FakeServer &s, const Account &caller, const Json &inner) {
                    if (!mayChange(caller))
                        return SecretReply::error(QStringLiteral("permission_denied"), QStringLiteral("admins only"));
                    const std::optional<std::string> id = textOf(inner, "time_stamp");
                    Json &table = Announcements::all(s);
                    if (!id || !table.contains(*id))
                        return SecretReply::plain("False");
                    // Read before the erase, because the inbox entries still carry the deleted
                    // text.
                    const QString content = QString::fromStdString(table[*id].value("content", std::string()));
                    table.erase(*id);
                    fileForEveryone(s, "announcement.deleted", QStringLiteral("Announcement deleted"), content,
                                    caller.uid, QString::fromStdString(*id));
                    return SecretReply::plain("True");
                });
}
