// SPDX-License-Identifier: GPL-3.0-or-later
// The chat screens end to end on the test display: alice, signed in on the fake server, opens
// bob's room from the chat list beside it and sends a text; bob's own live connection receives
// it, and bob, signed in afterwards in this client, finds it in the same room. The window is kept as light and dark
// screenshots under <build>/screenshots.
#include "ChatDetailFixture.h"
#include "DisplaySession.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "RealtimeTestClient.h"
#include "services/api/info/SignInCalls.h"
#include "services/api/session/AuthState.h"
#include "shell/router/AppRouter.h"

#include <QDir>
#include <QImage>
#include <QQmlContext>

namespace pm::test {
namespace {

// Follows one text from the sender's composer to the peer and checks it in three places: the
// sender's own message list, the peer's live socket and the peer's later session. The test first
// seeds the fake server, then loads contacts, and only then builds the router and the window that
// shows it. switchToBob reuses the same process-wide services for the second account, so the
// window is unloaded and bob's separate client closed before it runs. The display is chosen in
// this initialiser, ahead of the test bodies, and the test stops at once if the result is false.
const bool kFullRendering = useTestDisplay("offscreen", true);

class ChatEndToEndTest : public ChatDetailTest {
protected:
    // The router reads this through a lambda that returns a copy on each call, so changes made
    // here show up at its next read.
    router::RouteEnvironment env;
    std::unique_ptr<router::AppRouter> appRouter;

    void TearDown() override
    {
        // The router's lambda holds this fixture's pointer; it is destroyed before the base
        // fixture takes down its own part.
        appRouter.reset();
        ChatDetailTest::TearDown();
    }
    static QString shot(QmlHarness &h, const char *name)
    {
        const QString dir = buildDir() + QStringLiteral("/screenshots");
        EXPECT_TRUE(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".png");
        // A failed grab is recorded but does not stop here. The path is returned either way, and
        // the caller's isNull check on the loaded image ends the test.
        EXPECT_FALSE(h.grab(path).isEmpty()) << name;
        return path;
    }
    /// bob signs in where alice was: the session, the store and the socket are his from then on.
    void switchToBob(qint64 bob)
    {
        // Alice's connection and loaded data go first; both are attached again below, once the
        // session belongs to bob.
        socket().disconnect();
        data().reset();
        auto &auth = AuthState::instance();
        const auto result = awaitTask(api::login(bob, QStringLiteral("pw-bob-1"), false), 20'000);
        ASSERT_TRUE(result && !result->error);
        UserProfile profile;
        profile.uid = QString::number(bob);
        profile.username = QStringLiteral("bob");
        const auto error = awaitTask(
            auth.commitSignIn(session().baseUrl, *result, profile, bob, QStringLiteral("pw-bob-1")), 20'000);
        // The outer value says whether the task delivered in time, the inner one whether it
        // reported an error. Success is a filled outer value with an empty inner one.
        ASSERT_TRUE(error && !*error);
        auto &store = LocalMessageStore::instance();
        // The scope has to be set before the next line, which takes the server key from it. A
        // missing result becomes null there and fails like a null database.
        store.setScope(session().baseUrl, bob);
        ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, bob)).value_or(nullptr));
        data().attach(session());
        socket().attach(session());
        // Waits for both ends: this client is authenticated, and the server counts exactly one
        // connection for bob, so no other client of his may still be open.
        ASSERT_TRUE(
            waitUntil([&] { return socket().isAuthenticated() && rt().signedInConnections(bob) == 1; }, 20'000));
    }
};

TEST_F(ChatEndToEndTest, ATextSentFromTheChatListsRoomReachesThePeer)
{
    ASSERT_TRUE(kFullRendering) << "PM_TEST_DISPLAY is not set: the end-to-end run needs the test display";
    const qint64 bob = fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob-1"));
    // The room id is built from the peer's uid and reused for the row name and the route: uid 7
    // gives U7, chatListTile_U7 and /chat/U7.
    const QString room = QStringLiteral("U") + QString::number(bob);
    chats().setChatList(uid(),
                        Json::array({fake::ChatRooms::directEntry(bob, QStringLiteral("bob"), 2),
                                     fake::ChatRooms::directEntry(uid() + 1000, QStringLiteral("carol"))}));
    history().addMessages(room, 4, bob);
    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));

