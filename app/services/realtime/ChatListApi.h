// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "models/RoomRecords.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace pm::api {

/// The "error" member of a rejected reply as a log text: a text as it is, anything else as JSON.
[[nodiscard]] QString replyErrorText(const Json &error);

/// The entries of a /chat/list reply; none for a server error or a reply that is not a list.
/// An entry that does not read, or whose room key is not one of ours, is left out (logged).
[[nodiscard]] std::optional<QList<ChatListEntry>> readChatList(const QString &text);

/// POST /chat/list, signed with uid and password; the API client seals it for the session's
/// server. None when there is no reply or it does not read.
QCoro::Task<std::optional<QList<ChatListEntry>>> queryChatList(qint64 uid, QString password);

} // namespace pm::api
