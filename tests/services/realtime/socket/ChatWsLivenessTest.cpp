// SPDX-License-Identifier: GPL-3.0-or-later
// Heartbeat, reconnect back-off and the network's coming and going, on the fake clock against
// the fake server's real socket.
#include "SocketFixture.h"

#include <QTcpServer>

using namespace pm;
using namespace pm::test;
using platform::ConnectionKind;

namespace {

class ChatWsLivenessTest : public SocketTest {
protected:
    // The count covers everything in the server's record, so callers compare it with an earlier
    // reading instead of expecting an absolute number. A packet without a type reads as an empty
    // string and is not counted.
    [[nodiscard]] int pingsAtServer()
    {
        int n = 0;
        for (const Json &p : rt().received())
            n += p.value("type", std::string()) == "PING" ? 1 : 0;
        return n;
    }
    /// One heartbeat period; waits until the PING it sent reached the server (when one should).
    void tick(bool pingArrives)
    {
        // The baseline has to be read before the clock moves, because the PING may reach the
        // server as soon as the heartbeat fires.
        const int before = pingsAtServer();
        advance(realtime::kHeartbeatMs);
        // With false nothing is checked, so a PING that arrives anyway does not fail the test. A
        // failed assertion here ends only this helper; the calling test runs on.
        if (pingArrives) {
            ASSERT_TRUE(waitUntil([&] { return pingsAtServer() == before + 1; }));
        }
    }
    void pointAtClosedPort()
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. It must be read while the probe still listens,
        // since serverPort() returns 0 after close(); closing then leaves a port where nobody
        // answers.
        probe.listen(QHostAddress::LocalHost, 0);
        const QString port = QString::number(probe.serverPort());
        probe.close();
        editEntryTo([&](ServerEntry &e) {
            e.autoDetectTcpPort = false;
            e.tcpPort = port;
        });
    }
    // Connect attempts are counted by their log line, so clearing the recent log resets the count
    // and tests compare before and after.
    int connectingLines() { return int(logged(QStringLiteral("ChatWsService connecting to ")).size()); }
};

} // namespace

TEST_F(ChatWsLivenessTest, APingingServerThatFallsSilentIsDroppedAtTheFirstTickPast110Seconds)
{
    ASSERT_TRUE(connectNow());
    tick(true);
    // The PONG has to be in before the freeze. Silence from a server that has answered leads to a
    // reconnect, while one that never answered is only treated as passive.
    ASSERT_TRUE(waitUntil([] { return socket().pongCount() == 1; }));
    rt().freezeAll();
    tick(false); // 50 s of silence
    tick(false); // 100 s
    EXPECT_TRUE(socket().isAuthenticated());
    EXPECT_TRUE(logged(QStringLiteral("ChatWsService: no inbound frame")).isEmpty());
    // Silence is judged only when the heartbeat fires: 100 s is still under the 110 s limit, so
    // the drop comes at 150 s and not at 110 s.
    tick(false); // 150 s
    EXPECT_EQ(logged(QStringLiteral("ChatWsService: no inbound frame for 110s, reconnecting")).size(), 1);
    EXPECT_EQ(socket().state(), ChatWsState::disconnected);
    ASSERT_TRUE(socket().reconnectPending());
    EXPECT_EQ(socket().reconnectAttempts(), 1);
    const qint64 delay = lastDelay();
    // The first delay is 500 ms with a jitter from -100 to 99, hence 400 to 599.
    EXPECT_GE(delay, 400);
    EXPECT_LE(delay, 599);
    advance(delay);
    // Nothing is thawed before this, so the sign-in relies on freezeAll() holding only the
    // connections that were open when it was called.
    ASSERT_TRUE(waitUntil([] { return socket().isAuthenticated(); }));
    EXPECT_EQ(socket().reconnectAttempts(), 0) << "a sign-in closes the window";
}

