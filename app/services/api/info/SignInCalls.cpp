// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignInCalls.h"

#include "DeviceIdentity.h"
#include "core/Json.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

namespace pm {

// Signs in, renews, revokes and validates tokens, turning each reply or exception into a value for
// the caller. The four calls go through postEncrypted and decodeJsonMap where a reply matters, and
// log exceptions instead of passing them on. login and refreshToken share this reader, which
// insists on the token and takes the expiry and refresh parts only when present. AuthState builds
// its session from the LoginResult that comes out.
std::optional<LoginResult> LoginResult::fromTokenReply(const Json &reply)
{
    const auto token = json::string(reply, "token");
    if (!token || token->isEmpty())
        return std::nullopt;
    LoginResult r;
    SessionCredentials &c = r.credentials;
    c.mode = PmAuthMode::jwt;
    c.token = token;
    const auto expiresAt = json::number(reply, "expires_at");
    // If the number does not read as an integer, the double is cut towards zero, so 1000.9 becomes
    // 1000.
    if (expiresAt)
        c.tokenExpiresAt = json::integer(reply, "expires_at").value_or(static_cast<qint64>(*expiresAt));
    if (auto refresh = json::string(reply, "refresh_token"); refresh && !refresh->isEmpty())
        c.refreshToken = refresh;
    // The refresh lifetime counts from the access token's expiry.
    if (const auto refreshIn = json::number(reply, "refresh_expires_in"); expiresAt && refreshIn) {
        // With expires_at 1000 and refresh_expires_in 500 the refresh token ends at 1500. Without
        // expires_at there is nothing to count from, and refreshExpiresAt stays empty.
        const qint64 in = json::integer(reply, "refresh_expires_in").value_or(static_cast<qint64>(*refreshIn));
        c.refreshExpiresAt = *c.tokenExpiresAt + in;
    }
    return r;
}

SignInError LoginResult::errorCodeFor(const Json &serverError)
{
    if (!serverError.is_string())
        return SignInError::server;
    // get_ref throws on a value of another type, so the is_string test has to come first.
    const std::string &e = serverError.get_ref<const std::string &>();
    // The comparisons are exact and case-sensitive, which is why several spellings of one error
    // are listed.
    if (e == "auth_failed" || e == "AUTH_FAILED" || e == "AUTH_INVALID_PASSWORD")
        return SignInError::credentials;
    if (e == "token_limit_reached" || e == "AUTH_TOKEN_LIMIT_REACHED")
        return SignInError::sessionLimit;
    if (e == "pending_activation")
        return SignInError::pendingActivation;
    if (e == "account_banned")
        return SignInError::banned;
    return SignInError::server;
}

namespace api {

QCoro::Task<LoginResult> login(qint64 uid, QString password, bool forceLegacy)
{
    std::exception_ptr failure;
    try {
        Json fields = Json::object();
        if (!forceLegacy) {
            const DeviceIdentity &device = DeviceIdentityProvider::instance().get();
            fields["jwt"] = true;
            fields["device_id"] = json::toStd(device.deviceId);
            fields["device_name"] = json::toStd(device.deviceName);
            fields["platform"] = device.platform;
        }
        // The password form even while a token is held; no renewal on an expired-token reply.
        const QString reply = co_await PmApiClient::instance().postEncrypted(QStringLiteral("/auth/login"),
                                                                             std::move(fields), uid, password, true);
        const auto map = PmApiClient::decodeJsonMap(reply);
        LoginResult result;
        if (!map) {
            // A plain true reply is a success in legacy form: the credentials stay legacy, and
            // jwtUnsupported is set only if a token was asked for. Any other reply that is not a
            // JSON map counts as wrong credentials.
            if (PmApiClient::isTrueResponse(reply))
                result.jwtUnsupported = !forceLegacy;
            else
                result.error = SignInError::credentials;
            co_return result;
        }
        const Json *error = json::member(*map, "error");
        // An "error" member that is null counts as no error.
        if (!error || error->is_null()) {
            if (auto tokenResult = LoginResult::fromTokenReply(*map))
                co_return *tokenResult;
            appLogger().error(QStringLiteral("PmApiClient.login parse failed"),
                              QStringLiteral("reply carries neither an error nor a token"));
            result.error = SignInError::server;
            co_return result;
        }
        result.error = LoginResult::errorCodeFor(*error);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever was thrown above is reported as network. AuthState::attemptRelogin reads that as an
    // unreachable server, which does not end the session.
    appLogger().error(QStringLiteral("PmApiClient.login failed"), describeFailure(failure));
    LoginResult result;
    result.error = SignInError::network;
    co_return result;
}

// A refusal and a failed request both give nullopt here. Where the difference matters, AuthState
// uses its own requestRenewal.
QCoro::Task<std::optional<LoginResult>> refreshToken(QString refreshToken)
{
    std::exception_ptr failure;
    try {
        Json fields = Json::object();
        fields["refresh_token"] = json::toStd(refreshToken);
        // Forced password form without uid or password: the body carries no credentials at all.
        const QString reply = co_await PmApiClient::instance().postEncrypted(
            QStringLiteral("/auth/refresh"), std::move(fields), std::nullopt, std::nullopt, true);
        const auto map = PmApiClient::decodeJsonMap(reply);
        if (!map)
            co_return std::nullopt;
        co_return LoginResult::fromTokenReply(*map);
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("refreshToken failed"), describeFailure(failure));
    co_return std::nullopt;
}

// The token comes as an argument because the session may have dropped or replaced its credentials
// by the time the request runs, as in AuthState::logout.
QCoro::Task<void> logoutCurrentToken(QString token)
{
    std::exception_ptr failure;
    try {
        co_await PmApiClient::instance().postEncrypted(QStringLiteral("/auth/logout"), Json::object(), std::nullopt,
                                                       std::nullopt, false, token);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("logoutCurrentToken failed"), describeFailure(failure));
}

QCoro::Task<std::optional<bool>> validateToken()
{
    std::exception_ptr failure;
    try {
        const QString reply = co_await PmApiClient::instance().postEncrypted(QStringLiteral("/auth/validate"),
                                                                             std::nullopt, std::nullopt, std::nullopt);
        const auto map = PmApiClient::decodeJsonMap(reply);
        if (!map)
            co_return std::nullopt;
        const Json *valid = json::member(*map, "valid");
        if (!valid || !valid->is_boolean())
            appLogger().warning(QStringLiteral("validateToken parse failed"),
                                QStringLiteral("reply has no boolean valid"));
        // A map without a boolean "valid" answers false, not nullopt; nullopt is left for a reply
        // that is no map and for exceptions.
        co_return valid && valid->is_boolean() && valid->get<bool>();
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("validateToken failed"), describeFailure(failure));
    co_return std::nullopt;
}

} // namespace api
} // namespace pm
