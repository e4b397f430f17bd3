// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "screens/auth/UnlockState.h"
#include "services/api/applock/AppLockService.h"
#include "services/l10n/ScopedLanguage.h"

using namespace pm;

// Tests unlocking at two levels: UnlockState called directly, and the AppLockGate screen loaded as
// QML and operated by typing and clicking. Both work on the one AppLockService, which SetUp gives
// a master password and then locks, so each test begins locked. Tests about waiting first put
// saved failures into the preferences and reload the service, then move the test clock instead of
// sleeping.
class UnlockScreenTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppLockService::instance().load();
        // The password must be set before lockNow(), and setting it is a task, so it is awaited
        // with a generous limit.
        ASSERT_TRUE(test::awaitVoid(AppLockService::instance().setPassword(QStringLiteral("open sesame")), 20000));
        AppLockService::instance().lockNow();
    }
    /// As a restart finds it: so many wrong passwords so far, the next try waitMs from now.
    void startWith(int failures, qint64 waitMs)
    {
        auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
        prefs->setValue(QStringLiteral("lock_failed_attempts"), qint64(failures));
        // The retry time is stored as an absolute time on the test clock, and 0 means no wait is
        // pending.
        prefs->setValue(QStringLiteral("lock_retry_at"), waitMs > 0 ? clock().nowMs() + waitMs : qint64(0));
        // The service reads the saved values in load(), so this has to come after both writes.
        AppLockService::instance().load();
    }
};

TEST_F(UnlockScreenTest, WrongPasswordShowsItsTextAndOneAttemptRunsAtATime)
{
    UnlockState state;
    test::ScopedLanguage::set("en");
    auto first = state.runPasswordUnlock(QStringLiteral("nope"));
    // busy is set before the task first suspends, so it can be read without waiting.
    EXPECT_TRUE(state.busy());
    // The second attempt carries the right password on purpose: had it run, the lock checked below
    // would be open.
    auto second = state.runPasswordUnlock(QStringLiteral("open sesame"));
    EXPECT_TRUE(second.isReady()); // ignored while the first runs
    ASSERT_TRUE(test::awaitVoid(std::move(first), 20000));
    EXPECT_FALSE(state.busy());
    EXPECT_EQ(state.errorText(), QStringLiteral("Incorrect master password"));
    EXPECT_TRUE(AppLockService::instance().locked());
    state.clearError();
    EXPECT_TRUE(state.errorText().isEmpty());
}

TEST_F(UnlockScreenTest, BiometricRefusalBecomesItsText)
{
    UnlockState state;
    test::ScopedLanguage::set("en");
    // SetUp sets a password but does not enable biometrics, so the attempt is refused, and the
    // refusal ends as text in the state while the task completes normally.
    ASSERT_TRUE(test::awaitVoid(state.runBiometricUnlock(), 5000));
    EXPECT_EQ(state.errorText(), QStringLiteral("Biometric unlock is not enabled"));
    EXPECT_FALSE(state.biometricEnabled());
}

TEST_F(UnlockScreenTest, GateShowsTheUnlockScreenUntilTheRightPassword)
{
    test::QmlHarness h;
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import QtQuick.Controls
import Pellmar
AppLockGate {
    width: 800; height: 600
    Label { objectName: "securePage"; text: "secret page" }
})")) << h.errors().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("unlockScreen")) != nullptr; }));
    // The page inside the gate must not be visible while the app is locked.
    EXPECT_EQ(h.findVisible(QStringLiteral("securePage")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("biometricButton")), nullptr);

    QQuickItem *field = h.findVisible(QStringLiteral("masterPasswordField"));
    ASSERT_NE(field, nullptr);
    h.typeText(field, QStringLiteral("wrong"));
    h.click(QStringLiteral("unlockButton"));
    // The password check runs as a task, so the error appears some time after the click.
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("unlockError")) != nullptr; }, 20000));
    EXPECT_EQ(h.findVisible(QStringLiteral("unlockError"))->property("text").toString(),
              QStringLiteral("Incorrect master password"));
    // The field stays usable and keeps the wrong text, so a typing mistake can be corrected in
    // place.
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("wrong"));

    h.typeText(field, QStringLiteral("x")); // any edit clears the error
    EXPECT_EQ(h.findVisible(QStringLiteral("unlockError")), nullptr);

    // The field still holds the rejected text, so it is emptied before the right password is
    // typed.
    field->setProperty("text", QString());
    h.typeText(field, QStringLiteral("open sesame"));
    h.click(QStringLiteral("unlockButton"));
    // The service unlocks first and the screen follows, hence the separate waits for the page to
    // appear and the unlock screen to go.
    ASSERT_TRUE(test::waitUntil([&] { return !AppLockService::instance().locked(); }, 20000));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("securePage")) != nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("unlockScreen")) == nullptr; }));
}

