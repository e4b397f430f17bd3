// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendingFixture.h"

#include <QRandomGenerator>

namespace pm::test {
namespace {

using Ack = fake::MessageCenter::Ack;

class SendReliabilityTest : public SendingTest {
protected:
    // Hours of fake time: one token for the whole run.
    [[nodiscard]] qint64 tokenLifetimeS() const override { return 10 * 24 * 3600; }
};

// Sends with acks that come at once, late (around the 15 s mark), never, or as a closed socket.
TEST_F(SendReliabilityTest, EachMessageArrivesAtMostOncePerPathAndEndsSentOnce)
{
    const int runs = qEnvironmentVariableIntValue("PM_SENDING_RUNS") > 0
        ? qEnvironmentVariableIntValue("PM_SENDING_RUNS")
        : 60;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    ChatDetailState &state = openRoom();
    QStringList mids;
    QHash<QString, qint64> lateAt; // client id -> fake time its held ack goes
    // A fallback's request takes real time: fake time jumping past its timeout would fail it,
    // which no user ever sees.
    auto fallbacksAnswered = [&] {
        return waitUntil(
            [&] {
                return std::none_of(mids.cbegin(), mids.cend(), [&](const QString &cm) {
                    const std::optional<ChatMessage> m = cached(room, cm);
                    return state.httpFallbackSent(cm) && m && m->status() == MessageStatus::pending;
                });
            },
            20'000);
    };
    for (int i = 0; i < runs; ++i) {
        const int pick = random.bounded(10);
        if (pick < 4)
            center().scriptAck({Ack::Kind::ack});
        else if (pick < 7)
            center().scriptAck({Ack::Kind::hold});
        else if (pick < 9)
            center().scriptAck({Ack::Kind::drop});
        else
            center().scriptAck({Ack::Kind::close});
        ASSERT_TRUE(send(state, QStringLiteral("message %1").arg(i)));
        const QString cm = lastClientMid(room);
        ASSERT_FALSE(mids.contains(cm));
        mids << cm;
        if (pick >= 4 && pick < 7)
            lateAt.insert(cm, nowMs() + ChatDetailState::kAckTimeoutMs - 2'000 + random.bounded(4'000));
        // Time moves on by up to 6 s; late acks due by then go.
        const qint64 step = random.bounded(6'000);
        advance(step);
        ASSERT_TRUE(fallbacksAnswered());
        for (auto it = lateAt.begin(); it != lateAt.end();) {
            if (it.value() <= nowMs()) {
                center().releaseHeldAck(it.key());
                it = lateAt.erase(it);
            } else {
                ++it;
            }
        }
        processEvents();
        if (!socket().isAuthenticated()) {
            // The reconnect after a close.
            advance(1'000);
            (void)waitUntil([] { return socket().isAuthenticated(); }, 5'000);
            ASSERT_TRUE(fallbacksAnswered());
        }
    }
    // Everything left settles: the remaining acks, the timers and their HTTP sends.
    center().releaseHeldAcks();
    for (int i = 0; i < 4; ++i) {
        advance(ChatDetailState::kAckTimeoutMs);
        ASSERT_TRUE(fallbacksAnswered());
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(mids.cbegin(), mids.cend(), [&](const QString &cm) {
                const std::optional<ChatMessage> m = cached(room, cm);
                return m && m->status() == MessageStatus::sent;
            });
        },
        60'000));
    const ChatMessageList shown = state.roomMessages();
    for (const QString &cm : std::as_const(mids)) {
        const std::optional<ChatMessage> m = cached(room, cm);
        ASSERT_TRUE(m) << cm.toStdString();
        EXPECT_EQ(m->status(), MessageStatus::sent)
            << cm.toStdString() << " " << m->ackError().value_or("-").toStdString() << " socket "
            << center().socketArrivals(cm) << " http " << center().httpArrivals(cm) << " timer "
            << state.hasSendTimer(cm) << " fallback " << state.httpFallbackSent(cm);
        EXPECT_LE(center().socketArrivals(cm), 1) << cm.toStdString();
        EXPECT_LE(center().httpArrivals(cm), 1) << cm.toStdString();
        EXPECT_EQ(center().storedCount(cm), 1) << cm.toStdString();
        const auto copies = std::count_if(shown.cbegin(), shown.cend(),
                                          [&](const ChatMessage &m) { return m.clientMid() == cm; });
        EXPECT_EQ(copies, 1) << cm.toStdString();
        EXPECT_EQ(cached(room, cm)->mid(), center().midOf(uid(), cm)) << cm.toStdString();
    }
}

} // namespace
} // namespace pm::test
