// SPDX-License-Identifier: GPL-3.0-or-later
// Messages sent over the fake server's realtime socket by bare sessions: stored once, pushed to
// the other members, acknowledged as the test scripts it.
#include "RealtimeTestClient.h"
#include "endpoints/MessageCenter.h"
#include "endpoints/SyncRooms.h"
#include "models/ChatMessage.h"
#include "models/ServerNotification.h"
#include "services/api/ApiTestSupport.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/MessageSendApi.h"

using namespace pm;
using namespace pm::test;
using Ack = fake::MessageCenter::Ack;

namespace {

// Signs bare sessions in to the fake server, sends packets through them and compares the acks and
// pushes they receive with the arrival and storage counts of MessageCenter and the room history of
// SyncRooms. SetUp adds three accounts for each test, so a third session can show that a message
// did not go astray. Tests wait for the packets they expect and, where they count pushes or assert
// that something is absent, call settle() first, because a packet still on its way would otherwise
// be missed.
class MessageSocketTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        Logger::instance().setEchoToStderr(false);
        selectFakeServer();
        alice = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("pw-alice"));
        bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
        carol = server->state().addAccount(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    }
    void TearDown() override
    {
        ApiTest::TearDown();
        // The logger is one instance for the whole process, so the echo is turned on again for the
        // tests that follow.
        Logger::instance().setEchoToStderr(true);
    }

    fake::MessageCenter &center() { return fake::MessageCenter::of(*server); }
    fake::SyncRooms &rooms() { return fake::SyncRooms::of(*server); }

    std::unique_ptr<RealtimeTestClient> session(qint64 uid, const char *password)
    {
        auto c = std::make_unique<RealtimeTestClient>(server->tcpPort(), false);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. After a failed sign-in the session is
        // still handed back.
        EXPECT_TRUE(
            c->signIn(server->publicKeyPem(), RealtimeTestClient::passwordLogin(uid, QString::fromLatin1(password))));
        return c;
    }
    // Nothing is checked here, so a test can build a packet the server must refuse, or alter the
    // returned one before sending it.
    static Json text(const QString &room, const char *body, const char *clientMid, qint64 quote = -1)
    {
        Json content = Json::object();
        content["plain"] = body;
        content["send_to"] = room.toStdString();
        content["quote"] = quote;
        Json packet = Json::object();
        packet["type"] = "message.plain";
        packet["content"] = std::move(content);
        packet["client_mid"] = clientMid;
        return packet;
    }
    // Keeps the order of packets(), so index 0 is the earliest of that type. The result is a copy
    // and must be fetched again after further waiting.
    static QList<Json> ofType(const RealtimeTestClient &c, const char *type)
    {
        QList<Json> out;
        for (const Json &p : c.packets()) {
            if (p.value("type", "") == type)
                out.append(p);
        }
        return out;
    }
    /// Whatever the server sent these sessions before a marker pushed now has arrived.
    void settle(std::initializer_list<RealtimeTestClient *> sessions)
    {
        // Counted before the push, so every call waits for its own marker: a session that has seen
        // one marker waits for the second.
        QList<int> before;
        for (RealtimeTestClient *c : sessions)
            before.append(c->count("marker"));
        // The marker travels over the same connections as acks and pushes, and a stream keeps its
        // order, so what was sent earlier has been read once the marker is there.
        server->realtime().pushToAll(RealtimeTestClient::ofType("marker"));
        int i = 0;
        // A failed ASSERT leaves only settle(), not the test that called it.
        for (RealtimeTestClient *c : sessions)
            ASSERT_TRUE(c->waitFor("marker", before[i++] + 1));
    }

    qint64 alice = 0;
    qint64 bob = 0;
    qint64 carol = 0;
};

} // namespace

