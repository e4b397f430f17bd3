// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the envelope: /friend/presence, the statuses a test put in the presence table.
// announcePresence also tells the user's friends over their sockets ("presence.update"), and
// followSocketPresence makes a socket sign-in and its close announce online and offline.
#include "FakeServer.h"
#include "FriendEndpoints.h"

#include <memory>

namespace pm::fake {

namespace {
const QString kPresenceTable = QStringLiteral("friend_presence");
} // namespace

void setPresence(FakeServer &server, qint64 uid, const QString &status)
{
    Json &table = server.state().table(kPresenceTable);
    if (!table.is_object())
        table = Json::object();
    if (status.isEmpty())
        table.erase(std::to_string(uid));
    else
        table[std::to_string(uid)] = status.toStdString();
}

void announcePresence(FakeServer &server, qint64 uid, const QString &status)
{
    setPresence(server, uid, status);
    const Json packet{{"type", "presence.update"}, {"uid", uid}, {"status", status.toStdString()}};
    for (const qint64 peer : friendsOf(server, uid))
        server.realtime().push(peer, packet);
}

void followSocketPresence(FakeServer &server)
{
    FakeRealtime &rt = server.realtime();
    auto uids = std::make_shared<QHash<int, qint64>>();
    QObject::connect(&rt, &FakeRealtime::signedIn, &server, [&server, uids](int connection, qint64 uid) {
        uids->insert(connection, uid);
        announcePresence(server, uid, QStringLiteral("online"));
    });
    QObject::connect(&rt, &FakeRealtime::connectionClosed, &server, [&server, uids](int connection) {
        const std::optional<qint64> uid = uids->contains(connection) ? std::optional(uids->take(connection))
                                                                     : std::nullopt;
        if (uid && server.realtime().signedInConnections(*uid) == 0)
            announcePresence(server, *uid, QStringLiteral("offline"));
    });
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(presence)
{
    using namespace pm::fake;
    // {"uids":[...]} narrows the answer to the uids asked about that have an entry; a uid may come
    // as a number or as its text.
    server.secretRoute(QStringLiteral("/friend/presence"), [](const SecretCall &call) {
        const Caller caller = call.server.authenticate(call.inner);
        if (!caller.account)
            return *caller.refusal;
        const Json &table = call.server.state().table(kPresenceTable);
        Json presence = Json::object();
        const auto uids = call.inner.find("uids");
        if (uids != call.inner.end() && uids->is_array()) {
            for (const Json &uid : *uids) {
                const std::string key = uid.is_number_integer() ? std::to_string(uid.get<qint64>())
                    : uid.is_string()                           ? uid.get<std::string>()
                                                                : std::string();
                if (table.is_object() && table.contains(key))
                    presence[key] = table[key];
            }
        } else if (table.is_object()) {
            presence = table;
        }
        Json reply = Json::object();
        reply["success"] = true;
        reply["presence"] = presence;
        return SecretReply::json(reply);
    });
}
