// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/applock/AppLockService.h"
#include "AwaitTask.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QTimer>

using namespace pm;

// Checks the app lock: key derivation, setting and checking the password, locking, biometric
// refusals and the growing wait after wrong passwords. The service is a single shared instance
// that keeps its salt, hash, failure count and retry time in the preferences. Tests that work with
// its state therefore call load() first, and call it again to play a restart. Helpers wait for the
// asynchronous calls, and refusal() turns an AppLockException into its code so that it can be
// compared.
class AppLockServiceTest : public test::AppTest {
protected:
    platform::PreferencesChannel &prefs()
    {
        return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    AppLockService &lock() { return AppLockService::instance(); }
    // The assertion sits in a helper, so a failure leaves only the helper and the test itself goes
    // on.
    void set(const QString &pw) { ASSERT_TRUE(test::awaitVoid(lock().setPassword(pw), 20000)); }
    bool verify(const QString &pw) { return test::awaitTask(lock().verifyPassword(pw), 20000).value(); }
    // An empty string means the task ended without a refusal, whatever its result was. Exceptions
    // of other types pass through and fail the test.
    template <typename T>
    QString refusal(QCoro::Task<T> task)
    {
        try {
            if constexpr (std::is_void_v<T>)
                test::awaitVoid(std::move(task), 20000);
            else
                test::awaitTask(std::move(task), 20000);
        } catch (const AppLockException &e) {
            return e.code();
        }
        return {};
    }
};

TEST_F(AppLockServiceTest, DerivationMatchesTheStandardVector)
{
    // PBKDF2-HMAC-SHA256, P="passwd", S="salt", c=1: the published vector's first 32 bytes.
    const auto key = test::awaitTask(AppLockService::derive(QStringLiteral("passwd"), "salt", 1));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->toHex(), QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
}

TEST_F(AppLockServiceTest, WithoutPasswordNothingLocks)
{
    lock().load();
    lock().lockNow();
    EXPECT_FALSE(lock().locked());
    EXPECT_FALSE(lock().hasPassword());
    // Without a password the check answers false; it does not accept any input and does not throw.
    EXPECT_FALSE(verify(QStringLiteral("anything")));
}

TEST_F(AppLockServiceTest, SetVerifyLockAndUnlock)
{
    lock().load();
    set(QStringLiteral("m4ster-密码"));
    // Salt and hash are stored as Base64 text, so they are decoded before their lengths of 16 and
    // 32 bytes are checked.
    EXPECT_EQ(QByteArray::fromBase64(prefs().value("lock_salt").toString().toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(prefs().value("lock_hash").toString().toLatin1()).size(), 32);
    EXPECT_TRUE(verify(QStringLiteral("m4ster-密码")));
    EXPECT_FALSE(verify(QStringLiteral("m4ster")));

    lock().lockNow();
    EXPECT_TRUE(lock().locked());
    EXPECT_FALSE(test::awaitTask(lock().unlockWithPassword(QStringLiteral("wrong")), 20000).value());
    EXPECT_TRUE(lock().locked());
    EXPECT_TRUE(test::awaitTask(lock().unlockWithPassword(QStringLiteral("m4ster-密码")), 20000).value());
    EXPECT_FALSE(lock().locked());
}

TEST_F(AppLockServiceTest, StartsLockedWhenAPasswordIsStoredAndSettingUnlocks)
{
    lock().load();
    set(QStringLiteral("pw"));
    // Loading again stands for a restart: a stored password alone is enough to start locked.
    lock().load();
    EXPECT_TRUE(lock().locked());
    set(QStringLiteral("pw2"));
    EXPECT_FALSE(lock().locked());
}

TEST_F(AppLockServiceTest, SamePasswordTwiceGivesNewSaltAndHash)
{
    lock().load();
    set(QStringLiteral("same"));
    // Copies are taken here because the second set overwrites both values.
    const QVariant salt1 = prefs().value("lock_salt"), hash1 = prefs().value("lock_hash");
    set(QStringLiteral("same"));
    EXPECT_NE(prefs().value("lock_salt"), salt1);
    // The new salt changes the hash, so equal passwords cannot be recognised from the stored
    // values.
    EXPECT_NE(prefs().value("lock_hash"), hash1);
}

TEST_F(AppLockServiceTest, ChangeAndRemoveNeedTheRightPassword)
{
    lock().load();
    set(QStringLiteral("old"));
    EXPECT_EQ(refusal(lock().changePassword(QStringLiteral("nope"), QStringLiteral("new"))),
              QStringLiteral("incorrectPassword"));
    EXPECT_EQ(refusal(lock().changePassword(QStringLiteral("old"), QStringLiteral("new"))), QString());
    EXPECT_TRUE(verify(QStringLiteral("new")));
    // Written directly, because enabling through the service is refused on this platform. The
    // load() that follows picks the flag up.
    prefs().setValue(QStringLiteral("lock_biometric_enabled"), true);
    lock().load();
    EXPECT_EQ(refusal(lock().removePassword(QStringLiteral("old"))), QStringLiteral("incorrectPassword"));
    EXPECT_EQ(refusal(lock().removePassword(QStringLiteral("new"))), QString());
    EXPECT_FALSE(lock().hasPassword());
    EXPECT_FALSE(lock().biometricEnabled());
    EXPECT_FALSE(prefs().contains("lock_salt"));
    EXPECT_FALSE(prefs().contains("lock_hash"));
    EXPECT_FALSE(prefs().contains("lock_biometric_enabled"));
}

TEST_F(AppLockServiceTest, BiometricsRefuseInOrderOnThisPlatform)
{
    lock().load();
    EXPECT_FALSE(lock().canUseBiometrics());
    // The password is checked before the hardware: the same call gives a different code once a
    // password is set.
    EXPECT_EQ(refusal(lock().enableBiometrics()), QStringLiteral("passwordRequired"));
    set(QStringLiteral("pw"));
    EXPECT_EQ(refusal(lock().enableBiometrics()), QStringLiteral("biometricUnavailable"));
    EXPECT_EQ(refusal(lock().unlockWithBiometrics()), QStringLiteral("biometricNotEnabled"));
    lock().disableBiometrics();
    // Disabling stores false, whereas removing the password deletes the key.
    EXPECT_EQ(prefs().value("lock_biometric_enabled"), QVariant(false));
}

TEST_F(AppLockServiceTest, DerivationLeavesTheEventLoopRunning)
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // An interval of 0 fires whenever the event loop comes round, so ticks stays at 0 if the
    // derivation blocks the thread.
    ticker.start(0);
    const auto key = test::awaitTask(AppLockService::derive(QStringLiteral("pw"), "0123456789abcdef"), 20000);
    ticker.stop();
    ASSERT_TRUE(key);
    EXPECT_GT(ticks, 0);
}

TEST(AppLockDelay, WaitStartsAtTheThirdWrongPasswordAndDoublesUpToTheCap)
{
    // From the third failure the wait is 1000 ms doubled for each further one: 11 failures give
    // 1000 * 2^8 = 256000. Twelve would give 512000 and are cut to 300000. The 1000 case makes
    // sure that a huge count does not overflow.
    const std::pair<int, qint64> cases[] = {{0, 0},       {2, 0},       {3, 1000},    {4, 2000},     {5, 4000},
                                            {11, 256000}, {12, 300000}, {40, 300000}, {1000, 300000}};
    for (const auto &[failures, ms] : cases)
        EXPECT_EQ(AppLockService::delayAfterFailures(failures), ms) << failures;
}

TEST_F(AppLockServiceTest, WrongPasswordsMakeTheNextTryWaitAlsoAcrossARestart)
{
    lock().load();
    set(QStringLiteral("right"));
    lock().lockNow();
    auto unlock = [&](const QString &pw) { return test::awaitTask(lock().unlockWithPassword(pw), 20000).value(); };
    EXPECT_FALSE(unlock(QStringLiteral("w1")));
    EXPECT_FALSE(unlock(QStringLiteral("w2")));
    EXPECT_EQ(lock().remainingWaitMs(), 0);
    EXPECT_FALSE(unlock(QStringLiteral("w3")));
    // The exact value can be expected because the test's clock moves only when the test moves it.
    EXPECT_EQ(lock().remainingWaitMs(), 1000);
    // During the wait even the right password is not looked at.
    EXPECT_EQ(refusal(lock().unlockWithPassword(QStringLiteral("right"))), QStringLiteral("retryLater"));
    EXPECT_TRUE(lock().locked());

    // A restart keeps the count and the time of the next try.
    lock().load();
    // Still 3: the try refused during the wait was not counted as a failure.
    EXPECT_EQ(lock().failedAttempts(), 3);
    EXPECT_EQ(lock().remainingWaitMs(), 1000);
    // One millisecond short of the end, so the try is still refused.
    advance(999);
    EXPECT_EQ(refusal(lock().unlockWithPassword(QStringLiteral("right"))), QStringLiteral("retryLater"));
    advance(1);
    // The wait is over and the password is checked again. This is the fourth failure, so the next
    // wait is 2000 ms.
    EXPECT_FALSE(unlock(QStringLiteral("w4")));
    EXPECT_EQ(lock().remainingWaitMs(), 2000);

    // A clock set back never makes the wait longer than the cap.
    clock().setNowMs(clock().nowMs() - 24 * 3600 * 1000);
    // The stored retry time now lies a day and two seconds ahead, and the remaining wait is cut to
    // the cap.
    EXPECT_EQ(lock().remainingWaitMs(), AppLockService::kMaxDelayMs);
    // Undoes the step back and adds the 2000 ms, so the wait has just ended.
    clock().setNowMs(clock().nowMs() + 24 * 3600 * 1000 + 2000);

    // Success resets the count and removes both stored values, so a later restart begins without a
    // wait.
    EXPECT_TRUE(unlock(QStringLiteral("right")));
    EXPECT_FALSE(lock().locked());
    EXPECT_EQ(lock().failedAttempts(), 0);
    EXPECT_FALSE(prefs().contains("lock_failed_attempts"));
    EXPECT_FALSE(prefs().contains("lock_retry_at"));
}
