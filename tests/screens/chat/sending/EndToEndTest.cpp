// SPDX-License-Identifier: GPL-3.0-or-later
// A text between alice's client and bob's session over the real socket and the fake server, in
// both directions: each arrives once and its sender gets one acknowledgement.
#include "RealtimeTestClient.h"
#include "SendingFixture.h"
#include "core/Json.h"

namespace pm::test {
namespace {

class EndToEndTest : public SendingTest {
protected:
    /// bob signed in on his own connection, speaking the client's handshake and frames.
    std::unique_ptr<RealtimeTestClient> bobSession()
    {
        auto c = std::make_unique<RealtimeTestClient>(fake.server->tcpPort(), false);
        EXPECT_TRUE(c->signIn(fake.server->publicKeyPem(),
                              RealtimeTestClient::passwordLogin(peer, QStringLiteral("bob-password"))));
        return c;
    }
    static QList<Json> packetsOf(const RealtimeTestClient &c, const char *type)
    {
        QList<Json> out;
        for (const Json &p : c.packets())
            if (p.value("type", "") == type)
                out.append(p);
        return out;
    }
};

TEST_F(EndToEndTest, ATextReachesTheOtherSideOnceWithOneAck)
{
    const std::unique_ptr<RealtimeTestClient> bob = bobSession();
    ChatDetailState &state = openRoom();
    QList<Json> acks; // the acknowledgements alice's socket hands on
    QObject::connect(&socket(), &ChatWsService::packetReceived, &state, [&](const ChatWsPacket &p) {
        if (p.type == QLatin1String("message.ack"))
            acks << p.data;
    });

    ASSERT_TRUE(send(state, QStringLiteral("hello bob")));
    const QString cm = lastClientMid(room);
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
    ASSERT_TRUE(bob->waitFor("MESSAGE.NEW"));
    advance(ChatDetailState::kAckTimeoutMs + 1'000);
    processEvents();
    const QList<Json> arrived = packetsOf(*bob, "MESSAGE.NEW");
    ASSERT_EQ(arrived.size(), 1);
    const std::optional<ChatMessage> atBob = ChatMessage::fromSocketPacket(arrived[0].at("message"), peer, std::nullopt,
                                                                           std::nullopt);
    ASSERT_TRUE(atBob) << json::dump(arrived[0]).toStdString();
    EXPECT_EQ(atBob->text(), QStringLiteral("hello bob"));
    EXPECT_EQ(atBob->senderUid(), uid());
    EXPECT_EQ(atBob->mid(), cached(room, cm)->mid());
    ASSERT_EQ(acks.size(), 1);
    EXPECT_EQ(center().socketArrivals(cm), 1);
    EXPECT_EQ(center().httpArrivals(cm), 0);
    EXPECT_EQ(center().storedCount(cm), 1);

    // bob answers: his text lands in alice's store once, and he gets one acknowledgement.
    Json content = Json::object();
    content["plain"] = "hello alice";
    content["send_to"] = userRoomKey(uid()).toStdString();
    content["quote"] = -1;
    bob->send(Json{{"type", "message.plain"}, {"content", content}, {"client_mid", "c42"}});
    auto fromBob = [&] {
        const ChatMessageList list = data().messagesFor(room);
        return std::count_if(list.cbegin(), list.cend(),
                             [](const ChatMessage &m) { return m.text() == QLatin1String("hello alice"); });
    };
    ASSERT_TRUE(waitUntil([&] { return fromBob() == 1; }, 20'000));
    ASSERT_TRUE(bob->waitFor("message.ack"));
    processEvents();
    EXPECT_EQ(fromBob(), 1);
    EXPECT_EQ(packetsOf(*bob, "message.ack").size(), 1);
    const ChatMessageList list = data().messagesFor(room);
    const auto received = std::find_if(list.cbegin(), list.cend(),
                                       [](const ChatMessage &m) { return m.text() == QLatin1String("hello alice"); });
    EXPECT_FALSE(received->isMe());
    EXPECT_EQ(received->senderUid(), peer);
    EXPECT_EQ(received->mid(), center().midOf(peer, QStringLiteral("c42")));
}

} // namespace
} // namespace pm::test
