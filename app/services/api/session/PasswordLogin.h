// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SignInError.h"
#include "models/UserProfile.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace pm {

class RsaKeyCheckResult;

namespace api {
/// How a user-name lookup ended.
struct UsernameLookup {
    enum class Outcome { found, notFound, unreachable, serverError };
    Outcome outcome = Outcome::serverError;
    std::optional<UserProfile> profile;
};
/// GET /auth/username/<name> of the server at baseUrl: found for status 200 with a non-empty
/// object; notFound for an empty object or 404; unreachable when no answer came; serverError
/// for any other status or a reply that cannot be read (failures are logged).
QCoro::Task<UsernameLookup> lookUpUsername(QString baseUrl, QString username);
/// The profile of lookUpUsername, none for any other outcome.
QCoro::Task<std::optional<UserProfile>> getUserByUsername(QString baseUrl, QString username);
} // namespace api

/// Asked before the password is sealed with a key the user has not confirmed yet; false stops
/// the sign-in ("Disconnect from Server").
using FirstKeyConfirm = std::function<QCoro::Task<bool>(RsaKeyCheckResult)>;

/// The password sign-in of the session at baseUrl (resolved once by the caller): looks the user
/// name up, makes sure the password is sealed with a checked key, asks the server for a token
/// (or the legacy form when the setting forces it) and commits the session. keyDeclined when
/// confirmFirstKey said no; none means signed in.
QCoro::Task<std::optional<SignInError>> passwordLogin(QString baseUrl, QString username, QString password,
                                                      FirstKeyConfirm confirmFirstKey = {});

} // namespace pm
