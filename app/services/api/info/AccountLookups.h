// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/UserProfile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pm::api {

inline constexpr int kUidBatchSize = 100;
inline constexpr int kParallelSingleLookups = 6;

/// Where a user's picture lives: base URL, "/avatar/get_avatar/user/" and the uid.
[[nodiscard]] QString avatarAddress(const QString &baseUrl, const QString &uid);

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