TEST_F(MessageSocketTest, ATextFromOneSessionReachesTheOtherWithOneAck)
{
    // Carol signs in only to prove that a chat between two others does not reach her.
    auto a = session(alice, "pw-alice");
    auto b = session(bob, "pw-bob");
    auto c = session(carol, "pw-carol");
    a->send(text(userRoomKey(bob), "hello bob", "c100", 4));
    ASSERT_TRUE(b->waitFor("MESSAGE.NEW"));
    ASSERT_TRUE(a->waitFor("message.ack"));
    settle({a.get(), b.get(), c.get()});

    const QList<Json> acks = ofType(*a, "message.ack");
    ASSERT_EQ(acks.size(), 1);
    // If no mid is known, -1 makes the comparison below fail without reading an empty optional.
    const qint64 mid = center().midOf(alice, QStringLiteral("c100")).value_or(-1);
    // Compares the whole object, so an extra or a missing field fails as well. room_seq is 1
    // because this is the first message of the room.
    EXPECT_EQ(
        acks[0],
        (Json{{"type", "message.ack"}, {"mid", mid}, {"client_mid", "c100"}, {"room_seq", 1}, {"status", "sent"}}));
    EXPECT_EQ(ofType(*a, "MESSAGE.NEW").size(), 0) << "the sender has its own copy";
    EXPECT_EQ(ofType(*c, "MESSAGE.NEW").size(), 0) << "not carol's chat";
    EXPECT_EQ(center().socketArrivals(QStringLiteral("c100")), 1);
    EXPECT_EQ(center().httpArrivals(QStringLiteral("c100")), 0);
    EXPECT_EQ(center().storedCount(QStringLiteral("c100")), 1);

    // Bob's client reads the push as a new message of its room with alice.
    const QList<Json> pushed = ofType(*b, "MESSAGE.NEW");
    ASSERT_EQ(pushed.size(), 1);
    const Json &data = pushed[0].at("message");
    const std::optional<ServerNotification> envelope = ServerNotification::fromMessagePacket(data);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->event, QStringLiteral("message.plain"));
    // The key of a private chat depends on who looks at it: alice sent to bob's key, and bob files
    // the same message under alice's.
    EXPECT_EQ(ChatDataService::incomingRoomKey(*envelope, bob), userRoomKey(alice));
    const std::optional<ChatMessage> message = ChatMessage::fromSocketPacket(data, bob, std::nullopt, std::nullopt);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QStringLiteral("hello bob"));
    EXPECT_EQ(message->mid(), mid);
    EXPECT_EQ(message->roomSeq(), 1);
    EXPECT_EQ(message->senderUid(), alice);
    EXPECT_FALSE(message->isMe());
    EXPECT_EQ(message->quoteMid(), 4);
    // The bound tells milliseconds from seconds: a present-day time in seconds is about 1.7
    // billion, a thousand times too small.
    EXPECT_GT(message->timestampMs(), 1'700'000'000'000);

    // And the history either of them loads holds it once.
    const QString shared = rooms().resolve(userRoomKey(alice), bob);
    // Both views must lead to one shared room, or each side would have its own history.
    EXPECT_EQ(rooms().resolve(userRoomKey(bob), alice), shared);
    EXPECT_EQ(rooms().seqs(shared), QList<qint64>{1});
}

