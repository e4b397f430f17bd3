// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/FriendRecords.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// The server's friend API: encrypted POSTs signed with the signed-in uid and password (the API
// client seals them for the session's server). Nothing is cached; each call asks the server.
// The user lookup by name is api::getUserByUsername (services/api/session/PasswordLogin.h).
namespace pm::api {

enum class FriendAnswer { allow, reject };

/// Why the blocked list could not be had.
class BlockedListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- Reply readers (pure; the fuzz targets drive these) ----------------------------------------

/// The requests of a JSON array of request maps; none (logged) when any part does not read.
[[nodiscard]] std::optional<QList<FriendRequest>> readFriendRequests(const QString &text);
/// A JSON array of numbers as uids; none (logged) otherwise.
[[nodiscard]] std::optional<QList<qint64>> readFriendList(const QString &text);
/// None unless the reply is a map whose "success" is true (a broken one is logged).
[[nodiscard]] std::optional<FriendRelationship> readRelationship(const QString &text);
[[nodiscard]] AddFriendResult readAddFriendReply(const std::optional<QString> &text);
/// The blocked list by the reply's status (0 when no response came): none for 404 and 405, a
/// server without the list. Throws BlockedListError when there is no reply, it is no JSON, or
/// the server did not say success.
[[nodiscard]] std::optional<QList<qint64>> parseBlockedUsersReply(int status, const std::optional<QString> &text);

// --- Operations -------------------------------------------------------------------------------

QCoro::Task<std::optional<QList<FriendRequest>>> queryFriendRequests(qint64 uid, QString password);
/// Answers the request the user dealt sent.
QCoro::Task<bool> dealFriendShip(qint64 uid, QString password, qint64 dealt, FriendAnswer answer);
/// Sends a request with a greeting (which may be empty).
QCoro::Task<AddFriendResult> addFriend(qint64 uid, QString password, qint64 added, QString greeting);
QCoro::Task<bool> blockUser(qint64 uid, QString password, qint64 target);
QCoro::Task<bool> unblockUser(qint64 uid, QString password, qint64 target);
QCoro::Task<std::optional<QList<qint64>>> getFriendList(qint64 uid, QString password);
QCoro::Task<std::optional<FriendRelationship>> queryRelationship(qint64 uid, QString password, qint64 target);
/// See parseBlockedUsersReply.
QCoro::Task<std::optional<QList<qint64>>> getBlockedUsers(qint64 uid, QString password);

} // namespace pm::api
