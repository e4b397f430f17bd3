// SPDX-License-Identifier: GPL-3.0-or-later
// Call signalling over the real socket to the fake server's relay: the server's acks end an
// invite by their status, and an invite the server pushes rings.
#include "../realtime/socket/SocketFixture.h"
#include "AwaitTask.h"
#include "StandInRtcSession.h"
#include "core/JsonType.h"
#include "services/realtime/CallService.h"

using namespace pm;
using namespace pm::test;

namespace {

// Drives the shared CallService through call signalling and judges it by its state, its end reason
// and the packets the relay received. Setup puts the test session factory in place and attaches
// the service before the socket connects, so both are ready when the first packet arrives.
// Outgoing calls are placed under different relay rules; the incoming one is pushed by the server
// and then declined. The service answers over the socket, so the tests wait for a state instead of
// reading it at once.
class CallSocketTest : public SocketTest {
protected:
    void SetUp() override
    {
        SocketTest::SetUp();
        CallService::instance().setSessionFactoryForTests(&StandInRtcSession::make);
        CallService::instance().attachToSocket();
        ASSERT_TRUE(connectNow());
    }
    static CallService &calls() { return CallService::instance(); }
};

TEST_F(CallSocketTest, TheServersAckEndsAnInviteByItsStatus)
{
    const std::pair<fake::CallRelayRules, RtcCallEndReason> cases[] = {
        {fake::CallRelayRules{}, RtcCallEndReason::offline}, // nobody signed in as 99
        {fake::CallRelayRules{[](qint64, qint64 to) { return to != 99; }, 30, {}}, RtcCallEndReason::notFriends},
        {fake::CallRelayRules{{}, 30, QStringLiteral("rate_limited")}, RtcCallEndReason::rateLimited},
        {fake::CallRelayRules{{}, 30, QStringLiteral("invalid_request")}, RtcCallEndReason::invalidRequest},
    };
    for (const auto &[rules, reason] : cases) {
        fake::CallRelayRules r = rules;
        // Rows without a friends rule get one that accepts everybody, so a refusal there has to
        // come from the row's own setting. The rules are copied first because the table is const.
        if (!r.friends)
            r.friends = [](qint64, qint64) { return true; };
        rt().enableCallRelay(r);
        // The service is shared by the rows and the previous one left it in failed; without this
        // reset the wait below could be met by that old state.
        calls().resetToIdle();
        ASSERT_TRUE(calls().startCall(99));
        ASSERT_TRUE(waitUntil([] { return calls().state() == RtcCallState::failed; }, 10'000)) << int(reason);
        EXPECT_EQ(calls().endReason(), reason);
    }
    // What went out carries no sender: the server names it.
    for (const Json &p : rt().received()) {
        // rfind with position 0 matches at the start of the text only, so this is a prefix test. A
        // packet without a type reads as empty text and is passed over.
        if (p.value("type", std::string()).rfind("call.", 0) == 0) {
            EXPECT_FALSE(p.contains("from_uid"));
        }
    }
}

TEST_F(CallSocketTest, AnInviteFromTheServerRingsAndADeclineGoesBack)
{
    rt().enableCallRelay();
    QList<qint64> rung;
    calls().setOnIncomingCall([&](qint64 from, bool) { rung << from; });
    rt().push(uid(),
              Json{{"type", "call.invite"},
                   {"call_id", "k1"},
                   {"target_uid", uid()},
                   {"from_uid", 42},
                   {"payload", Json{{"sdp", "v=0"}, {"sdp_type", "offer"}}}});
    ASSERT_TRUE(waitUntil([] { return calls().state() == RtcCallState::incoming; }, 10'000));
    EXPECT_EQ(rung, QList<qint64>{42});
    calls().declineCall();
    ASSERT_TRUE(waitUntil([this] {
        // The first hangup found decides: it must name the caller, 42, as its target and carry the
        // call id of the invite.
        for (const Json &p : rt().received())
            if (p.value("type", std::string()) == "call.hangup")
                return p["reason"] == "decline" && p["target_uid"] == 42 && p["call_id"] == "k1";
        return false;
    }));
}

} // namespace
