// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/ServerConnectionBanner.h"

#include "AwaitTask.h"
#include "TestApp.h"

#include <QSignalSpy>

#include <stdexcept>

using namespace pm;
using Phase = ServerConnectionBanner::Phase;

namespace {

/// A reachability check that answers after a delay on the fake clock and counts its runs.
struct FakeProbe {
    // Counted when a check starts, not when it answers.
    int runs = 0;
    bool reachable = true;
    bool throws = false;
    qint64 delayMs = 1000;

    // The returned action refers to this probe, so the probe must outlive any check still waiting.
    // The outcome is read after the delay.
    ServerConnectionBanner::RetryAction action()
    {
        return [this]() -> QCoro::Task<bool> {
            ++runs;
            // Waits on the fake clock, so the answer comes only once the test advances the time.
            co_await sleepFor(delayMs);
            if (throws)
                throw std::runtime_error("connection refused");
            co_return reachable;
        };
    }
};

class ServerConnectionBannerTest : public test::AppTest {
protected:
    // One shared instance serves the banner, so each call in a test acts on the same state.
    ServerConnectionBanner &banner() { return ServerConnectionBanner::instance(); }
};

} // namespace

TEST_F(ServerConnectionBannerTest, FailureThenServerBackShowsConnectedForTwoSeconds)
{
    FakeProbe server;
    banner().startProbe(server.action());
    EXPECT_EQ(banner().phase(), Phase::Connecting);
    EXPECT_TRUE(banner().probing());

    advance(1000);
    EXPECT_EQ(banner().phase(), Phase::Connected);
    EXPECT_FALSE(banner().probing());
    // The banner stays for 2000 ms after the answer: still there at 1999, gone one step later.
    advance(1999);
    EXPECT_EQ(banner().phase(), Phase::Connected);
    advance(1);
    EXPECT_EQ(banner().phase(), Phase::Hidden);
    EXPECT_EQ(server.runs, 1);
}

TEST_F(ServerConnectionBannerTest, SecondFailureDuringAProbeOnlyReplacesTheAction)
{
    FakeProbe first{.reachable = false};
    FakeProbe second;
    banner().startProbe(first.action());
    banner().startProbe(second.action());
    // The running check is the first one; the second action is only remembered for the next retry.
    advance(1000);
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 0);
    EXPECT_EQ(banner().phase(), Phase::Disconnected);

    // With the server down nothing repeats by itself.
    advance(60'000);
    EXPECT_EQ(banner().phase(), Phase::Disconnected);
    EXPECT_EQ(first.runs, 1);

    // A tap probes once with the latest action and shows connecting at once.
    auto tap = banner().retry();
    EXPECT_EQ(banner().phase(), Phase::Connecting);
    banner().retryFromView(); // a second tap while probing starts nothing
    advance(1000);
    EXPECT_EQ(second.runs, 1);
    EXPECT_EQ(banner().phase(), Phase::Connected);
}

TEST_F(ServerConnectionBannerTest, SuccessRestartsTheHideTimerAndIdleSuccessChangesNothing)
{
    QSignalSpy changes(&banner(), &ServerConnectionBanner::phaseChanged);
    // With the banner hidden, a success must not bring up "connected".
    banner().reportSuccess();
    EXPECT_EQ(changes.count(), 0);

    FakeProbe server;
    banner().startProbe(server.action());
    advance(1000);
    ASSERT_EQ(banner().phase(), Phase::Connected);
    advance(1500);
    // The hide timer starts again here. At 1500 + 1500 = 3000 ms the first deadline has long
    // passed, yet the banner stays; 500 more complete the new 2000.
    banner().reportSuccess();
    advance(1500);
    EXPECT_EQ(banner().phase(), Phase::Connected);
    advance(500);
    EXPECT_EQ(banner().phase(), Phase::Hidden);
    EXPECT_EQ(changes.count(), 3); // connecting, connected, hidden
}

TEST_F(ServerConnectionBannerTest, FailingOrMissingChecksCountAsUnreachable)
{
    // A success from another request during the probe shows connected; the probe's answer still wins.
    FakeProbe down{.reachable = false};
    banner().startProbe(down.action());
    advance(500);
    banner().reportSuccess();
    EXPECT_EQ(banner().phase(), Phase::Connected);
    advance(500);
    EXPECT_EQ(banner().phase(), Phase::Disconnected);
    // The success at 500 ms had started the hide timer; it must not hide the banner now that the
    // server counts as down.
    advance(5000);
    EXPECT_EQ(banner().phase(), Phase::Disconnected);

    FakeProbe broken{.throws = true};
    // An exception from the check counts as "not reachable" and still ends the probe, so a later
    // retry is possible.
    banner().startProbe(broken.action());
    advance(1000);
    EXPECT_EQ(banner().phase(), Phase::Disconnected);
    EXPECT_FALSE(banner().probing());

    // An empty action leaves nothing to wait for: the banner is disconnected and not probing
    // without the clock moving.
    banner().startProbe({});
    EXPECT_EQ(banner().phase(), Phase::Disconnected);
    EXPECT_FALSE(banner().probing());
    // A retry without an action must still finish.
    EXPECT_TRUE(test::awaitVoid(banner().retry()));
    EXPECT_EQ(banner().phase(), Phase::Disconnected);
}
