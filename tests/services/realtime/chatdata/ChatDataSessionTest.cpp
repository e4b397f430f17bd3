// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatDataFixture.h"
#include "ScriptedSession.h"
#include "services/store/MessageSyncService.h"
#include "shell/root/ClientAppState.h"
#include "shell/root/ServiceWiring.h"
#include "shell/root/SessionServices.h"

using namespace pm;
using test::awaitVoid;
using test::ChatDataTest;

namespace {

// Runs the chat store against the application's session wiring. One test signs in, out and in
// again through the root view and checks what the store drops and what it keeps; the other sends a
// synced batch by signal and looks for it in the database. Setup undoes the base fixture's
// attachment and gives the scripted session uid 7 and the fake server's address, so each test
// decides how the store gets attached.
class ChatDataSessionTest : public ChatDataTest {
protected:
    void SetUp() override
    {
        ChatDataTest::SetUp();
        data().detach(); // the root view attaches it
        session.uid = test::kMe;
        session.baseUrl = base();
    }
    test::ScriptedSession session;
};

} // namespace

TEST_F(ChatDataSessionTest, SignOutThroughTheRootViewEmptiesTheStore)
{
    root::ClientAppState app(root::ClientAppFacts{false, true, true, false}, &session, &root::sessionServices(),
                             {.switches = {}, .updateSetupHandled = [] { return true; }});
    app.afterFirstFrame();
    advance(1000); // the scripted restore
    ASSERT_EQ(data().attachedUid(), test::kMe);

    const QString key = QStringLiteral("U42");
    // From here on the test fills each kind of state that is checked after sign-out, so that an
    // empty result there means it was cleared and not that it was never set.
    ChatRoomSummary row = room(key, 1);
    row.unreadCount = 2;
    data().replaceRoomList({row}, {{key, QStringLiteral("bob"), {}}});
    data().replaceRoomMetas({{key, aliased(QStringLiteral("Bobby"))}});
    const ChatMessageList list{withFile(message("1", 1), QStringLiteral("h"))};
    data().putRoomMessages(key, list);
    data().indexRoomMessages(key, list);
    data().rememberClientMidRoom(QStringLiteral("c1"), key);
    data().cacheProfile(ChatDataService::placeholderProfile(key, QStringLiteral("bob"), QStringLiteral("user"), {}));
    int roomCalls = 0, changes = 0;
    data().addRoomListener(key, [&] { ++roomCalls; });
    data().addListener([&] { ++changes; });
    processEvents();
    changes = 0;
    // Taken before the sign-out for comparison: the generation must grow by some amount, the read
    // state revision by exactly one.
    const qint64 generation = data().sessionGeneration();
    const int revision = data().readStateRevision();
    // The sequence number lives in the sync service, not in the chat store; noting 5 shows that
    // signing out resets that service too.
    MessageSyncService::instance().noteRoomSeq(key, message("2", 2).copyWith({.roomSeq = 5}));
    ASSERT_EQ(MessageSyncService::instance().lastSeqFor(key), 5);

    ASSERT_TRUE(awaitVoid(session.logout()));
    EXPECT_EQ(app.router()->location(), QStringLiteral("/login"));
    EXPECT_EQ(data().attachedUid(), std::nullopt);
    EXPECT_GT(data().sessionGeneration(), generation);
    EXPECT_EQ(data().readStateRevision(), revision + 1);
    EXPECT_TRUE(data().rooms().isEmpty());
    EXPECT_TRUE(data().contacts().isEmpty());
    EXPECT_EQ(data().cachedRoomCount(), 0);
    EXPECT_TRUE(data().roomLru().isEmpty());
    EXPECT_EQ(data().profileCount(), 0);
    EXPECT_EQ(data().roomMeta(key), RoomMeta{});
    EXPECT_EQ(data().roomOfMid(1), std::nullopt);
    EXPECT_TRUE(data().roomsOfFileHash(QStringLiteral("h")).isEmpty());
    EXPECT_EQ(data().roomOfClientMid(QStringLiteral("c1")), std::nullopt);
    EXPECT_FALSE(data().isLoadingRooms());
    EXPECT_EQ(MessageSyncService::instance().lastSeqFor(key), std::nullopt); // sync state goes with it
    // The room is notified directly, so a count of zero means that signing out removed its
    // listener.
    data().notifyRoomListeners(key);
    EXPECT_EQ(roomCalls, 0);
    // The sign-out notice is queued like others and is heard only once the loop runs.
    processEvents();
    EXPECT_EQ(changes, 1); // the general listeners stay, and hear of it

    // The next account starts from an empty store with its own uid.
    session.uid = 8;
    // The session is changed by hand and announced by its signal, which is what makes the root
    // view attach the store for uid 8.
    session.isSignedIn = true;
    emit session.sessionChanged();
    EXPECT_EQ(data().attachedUid(), 8);
    EXPECT_TRUE(data().rooms().isEmpty());
}

TEST_F(ChatDataSessionTest, WhatSyncBringsReachesTheStoreThroughTheWiring)
{
    // No root view exists in this test, so the store is attached directly; the wiring call then
    // connects sync to it.
    data().attach({base(), test::kMe, {}});
    root::wireChatData();
    const QString key = QStringLiteral("U42");
    emit MessageSyncService::instance().syncedMessagesReady(key, {message("7", 7), message("8", 8)});
    // The signal gives nothing to await, so the database is polled until both messages are there.
    EXPECT_TRUE(test::waitUntil([&] { return stored(key).size() == 2; }));
}
