// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/session/AuthState.h"
#include "AwaitTask.h"
#include "FakeServer.h"
#include "SessionTestSupport.h"
#include "core/Detached.h"
#include "core/Json.h"
#include "services/api/PmApiClient.h"
#include "services/api/ServerEntry.h"
#include "services/api/info/SignInCalls.h"
#include "services/api/session/MultiInstanceGuard.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrustService.h"
#include "services/api/session/SecureCredentials.h"
#include "services/api/session/TokenRefreshManager.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/store/LocalMessageStore.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/root/AuthSessionPort.h"

#include <QTcpServer>

using namespace pm;
using namespace pm::test;
using Status = AuthState::RestoreStatus;
using Failure = AuthState::RestoreFailure;

namespace {

class AuthStateTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        server = std::make_unique<fake::FakeServer>();
        ASSERT_TRUE(server->start());
        selectServer(QString::number(server->httpPort()));
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        server.reset();
    }

    static void selectServer(const QString &port)
    {
        ServerEntry entry;
        entry.displayName = QStringLiteral("fake");
        entry.address = QStringLiteral("127.0.0.1");
        entry.apiPort = port;
        prefs().setValue(serverkeys::kServersV2, QStringList{json::dumpString(entry.toJson())});
        prefs().setValue(serverkeys::kSelectedIndex, qint64(0));
        PmApiClient::instance().clearCachedServerState();
    }
    static QString closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return QString::number(probe.serverPort());
    }
    QString authority() const { return QStringLiteral("127.0.0.1:") + QString::number(server->httpPort()); }

    static AuthState &auth() { return AuthState::instance(); }

    /// What an earlier run left: the plain keys in the preferences, the secrets in the keychain.
    void saveSession(std::optional<QString> token, std::optional<QString> refresh = {},
                     std::optional<QString> password = {}, std::optional<qint64> expiresAt = {})
    {
        prefs().setValue(QStringLiteral("auth_uid"), uid);
        prefs().setValue(QStringLiteral("auth_username"), QStringLiteral("alice"));
        if (expiresAt)
            prefs().setValue(QStringLiteral("auth_token_expires_at"), *expiresAt);
        if (token)
            keychain->items.insert(QStringLiteral("auth_token"), *token);
        if (refresh)
            keychain->items.insert(QStringLiteral("auth_refresh_token"), *refresh);
        if (password)
            keychain->items.insert(QStringLiteral("auth_password"), *password);
    }
    bool restore()
    {
        EXPECT_TRUE(awaitVoid(auth().init(), 10'000));
        const auto outcome = awaitTask(auth().restoreSavedSession(), 15'000);
        EXPECT_TRUE(outcome.has_value()) << "restore did not finish";
        return outcome == RestoreOutcome::restored;
    }
    /// A password sign-in up to the shared commit.
    std::optional<SignInError> signIn(bool forceLegacy = false)
    {
        EXPECT_TRUE(awaitVoid(auth().init(), 10'000));
        const LoginResult result = *awaitTask(api::login(uid, QStringLiteral("pw-alice"), forceLegacy), 10'000);
        EXPECT_FALSE(result.error) << int(result.error.value_or(SignInError::server));
        UserProfile profile;
        profile.uid = QString::number(uid);
        profile.username = QStringLiteral("alice");
        return *awaitTask(auth().commitSignIn(selectedBaseUrl(), result, profile, uid, QStringLiteral("pw-alice")),
                          10'000);
    }
    QByteArray prefsFile() const { return readFile(prefs().filePath()); }
    void expectNoSecretInPrefs(const QStringList &secrets) const
    {
        const QByteArray file = prefsFile();
        for (const QString &s : secrets) {
            ASSERT_FALSE(s.isEmpty());
            EXPECT_FALSE(file.contains(s.toUtf8())) << "secret in the preferences file: " << s.toStdString();
        }
        for (const char *key : {"\"auth_token\"", "\"auth_refresh_token\"", "\"auth_password\""})
            EXPECT_FALSE(file.contains(key)) << key;
    }

    std::unique_ptr<fake::FakeServer> server;
    qint64 uid = 0;
};

} // namespace

// --- Restoring a saved session -----------------------------------------------------------

TEST_F(AuthStateTest, ValidTokenRestoresAndSealsWithTheKeyThatWasChecked)
{
    const auto grant = server->state().issueToken(uid);
    saveSession(grant.token, grant.refreshToken, {}, grant.expiresAt);
    int notifications = 0;
    QObject::connect(&auth().listenable(), &AuthStateListenable::changed, [&] { ++notifications; });

    ASSERT_TRUE(restore());
    EXPECT_EQ(auth().restoreStatus(), Status::succeeded);
    EXPECT_EQ(auth().restoreFailure(), Failure::none);
    EXPECT_EQ(auth().uid(), uid);
    ASSERT_TRUE(auth().profile());
    EXPECT_EQ(auth().profile()->username, QStringLiteral("alice"));
    EXPECT_EQ(auth().mode(), PmAuthMode::jwt);
    EXPECT_EQ(auth().password(), QString()); // token mode: an empty password credential
    EXPECT_TRUE(LocalMessageStore::instance().hasScope());
    const auto context = auth().sessionContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->uid, uid);
    EXPECT_EQ(context->baseUrl, *PmApiClient::instance().cachedBaseUrl());
    EXPECT_EQ(notifications, 2); // restoring, succeeded
    // The next renewal is planned 5 minutes before the token runs out.
    EXPECT_NEAR(double(TokenRefreshManager::instance().scheduledInMs()),
                double(grant.expiresAt * 1000 - clock().nowMs() - 5 * 60'000), 1000.0);

    // One key fetch: the key shown at the first-connection prompt is the one that sealed the requests.
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 1);
    EXPECT_EQ(server->count(QStringLiteral("/auth/validate")), 1);
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 0);
    const auto pending = RsaKeyTrustService::instance().takePendingFirstKey();
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->wantsFirstConnectPrompt());
    EXPECT_EQ(pending->liveFingerprint(), keyFingerprint(server->publicKeyPem()));
}

TEST_F(AuthStateTest, InvalidTokenWithAWorkingRefreshRestores)
{
    const auto grant = server->state().issueToken(uid);
    saveSession(QStringLiteral("stale-token"), grant.refreshToken);
    ASSERT_TRUE(restore());
    EXPECT_EQ(auth().restoreStatus(), Status::succeeded);
    EXPECT_EQ(server->count(QStringLiteral("/auth/refresh")), 1);
    ASSERT_TRUE(auth().token());
    EXPECT_NE(*auth().token(), QStringLiteral("stale-token"));
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_token")), *auth().token());
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_refresh_token")), *auth().refreshToken());
    EXPECT_NE(*auth().refreshToken(), grant.refreshToken);
    expectNoSecretInPrefs({*auth().token(), *auth().refreshToken()});
    // The refresh body carries the refresh token and no other credential.
    const auto refresh = server->requestsTo(QStringLiteral("/auth/refresh")).at(0);
    ASSERT_TRUE(refresh.inner);
    EXPECT_FALSE(refresh.inner->contains("token"));
    EXPECT_FALSE(refresh.inner->contains("password"));
}

TEST_F(AuthStateTest, RejectedTokenClearsTheSessionButKeepsWhatIsStored)
{
    saveSession(QStringLiteral("stale-token"), QStringLiteral("unknown-refresh"));
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreStatus(), Status::failed);
    EXPECT_EQ(auth().restoreFailure(), Failure::tokenExpired);
    EXPECT_FALSE(auth().token());
    EXPECT_FALSE(auth().uid());
    EXPECT_EQ(logCount(QStringLiteral("AuthState.restoreSavedSession: saved JWT was rejected by the server.")), 1);
    // Retry reads the stored session again.
    EXPECT_EQ(auth().savedUid(), uid);
    EXPECT_EQ(prefs().value(QStringLiteral("auth_uid")).toLongLong(), uid);
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_token")), QStringLiteral("stale-token"));
    EXPECT_EQ(*awaitTask(auth().restoreSavedSession(), 15'000), RestoreOutcome::tokenExpired);
    EXPECT_EQ(auth().restoreFailure(), Failure::tokenExpired);
    EXPECT_EQ(server->count(QStringLiteral("/auth/validate")), 2);
}

TEST_F(AuthStateTest, PinnedKeySealsEveryRequestWithoutAskingTheServerForIt)
{
    // The pin is found under the same authority the client derives from its base URL.
    ASSERT_TRUE(*awaitTask(RsaKeyStore::instance().saveKey(server->publicKeyPem(), authority())));
    const auto grant = server->state().issueToken(uid);
    saveSession(grant.token, grant.refreshToken);
    ASSERT_TRUE(restore());
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 0);
    EXPECT_FALSE(RsaKeyTrustService::instance().takePendingFirstKey());
}

TEST_F(AuthStateTest, UnreachableServerIsANetworkFailureAndKeepsTheSession)
{
    const auto grant = server->state().issueToken(uid);
    saveSession(grant.token, grant.refreshToken);
    // With the server's key pinned the check has its answer; the validation then finds no server.
    const QString port = closedPort();
    ASSERT_TRUE(
        *awaitTask(RsaKeyStore::instance().saveKey(server->publicKeyPem(), QStringLiteral("127.0.0.1:") + port)));
    selectServer(port);
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreStatus(), Status::failed);
    EXPECT_EQ(auth().restoreFailure(), Failure::network);
    EXPECT_EQ(auth().token(), grant.token); // kept for the retry
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_token")), grant.token);
}

TEST_F(AuthStateTest, NoCredentialLeavesBeforeTheServerKeyIsChecked)
{
    const auto grant = server->state().issueToken(uid);
    saveSession(grant.token, grant.refreshToken);
    server->route("GET", QStringLiteral("/get_rsa_pub"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("not a key"); });
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreFailure(), Failure::network);
    EXPECT_EQ(server->count(QStringLiteral("/auth/validate")), 0);
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 0);
    EXPECT_EQ(auth().token(), grant.token);
}

