// SPDX-License-Identifier: GPL-3.0-or-later
// The socket as the program runs it: the real root view over the real session and its services,
// a user signing in on the login screen, then signing out and another account signing in.
#include "FakeRealtime.h"
#include "QmlHarness.h"
#include "screens/auth/LoginTestSupport.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatWsService.h"
#include "shell/root/AuthSessionPort.h"
#include "shell/root/ClientAppState.h"
#include "shell/root/SessionServices.h"

#include <QQuickItem>

using namespace pm;
using namespace pm::test;

namespace {

class SessionSocketTest : public LoginTest {
protected:
    void TearDown() override
    {
        // The view goes first because it uses the state, and the state holds a plain pointer to
        // the port. All three must be gone before the base fixture takes down what they run on.
        h.reset();
        state.reset();
        port.reset();
        LoginTest::TearDown();
    }
    void mount()
    {
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        // The port must exist before the state, which keeps only its raw pointer.
        port = std::make_unique<root::AuthSessionPort>();
        state = std::make_unique<root::ClientAppState>(root::ClientAppFacts{false, false, false, false}, port.get(),
                                                       &root::sessionServices(),
                                                       root::ClientAppState::Sources{{}, [] { return true; }});
        h = std::make_unique<QmlHarness>();
        // If loading fails, this leaves mount() before h->root() is used, but the calling test
        // still goes on.
        ASSERT_TRUE(h->loadUrl(QUrl(QStringLiteral("qrc:/Pellmar/shell/root/RootView.qml")),
                               {{QStringLiteral("appState"), QVariant::fromValue(state.get())}}))
            << h->errors().toStdString();
        port->setDialogContext(h->root());
    }
    QQuickItem *visible(const char *name)
    {
        QQuickItem *item = nullptr;
        // The result of the wait is not needed: the lambda leaves item null on a timeout, and the
        // check below reports that with the name. Callers then receive the null pointer.
        waitUntil([&] { return (item = h->findVisible(QString::fromLatin1(name))) != nullptr; }, 15'000);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    fake::FakeRealtime &rt() { return server->realtime(); }

    // Declared in order of dependence, so that destruction, which runs in reverse, also takes the
    // view before the state and the port.
    std::unique_ptr<root::AuthSessionPort> port;
    std::unique_ptr<root::ClientAppState> state;
    std::unique_ptr<QmlHarness> h;
};

} // namespace

TEST_F(SessionSocketTest, SignInConnectsSignOutDisconnectsAndTheNextAccountGetsOnlyItsOwnPackets)
{
    const qint64 bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    mount();
    QList<QPair<qint64, ChatWsPacket>> emitted; // the session's uid when each packet came
    QObject::connect(&ChatWsService::instance(), &ChatWsService::packetReceived, [&](const ChatWsPacket &p) {
        // The uid must be read as the packet arrives, since reading it at the end would give bob
        // for all of them. With nobody signed in it is -1, which matches neither account.
        emitted.append({AuthState::instance().uid().value_or(-1), p});
    });

    h->typeText(visible("usernameField"), QStringLiteral("alice"));
    h->typeText(visible("passwordField"), QStringLiteral("pw-alice"));
    h->click(QStringLiteral("loginButton"));
    h->click(visible("alertButton_2")); // first contact: "Save Key"
    ASSERT_TRUE(waitUntil([&] { return rt().signedInConnections(uid) == 1; }, 20'000));
    // The server counts the sign-in before its answer has reached the client, so both sides are
    // waited for.
    ASSERT_TRUE(waitUntil([] { return ChatWsService::instance().isAuthenticated(); }));
    ASSERT_EQ(rt().push(uid, Json{{"type", "hello"}}), 1);
    ASSERT_TRUE(waitUntil([&] { return emitted.size() == 1; }));
    EXPECT_EQ(emitted[0].first, uid);

    // A packet on its way while alice signs out never reaches bob's session.
    ASSERT_EQ(rt().push(uid, Json{{"type", "late"}}), 1);
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 20'000));
    ASSERT_TRUE(waitUntil([&] { return rt().openConnections() == 0; }));
    EXPECT_EQ(ChatWsService::instance().state(), ChatWsState::disconnected);
    EXPECT_FALSE(ChatWsService::instance().reconnectPending());

    ASSERT_NE(visible("loginScreen"), nullptr);
    // The sign-in screen offers the last user name again: bob writes over it.
    QQuickItem *name = visible("usernameField");
    ASSERT_EQ(name->property("text").toString(), QStringLiteral("alice"));
    name->setProperty("text", QString());
    h->typeText(name, QStringLiteral("bob"));
    h->typeText(visible("passwordField"), QStringLiteral("pw-bob"));
    h->click(QStringLiteral("loginButton"));
    ASSERT_TRUE(waitUntil([&] { return rt().signedInConnections(bob) == 1; }, 20'000));
    ASSERT_TRUE(waitUntil([] { return ChatWsService::instance().isAuthenticated(); }));
    // The total is checked as well as bob's own count, so a connection left over from alice would
    // show.
    EXPECT_EQ(rt().signedInConnections(), 1);
    EXPECT_EQ(rt().push(uid, Json{{"type", "for-alice"}}), 0);
    ASSERT_EQ(rt().push(bob, Json{{"type", "for-bob"}}), 1);
    // The packet for bob serves as an end mark: once it is in, whatever was sent to this
    // connection before it has been recorded too.
    ASSERT_TRUE(waitUntil([&] { return !emitted.isEmpty() && emitted.last().second.type == "for-bob"; }));
    // Types other than hello and late must have come under bob's uid, and those two under alice's.
    // A packet that arrived between the sessions carries -1 and fails either way.
    for (const auto &[sessionUid, packet] : emitted) {
        if (packet.type != "hello" && packet.type != "late")
            EXPECT_EQ(sessionUid, bob) << packet.type.toStdString();
        else
            EXPECT_EQ(sessionUid, uid) << packet.type.toStdString();
    }
}