TEST_F(ChatWsLivenessTest, AServerThatAnswersNeitherPingIsKeptPassiveAndSaidSoOnce)
{
    rt().setAnswerPing(false);
    ASSERT_TRUE(connectNow());
    rt().freezeAll(); // not even control pongs come back
    // Five periods make 250 s. The limit is passed at the third, and the two after it show that
    // the switch to passive is logged once and not on every tick.
    for (int i = 0; i < 5; ++i)
        tick(false);
    EXPECT_EQ(logged(QStringLiteral("ChatWsService: server never answered PING, switching to passive")).size(), 1);
    EXPECT_TRUE(socket().isAuthenticated());
    EXPECT_FALSE(socket().reconnectPending());
    EXPECT_TRUE(logged(QStringLiteral("ChatWsService: no inbound frame")).isEmpty());
}

TEST_F(ChatWsLivenessTest, ControlPongsKeepAQuietLinkAndTheirSilenceIsJudgedLikePongs)
{
    rt().setAnswerPing(false); // PING packets go unanswered; control pings are answered
    ASSERT_TRUE(connectNow());
    for (int i = 1; i <= 3; ++i) {
        tick(true);
        // Each control pong must be in before the clock moves again, because it restarts the
        // measured silence. Without it the third tick would see 150 s and judge the server.
        ASSERT_TRUE(waitUntil([&] { return socket().controlPongCount() == i; }));
    }
    // 150 s without a frame, yet alive: PINGs still go out and nobody is judged.
    EXPECT_TRUE(socket().isAuthenticated());
    EXPECT_TRUE(logged(QStringLiteral("ChatWsService: server never answered PING")).isEmpty());
    rt().freezeAll();
    tick(false); // 50 s since the last control pong
    tick(false); // 100 s
    EXPECT_TRUE(socket().isAuthenticated());
    tick(false); // 150 s
    // The control pongs count as answers, so this silence ends in a reconnect and not in the
    // passive mode of a server that never replied.
    EXPECT_EQ(logged(QStringLiteral("ChatWsService: no inbound frame for 110s, reconnecting")).size(), 1);
    EXPECT_TRUE(socket().reconnectPending());
}

TEST_F(ChatWsLivenessTest, BackoffDoublesWithinTheWindowThenPausesAndStartsAgain)
{
    ASSERT_TRUE(connectNow());
    socket().disconnect();
    pointAtClosedPort();
    // The reconnect lines are compared with the attempt number below, so the log has to start
    // empty.
    Logger::instance().clearRecent();
    runDetached(socket().connect(), QStringLiteral("test"));
    // Base delay for attempts 1 to 5, doubling each time; the bounds below allow for the jitter of
    // -100 to 99 ms. Together they come to about 15.5 s, so all five fall within one minute.
    const qint64 bases[] = {500, 1000, 2000, 4000, 8000};
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(waitUntil([&] { return socket().reconnectAttempts() == attempt && socket().reconnectPending(); }));
        EXPECT_EQ(logged(QStringLiteral("ChatWsService reconnecting in ")).size(), attempt);
        const qint64 delay = lastDelay();
        EXPECT_GE(delay, bases[attempt - 1] - 100);
        EXPECT_LE(delay, bases[attempt - 1] + 99);
        const int lines = connectingLines();
        // Stopping 1 ms short and then adding that 1 ms pins the connect to the exact end of the
        // delay.
        advance(delay - 1);
        EXPECT_EQ(connectingLines(), lines) << "no connect before the delay is up";
        advance(1);
        ASSERT_TRUE(waitUntil([&] { return connectingLines() == lines + 1; }));
    }
    // The sixth request of the window pauses instead.
    ASSERT_TRUE(waitUntil([] { return socket().reconnectAttempts() == 6; }));
    EXPECT_EQ(logged(QStringLiteral("ChatWsService reconnect limit reached (5/min), retrying in 30s")).size(), 1);
    const int lines = connectingLines();
    advance(29'999);
    EXPECT_EQ(connectingLines(), lines);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return connectingLines() == lines + 1; }));
    // About 45.5 s have passed on the fake clock, less than a minute, so it is the pause that
    // resets the count to 1 and not the window running out.
    ASSERT_TRUE(waitUntil([] { return socket().reconnectAttempts() == 1 && socket().reconnectPending(); }));
    EXPECT_LE(lastDelay(), 599) << "a fresh window starts at about 500 ms";
}

