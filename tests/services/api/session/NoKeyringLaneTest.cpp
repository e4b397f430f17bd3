// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop without any Secret Service: this suite runs on a bus address where nobody listens.
#include "ServerFixture.h"
#include "services/api/session/SecureCredentials.h"
#include "shell/root/FrameNotices.h"

using namespace pm;
using namespace pm::test;

namespace {

// Checks sign-in on a system where no keychain answers. Secrets then live in memory for the
// current run and the preferences file stays free of them, so the next start has nothing to
// restore from. Clear copies found in the preferences serve one run and are taken out of the file.
class NoKeyringLaneTest : public AppTest {
protected:
    void SetUp() override
    {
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
    FakeServerSelection fixture;
};

} // namespace

TEST_F(NoKeyringLaneTest, SecretsStayInMemoryAndTheNextStartAsksForASignIn)
{
    // The missing keychain must not make the sign-in itself fail.
    ASSERT_EQ(fixture.signIn(), std::nullopt);
    auto &auth = AuthState::instance();
    EXPECT_EQ(SecureCredentials::instance().status(), SecureCredentials::Status::unavailable);
    EXPECT_TRUE(SecureCredentials::instance().credentialsInsecure());
    EXPECT_EQ(auth.uid(), fixture.uid);
    ASSERT_TRUE(auth.token());
    // The user's password is looked for along with both tokens, since none of them may fall back
    // to the file.
    expectNoSecretIn(readFile(prefs().filePath()), {*auth.token(), *auth.refreshToken(), QStringLiteral("pw-alice")});
    EXPECT_GE(logCount(QStringLiteral("SecureCredentials unavailable, falling back: ")), 1);
    // The notice names the missing keyring and what to do, not an insecure web context.
    const root::FrameNotices notices;
    EXPECT_TRUE(notices.credentialsNoticeVisible());
    EXPECT_EQ(notices.credentialsTitle(), QStringLiteral("Keyring Unavailable: Sign-in Not Saved"));
    EXPECT_TRUE(notices.credentialsMessage().contains(QLatin1String("set up the keyring")));
    EXPECT_FALSE(notices.credentialsMessage().contains(QLatin1String("WebCrypto")));

    // The restart drops what was in memory, and the failure is put down to the credentials rather
    // than to the server.
    EXPECT_FALSE(fixture.restart());
    EXPECT_EQ(AuthState::instance().restoreFailure(), AuthState::RestoreFailure::credentials);
}

TEST_F(NoKeyringLaneTest, AnOlderClearCopyServesThisRunAndLeavesTheFile)
{
    const auto grant = fixture.server->state().issueToken(fixture.uid);
    prefs().setValue(QStringLiteral("auth_uid"), fixture.uid);
    prefs().setValue(QStringLiteral("auth_token"), grant.token);
    prefs().setValue(QStringLiteral("auth_refresh_token"), grant.refreshToken);
    // The first restart still succeeds, because the tokens are read from the preferences before
    // they are removed there. The second finds neither a file copy nor a keychain and fails.
    ASSERT_TRUE(fixture.restart());
    expectNoSecretIn(readFile(prefs().filePath()), {grant.token, grant.refreshToken});
    EXPECT_FALSE(fixture.restart());
}
