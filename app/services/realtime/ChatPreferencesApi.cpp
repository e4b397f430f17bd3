// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatPreferencesApi.h"

#include "core/JsonType.h"
#include "services/api/PmApiClient.h"

namespace pm::api {

// Builds the JSON body of a room-preference update and posts it for one account, turning the reply
// into a bool. A setting left as nullopt gets no key at all, while an engaged but empty alias or
// description is still sent, as "".
Json chatPreferencesBody(const QString &roomKey, const RoomPreferenceChanges &changes)
{
    Json body = Json::object();
    body["room_id"] = roomKey.toStdString();
    if (changes.isPinned)
        body["is_pinned"] = *changes.isPinned;
    if (changes.notifyLevel)
        body["notify_level"] = *changes.notifyLevel;
    if (changes.alias)
        body["alias"] = changes.alias->toStdString();
    if (changes.description)
        body["description"] = changes.description->toStdString();
    return body;
}

// Takes its arguments by value, so the suspended coroutine holds its own copies.
QCoro::Task<bool> updateChatPreferences(qint64 uid, QString password, QString roomKey, RoomPreferenceChanges changes)
{
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QStringLiteral("/chat/preferences/update"), chatPreferencesBody(roomKey, changes), uid, std::move(password));
    const std::optional<QString> reply = co_await posting;
    co_return PmApiClient::isTrueResponse(reply);
}

} // namespace pm::api