TEST_F(ChatWsLivenessTest, DisconnectCancelsAPendingDelayOrPause)
{
    // One request leaves an ordinary delay pending; six use up the window and leave the 30 s pause
    // pending.
    for (const int requests : {1, 6}) {
        SCOPED_TRACE(requests);
        ASSERT_TRUE(connectNow());
        socket().disconnect();
        pointAtClosedPort();
        runDetached(socket().connect(), QStringLiteral("test"));
        for (int attempt = 1; attempt < requests; ++attempt) {
            ASSERT_TRUE(
                waitUntil([&] { return socket().reconnectAttempts() == attempt && socket().reconnectPending(); }));
            advance(lastDelay());
        }
        ASSERT_TRUE(waitUntil([&] { return socket().reconnectAttempts() == requests && socket().reconnectPending(); }));
        socket().disconnect();
        EXPECT_FALSE(socket().reconnectPending());
        const int lines = connectingLines();
        // A minute outlasts both the longest delay and the 30 s pause, so a timer that survived
        // the disconnect would show up as a new connecting line.
        advance(60'000);
        processEvents();
        EXPECT_EQ(connectingLines(), lines);
        // Back to the fake server for the next row.
        editEntryTo([](ServerEntry &) {});
        advance(60'000);
    }
}

TEST_F(ChatWsLivenessTest, NetworkLossPausesAndItsReturnReconnects)
{
    ASSERT_TRUE(connectNow());
    network->set({ConnectionKind::None});
    // The state is checked without waiting: it must already have changed when set() returns.
    EXPECT_EQ(socket().state(), ChatWsState::disconnected);
    EXPECT_FALSE(socket().isAuthenticated());
    // Sending is refused although the connection is still open at the server, as the count below
    // shows.
    EXPECT_FALSE(socket().sendTextMessage(QStringLiteral("2"), QStringLiteral("hi"), std::nullopt, -1));
    EXPECT_EQ(logged(QStringLiteral("ChatWsService: network lost, pausing reconnect")).size(), 1);
    tick(false);
    processEvents();
    EXPECT_EQ(rt().openConnections(), 1) << "the socket itself is left open";

    network->set({ConnectionKind::Wifi});
    EXPECT_EQ(logged(QStringLiteral("ChatWsService: network restored, reconnecting")).size(), 1);
    ASSERT_TRUE(socket().reconnectPending());
    advance(lastDelay());
    ASSERT_TRUE(waitSignedInOnce());
    // Two accepted in total means that the return of the network led to exactly one new
    // connection.
    EXPECT_EQ(rt().acceptedTotal(), 2);

    // Lost again while a reconnect waits: the wait is dropped.
    rt().closeAll();
    // The reconnect must be pending before the network goes, otherwise the check below would pass
    // without anything having been cancelled.
    ASSERT_TRUE(waitUntil([] { return socket().reconnectPending(); }));
    network->set({ConnectionKind::None});
    EXPECT_FALSE(socket().reconnectPending());
}

TEST_F(ChatWsLivenessTest, ConnectWithoutNetworkWaitsAndACheckThatCannotTellCountsAsConnected)
{
    struct Row {
        std::optional<QList<ConnectionKind>> kinds;
        bool refused;
    };
    // Only a list holding nothing but None refuses. An unknown result, an Other link, or a Vpn
    // listed beside None all let the connect go ahead.
    const Row rows[] = {
        {QList<ConnectionKind>{ConnectionKind::None}, true},
        {std::nullopt, false},
        {QList<ConnectionKind>{ConnectionKind::Other}, false},
        {QList<ConnectionKind>{ConnectionKind::None, ConnectionKind::Vpn}, false},
    };
    for (const Row &row : rows) {
        network->kinds = row.kinds;
        Logger::instance().clearRecent();
        socket().attach(session());
        // The refused row has nothing to wait for: the log line and the pending reconnect must be
        // there once attach() returns.
        if (!row.refused) {
            ASSERT_TRUE(waitSignedInOnce());
        }
        EXPECT_EQ(socket().isAuthenticated(), !row.refused);
        EXPECT_EQ(logged(QStringLiteral("ChatWsService connect refused: no network connectivity")).size(),
                  row.refused ? 1 : 0);
        EXPECT_EQ(socket().reconnectPending(), row.refused);
        socket().detach();
    }
}