TEST_F(UnlockScreenTest, AWaitAfterWrongPasswordsCountsDownAndHoldsTheUnlock)
{
    // Two failures with no wait pending: the next wrong password is the third, and that one brings
    // a wait of 1 s.
    startWith(2, 0);
    UnlockState state;
    test::ScopedLanguage::set("en");
    EXPECT_EQ(state.waitSeconds(), 0);
    ASSERT_TRUE(test::awaitVoid(state.runPasswordUnlock(QStringLiteral("third wrong")), 20000));
    EXPECT_EQ(state.errorText(), QStringLiteral("Incorrect master password"));
    EXPECT_EQ(state.waitSeconds(), 1);
    EXPECT_EQ(state.waitText(), QStringLiteral("Too many attempts, try again in 1 s"));

    // Held: no attempt starts, the right password included.
    auto held = state.runPasswordUnlock(QStringLiteral("open sesame"));
    // The task comes back already finished and busy stays false, so the right password was not
    // even tried.
    EXPECT_TRUE(held.isReady());
    EXPECT_FALSE(state.busy());
    // Exactly the length of the wait, so the hold must end at the retry time and not a moment
    // after it.
    advance(1000);
    EXPECT_EQ(state.waitSeconds(), 0);
    EXPECT_TRUE(state.waitText().isEmpty());
    ASSERT_TRUE(test::awaitVoid(state.runPasswordUnlock(QStringLiteral("open sesame")), 20000));
    EXPECT_FALSE(AppLockService::instance().locked());
}

TEST_F(UnlockScreenTest, TheWaitReadsInEachLanguage)
{
    // 75,000 ms is 1 min 15 s, which brings both units into the text.
    startWith(9, 75'000);
    UnlockState state;
    const std::pair<const char *, QString> cases[] = {
        {"en", QStringLiteral("Too many attempts, try again in 1 min 15 s")},
        {"zh", QStringLiteral("尝试次数过多，请在 1 分 15 秒后重试")},
        {"och", QStringLiteral("屢試未中，請待 1 分 15 秒後再試")},
    };
    // The same state serves each language, so the text has to be built from the current language
    // when asked for.
    for (const auto &[language, text] : cases) {
        test::ScopedLanguage::set(language);
        EXPECT_EQ(state.waitText(), text) << language;
    }
    test::ScopedLanguage::set("en");
    // Leaves 60 s, where the seconds part is dropped instead of reading 0 s.
    advance(15'000);
    EXPECT_EQ(state.waitText(), QStringLiteral("Too many attempts, try again in 1 min"));
    // Leaves 500 ms, which rounds up to 1 s; rounding down would show no wait while the unlock is
    // still held.
    advance(59'500);
    EXPECT_EQ(state.waitText(), QStringLiteral("Too many attempts, try again in 1 s"));
}

TEST_F(UnlockScreenTest, TheScreenShowsTheWaitWithItsButtonDisabledUntilItEnds)
{
    // The wait is already running before the screen loads, as after a restart.
    startWith(4, 3000);
    test::QmlHarness h;
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
AppLockGate { width: 800; height: 600 }
)")) << h.errors().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("unlockWait")) != nullptr; }));
    EXPECT_EQ(h.findVisible(QStringLiteral("unlockWait"))->property("text").toString(),
              QStringLiteral("Too many attempts, try again in 3 s"));
    // The pointer is kept so that the same button can be checked again once the wait is over.
    QQuickItem *button = h.findVisible(QStringLiteral("unlockButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(h.findVisible(QStringLiteral("masterPasswordField"))->isEnabled()); // typing goes on
    // The checks that follow do not poll, so the screen must have updated by the time advance()
    // returns.
    advance(3000);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(h.findVisible(QStringLiteral("unlockWait")), nullptr);
}
