// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "models/ChatMessage.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm::api {

inline constexpr int kHistoryPageSize = 50;

/// The body of a /message/history request: the peer for a direct room, the group for a group.
[[nodiscard]] Json historyRequestBody(qint64 targetUid, std::optional<qint64> groupId, qint64 beforeMid);
/// The messages of a reply, read for currentUid; empty for a server error or a reply that is
/// not a list. A message that does not read is left out (logged).
[[nodiscard]] ChatMessageList readMessageHistory(const QString &text, qint64 currentUid);

/// POST /message/history: up to 50 messages before beforeMid (0: the newest). Failures give
/// an empty list.
QCoro::Task<ChatMessageList> queryMessageHistory(qint64 uid, QString password, qint64 targetUid,
                                                 std::optional<qint64> groupId, qint64 beforeMid = 0);

} // namespace pm::api
