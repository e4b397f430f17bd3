// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "screens/auth/UnlockState.h"
#include "services/api/applock/AppLockService.h"

using namespace pm;

class UnlockScreenTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppLockService::instance().load();
        ASSERT_TRUE(test::awaitVoid(AppLockService::instance().setPassword(QStringLiteral("open sesame")), 20000));
        AppLockService::instance().lockNow();
    }
};

TEST_F(UnlockScreenTest, WrongPasswordShowsItsTextAndOneAttemptRunsAtATime)
{
    UnlockState state;
    state.setLanguage(QStringLiteral("en"));
    auto first = state.runPasswordUnlock(QStringLiteral("nope"));
    EXPECT_TRUE(state.busy());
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
    state.setLanguage(QStringLiteral("en"));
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
    language: "en"
    Label { objectName: "securePage"; text: "secret page" }
})")) << h.errors().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("unlockScreen")) != nullptr; }));
    EXPECT_EQ(h.findVisible(QStringLiteral("securePage")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("biometricButton")), nullptr);

    QQuickItem *field = h.findVisible(QStringLiteral("masterPasswordField"));
    ASSERT_NE(field, nullptr);
    h.typeText(field, QStringLiteral("wrong"));
    h.click(QStringLiteral("unlockButton"));
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("unlockError")) != nullptr; }, 20000));
    EXPECT_EQ(h.findVisible(QStringLiteral("unlockError"))->property("text").toString(),
              QStringLiteral("Incorrect master password"));
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("wrong"));

    h.typeText(field, QStringLiteral("x")); // any edit clears the error
    EXPECT_EQ(h.findVisible(QStringLiteral("unlockError")), nullptr);

    field->setProperty("text", QString());
    h.typeText(field, QStringLiteral("open sesame"));
    h.click(QStringLiteral("unlockButton"));
    ASSERT_TRUE(test::waitUntil([&] { return !AppLockService::instance().locked(); }, 20000));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("securePage")) != nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("unlockScreen")) == nullptr; }));
}
