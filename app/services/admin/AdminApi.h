// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "services/api/info/ServerInfo.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The administration calls of the console: the server's configuration (root only), the forum
// review decisions and the default images (admin or root). Every call is an encrypted POST
// signed with the signed-in uid and password; nothing is cached or retried here.
namespace pm::api {

// --- Reply readers (pure; the fuzz target drives these) ----------------------------------------

/// A server_settings query or update reply: the configuration in the /info form. None for no
/// reply, a text that is no JSON object, an error object ("error", or "success" false) and an
/// object without "server_name", so a refusal is never taken for a configuration of defaults.
[[nodiscard]] std::optional<ServerInfo> readServerSettingsReply(const std::optional<QString> &text);

// --- Calls by POST ---------------------------------------------------------------------------------

QCoro::Task<std::optional<ServerInfo>> queryServerSettings(qint64 uid, QString password);
/// The update body as the settings form built it (its member order is the wire's).
QCoro::Task<std::optional<ServerInfo>> updateServerSettings(qint64 uid, QString password, Json body);
/// Addresses and password travel only when given.
QCoro::Task<bool> changeEmailVerify(qint64 uid, QString password, bool enabled, std::optional<QString> verifyEmail,
                                    std::optional<QString> emailPassword);
QCoro::Task<bool> changeCaptcha(qint64 uid, QString password, bool enabled, QString provider,
                                std::optional<QString> siteKey, std::optional<QString> secret);
/// None clears every limit.
QCoro::Task<bool> changeRateLimits(qint64 uid, QString password, std::optional<Json> limits);

QCoro::Task<bool> approveForum(qint64 uid, QString password, qint64 queueNumber);
/// The reason is trimmed and left out when it is blank.
QCoro::Task<bool> rejectForum(qint64 uid, QString password, qint64 queueNumber, QString reason);

/// Replaces one of the server's default images ("logo", "forum", "user", "group") with a PNG.
QCoro::Task<bool> uploadDefaultAvatar(qint64 uid, QString password, QString slot, QByteArray png);

} // namespace pm::api
