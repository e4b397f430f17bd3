// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PmAuthMode.h"

#include "core/JsonFwd.h"
#include "services/api/session/SessionCredentials.h"
#include "services/api/session/SignInError.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm {

/// What a sign-in or token renewal gave back.
struct LoginResult {
    /// The legacy form unless the server handed out a token.
    SessionCredentials credentials = SessionCredentials::legacy();
    /// credentials, sessionLimit, pendingActivation, banned, server or network; none means success.
    std::optional<SignInError> error;
    bool jwtUnsupported = false; // a token was asked for and the server answered in legacy form

    /// The token part of a reply: nullopt unless "token" is a non-empty text.
    [[nodiscard]] static std::optional<LoginResult> fromTokenReply(const Json &reply);
    /// The error for a server "error" text; server for anything unknown.
    [[nodiscard]] static SignInError errorCodeFor(const Json &serverError);

    friend bool operator==(const LoginResult &, const LoginResult &) = default;
};

namespace api {

/// POST /auth/login with uid and password (also while a token is held). Unless forceLegacy,
/// asks for a token and sends the device identity. Never fails: failures are error codes.
QCoro::Task<LoginResult> login(qint64 uid, QString password, bool forceLegacy);
/// POST /auth/refresh; nullopt for any reply without a token and on failure.
QCoro::Task<std::optional<LoginResult>> refreshToken(QString refreshToken);
/// POST /auth/logout revoking this one access token; the reply is ignored.
QCoro::Task<void> logoutCurrentToken(QString token);
/// POST /auth/validate carrying only the client's token: true or false, nullopt when the
/// server could not be asked.
QCoro::Task<std::optional<bool>> validateToken();

} // namespace api
} // namespace pm
