// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresenceQuery.h"

#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

namespace pm::api {

// Asks the server for friends' presence and turns the reply into status text per uid.
// queryFriendPresence builds the body, awaits the sealed post and hands the raw text to
// readPresenceReply. Callers must tell two results apart: nullopt means nothing was learned, while
// an empty map is a real answer that lists nobody.
std::optional<PresenceMap> readPresenceReply(const std::optional<QString> &reply)
{
    if (!reply)
        return std::nullopt;
    const std::optional<Json> object = json::parse(*reply);
    if (!object || !object->is_object()) {
        appLogger().error(QStringLiteral("queryFriendPresence parse failed"),
                          object ? QStringLiteral("reply is no object") : QStringLiteral("reply is not JSON"));
        return std::nullopt;
    }
    const std::optional<bool> success = json::boolean(*object, "success");
    if (success != true)
        return std::nullopt;
    PresenceMap out;
    // A successful reply without a presence object still counts as an answer, hence the empty map.
    const Json *presence = json::member(*object, "presence");
    if (!presence || !presence->is_object())
        return out;
    for (const auto &[key, value] : presence->items()) {
        bool ok = false;
        // A key that is no whole number, such as "12a", is skipped without failing the rest.
        const qint64 uid = QString::fromStdString(key).toLongLong(&ok);
        if (ok && value.is_string())
            out.insert(uid, QString::fromStdString(value.get<std::string>()));
    }
    return out;
}

QCoro::Task<std::optional<PresenceMap>>
queryFriendPresence(QString baseUrl, qint64 uid, std::optional<QString> password, std::optional<QList<qint64>> uids)
{
    // The request is sealed for the client's current server, which is the session's (baseUrl).
    Q_UNUSED(baseUrl);
    Json body = Json::object();
    // An empty list is still sent as an empty array; only nullopt leaves the member out.
    if (uids) {
        Json list = Json::array();
        for (qint64 u : *uids)
            list.push_back(u);
        body["uids"] = std::move(list);
    }
    const std::optional<QString> reply = co_await PmApiClient::instance().secretPost(QStringLiteral("/friend/presence"),
                                                                                     std::move(body), uid, password);
    co_return readPresenceReply(reply);
}

} // namespace pm::api
