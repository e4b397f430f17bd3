// SPDX-License-Identifier: GPL-3.0-or-later
// POST /chat/preferences/update {room_id, is_pinned?, notify_level?, alias?, description?}: "True".
#include "endpoints/PreferenceEndpoints.h"

#include "endpoints/SignedRoute.h"

#include <memory>

namespace pm::fake {

namespace {
// Keeps the room settings that accounts save, one store per server, and lets a test look at both
// the saved state and the requests. The route at the end finds the store through of and passes it
// the signed caller; answer logs the request, checks it and merges what it accepts. Writing and
// reading share the key built here, so uid 7 and room r1 meet at "7/r1".
QString savedKey(qint64 uid, const QString &roomKey) { return QString::number(uid) + u'/' + roomKey; }
} // namespace

ChatPreferences &ChatPreferences::of(FakeServer &server)
{
    // The shared_ptr keeps each store at a fixed address, so a returned reference survives the
    // hash growing.
    static QHash<const FakeServer *, std::shared_ptr<ChatPreferences>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<ChatPreferences>());
        const FakeServer *key = &server;
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

Json ChatPreferences::saved(qint64 uid, const QString &roomKey) const
{
    return m_saved.value(savedKey(uid, roomKey), Json::object());
}

SecretReply ChatPreferences::answer(const Account &caller, const Json &inner)
{
    // What the client asked for, without the envelope's credentials.
    Json asked = Json::object();
    for (const char *key : {"room_id", "is_pinned", "notify_level", "alias", "description"})
        if (const auto it = inner.find(key); it != inner.end())
            asked[key] = *it;
    // Logged before the checks, so requests with an invalid room show up in updates() too.
    m_updates.append(asked);
    const auto room = inner.find("room_id");
    if (room == inner.end() || !room->is_string() || room->get<std::string>().empty())
        return SecretReply::error(QStringLiteral("invalid_room"));
    if (m_refusing)
        return SecretReply::plain("False");
    // A new key starts as null and becomes an object below. Absent members keep their value: alias
    // saved first stays when a later update brings only is_pinned.
    Json &entry = m_saved[savedKey(caller.uid, QString::fromStdString(room->get<std::string>()))];
    if (!entry.is_object())
        entry = Json::object();
    for (const char *key : {"is_pinned", "notify_level", "alias", "description"})
        if (const auto it = inner.find(key); it != inner.end())
            entry[key] = *it;
    return SecretReply::plain("True");
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(chatPreferences)
{
    using namespace pm::fake;
    signedRoute(server, "/chat/preferences/update", [](FakeServer &s, const Account &caller, const Json &inner) {
        return ChatPreferences::of(s).answer(caller, inner);
    });
}
