// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pm::api {

/// Status text per uid, as the server reported it.
using PresenceMap = QHash<qint64, QString>;

/// The reply of /friend/presence read as a map; nullopt when there is no usable reply (the
/// call failed, "success" is not true, or the text is not a JSON object: the last is logged).
[[nodiscard]] std::optional<PresenceMap> readPresenceReply(const std::optional<QString> &reply);

/// POST /friend/presence, sealed, for the listed uids or (none) for every friend.
QCoro::Task<std::optional<PresenceMap>>
queryFriendPresence(QString baseUrl, qint64 uid, std::optional<QString> password, std::optional<QList<qint64>> uids);

} // namespace pm::api
