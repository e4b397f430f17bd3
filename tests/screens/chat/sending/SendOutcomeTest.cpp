// SPDX-License-Identifier: GPL-3.0-or-later
// Every way a socket send can end, with the chat open, left, or the program started again
// before the answer: the send is always decided, shown as the room holds it, stored so, and the
// server never keeps two copies.
#include "RealtimeTestClient.h"
#include "SendingFixture.h"

namespace pm::test {
namespace {

using Ack = fake::MessageCenter::Ack;

enum class Outcome { acked, refused, httpAfterSilence, silenceAndHttpFails };
enum class Context { chatOpen, chatLeft, restarted };

struct Case {
    const char *name;
    Outcome outcome;
    QString code; // refused: the server's code
    Context context;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

std::vector<Case> allCases()
{
    struct Kind {
        const char *name;
        Outcome outcome;
        QString code;
    };
    const Kind kinds[] = {
        {"Acked", Outcome::acked, {}},
        {"Banned", Outcome::refused, QStringLiteral("banned")},
        {"RateLimited", Outcome::refused, QStringLiteral("rate_limited")},
        {"NotFriends", Outcome::refused, QStringLiteral("not_friends")},
        {"NotGroupMember", Outcome::refused, QStringLiteral("not_group_member")},
        {"TooLong", Outcome::refused, QStringLiteral("message_too_long")},
        {"SilenceThenHttp", Outcome::httpAfterSilence, {}},
        {"SilenceAndHttpFails", Outcome::silenceAndHttpFails, {}},
    };
    const std::pair<const char *, Context> contexts[] = {
        {"ChatOpen", Context::chatOpen}, {"ChatLeft", Context::chatLeft}, {"Restarted", Context::restarted}};
    std::vector<Case> out;
    for (const Kind &k : kinds)
        for (const auto &[where, context] : contexts)
            out.push_back({k.name, k.outcome, k.code, context});
    return out;
}

std::string caseName(const testing::TestParamInfo<Case> &info)
{
    const char *where = info.param.context == Context::chatOpen ? "ChatOpen"
        : info.param.context == Context::chatLeft               ? "ChatLeft"
                                                                : "Restarted";
    return std::string(info.param.name) + "_" + where;
}

class SendOutcomeTest : public SendingTest, public testing::WithParamInterface<Case> {
protected:
    static std::optional<ChatMessage> stored(const QString &room, const QString &clientMid)
    {
        return awaitTask(LocalMessageStore::instance().findMessageByKey(room, QStringLiteral("client:") + clientMid))
            .value_or(std::nullopt);
    }
    /// The program quits and starts again: the chat store loses what it held in memory, its
    /// waits included, and the next session finds only the database.
    void restart()
    {
        data().reset();
        advance(1);
        data().attach(session());
        settleStartup();
    }
    bool waitStored(const QString &clientMid, MessageStatus status)
    {
        return waitUntil(
            [&] {
                const std::optional<ChatMessage> m = stored(room, clientMid);
                return m && m->status() == status;
            },
            20'000);
    }
};

TEST_P(SendOutcomeTest, TheSendEndsDecidedShownAndStoredAlike)
{
    const Case c = GetParam();
    switch (c.outcome) {
    case Outcome::acked: break;
    case Outcome::refused: center().scriptAck(Ack::failed(c.code)); break;
    case Outcome::httpAfterSilence: center().scriptAck({Ack::Kind::drop}); break;
    case Outcome::silenceAndHttpFails:
        center().scriptAck({Ack::Kind::drop});
        center().scriptSendReply(fake::SecretReply::plain("", 500));
        break;
    }
    ChatDetailState *state = &openRoom();
    ASSERT_TRUE(send(*state, QStringLiteral("one message")));
    const QString cm = lastClientMid(room);
    ASSERT_FALSE(cm.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return center().socketArrivals(cm) == 1; }, 20'000));
    const bool answered = c.outcome == Outcome::acked || c.outcome == Outcome::refused;
    if (answered) {
        ASSERT_TRUE(waitStatus(room, cm, c.outcome == Outcome::acked ? MessageStatus::sent : MessageStatus::failed));
    }

    switch (c.context) {
    case Context::chatOpen: break;
    case Context::chatLeft:
        close(*state);
        state = nullptr;
        break;
    case Context::restarted:
        close(*state);
        state = nullptr;
        restart();
        if (!answered) {
            // Its answer cannot come any more: the store has it failed, with the resend offered,
            // before anything else of the room is read again.
            EXPECT_TRUE(waitStored(cm, MessageStatus::failed));
            EXPECT_EQ(stored(room, cm)->ackError(), QStringLiteral("send.network"));
        }
        // The chat opens again; after silence the server's own copy (its socket took the text
        // in) comes with the history and wins.
        state = &openLoaded(room);
        break;
    }
    advance(ChatDetailState::kAckTimeoutMs + 1'000);

    // What the server received: the socket packet once; HTTP only as the one fallback.
    MessageStatus status = MessageStatus::sent;
    std::optional<QString> reason;
    int http = 0;
    switch (c.outcome) {
    case Outcome::acked: break;
    case Outcome::refused:
        status = MessageStatus::failed;
        reason = c.code;
        break;
    case Outcome::httpAfterSilence:
    case Outcome::silenceAndHttpFails:
        if (c.context != Context::restarted) {
            http = 1;
            status = c.outcome == Outcome::httpAfterSilence ? MessageStatus::sent : MessageStatus::failed;
            if (status == MessageStatus::failed)
                reason = QStringLiteral("send.rejected");
        }
        break;
    }
    ASSERT_TRUE(waitStatus(room, cm, status))
        << "status " << int(cached(room, cm) ? cached(room, cm)->status() : MessageStatus::pending);
    ASSERT_TRUE(waitStored(cm, status));
    processEvents();
    EXPECT_EQ(center().socketArrivals(cm), 1);
    EXPECT_EQ(center().httpArrivals(cm), http);
    // The server keeps what its socket took in (a silent ack still stored it), never twice.
    const int serverCopies = c.outcome == Outcome::refused ? 0 : 1;
    EXPECT_EQ(center().storedCount(cm), serverCopies);

    // What the room shows and what the database holds agree.
    const std::optional<ChatMessage> shown = cached(room, cm);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->ackError(), reason);
    EXPECT_EQ(stored(room, cm)->ackError(), reason);
    if (status == MessageStatus::sent) {
        EXPECT_EQ(shown->mid(), center().midOf(uid(), cm));
        EXPECT_EQ(stored(room, cm)->mid(), center().midOf(uid(), cm));
    }

    // The chat (again) on screen: the failed message offers its resend unless the text can
    // never go through, and a resend reuses the client id.
    if (!state) {
        state = &openLoaded(room);
        if (serverCopies == 1) {
            // The history comes with the server's copy, which wins: the message shows as sent.
            ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
            EXPECT_EQ(cached(room, cm)->mid(), center().midOf(uid(), cm));
            EXPECT_EQ(state->failedCount(), 0);
            return;
        }
    }
    const bool resendable = status == MessageStatus::failed && reason != QStringLiteral("message_too_long");
    EXPECT_EQ(state->failedCount(), resendable ? 1 : 0);
    if (!resendable)
        return;
    ASSERT_TRUE(waitUntil([&] { return state->socketAuthenticated(); }, 20'000));
    ASSERT_TRUE(awaitVoid(state->resendMessage(*cached(room, cm)), 20'000));
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
    ASSERT_TRUE(waitStored(cm, MessageStatus::sent));
    EXPECT_EQ(center().socketArrivals(cm), 2);
    EXPECT_EQ(center().storedCount(cm), 1);
    EXPECT_EQ(cached(room, cm)->mid(), center().midOf(uid(), cm));
    EXPECT_EQ(state->failedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SendOutcomeTest, testing::ValuesIn(allCases()), caseName);

class RoomSequenceTest : public SendingTest {
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        // What a sync brings reaches the chat store, as the app wires it.
        QObject::connect(&sync(), &MessageSyncService::syncedMessagesReady, &data(),
                         [](const QString &room, const QList<ChatMessage> &messages) {
                             data().applySyncedMessages(room, messages);
                         });
    }
    /// The /message/sync calls about the room.
    QList<Json> syncCalls()
    {
        QList<Json> out;
        for (const fake::SyncRooms::Call &call : history().calls())
            if (call.inner.value("room_id", std::string()) == room.toStdString())
                out << call.inner;
        return out;
    }
    static int baselines(const QList<Json> &calls)
    {
        return int(std::count_if(calls.cbegin(), calls.cend(), [](const Json &c) {
            return c.value("limit", qint64(0)) == 1 && !c.contains("missing_sequences")
                && !c.contains("missing_sequence_ranges");
        }));
    }
};

TEST_F(RoomSequenceTest, AGapAfterOwnSendsAsksOnlyForWhatIsMissing)
{
    auto bob = std::make_unique<RealtimeTestClient>(fake.server->tcpPort(), false);
    ASSERT_TRUE(bob->signIn(fake.server->publicKeyPem(),
                            RealtimeTestClient::passwordLogin(peer, QStringLiteral("bob-password"))));
    // The room is empty at sign-in: opening it learns that once, and its own sends 1 to 3 count.
    ChatDetailState &state = openRoom();
    ASSERT_TRUE(waitUntil([&] { return sync().lastSeqFor(room).has_value(); }, 20'000));
    EXPECT_EQ(baselines(syncCalls()), 1);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(send(state, QStringLiteral("mine %1").arg(i)));
        ASSERT_TRUE(waitStatus(room, lastClientMid(room), MessageStatus::sent));
        EXPECT_EQ(cached(room, lastClientMid(room))->roomSeq(), i);
    }
    EXPECT_EQ(sync().lastSeqFor(room), 3);

    // Two messages of bob's reach the server but not alice's socket; his next one does.
    const QString conversation = fake::SyncRooms::conversation(uid(), peer);
    for (const char *text : {"four", "five"}) {
        Json m = Json::object();
        m["sender_uid"] = peer;
        m["content"] = text;
        m["content_type"] = "plain";
        advance(10);
        m["send_time"] = double(nowMs()) / 1000; // after alice's texts, as the server's clock goes
        history().addServerMessage(conversation, std::move(m));
    }
    history().clearCalls();
    Json content = Json::object();
    content["plain"] = "six";
    content["send_to"] = userRoomKey(uid()).toStdString();
    content["quote"] = -1;
    bob->send(Json{{"type", "message.plain"}, {"content", content}, {"client_mid", "cb6"}});

    const auto texts = [&] {
        QStringList out;
        for (const ChatMessage &m : data().messagesFor(room))
            out << m.text();
        return out;
    };
    const QStringList all{"mine 1", "mine 2", "mine 3", "four", "five", "six"};
    ASSERT_TRUE(waitUntil([&] { return texts() == all; }, 20'000))
        << texts().join(u',').toStdString() << " calls " << json::dump(Json(syncCalls())).toStdString() << " last "
        << sync().lastSeqFor(room).value_or(-1) << " gaps " << sync().hasPendingGaps(room);
    EXPECT_EQ(sync().lastSeqFor(room), 6);
    // The one gap request names 4 and 5, nothing of alice's own.
    QList<Json> gaps;
    for (const Json &call : syncCalls())
        if (call.contains("missing_sequences") || call.contains("missing_sequence_ranges"))
            gaps << call;
    ASSERT_EQ(gaps.size(), 1) << json::dump(Json(gaps)).toStdString();
    EXPECT_FALSE(gaps[0].contains("missing_sequences"));
    EXPECT_EQ(gaps[0].at("missing_sequence_ranges"), Json::parse(R"([{"start_seq":4,"end_seq":5}])"));
    // Stored as shown.
    const ChatMessageList stored =
        awaitTask(LocalMessageStore::instance().loadMessages(room)).value_or(ChatMessageList{});
    QStringList storedTexts;
    for (const ChatMessage &m : stored)
        storedTexts.prepend(m.text());
    EXPECT_EQ(storedTexts, all);

    // Both sign-in paths prime the rooms again at once: a known room asks nothing, an unknown one
    // asks once.
    history().clearCalls();
    runDetached(data().reloadRoomsAndSync(), QStringLiteral("test.reload"));
    runDetached(data().reloadRoomsAndSync(), QStringLiteral("test.reload"));
    const QString unknown = QStringLiteral("G424242");
    runDetached(sync().establishBaseline(unknown), QStringLiteral("test.baseline"));
    runDetached(sync().establishBaseline(unknown), QStringLiteral("test.baseline"));
    ASSERT_TRUE(waitUntil([&] { return sync().lastSeqFor(unknown).has_value(); }, 20'000));
    processEvents();
    EXPECT_EQ(baselines(syncCalls()), 0);
    const auto calls = history().calls();
    EXPECT_EQ(std::count_if(calls.cbegin(), calls.cend(),
                            [&](const fake::SyncRooms::Call &c) {
                                return c.inner.value("room_id", std::string()) == unknown.toStdString();
                            }),
              1);
}

} // namespace
} // namespace pm::test
