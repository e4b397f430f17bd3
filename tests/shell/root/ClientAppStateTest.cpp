// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "TestApp.h"
#include "shell/root/ClientAppState.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::root;

namespace {

// A session whose restore the test scripts step by step.
class ScriptedSession : public SessionPort {
public:
    bool isSignedIn = false;
    bool savedUser = true;
    RestoreStatus status = RestoreStatus::Idle;
    RestoreFailure failure = RestoreFailure::None;
    bool expired = false;
    QString note;
    bool keyTrusted = true;
    int restores = 0;
    // What the next restore ends in.
    bool restoreSucceeds = true;
    RestoreFailure restoreFailsWith = RestoreFailure::Network;

    bool signedIn() const override { return isSignedIn; }
    router::SessionFacts routeFacts() const override
    {
        router::SessionFacts f;
        f.hasProfile = f.hasUid = isSignedIn;
        f.hasSavedUid = savedUser;
        f.hasToken = savedUser && status != RestoreStatus::Failed;
        return f;
    }
    bool hasSavedUser() const override { return savedUser; }
    RestoreStatus restoreStatus() const override { return status; }
    RestoreFailure restoreFailure() const override { return failure; }
    bool sessionExpired() const override { return expired; }
    void clearSessionExpired() override { expired = false; }
    void dismissRestoreFailure() override
    {
        status = RestoreStatus::Idle;
        failure = RestoreFailure::None;
        emit sessionChanged();
    }
    QString serverNote() const override { return note; }
    QCoro::Task<bool> verifyBeforeRestore() override { co_return keyTrusted; }
    QCoro::Task<bool> restoreSavedSession() override
    {
        ++restores;
        status = RestoreStatus::Restoring;
        emit sessionChanged();
        co_await sleepFor(1000);
        if (restoreSucceeds) {
            status = RestoreStatus::Succeeded;
            isSignedIn = true;
        } else {
            status = RestoreStatus::Failed;
            failure = restoreFailsWith;
        }
        emit sessionChanged();
        co_return restoreSucceeds;
    }
    QCoro::Task<void> logout() override
    {
        isSignedIn = false;
        savedUser = false;
        emit sessionChanged();
        co_return;
    }
};

class RecordingServices : public SessionServicesPort {
public:
    QStringList steps;
    void run(const QString &step) override { steps << step; }
};

} // namespace

class ClientAppStateTest : public test::AppTest {
protected:
    ScriptedSession session;
    RecordingServices services;
    void SetUp() override
    {
        AppTest::SetUp();
        ClientAppState::setUpdateSetupHandledReader([] { return true; });
    }
    void TearDown() override
    {
        ClientAppState::setUpdateSetupHandledReader({});
        AppTest::TearDown();
    }
    std::unique_ptr<ClientAppState> make(ClientAppFacts facts)
    {
        auto s = std::make_unique<ClientAppState>(facts, &session, &services);
        s->setLanguage(QStringLiteral("en"));
        return s;
    }
};

TEST_F(ClientAppStateTest, RestoreThenServicesStartInOrderAndStopInOrder)
{
    auto app = make({false, true, true, false});
    app->afterFirstFrame();
    EXPECT_EQ(app->overlay(), QStringLiteral("restoring"));
    EXPECT_EQ(app->overlayTitle(), QStringLiteral("Connecting"));
    EXPECT_TRUE(services.steps.isEmpty()); // nobody signed in yet
    advance(1000);
    EXPECT_EQ(app->overlay(), QString());
    EXPECT_EQ(services.steps,
              (QStringList{"ChatDataService.attachToSession", "PresenceService.start", "ChatWsService.connect",
                           "NotificationService.start", "ForumPendingService.start", "TicketInboxService.start"}));
    services.steps.clear();
    ASSERT_TRUE(test::awaitVoid(session.logout()));
    EXPECT_EQ(services.steps,
              (QStringList{"NotificationService.stop", "ForumPendingService.stop", "AppNotificationService.clearAll",
                           "PresenceService.clear", "ChatWsService.disconnect", "ChatDataService.reset",
                           "BackgroundNotificationBridge.clear"}));
    EXPECT_EQ(app->router()->location(), QStringLiteral("/login"));
}

TEST_F(ClientAppStateTest, NetworkFailureOffersRetryAndARetryThatWorksRemovesTheOverlay)
{
    session.restoreSucceeds = false;
    auto app = make({false, true, true, false});
    app->afterFirstFrame();
    advance(1000);
    EXPECT_EQ(app->overlay(), QStringLiteral("failed"));
    EXPECT_EQ(app->overlayText(), QStringLiteral("Network connection failed. Please check your network and try again."));
    EXPECT_TRUE(app->retryOffered());
    session.restoreSucceeds = true;
    app->overlayRetry();
    advance(1000);
    EXPECT_EQ(session.restores, 2);
    EXPECT_EQ(app->overlay(), QString());
    EXPECT_EQ(services.steps.size(), 6);
}

