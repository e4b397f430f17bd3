// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/SignInCalls.h"
#include "core/Json.h"

#include "../HeldCredentials.h"
#include "AwaitTask.h"
#include "InfoServerFixture.h"
#include "TestLog.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/DeviceIdentity.h"
#include "services/api/info/ServerConnectionBanner.h"

namespace pm {
// Readable failures for the reply table.
void PrintTo(const LoginResult &r, std::ostream *os)
{
    auto text = [](const std::optional<QString> &t) { return t ? t->toStdString() : std::string("none"); };
    auto num = [](const std::optional<qint64> &n) { return n ? std::to_string(*n) : std::string("none"); };
    const SessionCredentials &c = r.credentials;
    *os << (c.mode == PmAuthMode::jwt ? "jwt" : "legacy") << " token=" << text(c.token)
        << " expiresAt=" << num(c.tokenExpiresAt) << " refresh=" << text(c.refreshToken)
        << " refreshExpiresAt=" << num(c.refreshExpiresAt)
        << " error=" << (r.error ? std::to_string(int(*r.error)) : std::string("none"))
        << " jwtUnsupported=" << r.jwtUnsupported;
}
} // namespace pm

using namespace pm;
using fake::SecretCall;
using fake::SecretReply;

namespace {

class SignInCallsTest : public test::InfoServerTest {
protected:
    void SetUp() override
    {
        InfoServerTest::SetUp();
        alice = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("s3cret"));
        appLogger().clearRecent();
    }

    LoginResult login(qint64 uid, const QString &password, bool forceLegacy = false)
    {
        auto result = test::awaitTask(api::login(uid, password, forceLegacy), 10'000);
        EXPECT_TRUE(result);
        return result.value_or(LoginResult{});
    }

    std::vector<std::string> innerKeys(const QString &path) const
    {
        std::vector<std::string> keys;
        const auto sent = server->requestsTo(path);
        if (!sent.isEmpty() && sent.last().inner)
            for (auto it = sent.last().inner->begin(); it != sent.last().inner->end(); ++it)
                keys.push_back(it.key());
        return keys;
    }

    qint64 alice = 0;
};

/// What awaitTask gives for a call that completed with value.
template <typename T>
std::optional<std::optional<T>> answered(std::optional<T> value)
{
    return std::optional<std::optional<T>>(std::in_place, std::move(value));
}

LoginResult expected(std::optional<SignInError> error, bool jwtUnsupported = false)
{
    LoginResult r;
    r.error = error;
    r.jwtUnsupported = jwtUnsupported;
    return r;
}

LoginResult jwt(QString token, std::optional<qint64> expiresAt, std::optional<QString> refresh,
                std::optional<qint64> refreshExpiresAt)
{
    LoginResult r;
    r.credentials = SessionCredentials{PmAuthMode::jwt, std::move(token), expiresAt, std::move(refresh),
                                       refreshExpiresAt};
    return r;
}

} // namespace

TEST_F(SignInCallsTest, LoginReplyTable)
{
    struct Case {
        const char *name;
        SecretReply reply;
        bool forceLegacy;
        LoginResult result;
    };
    const Case cases[] = {
        {"legacy True asked for a token", SecretReply::plain("True"), false, expected(std::nullopt, true)},
        {"legacy True in legacy mode", SecretReply::plain("True"), true, expected(std::nullopt, false)},
        {"plain refusal", SecretReply::plain("False"), false, expected(SignInError::credentials)},
        {"token with refresh expiry",
         SecretReply::json(
             {{"token", "t1"}, {"expires_at", 1000}, {"refresh_token", "r1"}, {"refresh_expires_in", 50}}),
         false, jwt("t1", 1000, "r1", 1050)},
        {"token without refresh expiry",
         SecretReply::json({{"token", "t2"}, {"expires_at", 1000.7}, {"refresh_token", ""}}), false,
         jwt("t2", 1000, std::nullopt, std::nullopt)},
        {"null error with token", SecretReply::json({{"error", nullptr}, {"token", "t3"}}), false,
         jwt("t3", std::nullopt, std::nullopt, std::nullopt)},
        {"neither error nor token", SecretReply::json(Json::object()), false, expected(SignInError::server)},
        {"empty token", SecretReply::json({{"token", ""}}), false, expected(SignInError::server)},
        {"auth_failed", SecretReply::error("auth_failed"), false, expected(SignInError::credentials)},
        {"AUTH_FAILED", SecretReply::error("AUTH_FAILED"), false, expected(SignInError::credentials)},
        {"AUTH_INVALID_PASSWORD", SecretReply::error("AUTH_INVALID_PASSWORD"), false,
         expected(SignInError::credentials)},
        {"token_limit_reached", SecretReply::error("token_limit_reached"), false, expected(SignInError::sessionLimit)},
        {"AUTH_TOKEN_LIMIT_REACHED", SecretReply::error("AUTH_TOKEN_LIMIT_REACHED"), false,
         expected(SignInError::sessionLimit)},
        {"pending_activation", SecretReply::error("pending_activation"), false,
         expected(SignInError::pendingActivation)},
        {"account_banned", SecretReply::error("account_banned"), false, expected(SignInError::banned)},
        {"case differs", SecretReply::error("Auth_Failed"), false, expected(SignInError::server)},
        {"numeric error", SecretReply::json({{"error", 403}, {"token", "t"}}), false, expected(SignInError::server)},
    };
    for (const Case &c : cases) {
        server->secretRoute(QStringLiteral("/auth/login"), [reply = c.reply](const SecretCall &) { return reply; });
        EXPECT_EQ(login(alice, QStringLiteral("s3cret"), c.forceLegacy), c.result) << c.name;
    }
    EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("PmApiClient.login parse failed")), 2);
}

