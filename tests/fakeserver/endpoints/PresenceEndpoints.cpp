// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the envelope: /friend/presence, the statuses a test put in the presence table.
#include "FakeServer.h"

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
