// SPDX-License-Identifier: GPL-3.0-or-later
// Credential exchange: /auth/login, /auth/refresh, /auth/logout (all inside the envelope).
#include "FakeServer.h"

namespace {

using namespace pm::fake;

Json grantJson(const TokenGrant &grant)
{
    Json reply = Json::object();
    reply["token"] = grant.token.toStdString();
    reply["expires_at"] = grant.expiresAt;
    reply["refresh_token"] = grant.refreshToken.toStdString();
    reply["refresh_expires_in"] = grant.refreshExpiresIn;
    return reply;
}

} // namespace

PM_FAKE_ENDPOINTS(auth)
{
    server.secretRoute(QStringLiteral("/auth/login"), [](const SecretCall &call) {
        const auto &in = call.inner;
        const auto uid = in.find("uid");
        const auto password = in.find("password");
        if (uid == in.end() || !uid->is_number_integer() || password == in.end() || !password->is_string())
            return SecretReply::error(QStringLiteral("AUTH_FAILED"), QStringLiteral("uid and password required"));
        const Account *account = call.server.state().account(uid->get<qint64>());
        if (!account || account->password != QString::fromStdString(password->get<std::string>()))
            return SecretReply::error(QStringLiteral("AUTH_INVALID_PASSWORD"), QStringLiteral("wrong uid or password"));
        if (account->banned)
            return SecretReply::error(QStringLiteral("account_banned"));
        const auto jwt = in.find("jwt");
        if (jwt != in.end() && *jwt == true)
            return SecretReply::json(grantJson(call.server.state().issueToken(account->uid)));
        return SecretReply::plain("True");
    });

    server.secretRoute(QStringLiteral("/auth/refresh"), [](const SecretCall &call) {
        const auto it = call.inner.find("refresh_token");
        if (it == call.inner.end() || !it->is_string())
            return SecretReply::error(QStringLiteral("AUTH_FAILED"), QStringLiteral("refresh_token required"));
        const auto uid = call.server.state().refresh(QString::fromStdString(it->get<std::string>()));
        if (!uid)
            return SecretReply::error(QStringLiteral("AUTH_TOKEN_INVALID"), QStringLiteral("unknown refresh token"));
        return SecretReply::json(grantJson(call.server.state().issueToken(*uid)));
    });

    server.secretRoute(QStringLiteral("/auth/logout"), [](const SecretCall &call) {
        const auto it = call.inner.find("token");
        if (it != call.inner.end() && it->is_string())
            call.server.state().revokeToken(QString::fromStdString(it->get<std::string>()));
        return SecretReply::plain("True");
    });
}
