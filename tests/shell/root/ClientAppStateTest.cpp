// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/root/ClientAppState.h"
#include "AwaitTask.h"
#include "ScriptedSession.h"
#include "TestApp.h"
#include "core/Log.h"
#include "services/forums/ForumPendingService.h"
#include "services/tickets/TicketInboxService.h"
#include "services/update/UpdateSettings.h"
#include "shell/root/SessionServices.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::root;
using pm::test::RecordingServices;
using pm::test::ScriptedSession;

// Checks the client's root state object without a window: a scripted session feeds it facts and
// signals, and the tests read back the overlay, the router location, the emitted signals and the
// recorded service steps. make() joins the fixture's session, recorder and sources to the start-up
// facts a test picks. The usual path is to set the session fields, build the state, call
// afterFirstFrame() and move the test clock by 1000 ms so that a pending restore ends. Assigning a
// session field notifies nobody, so a later change takes effect once the test emits the session's
// signal.
class ClientAppStateTest : public test::AppTest {
protected:
    ScriptedSession session;
    RecordingServices services;
    // True by default, so that the update setup page does not take the place of the page the other
    // tests expect.
    bool updateSetupHandled = true;
    ClientAppState::Sources sources()
    {
        // The lambda reads the flag when it is called, not when the state is built. It captures
        // this, so a state must not outlive the fixture.
        return {.switches = {}, .updateSetupHandled = [this] { return updateSetupHandled; }};
    }
    // The facts are positional flags. In the cases below a true first flag keeps the welcome page,
    // and a true fourth flag makes the alert about reset settings due.
    std::unique_ptr<ClientAppState> make(ClientAppFacts facts)
    {
        auto s = std::make_unique<ClientAppState>(facts, &session, &services, sources());
        return s;
    }
};

TEST_F(ClientAppStateTest, RestoreThenServicesStartInOrderAndStopInOrder)
{
    // The program's own session services: each stand-in logs its step.
    auto steps = [] {
        QStringList out;
        for (const LogEntry &e : Logger::instance().recent()) {
            // The marker is 16 characters long and the ending 8, which are the two numbers used
            // for the cut: "X not built yet; attach skipped" yields "attach".
            const qsizetype at = e.message.indexOf(QStringLiteral(" not built yet; "));
            if (at >= 0 && e.message.endsWith(QStringLiteral(" skipped")))
                out << e.message.mid(at + 16).chopped(8);
        }
        // Emptying the log makes each call return just the steps logged since the previous one.
        Logger::instance().clearRecent();
        return out;
    };
    Logger::instance().clearRecent();
    // This test passes the real session services instead of the recorder, so it can look at the
    // listening state of the singletons and at the order lists.
    auto app = std::make_unique<ClientAppState>(ClientAppFacts{false, true, true, false}, &session, &sessionServices(),
                                                sources());
    app->afterFirstFrame();
    EXPECT_EQ(app->overlay(), QStringLiteral("restoring"));
    EXPECT_EQ(app->overlayTitle(), QStringLiteral("Connecting"));
    EXPECT_TRUE(steps().isEmpty()); // nobody signed in yet
    // The scripted restore sleeps for 1000 ms, so this step ends it and signs the session in.
    advance(1000);
    EXPECT_EQ(app->overlay(), QString());
    EXPECT_TRUE(steps().isEmpty()); // every session service is built
    EXPECT_TRUE(ForumPendingService::instance().isListening());
    EXPECT_TRUE(TicketInboxService::instance().isListening());
    ASSERT_TRUE(test::awaitVoid(session.logout()));
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_FALSE(ForumPendingService::instance().isListening());
    EXPECT_FALSE(TicketInboxService::instance().isListening());
    EXPECT_EQ(app->router()->location(), QStringLiteral("/login"));
    app.reset(); // the window goes: the pollers stop
    EXPECT_TRUE(steps().isEmpty());

    // The built services stand in the same lists, in their places.
    const auto names = [](const std::vector<SessionScoped *> &list) {
        QStringList out;
        for (const SessionScoped *s : list)
            out << s->name();
        return out;
    };
    const SessionServiceOrder &order = sessionServices().order();
    // Compares the entries at index 5, 6 and 7 only; the names before and after them are left
    // open. AppNotificationService attaches ahead of the other two but detaches after them, so one
    // list is not the reverse of the other.
    EXPECT_EQ(names(order.attachOrder).mid(5, 3),
              (QStringList{"AppNotificationService", "NotificationService", "ForumPendingService"}));
    EXPECT_EQ(names(order.detachOrder),
              (QStringList{"NotificationService", "ForumPendingService", "TicketInboxService", "AppNotificationService",
                           "PresenceService", "ChatWsService", "ChatDataService", "BackgroundNotificationBridge",
                           "MediaAddressRule", "DraftStore"}));
    EXPECT_EQ(names(order.closeOrder),
              (QStringList{"NotificationService", "ForumPendingService", "TicketInboxService"}));
}

