// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/SessionRecords.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Where the account is signed in, and its password: the session and device lists with their
// actions, the e-mailed reset code and the password change. None of these throws; failures are
// logged and give none (or false).
namespace pm::api {

/// Reads a list reply as the lists do: a JSON object, else none. Exposed for the fuzz target.
[[nodiscard]] std::optional<SessionList> readSessionList(const std::optional<QString> &reply);
[[nodiscard]] std::optional<DeviceList> readDeviceList(const std::optional<QString> &reply);
/// An action's reply: an object whose "success" is true → true, another object → false, none else.
[[nodiscard]] std::optional<bool> readActionReply(const std::optional<QString> &reply);

/// Every call names `targetUid` (an administrator acting for that user) only when given; the only
/// credential the body carries is the session's token.
QCoro::Task<std::optional<SessionList>> listSessions(std::optional<qint64> targetUid);
QCoro::Task<std::optional<DeviceList>> listDevices(std::optional<qint64> targetUid);
QCoro::Task<std::optional<bool>> revokeSession(QString sessionId, std::optional<qint64> targetUid);
QCoro::Task<std::optional<bool>> revokeDevice(QString deviceId, std::optional<qint64> targetUid);
QCoro::Task<std::optional<bool>> revokeAllOtherSessions(std::optional<qint64> targetUid);
QCoro::Task<std::optional<bool>> updateDeviceLabel(QString deviceId, QString label, std::optional<qint64> targetUid);
QCoro::Task<std::optional<bool>> renameSession(QString sessionId, QString label, std::optional<qint64> targetUid);

/// Mails a reset code to the account registered with `email`; no session credentials go along.
QCoro::Task<bool> forgotPassword(QString email);
QCoro::Task<bool> resetPassword(QString email, qint64 code, QString newPassword);
/// Signed with the session's token, or with uid and the typed current password without one.
QCoro::Task<bool> changePassword(qint64 uid, QString currentPassword, QString newPassword);

} // namespace pm::api
