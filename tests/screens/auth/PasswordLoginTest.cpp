// SPDX-License-Identifier: GPL-3.0-or-later
// The password sign-in of the session against the fake server: every outcome.
#include "services/api/session/PasswordLogin.h"
#include "LoginTestSupport.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/settings/SettingsStore.h"

using namespace pm;
using namespace pm::test;

namespace {

// Signs in by name and password against the fake server and checks which error comes back and what
// AuthState holds afterwards. A sign-in first looks up the name to get its uid, then obtains the
// server's RSA key, and only then posts to /auth/login; the tests replace one of these routes at a
// time to make that step fail. Where a step before the login fails, they also count the login
// requests, to prove that the password was never sent. AuthState, SettingsStore and RsaKeyStore
// are shared instances, so what one call leaves there is seen by the next call in the same test.
class PasswordLoginTest : public LoginTest {
protected:
    /// None when signed in; keyDeclined stands for a sign-in that did not finish.
    std::optional<SignInError> signIn(const QString &name, const QString &password)
    {
        // The result is nested: the outer optional says whether the task finished in time, the
        // inner one carries the error and is empty after a successful sign-in.
        auto outcome = awaitTask(passwordLogin(selectedBaseUrl(), name, password), 15'000);
        EXPECT_TRUE(outcome.has_value()) << "sign-in did not finish";
        // No test in this fixture expects keyDeclined, so a sign-in that hangs cannot pass for an
        // expected outcome.
        return outcome.value_or(SignInError::keyDeclined);
    }
};

TEST_F(PasswordLoginTest, TokenSignInCommitsTheSession)
{
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), std::nullopt);
    const AuthState &auth = AuthState::instance();
    EXPECT_EQ(auth.uid(), uid);
    EXPECT_EQ(auth.mode(), PmAuthMode::jwt);
    EXPECT_TRUE(auth.token().has_value());
    EXPECT_FALSE(auth.jwtDowngraded());
    EXPECT_EQ(auth.profile()->username, QStringLiteral("alice"));
    const auto logins = server->requestsTo(QStringLiteral("/auth/login"));
    ASSERT_EQ(logins.size(), 1);
    // The request asks for a token and names the account by the uid from the lookup.
    EXPECT_EQ(logins[0].inner->value("jwt", false), true);
    EXPECT_EQ(logins[0].inner->value("uid", qint64(0)), uid);
}

TEST_F(PasswordLoginTest, ServerWithoutTokensCommitsInLegacyFormAndSaysSo)
{
    // A plain "True" accepts the password but brings no token. The session is still committed, and
    // it is marked as downgraded because a token had been asked for.
    server->secretRoute(QStringLiteral("/auth/login"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("True"); });
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), std::nullopt);
    EXPECT_EQ(AuthState::instance().mode(), PmAuthMode::legacy);
    EXPECT_TRUE(AuthState::instance().jwtDowngraded());
}

TEST_F(PasswordLoginTest, LegacySettingAsksForNoToken)
{
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded(), 5'000));
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("legacyAuthMode"), true), 5'000));
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), std::nullopt);
    const auto logins = server->requestsTo(QStringLiteral("/auth/login"));
    ASSERT_EQ(logins.size(), 1);
    // With the legacy setting the field is left out altogether rather than sent as false. No token
    // was asked for, so legacy mode does not count as a downgrade here.
    EXPECT_FALSE(logins[0].inner->contains("jwt"));
    EXPECT_EQ(AuthState::instance().mode(), PmAuthMode::legacy);
    EXPECT_FALSE(AuthState::instance().jwtDowngraded());
}