TEST_F(ClientAppStateTest, DuplicateSessionOffersNoRetryAndOkLeadsToLogin)
{
    session.restoreSucceeds = false;
    session.restoreFailsWith = SessionPort::RestoreFailure::DuplicateSession;
    auto app = make({false, true, true, false});
    app->afterFirstFrame();
    advance(1000);
    EXPECT_FALSE(app->retryOffered());
    EXPECT_TRUE(app->overlayText().startsWith(QStringLiteral("This account is already signed in")));
    app->overlayOk();
    EXPECT_EQ(app->overlay(), QString());
    EXPECT_EQ(app->router()->location(), QStringLiteral("/login"));
}

TEST_F(ClientAppStateTest, RefusedKeyMeansNoRestoreAndNoOverlay)
{
    session.keyTrusted = false;
    auto app = make({false, true, true, false});
    app->afterFirstFrame();
    advance(1000);
    EXPECT_EQ(session.restores, 0);
    EXPECT_EQ(app->overlay(), QString());
}

TEST_F(ClientAppStateTest, ExpiryShowsTheSnackbarAndGoesToLogin)
{
    session.isSignedIn = true;
    auto app = make({false, true, true, false});
    QSignalSpy snack(app.get(), &ClientAppState::snackbarRequested);
    session.expired = true;
    session.isSignedIn = false;
    emit session.sessionChanged();
    ASSERT_EQ(snack.count(), 1);
    EXPECT_EQ(snack.at(0).at(0).toString(), QStringLiteral("Login session expired, please sign in again"));
    EXPECT_FALSE(session.expired);
    EXPECT_EQ(app->router()->location(), QStringLiteral("/login"));
}

TEST_F(ClientAppStateTest, ServerNoteShowsOnceUntilCleared)
{
    auto app = make({false, false, false, false});
    QSignalSpy snack(app.get(), &ClientAppState::snackbarRequested);
    session.note = QStringLiteral("Maintenance at 22:00");
    emit session.changed();
    session.note = QStringLiteral("Maintenance moved to 23:00");
    emit session.changed();
    EXPECT_EQ(snack.count(), 1);
    session.note.clear();
    emit session.changed();
    session.note = QStringLiteral("Back");
    emit session.changed();
    EXPECT_EQ(snack.count(), 2);
}

TEST_F(ClientAppStateTest, FirstLaunchStaysOnWelcomeButStillRestores)
{
    auto app = make({true, true, true, false});
    app->afterFirstFrame();
    EXPECT_EQ(app->router()->location(), QStringLiteral("/welcome"));
    EXPECT_EQ(session.restores, 1);
    advance(1000);
    EXPECT_EQ(app->router()->location(), QStringLiteral("/welcome"));
}

TEST_F(ClientAppStateTest, RepairedAlertWaitsForTheFailureCardToBeLeft)
{
    session.restoreSucceeds = false;
    auto app = make({false, true, true, true});
    QSignalSpy alert(app.get(), &ClientAppState::infoAlertRequested);
    app->afterFirstFrame();
    app->checkRepairedAlert();
    advance(1000);
    app->checkRepairedAlert();
    advance(0);
    EXPECT_EQ(alert.count(), 0);
    app->overlayOk();
    app->checkRepairedAlert();
    advance(0);
    ASSERT_EQ(alert.count(), 1);
    EXPECT_EQ(alert.at(0).at(0).toString(), QStringLiteral("Local settings seem corrupted and have been reset."));
    app->checkRepairedAlert();
    advance(0);
    EXPECT_EQ(alert.count(), 1);
}

TEST_F(ClientAppStateTest, IncomingCallPushesTheCallPage)
{
    session.isSignedIn = true;
    auto app = make({false, true, true, false});
    app->openCallRoute(42);
    EXPECT_EQ(app->router()->location(), QStringLiteral("/call/42"));
}

TEST_F(ClientAppStateTest, UpdateSetupPromptIsPushedForAReturningUserOnly)
{
    ClientAppState::setUpdateSetupHandledReader([] { return false; });
    auto first = make({true, true, true, false});
    first->afterFirstFrame();
    EXPECT_EQ(first->router()->location(), QStringLiteral("/welcome"));

    session.savedUser = false;
    auto stranger = make({false, false, false, false});
    stranger->afterFirstFrame();
    EXPECT_EQ(stranger->router()->location(), QStringLiteral("/login"));

    session.savedUser = true;
    auto returning = make({false, true, true, false});
    returning->afterFirstFrame();
    EXPECT_EQ(returning->router()->location(), QStringLiteral("/updates/setup"));
    advance(1000); // let the restores finish
}
