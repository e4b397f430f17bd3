// SPDX-License-Identifier: GPL-3.0-or-later
// The socket against a server that keeps failing: drops, half-open links, half-closes, clean
// closes and restarts, with bad frames in between, on loopback and the fake clock. After every
// fault the client must end signed in again, with one socket, within the reconnect limit, and
// every packet pushed to a signed-in socket must reach the stream exactly once.
// PM_REALTIME_FAULTS sets the number of faults (100 by default; the stress run takes 1,000).
#include "../SocketFixture.h"

#include <QSet>

#include <deque>
#include <random>

using namespace pm;
using namespace pm::test;

namespace {

enum class Fault { drop, freeze, halfClose, close, restart };

class SocketFaultsTest : public SocketTest {
protected:
    // The run spans many fake hours; token renewals (and a server restart in the middle of one)
    // are the session's business, not the socket's.
    [[nodiscard]] qint64 tokenLifetimeS() const override { return 365LL * 24 * 3600; }
    void SetUp() override
    {
        SocketTest::SetUp();
        QObject::connect(&socket(), &ChatWsService::packetReceived, [this](const ChatWsPacket &p) {
            if (p.type == QLatin1String("seq"))
                seen.append(p.data.value("n", -1));
        });
        QObject::connect(&socket(), &ChatWsService::stateChanged, [this] {
            if (socket().state() == ChatWsState::connecting)
                connects.push_back(clock().elapsedMs());
        });
        QObject::connect(&rt(), &fake::FakeRealtime::signedIn, [this](int connection, qint64) {
            for (int other : rt().connections()) {
                if (other != connection && !dead.contains(other) && rt().signedInUid(other))
                    ++twoAtOnce;
            }
        });
    }

    /// Drives the clock and the loop until the client is signed in on a connection newer than
    /// `after`; false when it never gets there.
    bool recover(int after)
    {
        for (int step = 0; step < 1'000; ++step) {
            const int c = newest();
            if (socket().isAuthenticated() && c > after && rt().signedInUid(c) == uid())
                return true;
            if (socket().state() == ChatWsState::authenticated) {
                advance(10'000); // a link that looks alive: the heartbeat judges it
                waitUntil([] { return socket().state() != ChatWsState::authenticated; }, 20);
            } else if (socket().reconnectPending()) {
                advance(100);
            } else {
                // A connect on its way: the real sockets get time first, then the clock moves
                // on, as it would while a request hangs.
                const bool moved = waitUntil([] { return socket().isAuthenticated() || socket().reconnectPending(); },
                                             2'000);
                if (!moved)
                    advance(1'000);
            }
        }
        return false;
    }

    /// A half-open link is told from a quiet server only once it has answered a ping: the
    /// next heartbeat has to have come back before the link freezes.
    void pingAnswered()
    {
        while (socket().pongCount() == 0 && socket().controlPongCount() == 0) {
            const int before = rt().received().size();
            advance(realtime::kHeartbeatMs);
            ASSERT_TRUE(waitUntil([&] { return rt().received().size() > before; }));
            waitUntil([] { return socket().pongCount() > 0 || socket().controlPongCount() > 0; }, 2'000);
        }
    }

    void inject(Fault fault)
    {
        const QList<int> before = rt().connections();
        switch (fault) {
        case Fault::drop: rt().dropAll(); break;
        case Fault::freeze: rt().freezeAll(); break;
        case Fault::halfClose: rt().halfCloseAll(); break;
        case Fault::close: rt().closeAll(); break;
        case Fault::restart: ASSERT_TRUE(fake.server->restart()); break;
        }
        for (int c : before)
            dead.insert(c);
    }

    /// Pushes numbered packets to the signed-in socket and waits until they were all emitted.
    void pushBatch(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (rt().push(uid(), Json{{"type", "seq"}, {"n", next}}) == 1)
                pushed.append(next);
            ++next;
        }
        ASSERT_TRUE(waitUntil([&] { return seen.size() >= pushed.size(); }, 10'000));
    }

    /// Bad frames of every kind on the live connection, each a sign of life and nothing more.
    void badFrames(std::mt19937 &random)
    {
        const int c = newest();
        const std::optional<QByteArray> key = rt().sessionKey(c);
        ASSERT_TRUE(key.has_value());
        const QByteArray iv(16, '\x07');
        QByteArray cipher = fake::aes256CbcEncrypt(R"({"type":"seq","n":-1})", *key, iv);
        cipher[cipher.size() - 1] = char(cipher.back() ^ 0x21);
        QByteArray garbage(1 << 20, Qt::Uninitialized);
        for (char &b : garbage)
            b = char(random());
        const qint64 before = *socket().lastInboundAt();
        advance(1'000);
        const QList<std::function<bool()>> frames = {
            [&] { return rt().pushRawText(c, R"({"iv":"AAAAAAAAAAAAAAAAAAAAAA==","content":"@@not base64@@"})"); },
            [&] {
                return rt().pushRawText(c,
                                        "{\"iv\":\"" + iv.toBase64() + "\",\"content\":\"" + cipher.toBase64() + "\"}");
            },
            [&] { return rt().pushEncrypted(c, "{\"type\":\"seq\",\"n\":\"\xc3\x28\"}"); },
            [&] { return rt().pushEncrypted(c, R"([{"type":"seq","n":-1}])"); },
            [&] { return rt().pushEncrypted(c, R"({"type":7,"n":-1})"); },
            [&] { return rt().pushBinary(c, garbage); },
            [&] { return rt().pushRawText(c, garbage.toBase64()); },
        };
        for (const auto &send : frames)
            ASSERT_TRUE(send());
        pushBatch(1); // arrives behind them
        EXPECT_GT(*socket().lastInboundAt(), before);
        EXPECT_TRUE(socket().isAuthenticated());
    }

    QList<qint64> seen;
    QList<qint64> pushed;
    qint64 next = 0;
    std::vector<qint64> connects;
    QSet<int> dead;
    int twoAtOnce = 0;
};

} // namespace

TEST_F(SocketFaultsTest, EndsSignedInAfterEveryFaultWithOneSocketAndEveryPacketOnce)
{
    const int faults = qEnvironmentVariableIsSet("PM_REALTIME_FAULTS")
        ? qEnvironmentVariableIntValue("PM_REALTIME_FAULTS")
        : 100;
    std::mt19937 random(20261227);
    const Fault kinds[] = {Fault::drop, Fault::freeze, Fault::halfClose, Fault::close, Fault::restart};
    socket().attach(session());
    ASSERT_TRUE(recover(0));
    for (int i = 0; i < faults; ++i) {
        SCOPED_TRACE(i);
        pushBatch(3);
        if (i % 10 == 3)
            badFrames(random);
        advance(13'000); // faults no closer than the reconnect limit allows for
        const Fault fault = kinds[random() % std::size(kinds)];
        if (fault == Fault::freeze)
            pingAnswered();
        const int last = newest();
        inject(fault);
        ASSERT_TRUE(recover(last)) << "fault kind " << int(fault);
        ASSERT_EQ(twoAtOnce, 0);
    }
    pushBatch(3);

    EXPECT_EQ(seen, pushed) << "each pushed packet exactly once, in order";
    EXPECT_GE(pushed.size(), qsizetype(faults) * 3);
    // No sliding minute holds more than five connects.
    std::deque<qint64> window;
    int most = 0;
    for (qint64 t : connects) {
        window.push_back(t);
        while (t - window.front() >= 60'000)
            window.pop_front();
        most = std::max(most, int(window.size()));
    }
    EXPECT_LE(most, 5);
    EXPECT_EQ(rt().protocolErrors(), QStringList{});
}