// The whole step list is compared, so a repeated attach or a missing detach fails as surely as a
// wrong context does.
TEST_F(ClientAppStateTest, EachSessionHandsOnItsOwnContext)
{
    session.isSignedIn = true;
    auto app = make({false, true, false, false});
    app->afterFirstFrame();
    ASSERT_TRUE(test::awaitVoid(session.logout()));
    // Both values change before the signal, because the session builds its context from the
    // current fields whenever it is asked.
    session.uid = 8;
    session.baseUrl = QStringLiteral("https://b.example");
    session.isSignedIn = true;
    emit session.sessionChanged();
    EXPECT_EQ(services.steps, (QStringList{"attach 7 https://a.example", "detach", "attach 8 https://b.example"}));
}

TEST_F(ClientAppStateTest, TheNextAccountStartsOnFreshPageStacks)
{
    using router::AccountBranch;
    using router::ForumBranch;
    session.isSignedIn = true;
    auto app = make({false, true, false, false});
    app->afterFirstFrame();
    router::AppRouter &r = *app->router();
    // The first account leaves a forum post open under the account tab.
    r.go(QStringLiteral("/forum/3/post/9"));
    r.push(QStringLiteral("/stickers"));
    // The push moved the current branch to the account one and left the forum stack with its three
    // pages, so there are stacks in two branches to clear.
    ASSERT_EQ(r.branchStack(ForumBranch).size(), 3);
    ASSERT_EQ(r.currentBranch(), int(AccountBranch));
    ASSERT_TRUE(test::awaitVoid(session.logout()));
    // A branch page was on top: the end of the session alone leads to the sign-in page.
    EXPECT_EQ(r.location(), QStringLiteral("/login"));
    // On the sign-in page no shell branch is current, which the router reports as -1.
    EXPECT_EQ(r.shellBranch(), -1);
    EXPECT_TRUE(r.branchStack(ForumBranch).isEmpty());
    EXPECT_FALSE(r.canPop());

    // The second account signs in on the same state and router, so a page left in any stack would
    // show up when the branches are switched below.
    session.uid = 8;
    session.isSignedIn = true;
    emit session.sessionChanged();
    r.go(QStringLiteral("/"));
    EXPECT_EQ(r.location(), QStringLiteral("/chat"));
    r.switchBranch(ForumBranch);
    EXPECT_EQ(r.location(), QStringLiteral("/forum"));
    EXPECT_FALSE(r.canPop());
    r.switchBranch(AccountBranch);
    EXPECT_EQ(r.location(), QStringLiteral("/account"));
    EXPECT_FALSE(r.canPop());
}

TEST_F(ClientAppStateTest, NetworkFailureOffersRetryAndARetryThatWorksRemovesTheOverlay)
{
    session.restoreSucceeds = false;
    auto app = make({false, true, true, false});
    app->afterFirstFrame();
    advance(1000);
    EXPECT_EQ(app->overlay(), QStringLiteral("failed"));
    EXPECT_EQ(app->overlayText(),
              QStringLiteral("Network connection failed. Please check your network and try again."));
    EXPECT_TRUE(app->retryOffered());
    // The script reads this flag after its sleep, so the value set here decides how the second
    // restore ends.
    session.restoreSucceeds = true;
    app->overlayRetry();
    advance(1000);
    EXPECT_EQ(session.restores, 2);
    EXPECT_EQ(app->overlay(), QString());
    // A single attach: the failed first restore started no services.
    EXPECT_EQ(services.steps, QStringList{QStringLiteral("attach 7 https://a.example")});
}