TEST_F(SignInCallsTest, LoginSendsDeviceAndPasswordEvenWhileATokenIsHeld)
{
    test::holdToken(QStringLiteral("held-token"));
    const LoginResult result = login(alice, QStringLiteral("s3cret"));
    EXPECT_EQ(result.credentials.mode, PmAuthMode::jwt);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(
        innerKeys("/auth/login"),
        (std::vector<std::string>{"jwt", "device_id", "device_name", "platform", "uid", "password", "detail_error"}));
    const Json inner = *server->requestsTo("/auth/login").last().inner;
    const DeviceIdentity &device = DeviceIdentityProvider::instance().get();
    EXPECT_EQ(inner["device_id"], json::toStd(device.deviceId));
    EXPECT_EQ(inner["platform"], device.platform);
    EXPECT_EQ(inner["uid"], alice);

    EXPECT_EQ(login(alice, QStringLiteral("s3cret"), true), expected(std::nullopt, false));
    EXPECT_EQ(innerKeys("/auth/login"), (std::vector<std::string>{"uid", "password", "detail_error"}));
}

TEST_F(SignInCallsTest, ServerChecksPasswordsAndIssuesRefreshesAndRevokesTokens)
{
    EXPECT_EQ(login(alice, QStringLiteral("wrong")).error, SignInError::credentials);
    EXPECT_EQ(login(alice + 500, QStringLiteral("s3cret")).error, SignInError::credentials);

    const LoginResult first = login(alice, QStringLiteral("s3cret"));
    const SessionCredentials &issued = first.credentials;
    ASSERT_EQ(issued.mode, PmAuthMode::jwt);
    ASSERT_TRUE(issued.token && issued.refreshToken && issued.tokenExpiresAt && issued.refreshExpiresAt);
    EXPECT_GT(*issued.refreshExpiresAt, *issued.tokenExpiresAt);

    test::holdToken(issued.token);
    EXPECT_EQ(test::awaitTask(api::validateToken()), answered(std::optional<bool>(true)));
    EXPECT_EQ(innerKeys("/auth/validate"), (std::vector<std::string>{"token", "detail_error"}));

    const auto renewed = test::awaitTask(api::refreshToken(*issued.refreshToken));
    ASSERT_TRUE(renewed && *renewed);
    EXPECT_EQ((*renewed)->credentials.mode, PmAuthMode::jwt);
    EXPECT_NE((*renewed)->credentials.token, issued.token);
    EXPECT_EQ(innerKeys("/auth/refresh"), (std::vector<std::string>{"refresh_token", "detail_error"}));
    EXPECT_EQ(test::awaitTask(api::refreshToken(QStringLiteral("bogus"))), answered(std::optional<LoginResult>()));

    // A token the server has expired is no longer valid.
    test::holdToken((*renewed)->credentials.token);
    server->state().expireToken(*(*renewed)->credentials.token);
    EXPECT_EQ(test::awaitTask(api::validateToken()), answered(std::optional<bool>(false)));

    test::holdToken(issued.token);
    EXPECT_EQ(test::awaitTask(api::validateToken()), answered(std::optional<bool>(true)));
    EXPECT_TRUE(test::awaitVoid(api::logoutCurrentToken(*issued.token)));
    EXPECT_EQ(innerKeys("/auth/logout"), (std::vector<std::string>{"token", "detail_error"}));
    EXPECT_EQ(test::awaitTask(api::validateToken()), answered(std::optional<bool>(false)));
}

TEST_F(SignInCallsTest, ValidationWithoutItsBooleanIsFalse)
{
    for (const Json &reply : {Json{{"valid", "true"}}, Json::object()}) {
        server->secretRoute(QStringLiteral("/auth/validate"),
                            [reply](const SecretCall &) { return SecretReply::json(reply); });
        EXPECT_EQ(test::awaitTask(api::validateToken()), answered(std::optional<bool>(false)));
    }
    EXPECT_EQ(test::countLogged(LogLevel::Warning, QStringLiteral("validateToken parse failed")), 2);
    server->secretRoute(QStringLiteral("/auth/validate"),
                        [](const SecretCall &) { return SecretReply::plain("True"); });
    EXPECT_EQ(test::awaitTask(api::validateToken()), answered(std::optional<bool>()));
}

TEST_F(SignInCallsTest, NetworkFailureGivesErrorCodesOrNoneAndStartsTheBannerProbe)
{
    selectServer(closedPort());
    EXPECT_EQ(login(alice, QStringLiteral("s3cret")).error, SignInError::network);
    EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("PmApiClient.login failed")), 1);
    EXPECT_EQ(ServerConnectionBanner::instance().phase(), ServerConnectionBanner::Phase::Connecting);

    EXPECT_EQ(test::awaitTask(api::validateToken()), answered(std::optional<bool>()));
    EXPECT_EQ(test::awaitTask(api::refreshToken(QStringLiteral("r"))), answered(std::optional<LoginResult>()));
    EXPECT_TRUE(test::awaitVoid(api::logoutCurrentToken(QStringLiteral("t"))));
    EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("validateToken failed")), 1);
    EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("refreshToken failed")), 1);
    EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("logoutCurrentToken failed")), 1);
    EXPECT_TRUE(test::waitUntil([] { return !ServerConnectionBanner::instance().probing(); }));
    EXPECT_EQ(ServerConnectionBanner::instance().phase(), ServerConnectionBanner::Phase::Disconnected);
}
