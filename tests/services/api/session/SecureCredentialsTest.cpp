// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/session/SecureCredentials.h"
#include "AwaitTask.h"
#include "SessionTestSupport.h"

using namespace pm;
using namespace pm::test;

namespace {
// Drives the credential store singleton against the in-memory keychain that the base fixture
// registers, and checks when it probes, what it answers and what it logs. The tests change the
// fake directly, through its stored items or its failure switches, and then run each coroutine to
// its end with awaitTask. The fake's call counter shows whether the keychain was asked at all,
// which a plain false result can't tell. Timing comes from the test clock, so the wait after a
// failed probe passes without real delay.
class SecureCredentialsTest : public SessionTest {
protected:
    static SecureCredentials &creds() { return SecureCredentials::instance(); }
};
} // namespace

TEST_F(SecureCredentialsTest, FirstWriteProbesAndLeavesNoProbeKey)
{
    int statusChanges = 0;
    QObject::connect(&creds(), &SecureCredentials::statusChanged, [&] { ++statusChanges; });
    EXPECT_EQ(creds().status(), SecureCredentials::Status::unknown);
    // The status is still unknown here, so this write first runs a probe, which stores, reads back
    // and removes a key of its own. The exact map comparison below would show a probe key left
    // behind.
    EXPECT_EQ(awaitTask(creds().write(QStringLiteral("auth_token"), QStringLiteral("t-1"))), true);
    EXPECT_EQ(keychain->items, (QMap<QString, QString>{{QStringLiteral("auth_token"), QStringLiteral("t-1")}}));
    EXPECT_EQ(creds().status(), SecureCredentials::Status::secure);
    EXPECT_EQ(statusChanges, 1);

    // Put straight into the fake, so readAll() can only find it by asking the keychain, not by
    // remembering earlier writes.
    keychain->items.insert(QStringLiteral("auth_password"), QStringLiteral("pw"));
    const auto all = awaitTask(creds().readAll());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->keys(), (QStringList{QStringLiteral("auth_password"), QStringLiteral("auth_token")}));
    // Two optionals are nested: the outer one belongs to awaitTask, the inner one is the answer of
    // read(), where nullopt stands for a key that isn't stored.
    EXPECT_EQ(awaitTask(creds().read(QStringLiteral("auth_refresh_token"))).value(), std::nullopt);
    EXPECT_EQ(awaitTask(creds().remove(QStringLiteral("auth_token"))), true);
    EXPECT_FALSE(keychain->items.contains(QStringLiteral("auth_token")));
    EXPECT_EQ(awaitTask(creds().remove(QStringLiteral("auth_token"))), true); // already gone
    EXPECT_EQ(logCount(QStringLiteral("SecureCredentials")), 0);              // a missing key is no failure
}

TEST_F(SecureCredentialsTest, FailedProbeIsNotRepeatedFor30SecondsUnlessForced)
{
    keychain->broken = true;
    EXPECT_EQ(awaitTask(creds().probe()), false);
    EXPECT_EQ(creds().status(), SecureCredentials::Status::unavailable);
    EXPECT_TRUE(creds().credentialsInsecure());
    EXPECT_EQ(logCount(QStringLiteral("SecureCredentials unavailable, falling back: no keychain answers")), 1);
    // Taken as a baseline, so the test doesn't depend on how many keychain calls one probe makes.
    const int afterProbe = keychain->calls;

    advance(10'000);
    EXPECT_EQ(awaitTask(creds().read(QStringLiteral("auth_token"))).value(), std::nullopt);
    EXPECT_EQ(awaitTask(creds().write(QStringLiteral("auth_token"), QStringLiteral("x"))), false);
    EXPECT_EQ(awaitTask(creds().remove(QStringLiteral("auth_token"))), false);
    // The fallback result is present but empty, so callers get a map with no entries and not a
    // failed call.
    EXPECT_EQ(awaitTask(creds().readAll())->size(), 0);
    EXPECT_EQ(keychain->calls, afterProbe); // left alone

    EXPECT_EQ(awaitTask(creds().probe(true)), false);
    EXPECT_GT(keychain->calls, afterProbe); // forced: probed at once
    const int afterForced = keychain->calls;

    keychain->broken = false;
    // The keychain works again, yet the next probe must still answer false without asking it. The
    // forced failure came at 10 s, so now it is 39 s after the first failure but only 29 s after
    // the forced one; the 2 s that follow bring that to 31 s.
    advance(29'000);
    EXPECT_EQ(awaitTask(creds().probe()), false); // the forced failure restarted the 30 s
    EXPECT_EQ(keychain->calls, afterForced);
    advance(2'000);
    EXPECT_EQ(awaitTask(creds().probe()), true);
    EXPECT_EQ(creds().status(), SecureCredentials::Status::secure);
    EXPECT_FALSE(creds().credentialsInsecure());
    EXPECT_TRUE(keychain->items.isEmpty());
}

TEST_F(SecureCredentialsTest, ProbeThatReadsBackSomethingElseMeansUnavailable)
{
    // Only the value read back is wrong: the fake reports no error for the probe's write, read or
    // removal. The probe therefore has to compare the value and can't rely on error codes alone.
    keychain->probeReadsBack = QStringLiteral("0");
    EXPECT_EQ(awaitTask(creds().probe()), false);
    EXPECT_EQ(creds().status(), SecureCredentials::Status::unavailable);
    EXPECT_EQ(logCount(QStringLiteral("SecureCredentials: probe returned unexpected value")), 1);
    EXPECT_TRUE(keychain->items.isEmpty()); // the probe key is removed even then
}

TEST_F(SecureCredentialsTest, StoreThatFailsAfterAWorkingProbeStaysAvailable)
{
    ASSERT_EQ(awaitTask(creds().probe()), true);
    // The failure starts after the probe has succeeded, so each operation below reaches the
    // keychain and fails there. To the caller a failed read looks like a missing key; the log line
    // is what tells them apart.
    keychain->broken = true;
    EXPECT_EQ(awaitTask(creds().read(QStringLiteral("auth_token"))).value(), std::nullopt);
    EXPECT_EQ(awaitTask(creds().write(QStringLiteral("auth_token"), QStringLiteral("t"))), false);
    EXPECT_EQ(awaitTask(creds().remove(QStringLiteral("auth_token"))), false);
    EXPECT_EQ(logCount(QStringLiteral("SecureCredentials read auth_token failed: no keychain answers")), 1);
    EXPECT_EQ(logCount(QStringLiteral("SecureCredentials write auth_token failed: no keychain answers")), 1);
    EXPECT_EQ(logCount(QStringLiteral("SecureCredentials delete auth_token failed: no keychain answers")), 1);
    EXPECT_EQ(creds().available(), true);
    EXPECT_EQ(creds().status(), SecureCredentials::Status::secure);
    // Never probed again once it worked, even when forced.
    const int calls = keychain->calls;
    EXPECT_EQ(awaitTask(creds().probe(true)), true);
    EXPECT_EQ(keychain->calls, calls);
}

TEST_F(SecureCredentialsTest, NoSecureStorageRegisteredAtAll)
{
    // The registry owns the fake keychain, so this test doesn't use the fixture's pointer after
    // this call. Finding no channel must lead to the same unavailable status as a channel that
    // fails.
    platform::PlatformRegistry::instance().clear();
    EXPECT_EQ(awaitTask(creds().probe()), false);
    EXPECT_EQ(creds().status(), SecureCredentials::Status::unavailable);
    EXPECT_EQ(awaitTask(creds().write(QStringLiteral("auth_token"), QStringLiteral("t"))), false);
}
