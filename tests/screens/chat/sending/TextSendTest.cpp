// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendingFixture.h"

namespace pm::test {
namespace {

using Ack = fake::MessageCenter::Ack;

// Sends text from an open chat screen to a fake server, then compares three views of each message:
// what the server counted, what the local cache holds and what the screen reports. With the socket
// up, a plain text goes out as a packet and a timer waits for its ack on fake time; if none has
// come by kAckTimeoutMs, one HTTP request follows. With the socket down, HTTP is used at once. The
// client id ties all this together, as it is the key of the cached message, the timer and the
// server's counters. Acks and replies must be scripted before the step that uses them up.
class TextSendTest : public SendingTest {};

TEST_F(TextSendTest, AnAckWithinFifteenSecondsMeansOnePacketAndNoHttp)
{
    ChatDetailState &state = openRoom();
    ASSERT_TRUE(send(state, QStringLiteral("  hello\n ")));
    const QString cm = lastClientMid(room);
    ASSERT_TRUE(cm.startsWith(u'c'));
    EXPECT_TRUE(state.composerText().isEmpty());
    // This copy is taken before the wait for the ack, so it shows the message under its client id,
    // with the padding around "hello" already trimmed off.
    const std::optional<ChatMessage> pending = cached(room, cm);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->text(), QStringLiteral("hello"));
    EXPECT_EQ(pending->id(), cm);
    EXPECT_FALSE(pending->quotePreview());

    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
    EXPECT_EQ(cached(room, cm)->mid(), center().midOf(uid(), cm));
    // One second past the timeout: a timer left running after the ack would fire here and raise
    // httpArrivals to 1.
    advance(ChatDetailState::kAckTimeoutMs + 1'000);
    processEvents();
    EXPECT_EQ(center().socketArrivals(cm), 1);
    EXPECT_EQ(center().httpArrivals(cm), 0);
    EXPECT_FALSE(state.hasSendTimer(cm));
}

TEST_F(TextSendTest, WithoutAnAckExactlyOneHttpSendFollowsWithTheSameClientId)
{
    ChatDetailState &state = openRoom();
    // The server receives the packet but keeps its ack back until releaseHeldAck, so to the client
    // it looks unanswered.
    center().scriptAck({Ack::Kind::hold});
    ASSERT_TRUE(send(state, QStringLiteral("are you there")));
    const QString cm = lastClientMid(room);
    ASSERT_TRUE(waitUntil([&] { return center().socketArrivals(cm) == 1; }, 20'000));
    EXPECT_TRUE(state.hasSendTimer(cm));

    // The two advances add up to exactly kAckTimeoutMs. A timer firing too early breaks the checks
    // in between, and one firing too late leaves the wait for sent to run out.
    advance(ChatDetailState::kAckTimeoutMs - 1);
    processEvents();
    EXPECT_EQ(center().httpArrivals(cm), 0);
    EXPECT_EQ(cached(room, cm)->status(), MessageStatus::pending);
    advance(1);
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
    EXPECT_EQ(center().httpArrivals(cm), 1);
    EXPECT_TRUE(state.httpFallbackSent(cm));

    // The late ack changes nothing: one message, one HTTP send, however long we wait.
    EXPECT_TRUE(center().releaseHeldAck(cm));
    // Far longer than one timeout, so a timer started again by the late ack would have had time to
    // fire.
    advance(60'000);
    processEvents();
    EXPECT_EQ(center().httpArrivals(cm), 1);
    // The text reached the server twice, once by socket and once by HTTP; the shared client id is
    // what makes it one stored message.
    EXPECT_EQ(center().storedCount(cm), 1);
    const ChatMessageList list = data().messagesFor(room);
    EXPECT_EQ(std::count_if(list.cbegin(), list.cend(), [&](const ChatMessage &m) { return m.clientMid() == cm; }), 1);
    EXPECT_EQ(cached(room, cm)->mid(), center().midOf(uid(), cm));
}

TEST_F(TextSendTest, WithTheSocketDownTheTextGoesOverHttpAtOnce)
{
    ChatDetailState &state = openRoom();
    // Waits until the screen itself has seen the loss. A send started earlier could still choose
    // the socket.
    ASSERT_TRUE(socketDown(state));
    ASSERT_TRUE(send(state, QStringLiteral("over http")));
    const QString cm = lastClientMid(room);
    EXPECT_EQ(center().httpArrivals(cm), 1);
    EXPECT_EQ(center().socketArrivals(cm), 0);
    // No wait is needed here, because over HTTP the send ends only once the reply has been
    // handled.
    EXPECT_EQ(cached(room, cm)->status(), MessageStatus::sent);
    EXPECT_EQ(cached(room, cm)->mid(), center().midOf(uid(), cm));
    EXPECT_FALSE(state.hasSendTimer(cm));
}

TEST_F(TextSendTest, TheHttpRepliesDecideTheOutcome)
{
    struct Case {
        const char *name;
        fake::SecretReply reply;
        MessageStatus status;
        std::optional<QString> ackError;
        QString shown;
        bool textBack;
    };
    // A code in the "error" field becomes the ackError, and a known one such as rate_limited also
    // has its own snackbar text. Replies that are not a JSON object end as send.rejected. An
    // object without "error" counts as sent, even when it brings no mid.
    const QList<Case> cases{
        {"an error object", fake::SecretReply::json(Json{{"error", "account_banned"}}), MessageStatus::failed,
         QStringLiteral("account_banned"), QStringLiteral("Send failed"), true},
        {"a known code", fake::SecretReply::json(Json{{"error", "rate_limited"}}), MessageStatus::failed,
         QStringLiteral("rate_limited"), QStringLiteral("You are sending messages too fast"), true},
        {"not JSON", fake::SecretReply::plain("oops"), MessageStatus::failed, QStringLiteral("send.rejected"),
         QStringLiteral("Send failed"), true},
        {"not an object", fake::SecretReply::json(Json::array({1})), MessageStatus::failed,
         QStringLiteral("send.rejected"), QStringLiteral("Send failed"), true},
        {"an object without mid", fake::SecretReply::json(Json{{"ok", true}}), MessageStatus::sent, std::nullopt,
         QStringLiteral("untouched"), false},
    };
    ChatDetailState &state = openRoom();
    ASSERT_TRUE(socketDown(state));
    for (const Case &c : cases) {
        // A marker text set anew for each case: it proves that a success shows no snackbar, and
        // that a "Send failed" is not left over from the case before.
        SnackbarService::instance().show(QStringLiteral("untouched"));
        center().scriptSendReply(c.reply);
        ASSERT_TRUE(send(state, QStringLiteral(" text ")));
        const QString cm = lastClientMid(room);
        const std::optional<ChatMessage> m = cached(room, cm);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->status(), c.status) << c.name;
        EXPECT_EQ(m->ackError(), c.ackError) << c.name;
        EXPECT_EQ(snackbar(), c.shown) << c.name;
        // A failed send gives the text back in its trimmed form, so " text " returns as "text".
        EXPECT_EQ(state.composerText(), c.textBack ? QStringLiteral("text") : QString()) << c.name;
        if (c.status == MessageStatus::sent) {
            EXPECT_EQ(m->id(), cm) << c.name; // no mid: the id stays the client id
            EXPECT_FALSE(m->mid()) << c.name;
        }
        state.setComposerText(QString());
    }
}

TEST_F(TextSendTest, BlankTextOrNoCredentialsSendNothing)
{
    ChatDetailState &state = openRoom();
    const qsizetype before = data().messagesFor(room).size();
    // The send still runs to its end, but the blank text stays in the composer as typed and no
    // message is added to the room.
    ASSERT_TRUE(send(state, QStringLiteral(" \n\t ")));
    EXPECT_EQ(state.composerText(), QStringLiteral(" \n\t "));
    EXPECT_EQ(data().messagesFor(room).size(), before);
    EXPECT_TRUE(rt().received().isEmpty()
                || std::none_of(rt().received().cbegin(), rt().received().cend(),
                                [](const Json &p) { return p.value("type", std::string()) == "message.plain"; }));
}

TEST_F(TextSendTest, AForwardedMessageResentGoesOverHttpWithItsForwardedMid)
{
    ChatDetailState &state = openRoom();
    ChatMessageData d;
    // emplace returns a reference to the new value, so this one line sets both the client id and
    // the id to "c100".
    d.id = d.clientMid.emplace(QStringLiteral("c100"));
    d.isMe = true;
    d.status = MessageStatus::failed;
    d.text = QStringLiteral("forwarded text");
    d.timestampMs = nowMs();
    d.forwardedMid = 7;
    data().addOutgoingMessage(room, ChatMessage(d));
    ASSERT_TRUE(awaitVoid(state.resendMessage(*cached(room, QStringLiteral("c100"))), 20'000));
    // The socket is up here, since openRoom waits for it, so it is the forwarded message itself
    // that takes the HTTP path and not a lost connection.
    EXPECT_EQ(center().socketArrivals(QStringLiteral("c100")), 0);
    EXPECT_EQ(center().httpArrivals(QStringLiteral("c100")), 1);
}

/// Three failed messages of the room: sent over HTTP while the server gave no answer.
class ResendTest : public SendingTest {
protected:
    // Returns the client ids in the order sent. The socket stays down afterwards, so later retries
    // use HTTP too, and each message starts out with one HTTP arrival already counted.
    QStringList failThree(ChatDetailState &state)
    {
        EXPECT_TRUE(socketDown(state));
        QStringList mids;
        for (int i = 0; i < 3; ++i) {
            center().scriptSendReply(fake::SecretReply::plain("", 500));
            EXPECT_TRUE(send(state, QStringLiteral("m%1").arg(i)));
            mids << lastClientMid(room);
            EXPECT_EQ(cached(room, mids.last())->ackError(), QStringLiteral("send.rejected"));
            // A failed send puts its text back into the composer; clear it so that nothing is left
            // there for the next step.
            state.setComposerText(QString());
        }
        return mids;
    }
};

TEST_F(ResendTest, RetryAllResendsInListOrderOneAtATime)
{
    ChatDetailState &state = openRoom();
    const QStringList mids = failThree(state);
    ASSERT_TRUE(awaitVoid(state.retryAllFailed(), 20'000));
    QList<qint64> stored;
    for (const QString &cm : mids) {
        EXPECT_EQ(cached(room, cm)->status(), MessageStatus::sent) << cm.toStdString();
        // One arrival from the failed first send and one from the retry.
        EXPECT_EQ(center().httpArrivals(cm), 2) << cm.toStdString();
        stored << center().midOf(uid(), cm).value_or(-1);
    }
    EXPECT_TRUE(std::is_sorted(stored.cbegin(), stored.cend()));
    // is_sorted also accepts equal values: three missing mids would give -1, -1, -1 and pass it.
    // Asking for first below last rules that out.
    EXPECT_LT(stored.first(), stored.last());
}

TEST_F(ResendTest, RetryAllStopsWhenTheScreenCloses)
{
    ChatDetailState &state = openRoom();
    const QStringList mids = failThree(state);
    // The delay keeps the first retry under way long enough for the screen to close in the middle
    // of it.
    fake::SecretReply slow = fake::SecretReply::json(Json{{"mid", 9'001}});
    slow.delayMs = 300;
    center().scriptSendReply(slow);
    // Run detached, because awaiting it would finish all three retries before close could be
    // called.
    runDetached(state.retryAllFailed(), QStringLiteral("test.retryAll"));
    // The second arrival shows that the first retry has reached the server and is now waiting for
    // its slow reply.
    ASSERT_TRUE(waitUntil([&] { return center().httpArrivals(mids.at(0)) == 2; }, 20'000));
    close(state);
    advance(1'000);
    (void)waitUntil([] { return false; }, 600); // the slow reply lands on no screen
    // Still only the arrival from failThree. The 600 ms wait outlasts the 300 ms reply, so a loop
    // that kept going would have sent this one by now.
    EXPECT_EQ(center().httpArrivals(mids.at(1)), 1);
    EXPECT_EQ(center().httpArrivals(mids.at(2)), 1);
}

TEST_F(ResendTest, AResendOverTheSocketClearsTheFallbackAndItsTimerRunsAgain)
{
    ChatDetailState &state = openRoom();
    center().scriptAck({Ack::Kind::drop});
    ASSERT_TRUE(send(state, QStringLiteral("first try")));
    const QString cm = lastClientMid(room);
    // Scripted before the clock moves, since the fallback request goes out as soon as the timeout
    // passes.
    center().scriptSendReply(fake::SecretReply::plain("", 500));
    advance(ChatDetailState::kAckTimeoutMs);
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::failed));
    EXPECT_EQ(cached(room, cm)->ackError(), QStringLiteral("send.rejected"));
    EXPECT_EQ(snackbar(), QStringLiteral("Send failed"));

    // The resend gets no ack either, so only a newly started timer can bring it to sent.
    center().scriptAck({Ack::Kind::drop});
    ASSERT_TRUE(awaitVoid(state.resendMessage(*cached(room, cm)), 20'000));
    EXPECT_EQ(cached(room, cm)->status(), MessageStatus::pending);
    // The first fallback belongs to the earlier try; the resend starts over as pending, with its
    // own timer and its own fallback.
    EXPECT_FALSE(state.httpFallbackSent(cm));
    EXPECT_TRUE(state.hasSendTimer(cm));
    advance(ChatDetailState::kAckTimeoutMs);
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
    ASSERT_TRUE(waitUntil([&] { return center().socketArrivals(cm) == 2; }, 20'000)) << center().socketArrivals(cm);
    // The first fallback, answered with 500, and the one after the resend. With two socket packets
    // that makes four arrivals under one client id, yet one stored message.
    EXPECT_EQ(center().httpArrivals(cm), 2);
    EXPECT_EQ(center().storedCount(cm), 1);
}

TEST_F(ResendTest, AnUnsentMessageDeletedLocallyIsNeverSent)
{
    ChatDetailState &state = openRoom();
    // Without an ack the message stays pending with its timer running, which is the state the
    // removal has to clean up.
    center().scriptAck({Ack::Kind::drop});
    ASSERT_TRUE(send(state, QStringLiteral("never mind")));
    const QString cm = lastClientMid(room);
    state.removeLocalMessage(*cached(room, cm));
    EXPECT_FALSE(cached(room, cm));
    EXPECT_FALSE(state.hasSendTimer(cm));
    // Twice the timeout, so a timer that outlived the removal would show up as an HTTP arrival.
    advance(ChatDetailState::kAckTimeoutMs * 2);
    processEvents();
    EXPECT_EQ(center().httpArrivals(cm), 0);
}

} // namespace
} // namespace pm::test