// Three arrivals with one client id, two by socket and one by HTTP, must give one stored message,
// one push and the same mid each time.
TEST_F(MessageSocketTest, ARepeatedClientIdIsAnsweredWithTheFirstMidBySocketAndHttp)
{
    auto a = session(alice, "pw-alice");
    auto b = session(bob, "pw-bob");
    a->send(text(userRoomKey(bob), "once", "c7"));
    a->send(text(userRoomKey(bob), "once", "c7"));
    ASSERT_TRUE(a->waitFor("message.ack", 2));
    const qint64 mid = center().midOf(alice, QStringLiteral("c7")).value_or(-1);
    for (const Json &ack : ofType(*a, "message.ack"))
        EXPECT_EQ(ack.at("mid"), mid);

    // Sent after both socket acks, so the message is already stored and HTTP has a first mid to
    // repeat.
    const api::SendResult http = await(api::sendMessage(alice, QStringLiteral("pw-alice"), QStringLiteral("once"),
                                                        userRoomKey(bob), {.clientMid = QStringLiteral("c7")}),
                                       20'000);
    EXPECT_TRUE(http.isSent());
    EXPECT_EQ(http.mid, mid);
    settle({b.get()});
    EXPECT_EQ(ofType(*b, "MESSAGE.NEW").size(), 1) << "a repeat is not pushed again";
    EXPECT_EQ(center().socketArrivals(QStringLiteral("c7")), 2);
    EXPECT_EQ(center().httpArrivals(QStringLiteral("c7")), 1);
    EXPECT_EQ(center().storedCount(QStringLiteral("c7")), 1);
}

TEST_F(MessageSocketTest, ATextOverTheLengthLimitIsRefusedByBothPaths)
{
    auto a = session(alice, "pw-alice");
    auto b = session(bob, "pw-bob");
    // Tests both sides of the limit: exactly the limit passes, one character more is refused.
    const QString limit = QStringLiteral("x").repeated(fake::MessageCenter::kDefaultMaxMessageLength);
    // The temporary string lives until the end of the full expression, and text() has copied the
    // body into the packet by then.
    a->send(text(userRoomKey(bob), (limit + u'x').toStdString().c_str(), "c-long"));
    a->send(text(userRoomKey(bob), limit.toStdString().c_str(), "c-limit"));
    ASSERT_TRUE(a->waitFor("message.ack", 2));
    const QList<Json> acks = ofType(*a, "message.ack");
    EXPECT_EQ(acks[0].value("status", ""), "failed");
    EXPECT_EQ(acks[0].value("error", ""), "message_too_long");
    EXPECT_EQ(acks[1].value("status", ""), "sent");

    const api::SendResult http = await(api::sendMessage(alice, QStringLiteral("pw-alice"),
                                                        QStringLiteral("word ").repeated(4000), userRoomKey(bob),
                                                        {.clientMid = QStringLiteral("c-http")}),
                                       20'000);
    EXPECT_EQ(http.outcome, api::SendResult::Outcome::refused);
    EXPECT_EQ(http.error, QStringLiteral("message_too_long"));
    settle({b.get()});
    EXPECT_EQ(ofType(*b, "MESSAGE.NEW").size(), 1) << "only the text within the limit";
    EXPECT_EQ(center().storedCount(QStringLiteral("c-long")), 0);
    EXPECT_EQ(center().storedCount(QStringLiteral("c-http")), 0);
}

TEST_F(MessageSocketTest, AcksAreSentHeldDroppedOrFailedAsScripted)
{
    auto a = session(alice, "pw-alice");
    auto b = session(bob, "pw-bob");
    const QString room = userRoomKey(bob);
    // Scripted acks are used up in order, one per message: c1 is held, c2 dropped, c3 failed, and
    // c4 finds no script and is acknowledged normally.
    center().scriptAck({Ack::Kind::hold});
    center().scriptAck({Ack::Kind::drop});
    center().scriptAck(Ack::failed(QStringLiteral("rate_limited")));
    a->send(text(room, "held", "c1"));
    a->send(text(room, "dropped", "c2"));
    a->send(text(room, "refused", "c3"));
    a->send(text(room, "plain", "c4"));
    // Two acks are due out of four messages, the failure for c3 and the normal one for c4.
    ASSERT_TRUE(a->waitFor("message.ack", 2));
    // Alice is settled too, so a wrongly sent ack for c1 or c2 would show up in the count below.
    settle({a.get(), b.get()});

    QList<Json> acks = ofType(*a, "message.ack");
    ASSERT_EQ(acks.size(), 2);
    EXPECT_EQ(acks[0],
              (Json{{"type", "message.ack"}, {"client_mid", "c3"}, {"status", "failed"}, {"error", "rate_limited"}}));
    EXPECT_EQ(acks[1].at("client_mid"), "c4");
    EXPECT_EQ(acks[1].at("status"), "sent");
    EXPECT_EQ(center().heldAcks(), 1);
    // Holding or dropping an ack does not undo the message; only the scripted failure keeps it
    // from being stored and pushed.
    for (const char *id : {"c1", "c2", "c4"})
        EXPECT_EQ(center().storedCount(QString::fromLatin1(id)), 1) << id;
    EXPECT_EQ(center().storedCount(QStringLiteral("c3")), 0);
    EXPECT_EQ(ofType(*b, "MESSAGE.NEW").size(), 3) << "only the refused one stays away";

    EXPECT_FALSE(center().releaseHeldAck(QStringLiteral("c2"))) << "dropped, not held";
    EXPECT_TRUE(center().releaseHeldAck(QStringLiteral("c1")));
    // c1 was the only ack held and has just been released, so nothing is left.
    EXPECT_EQ(center().releaseHeldAcks(), 0);
    ASSERT_TRUE(a->waitFor("message.ack", 3));
    acks = ofType(*a, "message.ack");
    EXPECT_EQ(acks[2].at("client_mid"), "c1");
    EXPECT_EQ(acks[2].at("mid"), center().midOf(alice, QStringLiteral("c1")).value_or(-1));
}

TEST_F(MessageSocketTest, ACloseInsteadOfTheAckKeepsTheMessageAndALateAckFindsNoConnection)
{
    auto a = session(alice, "pw-alice");
    center().scriptAck({Ack::Kind::hold});
    // The first message leaves an ack waiting, and the second closes the connection that ack would
    // have to use.
    center().scriptAck({Ack::Kind::close});
    a->send(text(userRoomKey(bob), "held", "c1"));
    a->send(text(userRoomKey(bob), "then closed", "c2"));
    ASSERT_TRUE(a->waitClosed());
    EXPECT_EQ(ofType(*a, "message.ack").size(), 0);
    EXPECT_EQ(center().storedCount(QStringLiteral("c2")), 1);
    // The client can notice the close before the server has dropped the connection from its count,
    // so the server's side is awaited before the held ack is released.
    ASSERT_TRUE(waitUntil([&] { return server->realtime().openConnections() == 0; }));
    // The result counts delivered acks: c1 is still held, but its connection is gone, so it is 0.
    EXPECT_EQ(center().releaseHeldAcks(), 0);
}

TEST_F(MessageSocketTest, GroupMessagesGoToTheOtherMembersAndNonMembersAreRefused)
{
    // The group is written straight into the state table under "8", and its room key is "G8".
    // Carol is left out of the members on purpose.
    server->state().table(QStringLiteral("groups"))["8"] = {{"creator", alice}, {"members", {alice, bob}}};
    auto a = session(alice, "pw-alice");
    auto b = session(bob, "pw-bob");
    auto c = session(carol, "pw-carol");

    Json file = Json::object();
    file["type"] = "message.file";
    file["content"] = {{"send_to", "G8"}, {"quote", -1}, {"file_hashes", "f00d"}, {"duration_ms", 3200}};
    file["client_mid"] = "c1";
    a->send(file);
    c->send(text(QStringLiteral("G8"), "let me in", "c2"));
    // These waits can stand in any order, since each looks at a different session.
    ASSERT_TRUE(b->waitFor("MESSAGE.NEW"));
    ASSERT_TRUE(c->waitFor("message.ack"));
    ASSERT_TRUE(a->waitFor("message.ack"));
    settle({a.get(), b.get(), c.get()});

    ASSERT_EQ(ofType(*c, "message.ack").size(), 1);
    EXPECT_EQ(ofType(*c, "message.ack").at(0).at("error"), "not_group_member");
    ASSERT_EQ(ofType(*b, "MESSAGE.NEW").size(), 1);
    EXPECT_EQ(ofType(*c, "MESSAGE.NEW").size(), 0);
    EXPECT_EQ(ofType(*a, "MESSAGE.NEW").size(), 0);
    const Json data = ofType(*b, "MESSAGE.NEW").at(0).at("message");
    const std::optional<ServerNotification> envelope = ServerNotification::fromMessagePacket(data);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(ChatDataService::incomingRoomKey(*envelope, bob), QStringLiteral("G8"));
    const std::optional<ChatMessage> message = ChatMessage::fromSocketPacket(data, bob, std::nullopt, std::nullopt);
    ASSERT_TRUE(message);
    ASSERT_TRUE(message->media());
    EXPECT_EQ(message->media()->fileHash, QStringLiteral("f00d"));
    EXPECT_EQ(message->media()->durationMs, 3200);

    // The group's history holds the file message, as the members' sync reads it.
    const Json stored = *rooms().message(QStringLiteral("G8"), 1);
    EXPECT_EQ(stored.at("content_type"), "file");
    EXPECT_EQ(stored.at("file_hash"), "f00d");
    // One sequence number in all: carol's refused text did not enter the history.
    EXPECT_EQ(rooms().seqs(QStringLiteral("G8")).size(), 1);
}

TEST_F(MessageSocketTest, AMalformedPacketGetsAFailedAckAndIsNotStored)
{
    auto a = session(alice, "pw-alice");
    Json bad = text(userRoomKey(bob), "x", "c1");
    // A number where text belongs is a malformed packet, while the empty string below has the
    // right type and gets its own error.
    bad["content"]["plain"] = 5;
    a->send(bad);
    Json empty = text(userRoomKey(bob), "", "c2");
    a->send(empty);
    ASSERT_TRUE(a->waitFor("message.ack", 2));
    const QList<Json> acks = ofType(*a, "message.ack");
    EXPECT_EQ(acks[0].at("error"), "bad_request");
    EXPECT_EQ(acks[1].at("error"), "empty_content");
    // The predicate accepts everything, so this counts the messages of all rooms, not just bob's.
    EXPECT_EQ(rooms().countMessages([](const Json &) { return true; }), 0);
    // Both refusals concern the message and not the connection, so the realtime layer must have
    // recorded no protocol error.
    EXPECT_TRUE(server->realtime().protocolErrors().isEmpty());
}
