// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ServerNotification.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The server's notification inbox: encrypted POSTs under /notification/, signed with the
// signed-in uid and credential (the API client seals them for the session's server). Nothing
// here throws; a failed request gives the empty result and is logged by the API client.
namespace pm::api {

inline constexpr int kNotificationPageLimit = 50;

// --- Reply readers (pure; the fuzz targets drive these) ----------------------------------------

/// The entries of a JSON array of server-form maps, in order. One entry that does not read
/// discards the whole reply: none, logged as "<operation> parse failed".
[[nodiscard]] std::optional<QList<ServerNotification>> readNotificationList(const QString &text,
                                                                            const QString &operation);
/// The "count" of a map, 0 when it is missing or null; none (logged) for a reply that does not read.
[[nodiscard]] std::optional<qint64> readUnreadCount(const QString &text);
/// The "success" of a map, false when missing or when the reply does not read (logged).
[[nodiscard]] bool readMarkRead(const QString &text);

// --- Operations -------------------------------------------------------------------------------

QCoro::Task<std::optional<QList<ServerNotification>>> queryAllNotifications(qint64 uid, QString credential);
/// Entries newer than the time stamp (seconds).
QCoro::Task<std::optional<QList<ServerNotification>>> queryNotificationsAfter(qint64 uid, QString credential,
                                                                              double timeStamp);
/// Up to 50 entries older than the time stamp (seconds).
QCoro::Task<std::optional<QList<ServerNotification>>> queryNotificationsBefore(qint64 uid, QString credential,
                                                                               double timeStamp);
/// The unread count; none when the request failed or its reply did not read, so that a caller
/// can keep the count it had instead of showing a false 0.
QCoro::Task<std::optional<qint64>> unreadNotificationCount(qint64 uid, QString credential);
QCoro::Task<bool> markNotificationsRead(qint64 uid, QString credential, QList<qint64> ids);
/// True at once, without a request, for an empty list.
QCoro::Task<bool> deleteNotifications(qint64 uid, QString credential, QList<qint64> ids);

} // namespace pm::api
