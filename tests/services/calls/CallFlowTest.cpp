// SPDX-License-Identifier: GPL-3.0-or-later
// A whole call through the call service and the registered webrtc channel: its packets go to a
// peer session driven here as the other side would, on loopback, until media flow both ways.
#include "AwaitTask.h"
#include "TestApp.h"
#include "TestCallMedia.h"
#include "core/JsonType.h"
#include "plugins/RtcPeerSession.h"
#include "services/realtime/CallService.h"

#include <gtest/gtest.h>

using namespace pm;
using runner::RtcDevices;
using runner::RtcPeerSession;

namespace {

// Joins two real media sessions: one owned by the call service, the other held here as the peer.
// The sink only queues the service's packets in toPeer; servePeer() works through them, feeds the
// peer and passes its answer and candidates back through handlePacket(). Nothing moves on the
// peer's side unless a test keeps calling servePeer(), which is why it runs inside the wait
// conditions. The peer has to be disposed before the base class tears down, and the device
// override is lifted last.
class CallFlowTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        test::useTestCallMedia();
        CallService::instance().setPacketSinkForTests([this](const Json &p) { toPeer.append(p); });
    }
    void TearDown() override
    {
        if (peer)
            test::awaitVoid(peer->dispose());
        peer.reset();
        AppTest::TearDown();
        RtcDevices::setForTests(std::nullopt);
    }
    /// The peer's side: answer the invite, trade candidates both ways.
    void servePeer()
    {
        // More packets may be queued while the awaits below run, so the queue is checked afresh on
        // each turn and the packet is taken out before it is handled.
        while (!toPeer.isEmpty()) {
            const Json p = toPeer.takeFirst();
            const std::string type = p["type"];
            if (type == "call.invite") {
                callId = p["call_id"];
                peer = std::move(*test::awaitTask(RtcPeerSession::create(true, {}), 10000));
                // Connected before the descriptions are set, so that no candidate found from then
                // on is missed. Some may reach the service ahead of the answer; it keeps those
                // until the answer has come.
                QObject::connect(peer.get(), &platform::RtcSession::iceCandidate,
                                 [this](const QString &c, const QString &mid, int line) {
                                     CallService::instance().handlePacket(Json{{"type", "call.ice"},
                                                                               {"from_uid", 7},
                                                                               {"call_id", callId},
                                                                               {"candidate",
                                                                                Json{{"candidate", c.toStdString()},
                                                                                     {"sdpMid", mid.toStdString()},
                                                                                     {"sdpMLineIndex", line}}}});
                                 });
                test::awaitVoid(peer->setRemoteDescription(p["payload"]), 10000);
                const Json answer = *test::awaitTask(peer->createAnswer(), 10000);
                CallService::instance().handlePacket(
                    Json{{"type", "call.answer"}, {"from_uid", 7}, {"call_id", callId}, {"payload", answer}});
            } else if (type == "call.ice") {
                if (peer)
                    test::awaitVoid(peer->addRemoteCandidate(p["candidate"]));
                else
                    early.append(p);
            } else {
                others.append(p);
            }
            // Candidates that came before the invite had no session to go to. Once the invite has
            // made one they are applied in arrival order.
            if (peer)
                while (!early.isEmpty())
                    test::awaitVoid(peer->addRemoteCandidate(early.takeFirst()["candidate"]));
        }
    }

    QList<Json> toPeer, early, others;
    std::unique_ptr<RtcPeerSession> peer;
    std::string callId;
};

TEST_F(CallFlowTest, ACallReachesConnectedCarriesMediaAndReleasesEverythingAtItsEnd)
{
    CallService &calls = CallService::instance();
    ASSERT_TRUE(calls.startCall(7));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            servePeer();
            return calls.state() == RtcCallState::connected;
        },
        20000))
        << int(calls.state());
    // Being connected does not mean that media has arrived, so this waits for sound and for at
    // least four video frames on the peer's side, and for the service to report a remote stream.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            servePeer();
            return calls.hasRemoteStream() && peer->remoteAudio().size() >= 12000 && peer->remoteVideo()
                && peer->remoteVideo()->frameCount() > 3;
        },
        20000));
    EXPECT_NE(calls.localVideoView(), nullptr);
    EXPECT_NE(calls.remoteVideoView(), nullptr);
    // One pipeline belongs to the service's session and one to the peer. The count drops to 1
    // after the hang-up and to 0 once the peer is disposed, which shows that both were released.
    EXPECT_EQ(RtcPeerSession::livePipelines(), 2);

    calls.hangUp();
    // The hang-up is queued before hangUp() returns, so it is already the last packet without
    // another wait.
    ASSERT_FALSE(toPeer.isEmpty());
    EXPECT_EQ(toPeer.last()["type"], "call.hangup");
    EXPECT_EQ(toPeer.last()["reason"], "hangup");
    EXPECT_EQ(calls.state(), RtcCallState::ended);
    ASSERT_TRUE(test::waitUntil([] { return RtcPeerSession::livePipelines() == 1; }));
    test::awaitVoid(peer->dispose());
    peer.reset();
    EXPECT_EQ(RtcPeerSession::livePipelines(), 0);
}

} // namespace
