// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExternalLogin.h"

#include "AuthState.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/info/DeviceIdentity.h"

namespace pm {

namespace api {

// Exchanges an external platform's token for a session of this server, in two layers.
// api::loginWithExternalToken does one encrypted request and turns every ending, a thrown
// exception included, into a LoginResult, with externalLoginErrorFor translating the server's
// refusal code. loginWithExternalSession builds on it: it snapshots the present credentials, gets
// the token, installs it in AuthState, reads the own profile with it and commits. From the moment
// the token is installed, each unsuccessful exit goes through rollbackExternalSignIn with that
// snapshot.
SignInError externalLoginErrorFor(const QString &code)
{
    if (code == QLatin1String("external_not_linked") || code == QLatin1String("EXTERNAL_NOT_LINKED"))
        return SignInError::externalNotLinked;
    if (code == QLatin1String("external_token_invalid") || code == QLatin1String("EXTERNAL_TOKEN_INVALID"))
        return SignInError::externalTokenInvalid;
    if (code == QLatin1String("user_banned") || code == QLatin1String("RESOURCE_USER_BANNED"))
        return SignInError::banned;
    // An unknown code lands here, and so does the empty string that stands for an error member
    // that is not text.
    return SignInError::server;
}

QCoro::Task<LoginResult> loginWithExternalToken(QString externalToken)
{
    std::exception_ptr failure;
    try {
        const DeviceIdentity &device = DeviceIdentityProvider::instance().get();
        Json fields = Json::object();
        fields["external_token"] = json::toStd(externalToken);
        fields["device_id"] = json::toStd(device.deviceId);
        fields["device_name"] = json::toStd(device.deviceName);
        fields["platform"] = device.platform;
        // Forced password form without uid or password: no credentials of a session go along.
        const QString reply = co_await PmApiClient::instance().postEncrypted(
            QStringLiteral("/auth/external/login"), std::move(fields), std::nullopt, std::nullopt, true);
        const auto map = PmApiClient::decodeJsonMap(reply);
        LoginResult result;
        if (!map) {
            result.error = SignInError::server;
            co_return result;
        }
        // The error member is looked at before the token, so a reply that carries both counts as a
        // refusal.
        const Json *error = json::member(*map, "error");
        if (!error) {
            if (auto tokenResult = LoginResult::fromTokenReply(*map))
                co_return *tokenResult;
            result.error = SignInError::server;
            co_return result;
        }
        // For {"error": 5} the code stays empty and the result is SignInError::server; calling
        // get<std::string>() on the number would throw and end as a network error instead.
        const QString code = error->is_string() ? QString::fromStdString(error->get<std::string>()) : QString();
        appLogger().error(QStringLiteral("external login rejected: ") + code);
        result.error = externalLoginErrorFor(code);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("PmApiClient.loginWithExternalToken failed"), describeFailure(failure));
    LoginResult result;
    result.error = SignInError::network;
    co_return result;
}

} // namespace api

QCoro::Task<std::optional<SignInError>> loginWithExternalSession(QString baseUrl, QString externalToken)
{
    AuthState &auth = AuthState::instance();
    // Must be taken before useSignInToken replaces the credentials, or the rollback would restore
    // the new ones.
    const AuthState::ExternalSignInSnapshot before = auth.captureForExternalSignIn();
    // Declared outside the try so that the handler's path can see how far things got: still empty
    // means no token was issued and there is none to revoke.
    std::optional<QString> newToken;
    std::exception_ptr failure;
    try {
        const LoginResult result = co_await api::loginWithExternalToken(externalToken);
        if (result.error) {
            // These refusals reach the caller unchanged; the rest, SignInError::server among them,
            // are reported as network. No rollback is needed here, as the credentials have not
            // been touched yet.
            switch (*result.error) {
            case SignInError::externalNotLinked:
            case SignInError::externalTokenInvalid:
            case SignInError::banned:
            case SignInError::pendingActivation:
            case SignInError::sessionLimit: co_return result.error;
            default: co_return SignInError::network;
            }
        }
        if (result.credentials.mode != PmAuthMode::jwt || !result.credentials.token)
            co_return SignInError::server;
        newToken = result.credentials.token;
        // The profile is asked for with the new token, before the session stands.
        auth.useSignInToken(*newToken);
        const std::optional<UserProfile> profile = co_await api::getSelfProfile(baseUrl, std::nullopt, std::nullopt);
        bool isNumber = false;
        // toLongLong clears isNumber for text such as "12ab" and for values beyond 64 bits. The 0
        // used for a missing profile never reaches the commit, because the next check returns
        // first.
        const qint64 uid = profile ? profile->uid.toLongLong(&isNumber, 10) : 0;
        if (!profile || !isNumber) {
            AuthState::instance().rollbackExternalSignIn(before, newToken, false);
            co_return SignInError::server;
        }
        const std::optional<SignInError> committed = co_await AuthState::instance().commitSignIn(
            baseUrl, result, *profile, uid, std::nullopt);
        if (committed) {
            // The refusal revoked the new token already; only the credentials go back.
            AuthState::instance().rollbackExternalSignIn(before, std::nullopt, false);
            co_return committed;
        }
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only by an exception, from whichever step threw it.
    AuthState::instance().rollbackExternalSignIn(before, newToken, false);
    appLogger().error(QStringLiteral("AuthState.loginWithExternalSession failed"), describeFailure(failure));
    co_return SignInError::network;
}

} // namespace pm
