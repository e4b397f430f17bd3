// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// alice signed in here with the real media sessions, bob in a call_peer process of his own, on
// one fake server that relays their call packets.

#include "CallPeerProcess.h"
#include "SocketFixture.h"
#include "TestCallMedia.h"
#include "TestPitch.h"
#include "plugins/RtcPeerSession.h"
#include "services/realtime/CallService.h"

namespace pm::test {

class TwoClientCallFixture : public SocketTest {
protected:
    void SetUp() override
    {
        SocketTest::SetUp();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("WebRtcPlugin"))
            .registerChannel(std::make_unique<runner::RtcWebRtcChannel>(platform::names::kWebRtc));
        useTestCallMedia();
        rt().enableCallRelay();
        calls().attachToSocket();
        ASSERT_TRUE(connectNow());
        bob = fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob-1"));
        peer = std::make_unique<CallPeerProcess>(homePath(), fake.server->httpPort(), bob, QStringLiteral("pw-bob-1"),
                                                 440);
        ASSERT_TRUE(peer->waitLine(QStringLiteral("ready"))) << peer->transcript().toStdString();
    }
    void TearDown() override
    {
        if (calls().state() != RtcCallState::idle)
            calls().hangUp();
        awaitVoid(calls().waitForTeardown(), 20'000);
        peer.reset();
        runner::RtcDevices::setForTests(std::nullopt);
        SocketTest::TearDown();
    }
    static CallService &calls() { return CallService::instance(); }
    /// alice's call is over, as ended or failed.
    static bool finished() { return calls().state() == RtcCallState::ended || calls().state() == RtcCallState::failed; }
    /// bob's line "state <state> <reason>" for this end.
    static QString ended(RtcCallState state, RtcCallEndReason reason)
    {
        return QStringLiteral("state %1 %2").arg(int(state)).arg(int(reason));
    }
    /// Rings at bob: his process says so.
    void callBob()
    {
        ASSERT_TRUE(calls().startCall(bob));
        ASSERT_TRUE(peer->waitLine(QStringLiteral("ringing %1").arg(uid()))) << peer->transcript().toStdString();
        EXPECT_EQ(calls().state(), RtcCallState::outgoing);
    }

    qint64 bob = 0;
    std::unique_ptr<CallPeerProcess> peer;
};

} // namespace pm::test
