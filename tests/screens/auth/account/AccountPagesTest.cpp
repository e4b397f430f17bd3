// SPDX-License-Identifier: GPL-3.0-or-later
// The signed-in devices and sessions, the forgotten and the changed password, against the fake
// server; the devices screen is the real QML page.
#include "../LoginTestSupport.h"
#include "QmlHarness.h"
#include "core/Clock.h"
#include "screens/auth/account/PasswordPages.h"
#include "screens/auth/account/SessionDevicesState.h"
#include "services/api/info/SignInCalls.h"
#include "services/api/session/SecureCredentials.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/AppFonts.h"

#include <QQuickWindow>
#include <QRawFont>

using namespace pm;
using namespace pm::test;

namespace {

// Runs the account screens' logic against the fake server, partly through the real devices page
// and partly on the state objects alone. A test signs in, writes sessions or devices straight into
// the server's tables, acts, and then compares the snackbar, the recorded request bodies and the
// server's state. The snackbar, the sign-in state and the clock are shared by the whole process,
// so the fixture resets the message before a test and the clock after it. This root item gives the
// pages a router view together with the snackbar and alert layers that the tests read and click.
const QByteArray kRootQml = R"(
import QtQuick
import Pellmar
Item {
    id: root
    width: 900; height: 700
    required property AppRouter appRouter
    SnackbarHost {
        anchors.fill: parent
        RouterView { anchors.fill: parent; router: root.appRouter }
        AlertLayer {}
    }
})";

