// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "models/UserProfile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace pm::api {

inline constexpr int kUidBatchSize = 100;
inline constexpr int kParallelSingleLookups = 6;

/// Where a user's picture lives: base URL, "/avatar/get_avatar/user/" and the uid.
[[nodiscard]] QString avatarAddress(const QString &baseUrl, const QString &uid);

// The readers of the look-up replies; each throws std::runtime_error for a reply it cannot read.

/// A GET /auth/uid/<uid> body: none for an empty object.
[[nodiscard]] std::optional<UserProfile> readUidReply(const QByteArray &body, const QString &baseUrl, qint64 uid,
                                                      qint64 avatarVersion = 0);
/// A GET /auth/uids body: the profile of every member named by a decimal uid whose value is an object,
/// each handed to `take` as it is read, so a profile that cannot be read keeps those before it.
void readUidsReply(const QByteArray &body, const QString &baseUrl,
                   const std::function<void(qint64, const UserProfile &)> &take);
/// The opened /auth/query_self map: none without a uid; a uid past the 64-bit range throws.
[[nodiscard]] std::optional<UserProfile> readSelfReply(const Json &object, const QString &baseUrl,
                                                       qint64 avatarVersion = 0);

// Each call speaks to the server at baseUrl: the session's, or the one a sign-in resolved.

/// GET /auth/uid/<uid>; nullopt for an unknown user and on any failure (logged).
QCoro::Task<std::optional<UserProfile>> getUserByUid(QString baseUrl, qint64 uid, qint64 avatarVersion = 0);
/// One batch request for the first 100 distinct positive uids, then single lookups (at most 6
/// at a time) for whatever the batch did not answer. A uid whose single lookup failed maps to none;
/// when the server could not be reached at all, every uid maps to none without single lookups.
QCoro::Task<QMap<qint64, std::optional<UserProfile>>> getUsersByUids(QString baseUrl, QList<qint64> uids);
/// The signed-in user's own profile through POST /auth/query_self.
QCoro::Task<std::optional<UserProfile>> getSelfProfile(QString baseUrl, std::optional<qint64> uid,
                                                       std::optional<QString> password, qint64 avatarVersion = 0);

} // namespace pm::api
