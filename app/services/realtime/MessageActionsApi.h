// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "models/EssenceQueryResult.h"
#include "models/RoomRecords.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The server calls on messages already in a room: recall, pins, essence and merged forward.
// Each is sealed and signed with the given uid and password; failures are logged and give
// none, false or an empty list.
namespace pm::api {

/// The "message" object of a recall reply: the reply must be a JSON object with "success" true
/// and an object under "message"; anything else is none.
[[nodiscard]] std::optional<Json> readRecallReply(const std::optional<QString> &reply);
/// A recalled message's "deleted_at" in milliseconds: a number is seconds (truncated to whole
/// milliseconds), text a date-time; none when absent or unreadable.
[[nodiscard]] std::optional<qint64> recallDeletedAtMs(const Json &recalled);
/// Its "deleted_by" when that is a number, made an integer.
[[nodiscard]] std::optional<qint64> recallDeletedBy(const Json &recalled);
/// The pins of a /group/pinned_messages reply; no reply, or one that does not read as a list of
/// pins (any element included), is an empty list.
[[nodiscard]] QList<PinnedMessage> readPinnedMessages(const std::optional<QString> &reply);
/// The essence list of a /group/query_essence reply; none when there is no reply, the server
/// refused, or it does not read.
[[nodiscard]] std::optional<EssenceQueryResult> readEssenceReply(const std::optional<QString> &reply);
/// The reply object of a merged forward; none when it is no JSON object or carries an "error".
[[nodiscard]] std::optional<Json> readRedirectReply(const std::optional<QString> &reply);

/// POST /message/recall: the recalled message object ("deleted_at", "deleted_by") or none.
QCoro::Task<std::optional<Json>> recallMessage(qint64 uid, QString password, qint64 mid);
/// POST /message/recalled_original: the original of a recalled message ("sender_uid",
/// "content", "content_type", "file_name") or none. Only the server's root user gets it.
QCoro::Task<std::optional<Json>> getRecalledOriginal(qint64 uid, QString password, qint64 mid);

QCoro::Task<bool> pinMessage(qint64 uid, QString password, qint64 gid, qint64 mid);
QCoro::Task<bool> unpinMessage(qint64 uid, QString password, qint64 gid, qint64 pinId);
QCoro::Task<QList<PinnedMessage>> getPinnedMessages(qint64 uid, QString password, qint64 gid);

QCoro::Task<bool> addEssence(qint64 uid, QString password, qint64 gid, qint64 mid);
QCoro::Task<bool> removeEssence(qint64 uid, QString password, qint64 gid, qint64 mid);
QCoro::Task<std::optional<EssenceQueryResult>> queryEssence(qint64 uid, QString password, qint64 gid);

/// POST /message/redirect: the messages as one merged-forward message to the recipient room.
QCoro::Task<std::optional<Json>> redirectMessages(qint64 uid, QString password, QString recipient, QList<qint64> mids,
                                                  QString clientMid);

} // namespace pm::api