TEST_F(PasswordLoginTest, ServerErrorsBecomeTheirSignInErrors)
{
    struct Case {
        const char *serverError;
        SignInError error;
    };
    // Both spellings of an error, the short lower-case one and the AUTH_ one, have to lead to the
    // same result.
    const Case cases[] = {
        {"auth_failed", SignInError::credentials},
        {"AUTH_INVALID_PASSWORD", SignInError::credentials},
        {"token_limit_reached", SignInError::sessionLimit},
        {"AUTH_TOKEN_LIMIT_REACHED", SignInError::sessionLimit},
        {"pending_activation", SignInError::pendingActivation},
        {"account_banned", SignInError::banned},
        {"something_new", SignInError::server}, // a refusal the client does not know is still the server's
    };
    for (const Case &c : cases) {
        const QString error = QString::fromLatin1(c.serverError);
        // Replaces the login route on each round. The lambda copies the text, as it runs later,
        // while the sign-in is under way.
        server->secretRoute(QStringLiteral("/auth/login"),
                            [error](const fake::SecretCall &) { return fake::SecretReply::error(error); });
        EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), c.error) << c.serverError;
        // A refused sign-in must leave no account behind in the session.
        EXPECT_FALSE(AuthState::instance().uid().has_value()) << c.serverError;
    }
}

TEST_F(PasswordLoginTest, LookupOutcomesStopBeforeThePasswordIsSent)
{
    EXPECT_EQ(signIn(QStringLiteral("nobody"), QStringLiteral("x")), SignInError::userNotFound);
    // The lookup answers with status 200, but its uid is text and not a number, so the reply is
    // unusable and counts as a server error.
    server->route("GET", QStringLiteral("/auth/username/alice"), [](fake::FakeServer &, const fake::Request &) {
        return fake::Response::json({{"uid", "not-a-number"}, {"username", "alice"}});
    });
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), SignInError::server);
    server->route("GET", QStringLiteral("/auth/username/alice"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("oops", 500); });
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), SignInError::server);
    server->route("GET", QStringLiteral("/auth/username/alice"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("no such user", 404); });
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), SignInError::userNotFound);
    // Covers all four sign-ins above: an unknown name, an unusable uid, a 500 and a 404 each end
    // at the lookup.
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 0);
}

TEST_F(PasswordLoginTest, UnreachableServerIsANetworkError)
{
    ServerEntry gone = loopbackEntry(*server);
    // Nobody listens on this port, so the very first request, the name lookup, fails.
    gone.apiPort = closedPort();
    saveServerList({gone});
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), SignInError::network);
    // The name resolves but the key cannot be fetched: nothing is sealed with an unchecked key.
    server->route("GET", QStringLiteral("/get_rsa_pub"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("", 503); });
    // Points the client back at the running server, so that the lookup works again and the key
    // request is the step that fails.
    saveServerList({loopbackEntry(*server)});
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), SignInError::network);
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 0);
    // The connection drops under the sign-in itself.
    server->route("GET", QStringLiteral("/get_rsa_pub"), [](fake::FakeServer &s, const fake::Request &) {
        return fake::Response::text(s.publicKeyPem().toUtf8());
    });
    // The key route works again by now, so the sign-in gets as far as the login request, whose
    // connection is then cut instead of answered.
    server->secretRoute(QStringLiteral("/auth/login"), [](const fake::SecretCall &) {
        fake::SecretReply reply;
        reply.raw = fake::Response{};
        reply.raw->drop = true;
        return reply;
    });
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), SignInError::network);
    EXPECT_FALSE(AuthState::instance().uid().has_value());
}

TEST_F(PasswordLoginTest, KeyThatIsNoRsaKeyOfAtLeast2048BitsIsRefusedFetchedOrBound)
{
    // 1024 bits is half the required minimum, so the fetched key is refused before anything is
    // encrypted with it.
    server->rotateKey(1024);
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), SignInError::serverKeyRejected);
    EXPECT_EQ(logCount(QStringLiteral("RsaKeyTrustService: the server's key is refused")), 1);
    // A short key bound to the server is refused as well, and never swapped for the server's.
    ASSERT_TRUE(awaitTask(RsaKeyStore::instance().saveKey(server->publicKeyPem(), authority()), 5'000).value_or(false));
    // The short key was stored before this rotation, so the bound key and the server's key now
    // differ. The refusal below therefore comes from the bound one.
    server->rotateKey();
    EXPECT_EQ(signIn(QStringLiteral("alice"), QStringLiteral("pw-alice")), SignInError::serverKeyRejected);
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 0);
}

} // namespace
