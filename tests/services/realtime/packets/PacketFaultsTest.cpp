// SPDX-License-Identifier: GPL-3.0-or-later
// Live messages while the socket drops and the server restarts, on loopback and the fake clock:
// the server keeps pushing, the client reconnects, reloads the chat list and syncs. Afterwards
// every message is cached and stored exactly once, unread counts are the server's, and bad
// packets in between were skipped with a log line. PM_PACKET_FAULTS sets the number of faults
// (20 by default; the stress run takes 1,000).
#include "LivePacket.h"
#include "SocketFixture.h"
#include "core/JsonType.h"
#include "endpoints/ChatRooms.h"
#include "endpoints/SyncRooms.h"
#include "services/realtime/ChatDataService.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"
#include "shell/root/ServiceWiring.h"

#include <QElapsedTimer>
#include <QHash>

#include <random>

namespace pm::test {
namespace {

const qint64 kPeers[] = {42, 43, 44};

class PacketFaultsTest : public SocketTest {
protected:
    [[nodiscard]] qint64 tokenLifetimeS() const override { return 365LL * 24 * 3600; }
    void SetUp() override
    {
        SocketTest::SetUp();
        auto &store = LocalMessageStore::instance();
        store.setScope(session().baseUrl, uid());
        ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, uid())).value_or(nullptr));
        fake::SyncRooms::of(*fake.server).setClock([] { return nowMs(); });
        publishChatList();
        root::wireChatData(); // what sync brings reaches the chat store
        // The rooms were opened before: they sync.
        for (qint64 peer : kPeers)
            ASSERT_TRUE(awaitVoid(MessageSyncService::instance().enableRoomSync(roomOf(peer))));
        data().attach(session());
        QObject::connect(&socket(), &ChatWsService::packetReceived, &socket(), [this](const ChatWsPacket &p) {
            if (p.data.is_object() && p.data.contains("mid"))
                heard << p.type + QLatin1Char(':') + QString::fromStdString(p.data["mid"].dump());
            else
                heard << p.type;
        });
    }
    static ChatDataService &data() { return ChatDataService::instance(); }
    static QString roomOf(qint64 peer) { return QStringLiteral("U") + QString::number(peer); }

    /// The server's chat list: every room, all its messages unread.
    void publishChatList()
    {
        Json entries = Json::array();
        for (qint64 peer : kPeers) {
            Json e = fake::ChatRooms::directEntry(peer, QStringLiteral("peer %1").arg(peer), sent.value(peer));
            e["last_seq"] = fake::SyncRooms::of(*fake.server).room(roomOf(peer)).currentSeq;
            entries.push_back(e);
        }
        fake::ChatRooms::of(*fake.server).setChatList(uid(), entries);
    }

    /// A message into the server's history, pushed live when the socket is signed in.
    void send(qint64 peer)
    {
        auto &rooms = fake::SyncRooms::of(*fake.server);
        const Json packet = livePacketOf(rooms, roomOf(peer), rooms.addMessage(roomOf(peer), peer));
        rt().push(uid(), packet);
        mids[peer].append(packet["message"]["mid"].get<qint64>());
        ++sent[peer];
        publishChatList();
    }

    void pushBadPackets()
    {
        rt().push(uid(), Json{{"type", "MESSAGE.NEW"}, {"message", Json{{"event", 5}}}});
        rt().push(uid(), Json{{"type", "message.ack"}, {"client_mid", "c1"}, {"mid", "x"}});
        rt().push(uid(),
                  Json{{"type", "MESSAGE.NEW"},
                       {"message", Json{{"event", "message.plain"}, {"sender", "U42"}, {"room_id", "U1/../x"}}}});
    }

    static int skippedLines()
    {
        int skipped = 0;
        for (const LogEntry &e : appLogger().recent())
            skipped += e.message.startsWith(QStringLiteral("ChatDataService skipped")) ? 1 : 0;
        return skipped;
    }

    /// Every message cached once, unread counts the server's.
    [[nodiscard]] bool caughtUp(bool withUnread = false) const
    {
        for (qint64 peer : kPeers) {
            const ChatMessageList list = data().isRoomCached(roomOf(peer)) ? data().messagesFor(roomOf(peer))
                                                                           : ChatMessageList{};
            QList<qint64> got;
            for (const ChatMessage &m : list)
                got << m.mid().value_or(-1);
            if (got != mids.value(peer))
                return false;
            if (!withUnread)
                continue;
            bool listedRight = false;
            for (const ChatRoomSummary &r : data().rooms())
                listedRight = listedRight || (r.key == roomOf(peer) && r.unreadCount == sent.value(peer));
            if (!listedRight)
                return false;
        }
        return true;
    }

    /// Moves the clock and the loop until signed in again and caught up.
    bool settle()
    {
        // Bounded in real time too, so a stuck run fails with its description inside ctest's limit.
        QElapsedTimer real;
        real.start();
        for (int step = 0; step < 2'000 && real.elapsed() < 60'000; ++step) {
            if (socket().isAuthenticated() && caughtUp())
                return true;
            if (socket().isAuthenticated()) {
                // Requests on their way get real time first; then retries and page gaps are due.
                if (!waitUntil([this] { return caughtUp(); }, 300))
                    advance(500);
            } else if (socket().reconnectPending())
                advance(500);
            else if (!waitUntil([] { return socket().isAuthenticated() || socket().reconnectPending(); }, 2'000))
                advance(1'000);
            processEvents();
        }
        return false;
    }

    /// What differs, for the failure message.
    [[nodiscard]] std::string describe() const
    {
        QStringList out{QStringLiteral("signed in: %1").arg(socket().isAuthenticated())};
        for (qint64 peer : kPeers) {
            QStringList got;
            if (data().isRoomCached(roomOf(peer))) {
                for (const ChatMessage &m : data().messagesFor(roomOf(peer)))
                    got << QString::number(m.mid().value_or(-1));
            }
            QStringList want;
            for (qint64 mid : mids.value(peer))
                want << QString::number(mid);
            qint64 unread = -1;
            for (const ChatRoomSummary &r : data().rooms())
                unread = r.key == roomOf(peer) ? r.unreadCount : unread;
            const auto &sync = MessageSyncService::instance();
            out << QStringLiteral("%1 cached [%2] want [%3] unread %4 want %5; synced to %6, %7 syncs running")
                       .arg(roomOf(peer), got.join(u','), want.join(u','))
                       .arg(unread)
                       .arg(sent.value(peer))
                       .arg(sync.lastSeqFor(roomOf(peer)).value_or(-1))
                       .arg(sync.runningSyncs(roomOf(peer)));
        }
        out << QStringLiteral("heard live, newest last: ")
                + heard.mid(std::max<qsizetype>(0, heard.size() - 30)).join(u',');
        const auto &calls = fake::SyncRooms::of(*fake.server).calls();
        for (qsizetype i = std::max<qsizetype>(0, calls.size() - 30); i < calls.size(); ++i) {
            const auto &call = calls[i];
            out << QStringLiteral("sync of %1 at %2 from %3, limit %4")
                       .arg(QString::fromStdString(call.inner.value("room_id", std::string())))
                       .arg(call.atMs)
                       .arg(call.inner.value("last_seq", qint64(-1)))
                       .arg(call.inner.value("limit", qint64(-1)));
        }
        const QList<LogEntry> log = appLogger().recent();
        for (qsizetype i = std::max<qsizetype>(0, log.size() - 25); i < log.size(); ++i)
            out << log[i].message + QLatin1Char(' ') + log[i].error;
        return out.join(u'\n').toStdString();
    }

    QHash<qint64, QList<qint64>> mids;
    QHash<qint64, qint64> sent;
    QStringList heard; // what the socket brought, for the failure message
};

TEST_F(PacketFaultsTest, EveryMessageOnceAndUnreadAsTheServerSaysAfterEveryFault)
{
    const int faults = qEnvironmentVariableIntValue("PM_PACKET_FAULTS") > 0
        ? qEnvironmentVariableIntValue("PM_PACKET_FAULTS")
        : 20;
    std::mt19937 random(20261227);
    ASSERT_TRUE(connectNow());
    // A first message of each room arrives live: the point the rooms sync from.
    for (qint64 peer : kPeers)
        send(peer);
    ASSERT_TRUE(settle()) << describe();
    for (int fault = 0; fault < faults; ++fault) {
        SCOPED_TRACE(fault);
        for (int i = 0; i < 3; ++i)
            send(kPeers[random() % 3]);
        if (fault % 4 == 3)
            ASSERT_TRUE(fake.server->restart());
        else
            rt().dropAll();
        // The server keeps going while the client is away.
        for (int i = 0; i < 2; ++i)
            send(kPeers[random() % 3]);
        ASSERT_TRUE(settle()) << describe();
        if (fault % 5 == 0) {
            // Bad packets between good ones: each skipped with a line, nothing else lost.
            appLogger().clearRecent();
            pushBadPackets();
            send(kPeers[fault % 3]);
            EXPECT_TRUE(waitUntil([] { return skippedLines() == 3; }, 10'000)) << skippedLines();
        }
    }
    ASSERT_TRUE(settle()) << describe();
    // Counts may be off while messages cross a chat-list request; once quiet, a reload agrees.
    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
    EXPECT_TRUE(caughtUp(true)) << describe();
    for (qint64 peer : kPeers) {
        SCOPED_TRACE(peer);
        const auto stored = awaitTask(LocalMessageStore::instance().loadMessages(roomOf(peer), std::nullopt, 100'000));
        ASSERT_TRUE(stored);
        QList<qint64> got;
        for (const ChatMessage &m : *stored)
            got.prepend(m.mid().value_or(-1));
        EXPECT_EQ(got, mids.value(peer));
    }
}

} // namespace
} // namespace pm::test
