// SPDX-License-Identifier: GPL-3.0-or-later
// The fake server's socket and HTTP side against the signed-in chat store.
#include "LivePacket.h"
#include "PresentedNotifications.h"
#include "SocketFixture.h"
#include "core/JsonType.h"
#include "endpoints/ChatRooms.h"
#include "endpoints/ReadReceiptEndpoints.h"
#include "endpoints/SyncRooms.h"
#include "services/notifications/AppNotificationService.h"
#include "services/realtime/ChatDataService.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"

#include <QMap>

namespace pm::test {
namespace {

class PacketEndToEnd : public SocketTest {
protected:
    void SetUp() override
    {
        SocketTest::SetUp();
        auto &store = LocalMessageStore::instance();
        store.setScope(session().baseUrl, uid());
        ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, uid())).value_or(nullptr));
        data().attach(session());
        PresentedNotifications::watch();
    }
    static ChatDataService &data() { return ChatDataService::instance(); }
    fake::ChatRooms &chats() { return fake::ChatRooms::of(*fake.server); }
    fake::SyncRooms &history() { return fake::SyncRooms::of(*fake.server); }
    static QString roomOf(qint64 peer) { return QStringLiteral("U") + QString::number(peer); }

    /// The server's chat list: each peer's room up to its newest message, with its unread count.
    void publish()
    {
        Json entries = Json::array();
        for (auto it = unreadAt.cbegin(); it != unreadAt.cend(); ++it) {
            Json entry = fake::ChatRooms::directEntry(it.key(), QStringLiteral("peer"), it.value());
            const auto &room = history().room(roomOf(it.key()));
            entry["last_seq"] = room.currentSeq;
            if (!room.messages.empty())
                entry["last_mid"] = room.messages.rbegin()->second["mid"];
            entries.push_back(entry);
        }
        chats().setChatList(uid(), entries);
    }
    /// A message from the peer into the server's history; its packet for the socket.
    Json storeFrom(qint64 peer)
    {
        return livePacketOf(history(), roomOf(peer), history().addMessage(roomOf(peer), peer));
    }
    /// Moves the clock until the socket is signed in again.
    bool reconnect()
    {
        for (int step = 0; step < 200 && !socket().isAuthenticated(); ++step) {
            if (socket().reconnectPending())
                advance(500);
            else
                (void)waitUntil([] { return socket().isAuthenticated() || socket().reconnectPending(); }, 2'000);
        }
        return socket().isAuthenticated();
    }
    /// The chat list is in, and the syncs it started (at least this many requests) have ended.
    bool loadsSettled(qsizetype syncCalls = 0)
    {
        return waitUntil(
            [this, syncCalls] {
                if (data().isLoadingRooms() || data().rooms().size() != unreadAt.size()
                    || history().calls().size() < syncCalls)
                    return false;
                for (auto it = unreadAt.cbegin(); it != unreadAt.cend(); ++it) {
                    if (MessageSyncService::instance().runningSyncs(roomOf(it.key())) > 0)
                        return false;
                }
                return true;
            },
            20'000);
    }
    qint64 unread(qint64 peer) const
    {
        for (const ChatRoomSummary &r : data().rooms()) {
            if (r.key == roomOf(peer))
                return r.unreadCount;
        }
        return -1;
    }
    static bool cached(qint64 peer, const Json &packet)
    {
        const qint64 mid = packet["message"]["mid"].get<qint64>();
        const ChatMessageList list = data().messagesFor(roomOf(peer));
        return std::any_of(list.cbegin(), list.cend(), [mid](const ChatMessage &m) { return m.mid() == mid; });
    }

    QMap<qint64, qint64> unreadAt; // peer -> what the server counts
};

TEST_F(PacketEndToEnd, APushedMessageReachesCacheDatabaseListenerAndNotification)
{
    ASSERT_TRUE(connectNow());
    int calls = 0;
    data().addRoomListener(QStringLiteral("U42"), [&calls] { ++calls; });
    Json message{{"event", "message.plain"},   {"mid", 501},    {"sender", "U42"},
                 {"content", "over the wire"}, {"room_seq", 1}, {"title", "1700000000"}};
    ASSERT_EQ(rt().push(uid(), Json{{"type", "MESSAGE.NEW"}, {"message", message}}), 1);
    ASSERT_TRUE(waitUntil([] { return data().isRoomCached(QStringLiteral("U42")); }, 20'000));
    const ChatMessageList cached = data().messagesFor(QStringLiteral("U42"));
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached.first().text(), QStringLiteral("over the wire"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(PresentedNotifications::list().size(), 1);
    const auto stored = awaitTask(LocalMessageStore::instance().loadMessages(QStringLiteral("U42")));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1);
    EXPECT_EQ(stored->first().mid(), 501);
    EXPECT_EQ(stored->first().text(), QStringLiteral("over the wire"));
}

TEST_F(PacketEndToEnd, ReadReceiptsAreQueriedFromTheServer)
{
    fake::setReadReceipt(*fake.server, QStringLiteral("G5"), 70, Json{{"read_count", 3}});
    fake::setReadReceipt(*fake.server, QStringLiteral("U42"), 71, Json{{"reader_last_seq", 9}, {"hidden", false}});
    ASSERT_TRUE(awaitVoid(data().refreshReadReceipt(QStringLiteral("G5"), 70), 20'000));
    ASSERT_TRUE(awaitVoid(data().refreshReadReceipt(QStringLiteral("U42"), 71), 20'000));
    ASSERT_TRUE(awaitVoid(data().refreshReadReceipt(QStringLiteral("G5"), 72), 20'000)); // success false
    EXPECT_EQ(data().groupReadCounts().value(70), 3);
    EXPECT_FALSE(data().groupReadCounts().contains(72));
    EXPECT_EQ(data().peerReadSeq(QStringLiteral("U42")), 9);
}

TEST_F(PacketEndToEnd, EachReturnToSignedInReloadsTheRoomsAndSyncsThemOnce)
{
    history().addMessages(roomOf(42), 2, 42);
    unreadAt[42] = 2;
    publish();
    // Attached to a socket that is signed in already: the attach's own load, and no other.
    data().detach();
    ASSERT_TRUE(connectNow());
    ASSERT_TRUE(awaitVoid(MessageSyncService::instance().enableRoomSync(roomOf(42))));
    data().attach(session());
    ASSERT_TRUE(loadsSettled(1));
    const qsizetype lists = chats().chatListCalls().size();
    const qsizetype syncs = history().calls().size();

    QList<ChatWsState> seen;
    QObject::connect(&socket(), &ChatWsService::stateChanged, &socket(), [&seen] { seen << socket().state(); });
    rt().dropAll();
    ASSERT_TRUE(waitUntil([] { return socket().reconnectPending(); }, 20'000));
    EXPECT_EQ(chats().chatListCalls().size(), lists); // down: nothing to reload from
    ASSERT_TRUE(reconnect());
    ASSERT_TRUE(loadsSettled(syncs + 1));
    // Down, connecting, connected and signed in: only the last one reloads.
    EXPECT_GE(seen.size(), 3);
    EXPECT_EQ(seen.last(), ChatWsState::authenticated);
    EXPECT_EQ(chats().chatListCalls().size(), lists + 1);
    EXPECT_EQ(history().calls().size(), syncs + 1);
    EXPECT_EQ(history().calls().last().inner.value("room_id", ""), "U42");

    // Signed out, the store no longer follows the socket.
    data().detach();
    rt().dropAll();
    ASSERT_TRUE(waitUntil([] { return socket().reconnectPending(); }, 20'000));
    ASSERT_TRUE(reconnect());
    processEvents();
    EXPECT_EQ(chats().chatListCalls().size(), lists + 1);
    EXPECT_EQ(history().calls().size(), syncs + 1);
}

TEST_F(PacketEndToEnd, AMessageThatArrivesDuringTheChatListRequestIsCountedOnce)
{
    for (qint64 peer : {42, 43}) {
        history().addMessages(roomOf(peer), 2, peer);
        unreadAt[peer] = 2;
    }
    publish();
    ASSERT_TRUE(connectNow());
    ASSERT_TRUE(loadsSettled());
    ASSERT_EQ(unread(42), 2);
    ASSERT_EQ(unread(43), 2);

    // A message for each room comes over the socket while the reply is on its way. The server
    // stored 42's before it worked out the list, so its count holds it; it worked out 43's first.
    Json for42;
    Json for43;
    chats().onChatListRequest([&] {
        if (!for42.is_null())
            return;
        for42 = storeFrom(42);
        unreadAt[42] = 3;
        publish();
        for43 = storeFrom(43);
        rt().push(uid(), for42);
        rt().push(uid(), for43);
    });
    chats().delayChatList(1'000);
    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
    ASSERT_FALSE(for42.is_null());
    // Both came in before the reply: that is the case under test.
    ASSERT_TRUE(cached(42, for42));
    ASSERT_TRUE(cached(43, for43));
    EXPECT_EQ(unread(42), 3);
    EXPECT_EQ(unread(43), 3);
}

} // namespace
} // namespace pm::test
