// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SignInError.h"
#include "services/api/info/SignInCalls.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm {

namespace api {
/// The server error code of a refused external login as the result's error.
[[nodiscard]] SignInError externalLoginErrorFor(const QString &serverCode);
/// POST /auth/external/login with the platform's token and the device identity, no session
/// credentials. Never fails: failures are error codes.
QCoro::Task<LoginResult> loginWithExternalToken(QString externalToken);
} // namespace api

/// The session of an external sign-in at baseUrl (resolved once by the caller): the server's
/// token for the platform's, the own profile, the commit. Any failure after the new token was
/// installed restores the previous credentials and revokes it. None means signed in.
QCoro::Task<std::optional<SignInError>> loginWithExternalSession(QString baseUrl, QString externalToken);

} // namespace pm