TEST_F(ClientAppStateTest, DuplicateSessionOffersNoRetryAndOkLeadsToLogin)
{
    session.restoreSucceeds = false;
    // Replaces the default Network reason, for which a retry is offered.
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
    // verifyBeforeRestore() now answers false. The restore counter goes up on entry to a restore,
    // so zero proves that none was even begun.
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
    // Both fields are set before the signal, since the snackbar is expected as soon as the emit
    // returns.
    session.expired = true;
    session.isSignedIn = false;
    emit session.sessionChanged();
    ASSERT_EQ(snack.count(), 1);
    EXPECT_EQ(snack.at(0).at(0).toString(), QStringLiteral("Login session expired, please sign in again"));
    // The state has cleared the flag through the session port, so the same expiry is not reported
    // again.
    EXPECT_FALSE(session.expired);
    EXPECT_EQ(app->router()->location(), QStringLiteral("/login"));
}

TEST_F(ClientAppStateTest, ServerNoteShowsOnceUntilCleared)
{
    auto app = make({false, false, false, false});
    QSignalSpy snack(app.get(), &ClientAppState::snackbarRequested);
    session.note = QStringLiteral("Maintenance at 22:00");
    emit session.changed();
    // A changed text does not bring a second snackbar while the note has not been empty in
    // between. Here three non-empty notes give two snackbars, because the clearing comes before
    // the last one.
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
    // The count is read before the clock moves: the restore begins with the first frame, even
    // though the welcome page is showing.
    EXPECT_EQ(session.restores, 1);
    advance(1000);
    EXPECT_EQ(app->router()->location(), QStringLiteral("/welcome"));
}

// The alert is checked at every change of the state, as each one builds the frame again.
TEST_F(ClientAppStateTest, RepairedAlertWaitsForTheFailureCardToBeLeft)
{
    session.restoreSucceeds = false;
    auto app = make({false, true, true, true});
    QSignalSpy alert(app.get(), &ClientAppState::infoAlertRequested);
    app->afterFirstFrame();
    // Adds no time, so the restore is still in its 1000 ms sleep and the restoring panel is still
    // up.
    advance(0);
    EXPECT_EQ(alert.count(), 0) << "shown over the restoring panel";
    advance(1000);
    ASSERT_EQ(app->overlay(), QStringLiteral("failed"));
    EXPECT_EQ(alert.count(), 0) << "shown over the failure card";
    app->overlayOk();
    advance(0);
    ASSERT_EQ(alert.count(), 1);
    EXPECT_EQ(alert.at(0).at(0).toString(), QStringLiteral("Local settings seem corrupted and have been reset."));
    // Another state change runs the check again; the count must stay at 1 because the alert has
    // been shown already.
    emit session.changed();
    advance(0);
    EXPECT_EQ(alert.count(), 1);
}

TEST_F(ClientAppStateTest, RepairedAlertComesAfterTheFirstFrameWhenNothingIsRestored)
{
    // The two passes reach the same result by different ways: first no saved user with a good key,
    // then a saved user whose key is refused. The session is shared by both passes, so both fields
    // are set anew each time.
    for (const bool refusedKey : {false, true}) {
        session.savedUser = refusedKey;
        session.keyTrusted = !refusedKey;
        auto app = make({false, false, refusedKey, true});
        QSignalSpy alert(app.get(), &ClientAppState::infoAlertRequested);
        app->afterFirstFrame();
        advance(0);
        EXPECT_EQ(alert.count(), 1) << (refusedKey ? "refused key" : "no saved session");
    }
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
    // Set before any state is built; the three cases that follow differ only in their facts and in
    // whether a user is saved.
    updateSetupHandled = false;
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

    // Without an update server there is nothing to ask.
    const update::UpdateSettings withServer = update::UpdateSettings::current();
    update::UpdateSettings withoutServer = withServer;
    withoutServer.serverBaseUrl.clear();
    update::UpdateSettings::setForTests(withoutServer);
    auto unconfigured = make({false, true, true, false});
    unconfigured->afterFirstFrame();
    EXPECT_NE(unconfigured->router()->location(), QStringLiteral("/updates/setup"));
    advance(1000);
    update::UpdateSettings::setForTests(withServer);
}