TEST_F(AuthStateTest, ProfileRequestWithoutAnswerIsANetworkFailure)
{
    const auto grant = server->state().issueToken(uid);
    saveSession(grant.token, grant.refreshToken);
    server->route("GET", QStringLiteral("/auth/uid/") + QString::number(uid),
                  [](fake::FakeServer &, const fake::Request &) {
                      fake::Response r;
                      r.drop = true;
                      return r;
                  });
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreFailure(), Failure::network);
    EXPECT_EQ(auth().token(), grant.token);
    EXPECT_EQ(server->count(QStringLiteral("/auth/validate")), 0);
}

TEST_F(AuthStateTest, NothingReadableFailsWithCredentialsAndKeepsTheUid)
{
    saveSession(std::nullopt);
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreStatus(), Status::failed);
    EXPECT_EQ(auth().restoreFailure(), Failure::credentials);
    EXPECT_EQ(prefs().value(QStringLiteral("auth_uid")).toLongLong(), uid);
    EXPECT_EQ(logCount(QStringLiteral("AuthState.restoreSavedSession: no readable credentials for uid=")
                       + QString::number(uid)),
              1);
    EXPECT_EQ(server->requests().size(), 0);
}

TEST_F(AuthStateTest, NoSavedUidChangesNothing)
{
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreStatus(), Status::idle);
    EXPECT_EQ(server->requests().size(), 0);
}