    env.session.hasProfile = env.session.hasUid = true;
    appRouter = std::make_unique<router::AppRouter>(false, true, [this] { return env; });
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(1280, 800);
    // Set before loadText, because the QML binds the name appRouter while loading. The engine does
    // not take ownership; the fixture keeps the router alive longer than the local harness.
    h.view().engine()->rootContext()->setContextProperty(QStringLiteral("appRouter"), appRouter.get());
    ASSERT_TRUE(
        h.loadText("import QtQuick\nimport Pellmar\nItem { RouterView { anchors.fill: parent; router: appRouter } }"))
        << h.errors().toStdString();
    appRouter->go(QStringLiteral("/chat"));

    // The chat list beside the empty detail pane; bob's row opens his room next to it.
    QQuickItem *row = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (row = h.findVisible(QStringLiteral("chatListTile_") + room)) != nullptr; }, 20'000));
    ASSERT_NE(h.findVisible(QStringLiteral("chatHomeSplit")), nullptr);
    h.click(row);
    EXPECT_EQ(appRouter->location(), QStringLiteral("/chat/") + room);
    QQuickItem *field = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (field = h.findVisible(QStringLiteral("composerTextArea"))) != nullptr; }, 20'000));
    QQuickItem *screen = h.findVisible(QStringLiteral("chatDetailScreen"));
    ASSERT_NE(screen, nullptr);
    auto *state = screen->property("chatState").value<ChatDetailState *>();
    // The count matches the four messages seeded above. Waiting for the socket too means that
    // typing starts only on an authenticated connection.
    ASSERT_TRUE(waitUntil([&] { return state->roomMessages().size() == 4 && state->socketAuthenticated(); }, 20'000));
    EXPECT_NE(h.findVisible(QStringLiteral("chatHomeColumn")), nullptr) << "the list stays beside the room";

    // bob's second client is signed in on its own socket while alice types.
    RealtimeTestClient bobsClient(fake.server->tcpPort(), false);
    ASSERT_TRUE(bobsClient.signIn(fake.server->publicKeyPem(),
                                  RealtimeTestClient::passwordLogin(bob, QStringLiteral("pw-bob-1"))));

    const QString text = QStringLiteral("hello bob, from the chat screen");
    h.typeText(field, text);
    h.keyClick(Qt::Key_Return);
    // The text being listed is not enough: the wait ends when alice's own message has reached the
    // status sent.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const ChatMessage &m : data().messagesFor(room))
                if (m.isMe() && m.text() == text && m.status() == MessageStatus::sent)
                    return true;
            return false;
        },
        20'000));
    ASSERT_TRUE(bobsClient.waitFor("MESSAGE.NEW"));
    const auto live = [&] {
        for (const Json &p : bobsClient.packets())
            if (p.value("type", "") == "MESSAGE.NEW") {
                // The packet is parsed with bob's uid as the reader, and the sender must be alice.
                // The wait above accepts any MESSAGE.NEW, so text and sender are checked here.
                const std::optional<ChatMessage> m = ChatMessage::fromSocketPacket(p.at("message"), bob, std::nullopt,
                                                                                   std::nullopt);
                if (m && m->text() == text && m->senderUid() == uid())
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(live()) << "bob's live connection got alice's text";
    ASSERT_TRUE(h.waitSettled());
    const QImage light(shot(h, "chat-light"));
    ASSERT_FALSE(light.isNull());
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("theme"), "dark")));
    ASSERT_TRUE(h.waitSettled());
    const QImage dark(shot(h, "chat-dark"));
    ASSERT_FALSE(dark.isNull());
    // Compares one pixel near the top right corner; in an image 1280 wide that is (1260, 20).
    EXPECT_NE(light.pixel(light.width() - 20, 20), dark.pixel(dark.width() - 20, 20)) << "the theme changed";
    // Unloading the source destroys the chat screen before the account changes under it, so the
    // pointers into it, such as state and field, must not be used from here on.
    h.view().setSource(QUrl());
    processEvents();

    // bob, signed in here afterwards, finds alice's text in their room.
    bobsClient.socket.close();
    ASSERT_TRUE(bobsClient.waitClosed());
    // The client's close is seen by the server a little later. Without this wait switchToBob could
    // count two connections instead of one.
    ASSERT_TRUE(waitUntil([&] { return rt().signedInConnections(bob) == 0; }, 20'000));
    switchToBob(bob);
    // A direct room is named after the other person, so the room that alice sees under bob's uid
    // is found by bob under hers.
    const QString aliceRoom = QStringLiteral("U") + QString::number(uid());
    ChatDetailState &bobs = openLoaded(aliceRoom);
    const ChatMessageList seen = bobs.roomMessages();
    const bool arrived = std::any_of(seen.cbegin(), seen.cend(),
                                     [&](const ChatMessage &m) { return m.text() == text && !m.isMe(); });
    EXPECT_TRUE(arrived);
}

} // namespace
} // namespace pm::test
