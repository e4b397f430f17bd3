// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm::api {

// The signed-in user's own profile changes: each an encrypted POST with the uid and password,
// true only when the reply text ends with "True" (never throws).
QCoro::Task<bool> changeSign(qint64 uid, QString password, QString sign);
QCoro::Task<bool> changeIntroduction(qint64 uid, QString password, QString introduction);
QCoro::Task<bool> changeEmail(qint64 uid, QString password, QString email);
QCoro::Task<bool> changePublicEmail(qint64 uid, QString password, bool publicEmail);
/// Only the values given are sent, the read status first; with neither, false and nothing sent.
QCoro::Task<bool> changePrivacy(qint64 uid, QString password, std::optional<bool> showReadStatus,
                                std::optional<bool> showOnlineStatus);
/// The picture's bytes go as standard Base64 with padding.
QCoro::Task<bool> uploadUserAvatar(qint64 uid, QString password, QByteArray picture);

} // namespace pm::api