TEST_F(AuthStateTest, LegacyPasswordRestoresAndAWrongOneIsRejected)
{
    saveSession(std::nullopt, std::nullopt, QStringLiteral("pw-alice"));
    ASSERT_TRUE(restore());
    EXPECT_EQ(auth().mode(), PmAuthMode::legacy);
    EXPECT_EQ(auth().password(), QStringLiteral("pw-alice"));
    const auto login = server->requestsTo(QStringLiteral("/auth/login")).at(0);
    EXPECT_FALSE(login.inner->contains("jwt")); // forced legacy form
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_password")), QStringLiteral("pw-alice"));
    expectNoSecretInPrefs({QStringLiteral("pw-alice")});

    awaitVoid(auth().logout());
    saveSession(std::nullopt, std::nullopt, QStringLiteral("wrong"));
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreFailure(), Failure::credentials);
    EXPECT_FALSE(auth().uid());
    EXPECT_EQ(logCount(QStringLiteral("AuthState.restoreSavedSession: saved session was rejected by the server.")), 1);
}

TEST_F(AuthStateTest, LegacyForcedWhileOnlyATokenIsStored)
{
    prefs().setValue(QStringLiteral("legacyAuthMode"), true);
    const auto grant = server->state().issueToken(uid);
    saveSession(grant.token, grant.refreshToken);
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreStatus(), Status::failed);
    EXPECT_EQ(auth().restoreFailure(), Failure::none);
    EXPECT_FALSE(auth().token());
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 0);
}

TEST_F(AuthStateTest, AccountHeldByAnotherProcessIsNotRestoredHere)
{
    prefs().setValue(QStringLiteral("allowMultipleInstances"), true);
    AccountHolderProcess other(homePath(), authority(), uid);
    ASSERT_TRUE(other.granted);
    const auto grant = server->state().issueToken(uid);
    saveSession(grant.token, grant.refreshToken);
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreStatus(), Status::failed);
    EXPECT_EQ(auth().restoreFailure(), Failure::duplicateSession);
    EXPECT_EQ(auth().token(), grant.token);
    EXPECT_FALSE(auth().uid());
    EXPECT_EQ(logCount(QStringLiteral("AuthState.restoreSavedSession: (server, uid=") + QString::number(uid)
                       + QStringLiteral(") already held by another instance.")),
              1);
}

