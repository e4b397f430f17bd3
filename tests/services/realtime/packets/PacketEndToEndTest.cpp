// SPDX-License-Identifier: GPL-3.0-or-later
// The fake server's socket and HTTP side against the signed-in chat store.
#include "SocketFixture.h"
#include "core/Json.h"
#include "endpoints/ReadReceiptEndpoints.h"
#include "services/notifications/AppNotificationService.h"
#include "services/realtime/ChatDataService.h"
#include "services/store/LocalMessageStore.h"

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
        AppNotificationService::instance().clearPresented();
    }
    static ChatDataService &data() { return ChatDataService::instance(); }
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
    EXPECT_EQ(AppNotificationService::instance().presented().size(), 1);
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

} // namespace
} // namespace pm::test
