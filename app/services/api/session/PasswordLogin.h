// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/UserProfile.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm {

namespace api {
/// GET /auth/username/<name> of the current server: the profile for status 200 with a
/// non-empty object, none for anything else (a failure is logged).
QCoro::Task<std::optional<UserProfile>> getUserByUsername(QString username);
} // namespace api

/// The password sign-in of the session: looks the user name up, asks the server for a token
/// (or the legacy form when the setting forces it) and commits the session. Answers the
/// outcome code ("userNotFound", "invalidCredentials", "sessionLimitReached", "duplicateLogin",
/// "pendingActivation", "accountBanned", "networkError", "serverError"); none means signed in.
QCoro::Task<std::optional<QString>> passwordLogin(QString username, QString password);

/// The session code for a sign-in call's error code.
[[nodiscard]] QString signInCodeFor(const QString &loginError);

} // namespace pm