TEST_F(AuthStateTest, LogoutWhileTheRestoreWaitsDropsItsResult)
{
    const auto grant = server->state().issueToken(uid);
    saveSession(grant.token, grant.refreshToken);
    prefs().setValue(QStringLiteral("allowMultipleInstances"), true);
    server->secretRoute(QStringLiteral("/auth/validate"), [](const fake::SecretCall &) {
        auto reply = fake::SecretReply::json(fake::Json{{"valid", true}});
        reply.delayMs = 300;
        return reply;
    });
    ASSERT_TRUE(awaitVoid(auth().init()));
    std::optional<RestoreOutcome> restored;
    // The coroutine's lambda must outlive it: a named closure, not a temporary.
    auto body = [&]() -> QCoro::Task<void> { restored = co_await auth().restoreSavedSession(); };
    auto running = body();
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/auth/validate")) == 1; }, 10'000));
    EXPECT_EQ(auth().restoreStatus(), Status::restoring);
    awaitVoid(auth().logout());
    ASSERT_TRUE(waitUntil([&] { return restored.has_value(); }, 10'000));
    EXPECT_EQ(*restored, RestoreOutcome::superseded);
    EXPECT_EQ(auth().restoreStatus(), Status::idle);
    EXPECT_FALSE(auth().uid());
    EXPECT_FALSE(LocalMessageStore::instance().hasScope());
    EXPECT_FALSE(MultiInstanceGuard::instance().ownEntry());
    EXPECT_EQ(logCount(QStringLiteral("AuthState.restoreSavedSession: session changed during restore, dropped.")), 1);
}

// --- Signing in, renewing, signing out ---------------------------------------------------

TEST_F(AuthStateTest, TokenSignInKeepsEverySecretOutOfThePreferencesFile)
{
    ASSERT_EQ(signIn(), std::nullopt);
    EXPECT_EQ(auth().generation(), 1);
    EXPECT_EQ(auth().uid(), uid);
    EXPECT_EQ(auth().savedUid(), uid);
    EXPECT_EQ(auth().savedPassword(), std::nullopt);
    EXPECT_EQ(auth().mode(), PmAuthMode::jwt);
    EXPECT_TRUE(TokenRefreshManager::instance().isScheduled());
    ASSERT_TRUE(auth().token() && auth().refreshToken());
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_token")), *auth().token());
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_refresh_token")), *auth().refreshToken());
    EXPECT_FALSE(keychain->items.contains(QStringLiteral("auth_password")));
    expectNoSecretInPrefs({*auth().token(), *auth().refreshToken(), QStringLiteral("pw-alice")});
    EXPECT_TRUE(prefsFile().contains("\"auth_uid\""));
    EXPECT_TRUE(prefsFile().contains("\"auth_token_expires_at\""));
}

TEST_F(AuthStateTest, ServerWithoutTokensFallsBackToLegacyAndKeepsThePasswordInTheKeychain)
{
    server->secretRoute(QStringLiteral("/auth/login"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("True"); });
    ASSERT_EQ(signIn(), std::nullopt);
    EXPECT_TRUE(auth().jwtDowngraded());
    EXPECT_EQ(auth().mode(), PmAuthMode::legacy);
    EXPECT_EQ(auth().savedPassword(), QStringLiteral("pw-alice"));
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_password")), QStringLiteral("pw-alice"));
    EXPECT_FALSE(TokenRefreshManager::instance().isScheduled());
    expectNoSecretInPrefs({QStringLiteral("pw-alice")});
}

TEST_F(AuthStateTest, SignInRefusedWhenAnotherProcessHoldsTheAccount)
{
    prefs().setValue(QStringLiteral("allowMultipleInstances"), true);
    AccountHolderProcess other(homePath(), authority(), uid);
    ASSERT_TRUE(other.granted);
    EXPECT_EQ(signIn(), SignInError::duplicateSession);
    EXPECT_FALSE(auth().uid());
    EXPECT_FALSE(auth().token());
    EXPECT_EQ(auth().generation(), 0);
    EXPECT_FALSE(keychain->items.contains(QStringLiteral("auth_token")));
    // The token the server handed out is revoked.
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/auth/logout")) == 1; }, 10'000));
}

TEST_F(AuthStateTest, SignInRefusedWhileAnotherProcessHoldsTheRegistryLock)
{
    prefs().setValue(QStringLiteral("allowMultipleInstances"), true);
    const auto other = AccountHolderProcess::holdingTheLock(homePath());
    ASSERT_TRUE(other->granted);
    // Whether the other process is taking this account cannot be known: no second session.
    EXPECT_EQ(signIn(), SignInError::duplicateSession);
    EXPECT_FALSE(auth().uid());
    EXPECT_FALSE(keychain->items.contains(QStringLiteral("auth_token")));
}

TEST_F(AuthStateTest, TenExpiredRepliesShareOneRenewal)
{
    ASSERT_EQ(signIn(), std::nullopt);
    const QString before = *auth().token();
    server->state().expireAllTokens();
    server->clearLog();
    int answered = 0;
    auto request = [&]() -> QCoro::Task<void> {
        const auto reply = co_await PmApiClient::instance().secretPost(QStringLiteral("/auth/query_self"),
                                                                       Json::object(), auth().uid(), auth().password());
        if (reply && reply->contains(QStringLiteral("alice")))
            ++answered;
    };
    std::vector<QCoro::Task<void>> calls;
    for (int i = 0; i < 10; ++i)
        calls.push_back(request());
    ASSERT_TRUE(waitUntil([&] { return answered == 10; }, 15'000)) << answered;
    EXPECT_EQ(server->count(QStringLiteral("/auth/refresh")), 1);
    EXPECT_LE(server->count(QStringLiteral("/auth/login")), 1);
    EXPECT_NE(*auth().token(), before);
    EXPECT_FALSE(auth().sessionExpired());
}

TEST_F(AuthStateTest, ShortLivedTokensAreRenewedOncePerLife)
{
    server->state().setTokenLifetime(20);
    server->state().setClock([] { return nowMs() / 1000; });
    ASSERT_EQ(signIn(), std::nullopt);
    auto &manager = TokenRefreshManager::instance();
    // Three simulated minutes in 100 ms steps; every refresh that starts is let finish.
    for (int step = 1; step <= 1800; ++step) {
        clock().advance(100);
        ASSERT_TRUE(waitUntil([&] { return !manager.isRunning(); }, 15'000)) << step;
        ASSERT_GT(*auth().tokenExpiresAt() * 1000, clock().nowMs()) << "token ran out at step " << step;
        if (step == 170) { // the token the sign-in brought is not renewed while it is young
            ASSERT_EQ(server->count(QStringLiteral("/auth/refresh")), 0);
        }
    }
    // Every 18 s, a tenth of the life before it ends: at most 180 / 20 + 1.
    const int refreshes = server->count(QStringLiteral("/auth/refresh"));
    EXPECT_GE(refreshes, 9);
    EXPECT_LE(refreshes, 10);
    EXPECT_EQ(server->state().refreshReplays(), 0);
    EXPECT_FALSE(auth().sessionExpired());
}

TEST_F(AuthStateTest, HourLongTokenIsRenewedFiveMinutesBeforeItEnds)
{
    server->state().setClock([] { return nowMs() / 1000; });
    ASSERT_EQ(signIn(), std::nullopt);
    const qint64 due = TokenRefreshManager::instance().scheduledInMs();
    EXPECT_GT(due, 54 * 60'000);
    EXPECT_LE(due, 55 * 60'000);
    EXPECT_EQ(server->count(QStringLiteral("/auth/refresh")), 0);
}

TEST_F(AuthStateTest, RotatedRefreshTokenIsNeverSentAgain)
{
    ASSERT_EQ(signIn(), std::nullopt);
    // The server rotates the token, then the connection drops before the answer.
    server->secretRoute(QStringLiteral("/auth/refresh"), [](const fake::SecretCall &call) {
        (void)call.server.state().refresh(json::toQt(call.inner.value("refresh_token", std::string())));
        fake::SecretReply reply;
        reply.raw = fake::Response{};
        reply.raw->drop = true;
        return reply;
    });
    server->clearLog();
    EXPECT_EQ(*awaitTask(auth().refreshAccessTokenDetailed(), 15'000), RefreshOutcome::unreachable);
    EXPECT_EQ(server->count(QStringLiteral("/auth/refresh")), 1); // the network layer did not send it again
    // Nor does the next attempt: the token went out once.
    EXPECT_EQ(*awaitTask(auth().refreshAccessTokenDetailed(), 15'000), RefreshOutcome::refused);
    EXPECT_EQ(server->count(QStringLiteral("/auth/refresh")), 1);
    EXPECT_EQ(server->state().refreshReplays(), 0);
    EXPECT_EQ(logCount(QStringLiteral("this refresh token was sent before")), 1);
}

TEST_F(AuthStateTest, RefreshThatNeverLeftKeepsItsToken)
{
    ASSERT_EQ(signIn(), std::nullopt);
    const QString port = QString::number(server->httpPort());
    selectServer(closedPort());
    EXPECT_EQ(*awaitTask(auth().refreshAccessTokenDetailed(), 15'000), RefreshOutcome::unreachable);
    selectServer(port);
    EXPECT_EQ(*awaitTask(auth().refreshAccessTokenDetailed(), 15'000), RefreshOutcome::renewed);
    EXPECT_EQ(server->count(QStringLiteral("/auth/refresh")), 1);
}

TEST_F(AuthStateTest, CheckedKeyGoesWithTheServersCachedState)
{
    ASSERT_TRUE(awaitVoid(auth().init(), 10'000));
    auto &trust = RsaKeyTrustService::instance();
    ASSERT_EQ(*awaitTask(trust.ensureCheckedSealingKey(selectedBaseUrl()), 10'000), SealingKey::ready);
    EXPECT_EQ(trust.sealingKeyFor(authority()), normalizePem(server->publicKeyPem()));
    server->rotateKey(); // the server was re-installed while the client ran
    server->clearLog();
    PmApiClient::instance().clearCachedServerState();
    EXPECT_FALSE(trust.sealingKeyFor(authority()).has_value());
    ASSERT_EQ(*awaitTask(trust.ensureCheckedSealingKey(selectedBaseUrl()), 10'000), SealingKey::ready);
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 1);
    EXPECT_EQ(trust.sealingKeyFor(authority()), normalizePem(server->publicKeyPem()));
    // Requests are sealed with the new key again: the sign-in goes through.
    ASSERT_EQ(signIn(), std::nullopt);
}

TEST_F(AuthStateTest, RefreshTokenPastItsExpiryIsNotSent)
{
    ASSERT_EQ(signIn(), std::nullopt);
    LoginResult stale;
    stale.credentials.mode = PmAuthMode::jwt;
    stale.credentials.token = auth().token();
    stale.credentials.refreshToken = QStringLiteral("r");
    stale.credentials.refreshExpiresAt = clock().nowMs() / 1000 - 1;
    ASSERT_TRUE(*awaitTask(auth().applyLoginResult(stale)));
    server->clearLog();
    EXPECT_FALSE(*awaitTask(auth().refreshAccessToken()));
    EXPECT_EQ(server->count(QStringLiteral("/auth/refresh")), 0);
}

TEST_F(AuthStateTest, UnknownRefreshLifetimeIsTriedWhateverTheTime)
{
    // A login reply with "expires_at" but no "refresh_expires_in".
    server->secretRoute(QStringLiteral("/auth/login"), [](const fake::SecretCall &call) {
        const auto grant = call.server.state().issueToken(call.inner.value("uid", qint64(0)));
        return fake::SecretReply::json(fake::Json{{"token", grant.token.toStdString()},
                                                  {"expires_at", grant.expiresAt},
                                                  {"refresh_token", grant.refreshToken.toStdString()}});
    });
    ASSERT_EQ(signIn(), std::nullopt);
    EXPECT_EQ(auth().refreshExpiresAt(), std::nullopt);
    EXPECT_FALSE(prefsFile().contains("auth_refresh_expires_at"));
    clock().setNowMs(clock().nowMs() + 400LL * 24 * 3600'000);
    EXPECT_TRUE(*awaitTask(auth().refreshAccessToken(), 15'000));
    EXPECT_EQ(server->count(QStringLiteral("/auth/refresh")), 1);
}

TEST_F(AuthStateTest, RenewalWithoutAnswerKeepsTheUserSignedInARefusalEndsTheSession)
{
    ASSERT_EQ(signIn(), std::nullopt);
    // Offline: neither the refresh nor the sign-in again reaches anybody.
    const QString port = QString::number(server->httpPort());
    selectServer(closedPort());
    EXPECT_FALSE(*awaitTask(auth().relogin(), 15'000));
    EXPECT_FALSE(auth().sessionExpired());
    EXPECT_EQ(auth().uid(), uid);

    // Back online, but the server has forgotten the refresh token and the password is wrong now.
    selectServer(port);
    server->state().expireAllTokens();
    LoginResult forgotten;
    forgotten.credentials.mode = PmAuthMode::jwt;
    forgotten.credentials.token = auth().token();
    forgotten.credentials.refreshToken = QStringLiteral("forgotten");
    ASSERT_TRUE(*awaitTask(auth().applyLoginResult(forgotten)));
    server->secretRoute(QStringLiteral("/auth/login"), [](const fake::SecretCall &) {
        return fake::SecretReply::error(QStringLiteral("AUTH_FAILED"));
    });
    int notified = 0;
    QObject::connect(&auth().listenable(), &AuthStateListenable::changed, [&] { ++notified; });
    EXPECT_FALSE(*awaitTask(auth().relogin(), 15'000));
    EXPECT_TRUE(auth().sessionExpired());
    EXPECT_FALSE(auth().uid());
    EXPECT_GE(notified, 1);
}

TEST_F(AuthStateTest, ExpiringTwiceLogsOutOnce)
{
    ASSERT_EQ(signIn(), std::nullopt);
    server->clearLog();
    auth().expireSession();
    auth().expireSession();
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/auth/logout")) >= 1; }, 10'000));
    processEvents();
    EXPECT_EQ(server->count(QStringLiteral("/auth/logout")), 1);
    EXPECT_TRUE(auth().sessionExpired());
    auth().clearSessionExpired();
    EXPECT_FALSE(auth().sessionExpired());
}

TEST_F(AuthStateTest, LogoutRemovesEveryTraceOfTheSession)
{
    prefs().setValue(QStringLiteral("allowMultipleInstances"), true);
    ASSERT_EQ(signIn(), std::nullopt);
    const QString token = *auth().token();
    ASSERT_TRUE(MultiInstanceGuard::instance().ownEntry());
    const qint64 generation = auth().generation();
    const auto context = auth().sessionContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->uid, *auth().uid());
    EXPECT_EQ(context->baseUrl, *PmApiClient::instance().cachedBaseUrl());
    EXPECT_EQ(context->credentials.token, token);

    awaitVoid(auth().logout());
    EXPECT_EQ(auth().generation(), generation + 1);
    EXPECT_FALSE(auth().uid());
    EXPECT_FALSE(auth().token());
    EXPECT_FALSE(auth().savedUid());
    EXPECT_EQ(auth().mode(), PmAuthMode::jwt);
    EXPECT_FALSE(TokenRefreshManager::instance().isScheduled());
    EXPECT_FALSE(LocalMessageStore::instance().hasScope());
    EXPECT_FALSE(MultiInstanceGuard::instance().ownEntry());
    EXPECT_TRUE(MultiInstanceGuard::readRegistry().empty());
    EXPECT_TRUE(keychain->items.isEmpty());
    EXPECT_FALSE(prefsFile().contains("auth_"));
    EXPECT_EQ(PmApiClient::instance().credentials(), SessionCredentials{});
    EXPECT_FALSE(auth().sessionContext());
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/auth/logout")) == 1; }, 10'000));
    EXPECT_EQ(json::toQt(server->requestsTo(QStringLiteral("/auth/logout")).at(0).inner->value("token", std::string())),
              token);
}

TEST_F(AuthStateTest, LogoutThatCannotClearTheKeychainMarksTheSecretsAndSaysSo)
{
    L10n::instance().setActive(&AppLocalizationsEn::instance());
    root::AuthSessionPort port; // the root view's side, which tells the user
    ASSERT_EQ(signIn(), std::nullopt);
    const QString token = *auth().token();
    const QString refresh = *auth().refreshToken();
    keychain->broken = true;
    awaitVoid(auth().logout());
    EXPECT_FALSE(auth().uid());
    EXPECT_TRUE(auth().secretRemovalPending());
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_token")), token); // still there
    EXPECT_EQ(prefs().value(QStringLiteral("auth_secrets_pending_removal")).toBool(), true);
    expectNoSecretInPrefs({token, refresh});
    EXPECT_EQ(SnackbarService::instance().messageText(), root::AuthSessionPort::secretsLeftBehindText());
    EXPECT_TRUE(
        root::AuthSessionPort::secretsLeftBehindText().startsWith(QStringLiteral("Signed out, but the keychain")));

    // The next start with the keychain still unusable: the old secrets are not taken back.
    ServiceRegistry::destroyAllForTests();
    root::wireSession();
    ASSERT_TRUE(awaitVoid(auth().init(), 10'000));
    EXPECT_FALSE(auth().token());
    EXPECT_TRUE(auth().secretRemovalPending());
    // And once it works again they go.
    keychain->broken = false;
    ServiceRegistry::destroyAllForTests();
    root::wireSession();
    ASSERT_TRUE(awaitVoid(auth().init(), 10'000));
    EXPECT_TRUE(keychain->items.isEmpty());
    EXPECT_FALSE(prefs().contains(QStringLiteral("auth_secrets_pending_removal")));
    EXPECT_FALSE(auth().secretRemovalPending());
    EXPECT_FALSE(auth().token());
}

// --- Secrets an older version left in the preferences ------------------------------------

TEST_F(AuthStateTest, PreferencesCopyWinsAndMovesIntoTheKeychain)
{
    const auto grant = server->state().issueToken(uid);
    saveSession(QStringLiteral("older-keychain-token"), grant.refreshToken);
    prefs().setValue(QStringLiteral("auth_token"), grant.token);
    prefs().setValue(QStringLiteral("auth_password"), QString()); // an empty leftover
    ASSERT_TRUE(prefsFile().contains(grant.token.toUtf8()));

    ASSERT_TRUE(awaitVoid(auth().init()));
    EXPECT_EQ(auth().token(), grant.token);
    EXPECT_EQ(keychain->items.value(QStringLiteral("auth_token")), grant.token);
    expectNoSecretInPrefs({grant.token, grant.refreshToken});
    EXPECT_EQ(*awaitTask(auth().restoreSavedSession(), 15'000), RestoreOutcome::restored);
}

TEST_F(AuthStateTest, WithoutAKeychainSecretsLiveInMemoryForThisRunOnly)
{
    keychain->broken = true;
    const auto grant = server->state().issueToken(uid);
    prefs().setValue(QStringLiteral("auth_uid"), uid);
    prefs().setValue(QStringLiteral("auth_token"), grant.token);
    prefs().setValue(QStringLiteral("auth_refresh_token"), grant.refreshToken);

    // This run still uses the old copy, and the copy is gone from the file at once.
    ASSERT_TRUE(restore());
    expectNoSecretInPrefs({grant.token, grant.refreshToken});
    EXPECT_EQ(SecureCredentials::instance().status(), SecureCredentials::Status::unavailable);
    EXPECT_TRUE(SecureCredentials::instance().credentialsInsecure());

    // A sign-in writes nothing secret anywhere.
    ASSERT_EQ(signIn(), std::nullopt);
    expectNoSecretInPrefs({*auth().token(), *auth().refreshToken(), QStringLiteral("pw-alice")});
    EXPECT_GE(logCount(QStringLiteral("secure storage unavailable")), 1);

    // The next start finds no secret and asks for a sign-in.
    ServiceRegistry::destroyAllForTests();
    root::wireSession();
    EXPECT_FALSE(restore());
    EXPECT_EQ(auth().restoreFailure(), Failure::credentials);
}

TEST_F(AuthStateTest, AStartWithoutASavedAccountLeavesTheKeychainAlone)
{
    // An older version's clear copies, but no account they belong to.
    prefs().setValue(QStringLiteral("auth_username"), QStringLiteral("alice"));
    prefs().setValue(QStringLiteral("auth_password"), QStringLiteral("pw-old"));
    prefs().setValue(QStringLiteral("auth_token"), QStringLiteral("token-old"));
    ASSERT_TRUE(awaitVoid(auth().init(), 10'000));
    EXPECT_EQ(keychain->calls, 0);
    EXPECT_EQ(SecureCredentials::instance().status(), SecureCredentials::Status::unknown);
    expectNoSecretInPrefs({QStringLiteral("pw-old"), QStringLiteral("token-old")});
    EXPECT_EQ(auth().savedPassword(), QStringLiteral("pw-old")); // still prefills this run's sign-in
    EXPECT_EQ(auth().savedUsername(), QStringLiteral("alice"));

    // A removal a sign-out left pending is that account's data: it is still tried.
    keychain->items.insert(QStringLiteral("auth_token"), QStringLiteral("left-behind"));
    prefs().setValue(QStringLiteral("auth_secrets_pending_removal"), true);
    ServiceRegistry::destroyAllForTests();
    root::wireSession();
    ASSERT_TRUE(awaitVoid(auth().init(), 10'000));
    EXPECT_GT(keychain->calls, 0);
    EXPECT_TRUE(keychain->items.isEmpty());
    EXPECT_FALSE(prefs().contains(QStringLiteral("auth_secrets_pending_removal")));
}

TEST_F(AuthStateTest, AKeychainThatNeverAnswersCountsAsUnavailableAfterTheTimeOut)
{
    const auto grant = server->state().issueToken(uid);
    saveSession(grant.token, grant.refreshToken);
    prefs().setValue(QStringLiteral("auth_password"), QStringLiteral("pw-clear")); // an older clear copy
    keychain->silent = true;
    bool started = false;
    runDetached(
        [](bool *done) -> QCoro::Task<void> {
            co_await AuthState::instance().init();
            *done = true;
        }(&started),
        QStringLiteral("test.init"));
    processEvents();
    ASSERT_FALSE(started);
    ASSERT_GT(keychain->waiting, 0);

    clock().advance(AuthState::kKeychainStartTimeoutMs - 1);
    processEvents();
    EXPECT_FALSE(started) << "given up too early";
    clock().advance(1);
    ASSERT_TRUE(waitUntil([&] { return started; }, 10'000));
    EXPECT_EQ(SecureCredentials::instance().status(), SecureCredentials::Status::unavailable);
    EXPECT_EQ(logCount(QStringLiteral("SecureCredentials unavailable, falling back: no answer within")), 1);
    EXPECT_FALSE(auth().token());
    EXPECT_EQ(auth().savedPassword(), QStringLiteral("pw-clear")); // the clear copy serves this run ...
    expectNoSecretInPrefs({QStringLiteral("pw-clear")});           // ... and is gone from the file

    // The answer that comes late changes nothing the start decided.
    keychain->answerLate();
    ASSERT_TRUE(waitUntil([&] { return keychain->waiting == 0; }, 10'000));
    processEvents();
    EXPECT_EQ(SecureCredentials::instance().status(), SecureCredentials::Status::unavailable);
    EXPECT_FALSE(auth().token());
    EXPECT_FALSE(auth().refreshToken());
    EXPECT_EQ(auth().savedPassword(), QStringLiteral("pw-clear"));
}

TEST_F(AuthStateTest, TheRestoreDoesNotWaitForEverOnASilentKeychainEither)
{
    saveSession(QStringLiteral("some-token"));
    keychain->silent = true;
    std::optional<RestoreOutcome> outcome;
    runDetached(
        [](std::optional<RestoreOutcome> *into) -> QCoro::Task<void> {
            co_await AuthState::instance().init();
            *into = co_await AuthState::instance().restoreSavedSession();
        }(&outcome),
        QStringLiteral("test.restore"));
    // The start gives up, then the restore's own second ask does.
    ASSERT_TRUE(waitUntil(
        [&] {
            clock().advance(AuthState::kKeychainStartTimeoutMs);
            return outcome.has_value();
        },
        10'000));
    EXPECT_EQ(*outcome, RestoreOutcome::noCredentials);
    EXPECT_EQ(auth().restoreFailure(), Failure::credentials);
    EXPECT_EQ(server->requests().size(), 0);
    keychain->answerLate();
    ASSERT_TRUE(waitUntil([&] { return keychain->waiting == 0; }, 10'000));
    EXPECT_FALSE(auth().token());
}

TEST_F(AuthStateTest, KeychainThatRefusesAWriteLeavesNoClearCopy)
{
    keychain->writesFail = true;
    ASSERT_EQ(signIn(), std::nullopt);
    expectNoSecretInPrefs({*auth().token(), *auth().refreshToken()});
    EXPECT_GE(logCount(QStringLiteral("auth_token not saved (secure storage write failed)")), 1);
}

TEST_F(AuthStateTest, ServerNoteIsAnnouncedOncePerSession)
{
    int n = 0;
    server->secretRoute(QStringLiteral("/auth/query_self"), [&n](const fake::SecretCall &) {
        return fake::SecretReply::json(
            fake::Json{{"username", "alice"}, {"note", "maintenance " + std::to_string(++n)}});
    });
    ASSERT_EQ(signIn(), std::nullopt);
    int notified = 0;
    QObject::connect(&auth().listenable(), &AuthStateListenable::changed, [&] { ++notified; });
    auto ask = [&] {
        return awaitTask(PmApiClient::instance().secretPost(QStringLiteral("/auth/query_self"), Json::object(),
                                                            auth().uid(), auth().password()));
    };
    ask();
    ask();
    EXPECT_EQ(notified, 1);
    ASSERT_TRUE(auth().serverNote());
    EXPECT_TRUE(auth().serverNote()->startsWith(QStringLiteral("maintenance ")));
    const QString latest = *auth().serverNote();
    ask();
    EXPECT_NE(*auth().serverNote(), latest); // later notes replace the text quietly
    EXPECT_EQ(notified, 1);

    awaitVoid(auth().logout());
    EXPECT_FALSE(auth().serverNote());
    ASSERT_EQ(signIn(), std::nullopt);
    notified = 0;
    ask();
    EXPECT_EQ(notified, 1);
}

TEST_F(AuthStateTest, FailedExternalSignInPutsTheFormerCredentialsBackAndRevokesTheNewToken)
{
    ASSERT_EQ(signIn(), std::nullopt);
    const QString before = *auth().token();
    const auto snapshot = auth().captureForExternalSignIn();
    const QString fresh = server->state().issueToken(uid).token;
    auth().useSignInToken(fresh); // the flow signs with its token to fetch the profile
    EXPECT_EQ(PmApiClient::instance().credentials().token, fresh);
    server->clearLog();

    auth().rollbackExternalSignIn(snapshot, fresh, false);
    EXPECT_EQ(auth().token(), before);
    EXPECT_EQ(PmApiClient::instance().credentials(), auth().credentials());
    EXPECT_EQ(PmApiClient::instance().credentials().mode, PmAuthMode::jwt);
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/auth/logout")) == 1; }, 10'000));
    EXPECT_EQ(json::toQt(server->requestsTo(QStringLiteral("/auth/logout")).at(0).inner->value("token", std::string())),
              fresh);

    // Once the sign-in has completed there is nothing to undo.
    auth().rollbackExternalSignIn(snapshot, fresh, true);
    processEvents();
    EXPECT_EQ(server->count(QStringLiteral("/auth/logout")), 1);
}
