// SPDX-License-Identifier: GPL-3.0-or-later
// The session's secrets in the real system keychain (the Secret Service that ./test.sh starts).
#include "ServerFixture.h"
#include "platform/SecureStorageChannel.h"
#include "services/api/session/SecureCredentials.h"

using namespace pm;
using namespace pm::test;

namespace {

// Runs sign-in, restart and sign-out against the system keychain. What was stored is read back
// through the platform channel rather than through the credential service under test, and the
// preferences file is searched for secrets that should not be there. A restart of the fixture
// stands for the next start of the app, which has only the keychain and the preferences to go on.
class KeyringLaneTest : public AppTest {
protected:
    void SetUp() override
    {
        // FAIL returns from SetUp, and GoogleTest then skips the test body, so nothing is tried on
        // a keychain that was not provided.
        if (qEnvironmentVariableIsEmpty("PM_SECRET_SERVICE"))
            FAIL() << "PM_SECRET_SERVICE is not set: run the keyring suite through ./test.sh, which starts an "
                      "unlocked Secret Service on a private bus";
        AppTest::SetUp();
        clock().setNowMs(QDateTime::currentMSecsSinceEpoch());
        Logger::instance().clearRecent();
        fixture.start();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        fixture.server.reset();
    }
    static platform::SecureStorageChannel &keychain()
    {
        return *platform::channel<platform::SecureStorageChannel>(platform::names::kSecureStorage);
    }
    // A read that is not ok becomes nullopt, so an absent key and a failed read look the same
    // here.
    static std::optional<QString> stored(const QString &key)
    {
        // The outer dereference unwraps the wait itself; the result inside carries its own ok
        // state.
        const auto r = *awaitTask(keychain().read(key), 20'000);
        return r.ok() ? std::optional(r.value) : std::nullopt;
    }
    FakeServerSelection fixture;
};

} // namespace

TEST_F(KeyringLaneTest, ProbeFindsTheKeychainAndLeavesNothingBehind)
{
    auto &creds = SecureCredentials::instance();
    ASSERT_EQ(awaitTask(creds.probe(), 20'000), true);
    EXPECT_EQ(creds.status(), SecureCredentials::Status::secure);
    EXPECT_EQ(stored(SecureCredentials::kProbeKey), std::nullopt);
    // The token holds non-ASCII characters, so it also has to survive the trip through the
    // keychain's text encoding.
    ASSERT_EQ(awaitTask(creds.write(SecureCredentials::kToken, QStringLiteral("t-密码-1")), 20'000), true);
    EXPECT_EQ(awaitTask(creds.read(SecureCredentials::kToken), 20'000).value(), QStringLiteral("t-密码-1"));
    EXPECT_EQ(awaitTask(creds.remove(SecureCredentials::kToken), 20'000), true);
    EXPECT_EQ(stored(SecureCredentials::kToken), std::nullopt);
}

TEST_F(KeyringLaneTest, SignedInSessionSurvivesARestartWithNoSecretInThePreferences)
{
    ASSERT_EQ(fixture.signIn(), std::nullopt);
    auto &auth = AuthState::instance();
    const QString token = *auth.token();
    const QString refresh = *auth.refreshToken();
    EXPECT_EQ(stored(SecureCredentials::kToken), token);
    EXPECT_EQ(stored(SecureCredentials::kRefreshToken), refresh);
    // Signing in this way keeps no password, neither in the keychain nor, as the next check shows,
    // in the preferences.
    EXPECT_EQ(stored(SecureCredentials::kPassword), std::nullopt);
    expectNoSecretIn(readFile(prefs().filePath()), {token, refresh, QStringLiteral("pw-alice")});

    ASSERT_TRUE(fixture.restart());
    EXPECT_EQ(AuthState::instance().token(), token);
    EXPECT_EQ(AuthState::instance().uid(), fixture.uid);

    awaitVoid(AuthState::instance().logout(), 20'000);
    for (const QString &key : SecureCredentials::keys())
        EXPECT_EQ(stored(key), std::nullopt) << key.toStdString();
    // The shared prefix also covers the uid and the user name, which are no secrets but must go at
    // logout too.
    EXPECT_FALSE(readFile(prefs().filePath()).contains("auth_"));
}

TEST_F(KeyringLaneTest, CopiesAnOlderVersionLeftInThePreferencesMoveIntoTheKeychain)
{
    const auto grant = fixture.server->state().issueToken(fixture.uid);
    prefs().setValue(QStringLiteral("auth_uid"), fixture.uid);
    prefs().setValue(QStringLiteral("auth_username"), QStringLiteral("alice"));
    prefs().setValue(QStringLiteral("auth_token"), grant.token);
    prefs().setValue(QStringLiteral("auth_refresh_token"), grant.refreshToken);
    // Makes sure the clear copies really are on disk; without this, their absence after the
    // restart would prove nothing.
    ASSERT_TRUE(readFile(prefs().filePath()).contains(grant.token.toUtf8()));

    ASSERT_TRUE(fixture.restart());
    EXPECT_EQ(stored(SecureCredentials::kToken), grant.token);
    EXPECT_EQ(stored(SecureCredentials::kRefreshToken), grant.refreshToken);
    expectNoSecretIn(readFile(prefs().filePath()), {grant.token, grant.refreshToken});

    // And the start after that finds them in the keychain alone.
    ASSERT_TRUE(fixture.restart());
    EXPECT_EQ(AuthState::instance().token(), grant.token);
}