// Adds a router and a QML view to the login fixture. Tests that only need a state object never
// call load() and pass it the router themselves.
class AccountPagesTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        // The environment is a function, so the router can ask for the current session again
        // instead of keeping the one from before the sign-in.
        appRouter = std::make_unique<router::AppRouter>(false, false, [] { return sessionEnvironment(); });
        // The router is the receiver, so Qt drops this connection when TearDown destroys it.
        QObject::connect(&AuthState::instance(), &AuthState::changed, appRouter.get(), &router::AppRouter::refresh);
        // The service outlives a test; an old message could satisfy a wait for the same text.
        SnackbarService::instance().show(QString());
    }
    // The order matters: the QML items hold the router and have to go before it. The clock is
    // reset because a test's FakeClock is local to its body, which has ended by now.
    void TearDown() override
    {
        h.view().setSource(QUrl());
        appRouter.reset();
        Clock::setCurrent(nullptr);
        LoginTest::TearDown();
    }
    /// Signs alice in: with a token unless `legacy`.
    void signIn(bool legacy = false, const QString &password = QStringLiteral("pw-alice"))
    {
        const LoginResult result = *awaitTask(api::login(uid, password, legacy), 20'000);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(result.error);
        UserProfile profile;
        profile.uid = QString::number(uid);
        profile.username = QStringLiteral("alice");
        // An empty optional means that the sign-in was stored; a value would be the error.
        // AuthState only holds the session after this step, so currentToken() is of use from here
        // on.
        ASSERT_EQ(
            *awaitTask(AuthState::instance().commitSignIn(selectedBaseUrl(), result, profile, uid, password), 20'000),
            std::nullopt);
    }
    QString currentToken() const { return AuthState::instance().token().value_or(QString()); }
    // Gives a reference into the server's own table, so assigning to it changes what the next list
    // request returns. The key is the uid as decimal text, and an entry that does not exist yet is
    // created as null.
    Json &sessionsOf(qint64 who)
    {
        Json &t = server->state().table(QStringLiteral("sessions"));
        // Looking up a text key needs an object, so a table of another kind is replaced first.
        if (!t.is_object())
            t = Json::object();
        return t[std::to_string(who)];
    }
    Json &devicesOf(qint64 who)
    {
        Json &t = server->state().table(QStringLiteral("devices"));
        if (!t.is_object())
            t = Json::object();
        return t[std::to_string(who)];
    }
    // Gives the inner body of the latest request to that path, or a null Json if there was no
    // request or it had no inner body. On a null Json contains() is false but value() throws, so
    // wait for the request before calling value().
    [[nodiscard]] Json lastBody(const char *path) const
    {
        const auto calls = server->requestsTo(QString::fromLatin1(path));
        return calls.isEmpty() || !calls.last().inner ? Json() : *calls.last().inner;
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    // Reports the QML errors and also returns the outcome, since callers need ASSERT_TRUE on it to
    // stop the test.
    bool load()
    {
        const bool ok = h.loadText(kRootQml, {{QStringLiteral("appRouter"), QVariant::fromValue(appRouter.get())}});
        EXPECT_TRUE(ok) << h.errors().toStdString();
        return ok;
    }
    // Polls until the item is shown. After the time limit it records a failure and returns null
    // without ending the test, so callers that use the item assert on it first.
    QQuickItem *visible(const QString &name, int ms = 10'000)
    {
        QQuickItem *item = nullptr;
        // The assignment inside the condition is intended: it keeps the item found by the last
        // poll.
        waitUntil([&] { return (item = h.findVisible(name)) != nullptr; }, ms);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }
    /// Clicks once the window has settled: a reload or a tab switch may still move the item.
    void tap(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(h.waitSettled());
        h.click(item);
    }
    // Waits for the item to appear first, whereas the overload above needs an item that was
    // already found.
    void tap(const QString &name) { tap(visible(name)); }
    /// The row's child with that name (its rename or remove button).
    QQuickItem *inRow(const QString &row, const char *child)
    {
        // Only the row has to be visible. The child is found even when hidden or disabled, which
        // lets tests check those two properties on it.
        QQuickItem *r = visible(row);
        return r ? r->findChild<QQuickItem *>(QString::fromLatin1(child)) : nullptr;
    }
    // Call it after signIn(), because the first session is recognised as the current one by its
    // token. The second session has a jti but neither a session_id nor a device_id, which leads
    // the rename and remove tests down their other paths.
    void seedTwoSessions()
    {
        sessionsOf(uid) = Json::array(
            {{{"session_id", "s-here"},
              {"token", currentToken().toStdString()},
              {"ua", "Pellmar Client"},
              {"platform", 3},
              {"device_id", "dev-1"},
              {"issued_at", 0},
              {"last_seen_at", 0}},
             {{"jti", "j-other"}, {"ua", "Mozilla/5.0 (Windows NT 10.0)"}, {"ip", "10.0.0.2"}}});
        // The first device has only a device_name and the second only a label, so both sources of
        // a name occur.
        devicesOf(uid) = Json::array({{{"device_id", "dev-1"}, {"device_name", "Desk"}, {"platform", 3}},
                                      {{"device_id", "dev-2"}, {"label", "Old phone"}, {"platform", 4}}});
    }

    std::unique_ptr<router::AppRouter> appRouter;
    QmlHarness h;
};

// --- Platforms ---------------------------------------------------------------------------------

TEST(SessionDevicePlatforms, LabelAndIconRules)
{
    L10n::instance().setActive(&AppLocalizationsEn::instance());
    using namespace session_devices;
    // Label and icon are worked out separately. Platform 6 gives "Web" although the agent says
    // Windows, so a known number goes first. Platform 9 is not known: the label "Linux" comes from
    // the agent while the icon stays generic. An iPhone browser gets the label "iOS" but the web
    // icon.
    const struct {
        qint64 platform;
        const char *ua;
        const char *label;
        char16_t icon;
    } cases[] = {
        {6, "Windows NT", "Web", icons::platformWeb},
        {1, "", "Windows", icons::platformWindows},
        {9, "Linux x86_64", "Linux", icons::platformGeneric},
        {0, "MOZILLA/5.0 (WINDOWS NT 10.0)", "Windows", icons::platformWeb},
        {0, "Darwin/21", "Unknown platform", icons::platformMac},
        {0, "Mozilla/5.0 (iPhone)", "iOS", icons::platformWeb},
        {0, "curl/8", "Unknown platform", icons::platformGeneric},
        {0, "Mozilla/5.0", "Web", icons::platformWeb},
        {0, "", "Unknown platform", icons::platformGeneric},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ua);
        EXPECT_EQ(platformLabel(c.platform, QString::fromLatin1(c.ua)), QString::fromLatin1(c.label));
        EXPECT_EQ(platformIcon(c.platform, QString::fromLatin1(c.ua)), int(c.icon));
    }
    // Zero means that no time is known and must not be shown as a date in 1970.
    EXPECT_EQ(absoluteTime(0), QStringLiteral("—"));
}

TEST(SessionDevicePlatforms, TheIconFontHasEveryGlyphThePagesDraw)
{
    // The font has to be registered before it is asked for by name; otherwise Qt would pick a
    // substitute and the glyph checks would look at the wrong font.
    fonts::ensureAppFonts();
    const QRawFont raw = QRawFont::fromFont(QFont(QString::fromLatin1(fonts::kIconFamily)));
    for (char16_t glyph : {icons::platformWindows, icons::platformMac, icons::platformLinux, icons::platformAndroid,
                           icons::platformIos, icons::platformWeb, icons::platformGeneric, icons::mail}) {
        EXPECT_TRUE(raw.supportsCharacter(QChar(glyph))) << std::hex << int(glyph);
    }
}

// --- Devices and sessions ------------------------------------------------------------------------

TEST_F(AccountPagesTest, BothTabsRemoveASessionAndSignOutTheOthers)
{
    signIn();
    seedTwoSessions();
    ASSERT_TRUE(load());
    appRouter->push(QStringLiteral("/session-devices"));
    // Waiting for the second row means that the list has arrived, so the first row can be examined
    // too.
    ASSERT_NE(visible(QStringLiteral("deviceRow_1")), nullptr);
    // The devices tab: the current device is marked and cannot be removed.
    QQuickItem *firstRemove = inRow(QStringLiteral("deviceRow_0"), "removeButton");
    ASSERT_NE(firstRemove, nullptr);
    EXPECT_FALSE(firstRemove->isEnabled());
    EXPECT_TRUE(inRow(QStringLiteral("deviceRow_0"), "currentBadge")->isVisible());
    EXPECT_TRUE(inRow(QStringLiteral("deviceRow_1"), "removeButton")->isEnabled());

    tap(QStringLiteral("sessionsTab"));
    // The same header item is read again after each reload, so the page must update it in place
    // and not create a new one.
    QQuickItem *header = visible(QStringLiteral("sessionsHeader"));

    ASSERT_NE(header, nullptr);
    // The server has no session limit set yet, which is shown as "Unlimited"; with a limit of 5
    // the header further down ends in "/ 5".
    EXPECT_EQ(header->property("text").toString(), QStringLiteral("Logged in 2 / Unlimited"));
    ASSERT_NE(visible(QStringLiteral("signOutOthers")), nullptr);

    // Removing the other session asks first; then it is gone from the server.
    tap(inRow(QStringLiteral("sessionRow_1"), "removeButton"));
    tap(visible(QStringLiteral("alertButton_1"))); // "Remove device"
    // The message appears after the server has answered, so the recorded request can be read
    // straight away.
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("Device removed"); }, 10'000));
    EXPECT_EQ(lastBody("/auth/sessions/revoke").value("session_id", ""), "j-other"); // identified by its jti
    // Absent when users manage their own sessions; it is sent only when acting for somebody else.
    EXPECT_FALSE(lastBody("/auth/sessions/revoke").contains("target_uid"));
    // Reloaded: only this session is left, so there is nothing to sign out.
    ASSERT_TRUE(waitUntil(
        [&] { return header->property("text").toString() == QStringLiteral("Logged in 1 / Unlimited"); }, 10'000));
    ASSERT_NE(visible(QStringLiteral("sessionRow_0")), nullptr);
    // findVisible() looks once and does not wait, so this only means something after the header
    // has shown the reloaded count.
    EXPECT_EQ(h.findVisible(QStringLiteral("signOutOthers")), nullptr);
    EXPECT_FALSE(inRow(QStringLiteral("sessionRow_0"), "removeButton")->isEnabled());

    // "Sign out all other sessions" with a cancelled and then a confirmed alert.
    server->state().table(QStringLiteral("session_limit")) = 5;
    // Added behind the page's back: it learns of this session only through the reload below.
    sessionsOf(uid).push_back({{"session_id", "s-3"}, {"ua", "x"}});
    tap(QStringLiteral("sessionDevicesRetry"));
    ASSERT_TRUE(
        waitUntil([&] { return header->property("text").toString() == QStringLiteral("Logged in 2 / 5"); }, 10'000));
    QQuickItem *signOut = visible(QStringLiteral("signOutOthers"));
    ASSERT_NE(signOut, nullptr);
    ASSERT_TRUE(h.waitSettled()); // laid out again after the reload
    tap(signOut);
    tap(visible(QStringLiteral("alertButton_0"))); // "Cancel"
    // The alert has to be gone before the count is read and before the button under it is tapped
    // again.
    EXPECT_TRUE(waitUntil([&] { return AlertService::instance().openCount() == 0; }));
    EXPECT_EQ(server->count(QStringLiteral("/auth/sessions/revoke_all")), 0);
    tap(signOut);
    tap(visible(QStringLiteral("alertButton_1")));
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("All other sessions signed out"); }, 10'000));
    // Two sessions were stored and one remains. The valid token in the next check shows that the
    // remaining one is the caller's own.
    EXPECT_EQ(sessionsOf(uid).size(), 1u);
    EXPECT_EQ(server->state().tokenState(currentToken()), fake::FakeState::TokenState::Valid);
}

TEST_F(AccountPagesTest, RenamesGoToTheDeviceOrTheSessionAndAnEmptyNameIsSent)
{
    signIn();
    seedTwoSessions();
    ASSERT_TRUE(load());
    appRouter->push(QStringLiteral("/session-devices"));
    ASSERT_NE(visible(QStringLiteral("deviceRow_0")), nullptr);
    tap(QStringLiteral("sessionsTab"));
    // The current session has a device: its name goes to the device.
    tap(inRow(QStringLiteral("sessionRow_0"), "renameButton"));
    // The field starts from the label alone. This device is called "Desk" by its device_name, yet
    // the field is empty.
    QQuickItem *field = visible(QStringLiteral("renameDeviceField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QString()); // the device has no label yet
    EXPECT_EQ(field->property("maximumLength").toInt(), 50);
    h.typeText(field, QStringLiteral("  Work desk "));
    tap(QStringLiteral("renameSave"));
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("Device renamed"); }, 10'000));
    EXPECT_EQ(lastBody("/auth/devices/update_label").value("device_id", ""), "dev-1");
    // The typed name had two spaces before it and one after; it is trimmed before it is sent.
    EXPECT_EQ(lastBody("/auth/devices/update_label").value("label", ""), "Work desk");
    EXPECT_EQ(server->count(QStringLiteral("/auth/sessions/rename")), 0);

    // The other session has no device: it is renamed itself, here to the default name.
    SnackbarService::instance().show(QString());
    // Both dialogs use the same object names, so the first must be gone or the next lookup would
    // find the old field.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("renameDeviceField")) == nullptr; }));
    tap(inRow(QStringLiteral("sessionRow_1"), "renameButton"));
    ASSERT_NE(visible(QStringLiteral("renameDeviceField")), nullptr);
    // Nothing was typed, so an empty label goes out.
    tap(QStringLiteral("renameSave"));
    // The message was cleared above; otherwise the text left by the first rename would end this
    // wait at once.
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("Device renamed"); }, 10'000));
    EXPECT_EQ(lastBody("/auth/sessions/rename").value("session_id", ""), "j-other");
    // The fallback "x" tells a missing label from an empty one: only a label that was really sent
    // as empty gives "".
    EXPECT_EQ(lastBody("/auth/sessions/rename").value("label", "x"), "");

    // Cancelling sends nothing.
    const int renames = server->count(QStringLiteral("/auth/sessions/rename"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("renameDeviceField")) == nullptr; }));
    tap(inRow(QStringLiteral("sessionRow_1"), "renameButton"));
    ASSERT_NE(visible(QStringLiteral("renameCancel")), nullptr);
    tap(QStringLiteral("renameCancel"));
    // Gives a request started by mistake the chance to go out before the count is compared.
    processEvents();
    EXPECT_EQ(server->count(QStringLiteral("/auth/sessions/rename")), renames);
}

TEST_F(AccountPagesTest, AnAdministratorActsForTheTargetUserInEveryRequest)
{
    const qint64 bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    sessionsOf(bob) = Json::array({{{"session_id", "b-1"}, {"ua", "Phone"}}, {{"session_id", "b-2"}}});
    devicesOf(bob) = Json::array({{{"device_id", "bd"}, {"device_name", "Bob's"}}});

    // Not an administrator: the server refuses; its error object reads as empty lists.
    signIn();
    SessionDevicesState refused;
    // The uid and the username are the arguments the page is opened with; the uid becomes
    // target_uid in the requests.
    refused.open({{QStringLiteral("uid"), bob}, {QStringLiteral("username"), QStringLiteral("bob")}});
    ASSERT_TRUE(waitUntil([&] { return !refused.loading(); }, 10'000));
    EXPECT_EQ(refused.sessions()->rowCount(), 0);
    EXPECT_EQ(refused.devices()->rowCount(), 0);
    // The target is named even in the refused request. Had it been left out, the server would have
    // listed the caller's own sessions.
    EXPECT_EQ(lastBody("/auth/sessions/list").value("target_uid", 0), bob);

    // Only the role on the server changes. The sign-in stays the same, so the different outcome
    // comes from the server's check.
    server->state().setRole(uid, QStringLiteral("admin"));
    SessionDevicesState state;
    state.open({{QStringLiteral("uid"), bob}, {QStringLiteral("username"), QStringLiteral("bob")}});
    // Checked before loading ends, since the title is made from the username argument and not from
    // an answer.
    EXPECT_EQ(state.title(), QStringLiteral("Session Devices · bob"));
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, 10'000));
    ASSERT_EQ(state.sessions()->rowCount(), 2);
    EXPECT_EQ(lastBody("/auth/sessions/list").value("target_uid", 0), bob);
    EXPECT_EQ(lastBody("/auth/devices/list").value("target_uid", 0), bob);

    // Renames name the target too, so they never land on the administrator's own devices.
    state.renameFromSession(0);
    // Completes the rename begun by the call before it. Session b-1 has no device_id, so the name
    // goes to the session, just as on the user's own page.
    state.finishRename(QStringLiteral("Bob phone"));
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("Device renamed"); }, 10'000));
    EXPECT_EQ(lastBody("/auth/sessions/rename").value("target_uid", 0), bob);
    EXPECT_EQ(sessionsOf(bob)[0].value("label", ""), "Bob phone");
    state.renameDevice(0);
    state.finishRename(QStringLiteral("Desk"));
    // The snackbar still shows "Device renamed" from the first rename and cannot be waited for
    // again, so the request itself is. Before it arrives the body is null and contains() is false.
    ASSERT_TRUE(waitUntil([&] { return lastBody("/auth/devices/update_label").contains("target_uid"); }, 10'000));
    EXPECT_EQ(devicesOf(bob)[0].value("label", ""), "Desk");
}

TEST_F(AccountPagesTest, AnUnreadableSessionListShowsTheNoticeAndItsRetry)
{
    signIn();
    // An empty array is a valid answer, so the devices tab shows its empty state while only the
    // sessions fail.
    devicesOf(uid) = Json::array();
    // Replaces the server's answer for this path. One expires_at holding a text makes the whole
    // list unreadable, so the notice is shown in place of a partial list.
    server->secretRoute(QStringLiteral("/auth/sessions/list"), [](const fake::SecretCall &) {
        return fake::SecretReply::json({{"sessions", Json::array({{{"session_id", "a"}, {"expires_at", "soon"}}})}});
    });
    ASSERT_TRUE(load());
    appRouter->push(QStringLiteral("/session-devices"));
    ASSERT_NE(visible(QStringLiteral("devicesEmpty")), nullptr);
    tap(QStringLiteral("sessionsTab"));
    ASSERT_NE(visible(QStringLiteral("noJwtNotice")), nullptr);
    // Counted just before the tap, so that exactly one more request can be put down to the retry.
    const int lists = server->count(QStringLiteral("/auth/sessions/list"));
    tap(QStringLiteral("noJwtRetry"));
    EXPECT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/auth/sessions/list")) == lists + 1; }, 10'000));
}

// --- Forgotten password ----------------------------------------------------------------------------

TEST_F(AccountPagesTest, ForgottenPasswordCodeCountdownAndReset)
{
    // The countdown runs on Clock, so the test moves its 60 seconds by hand. The fake has to be
    // set before a code is sent.
    FakeClock clock;
    Clock::setCurrent(&clock);
    server->state().setEmail(uid, QStringLiteral("alice@example.org"));
    appRouter->push(QStringLiteral("/forgot-password"));
    ForgotPasswordState state;
    state.setRouter(appRouter.get());

    state.setProperty("email", QStringLiteral("   "));
    // The form with spaces only is refused before any request. This call cannot be awaited like
    // runSendCode(), so the events are processed before the check.
    state.sendCode();
    processEvents();
    EXPECT_EQ(snackbar(), QStringLiteral("Please enter your email"));
    EXPECT_EQ(server->count(QStringLiteral("/auth/forgot_password")), 0);

    // A refused address starts no countdown.
    state.setProperty("email", QStringLiteral("nobody@example.org"));
    // True only says that the task ended in time. Whether a code was sent shows in the snackbar
    // and the label.
    ASSERT_TRUE(awaitVoid(state.runSendCode(), 10'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to send verification code"));
    EXPECT_EQ(state.sendLabel(), QStringLiteral("Send Code"));
    EXPECT_TRUE(state.canSend());

    state.setProperty("email", QStringLiteral(" alice@example.org "));
    ASSERT_TRUE(awaitVoid(state.runSendCode(), 10'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Verification code sent. Check your email."));
    EXPECT_EQ(lastBody("/auth/forgot_password").value("email", ""), "alice@example.org");
    // One second later the label reads 59, and after another 59 seconds the number disappears. It
    // then says "Resend", not "Send Code", because a code has gone out.
    EXPECT_EQ(state.sendLabel(), QStringLiteral("Resend (60)"));
    EXPECT_FALSE(state.canSend());
    clock.advance(1000);
    EXPECT_EQ(state.sendLabel(), QStringLiteral("Resend (59)"));
    clock.advance(59'000);
    EXPECT_EQ(state.sendLabel(), QStringLiteral("Resend"));
    EXPECT_TRUE(state.canSend());
    EXPECT_FALSE(state.countdownRunning());

    // The checks, then the reset with the mailed code typed with leading zeros.
    state.reset();
    // The error is there as soon as reset() returns, because the field checks run before anything
    // is sent.
    EXPECT_EQ(state.errors().value(QStringLiteral("password")).toString(),
              QStringLiteral("Please enter a new password"));
    state.setProperty("password", QStringLiteral(" new pw "));
    state.setProperty("confirm", QStringLiteral(" new pw "));
    // The passwords now match, so the check gets as far as the code. "12a" is not a number and is
    // reported in the snackbar, not in the errors map.
    state.setProperty("code", QStringLiteral("12a"));
    ASSERT_TRUE(awaitVoid(state.runReset(), 10'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Please enter the verification code"));
    const qint64 code = server->state().table(QStringLiteral("reset_codes"))["alice@example.org"].get<qint64>();
    // With a code of 123456 the text would be "00123456", which has to be sent as the integer
    // 123456.
    state.setProperty("code", QStringLiteral("00") + QString::number(code));
    state.reset();
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("Password reset successfully"); }, 10'000));
    const Json body = lastBody("/auth/reset_password");
    ASSERT_TRUE(body.is_object());
    QStringList keys;
    for (const auto &[k, v] : body.items())
        keys.append(QString::fromStdString(k));
    // The order is checked as well, which works only because Json keeps its keys as they were
    // inserted; sorted keys would put activate_code first.
    EXPECT_EQ(keys.mid(0, 3), (QStringList{"email", "activate_code", "new_pwd"}));
    EXPECT_TRUE(body["activate_code"].is_number_integer());
    EXPECT_EQ(body.value("new_pwd", ""), " new pw "); // passwords go as typed
    // Nobody is signed in here: the address and the code alone identify the account.
    EXPECT_FALSE(body.contains("uid") || body.contains("token") || body.contains("password"));
    EXPECT_EQ(server->state().account(uid)->password, QStringLiteral(" new pw "));
    EXPECT_EQ(appRouter->location(), QStringLiteral("/login"));
}

TEST_F(AccountPagesTest, LeavingTheForgotPageStopsItsCountdown)
{
    FakeClock clock;
    Clock::setCurrent(&clock);
    server->state().setEmail(uid, QStringLiteral("alice@example.org"));
    // Held by pointer so that the test can destroy it in mid-countdown, as leaving the page does.
    auto state = std::make_unique<ForgotPasswordState>();
    state->setProperty("email", QStringLiteral("alice@example.org"));
    ASSERT_TRUE(awaitVoid(state->runSendCode(), 10'000));
    ASSERT_TRUE(state->countdownRunning());
    // Compared with the count after the destruction, so other timers on the clock do not disturb
    // the check.
    const int pending = clock.pendingTimers();
    state.reset();
    EXPECT_LT(clock.pendingTimers(), pending);
    clock.advance(5000); // no tick reaches the gone page
}

// --- Changed password --------------------------------------------------------------------------------

TEST_F(AccountPagesTest, ChangePasswordChecksPopsWhenPushedAndKeepsALegacySessionWorking)
{
    signIn(/*legacy=*/true);
    // A legacy sign-in keeps the password itself, so a change has to replace each stored copy or
    // later requests would be signed with the old one.
    ASSERT_EQ(AuthState::instance().savedPassword(), QStringLiteral("pw-alice"));
    // Gives the pushed page something beneath it, so that success can pop it.
    appRouter->go(QStringLiteral("/"));
    appRouter->push(QStringLiteral("/change-password"));
    ASSERT_TRUE(appRouter->canPop());
    ChangePasswordState state;
    state.setRouter(appRouter.get());

    state.setProperty("current", QStringLiteral("pw-alice"));
    state.setProperty("password", QStringLiteral("next"));
    // The trailing space is deliberate: passwords are compared exactly, without trimming.
    state.setProperty("confirm", QStringLiteral("next "));
    state.submit();
    EXPECT_EQ(state.errors().value(QStringLiteral("confirm")).toString(), QStringLiteral("Passwords do not match"));
    EXPECT_EQ(server->count(QStringLiteral("/auth/change_pwd")), 0);

    state.setProperty("confirm", QStringLiteral("next"));
    ASSERT_TRUE(awaitVoid(state.runSubmit(), 10'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Password changed"));
    EXPECT_NE(appRouter->location(), QStringLiteral("/change-password"));
    EXPECT_EQ(server->state().account(uid)->password, QStringLiteral("next"));
    // The password session signs with the new password, here and after a restart.
    EXPECT_EQ(AuthState::instance().password(), QStringLiteral("next"));
    EXPECT_EQ(AuthState::instance().savedPassword(), QStringLiteral("next"));
    EXPECT_EQ(keychain->items.value(SecureCredentials::kPassword), QStringLiteral("next"));
}

TEST_F(AccountPagesTest, ChangePasswordOpenedByPathStaysAndARefusalSaysSo)
{
    signIn();
    // go() leaves nothing to pop, unlike push() in the test before, so the page has to stay after
    // a success.
    appRouter->go(QStringLiteral("/change-password"));
    ChangePasswordState state;
    state.setRouter(appRouter.get());
    state.setProperty("current", QStringLiteral("wrong"));
    state.setProperty("password", QStringLiteral("x"));
    state.setProperty("confirm", QStringLiteral("x"));
    // The server's answer is a bare word: "False" is read as a refusal and "True" as success.
    server->secretRoute(QStringLiteral("/auth/change_pwd"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("False"); });
    ASSERT_TRUE(awaitVoid(state.runSubmit(), 10'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to change password. Check your current password."));

    // Takes the place of the route above. It answers without looking at the password, so the
    // unchanged form now succeeds.
    server->secretRoute(QStringLiteral("/auth/change_pwd"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("True"); });
    ASSERT_TRUE(awaitVoid(state.runSubmit(), 10'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Password changed"));
    EXPECT_EQ(appRouter->location(), QStringLiteral("/change-password"));
    // A token session keeps its token and stores no password.
    EXPECT_FALSE(currentToken().isEmpty());
    EXPECT_FALSE(keychain->items.contains(SecureCredentials::kPassword));
}

} // namespace
