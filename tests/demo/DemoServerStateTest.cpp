// SPDX-License-Identifier: GPL-3.0-or-later
// What `./run.sh` relies on between two runs: the demo server saved by one process is the same
// server in the next (key, accounts, tokens, tables), so the client's saved session still holds.
#include "FakeServer.h"

#include <gtest/gtest.h>

using namespace pm::fake;

TEST(DemoServerState, ARestartedServerKeepsItsKeyAccountAndTokens)
{
    FakeServer first;
    first.rotateKey(); // not the process-wide test key, so the restore is what brings it back
    const qint64 uid = first.state().addAccount(QStringLiteral("demo"), QStringLiteral("pw-demo"));
    first.state().table(QStringLiteral("groups")) = Json{{"1", {{"name", "Hikers"}}}};
    const TokenGrant grant = first.state().issueToken(uid);
    const TokenGrant spent = first.state().issueToken(uid);
    ASSERT_TRUE(first.state().refresh(spent.refreshToken)); // single use: gone before the save
    const Json saved = first.state().save();
    const QByteArray pem = first.keyPair().privateKeyPem();

    FakeServer second;
    const auto key = ServerKeyPair::fromPrivateKeyPem(pem);
    ASSERT_TRUE(key);
    second.setKeyPair(*key);
    ASSERT_TRUE(second.state().restore(Json::parse(saved.dump())));
    EXPECT_EQ(second.publicKeyPem(), first.publicKeyPem());
    ASSERT_NE(second.state().accountByName(QStringLiteral("demo")), nullptr);
    EXPECT_EQ(second.state().accountByName(QStringLiteral("demo"))->password, QStringLiteral("pw-demo"));
    qint64 owner = 0;
    EXPECT_EQ(second.state().tokenState(grant.token, &owner), FakeState::TokenState::Valid);
    EXPECT_EQ(owner, uid);
    EXPECT_EQ(second.state().table(QStringLiteral("groups")), first.state().table(QStringLiteral("groups")));
    EXPECT_EQ(second.state().refresh(grant.refreshToken), uid);
    EXPECT_FALSE(second.state().refresh(spent.refreshToken));
    EXPECT_GT(second.state().addAccount(QStringLiteral("next"), QStringLiteral("x")), uid) << "uids are not reused";
    // A sealed key opens with the restored pair.
    EXPECT_EQ(second.keyPair().decryptOaep(first.keyPair().encryptOaep("aes key")), QByteArray("aes key"));
}

TEST(DemoServerState, ADamagedStateIsRefusedAndChangesNothing)
{
    FakeState state;
    const qint64 uid = state.addAccount(QStringLiteral("demo"), QStringLiteral("pw"));
    for (const char *text :
         {R"([])", R"({"accounts": 3})", R"({"accounts": [{"uid": "x"}]})",
          R"({"accounts": [], "tokens": {"t": {"expired": true}}})", R"({"accounts": [], "tables": [1]})"}) {
        EXPECT_FALSE(state.restore(Json::parse(text))) << text;
        EXPECT_NE(state.account(uid), nullptr) << text;
    }
    EXPECT_FALSE(ServerKeyPair::fromPrivateKeyPem("not a key"));
}
