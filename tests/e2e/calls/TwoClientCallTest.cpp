// SPDX-License-Identifier: GPL-3.0-or-later
// Calls between two client processes on one fake server: this test signed in as alice, and
// call_peer signed in as bob, each sending a tone of its own pitch and a test video. Accepted,
// declined, busy, cancelled and unanswered calls end the same way on both sides.
#include "RealtimeTestClient.h"
#include "TwoClientFixture.h"

using namespace pm;
using namespace pm::test;
using runner::RtcPeerSession;

namespace {

using TwoClientCallTest = TwoClientCallFixture;

TEST_F(TwoClientCallTest, AnAcceptedCallCarriesEachSidesToneAndVideoUntilAHangUp)
{
    callBob();
    peer->send("accept");
    ASSERT_TRUE(waitUntil([] { return calls().state() == RtcCallState::connected; }, 30'000))
        << peer->transcript().toStdString();
    ASSERT_TRUE(peer->waitLine(QStringLiteral("state %1 -1").arg(int(RtcCallState::connected))))
        << peer->transcript().toStdString();

    // alice hears bob's 440 Hz and sees his video; bob hears alice's 660 Hz and sees hers.
    auto *session = dynamic_cast<RtcPeerSession *>(calls().session());
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] {
            return session->remoteAudio().size() >= 12'000 && session->remoteVideo()
                && session->remoteVideo()->frameCount() > 3;
        },
        30'000));
    EXPECT_EQ(loudestTestPitch(session->remoteAudio()), 440);
    QStringList media;
    ASSERT_TRUE(waitUntil(
        [&] {
            peer->send("media");
            const std::optional<QString> line = peer->nextLineStartingWith(QStringLiteral("media "), 2'000);
            media = line ? line->split(u' ') : QStringList();
            return media.size() == 3 && media[1].toInt() > 3 && media[2] == QLatin1String("660");
        },
        30'000))
        << media.join(u' ').toStdString();

    calls().hangUp();
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::hangup);
    EXPECT_TRUE(peer->waitLine(ended(RtcCallState::ended, RtcCallEndReason::hangup)))
        << peer->transcript().toStdString();
    ASSERT_TRUE(awaitVoid(calls().waitForTeardown(), 20'000));
    // The pipeline is freed on its own thread once the disposal has ended.
    EXPECT_TRUE(waitUntil([] { return RtcPeerSession::livePipelines() == 0; }, 10'000));
}

TEST_F(TwoClientCallTest, ADeclineACancelAndNoAnswerEndBothSides)
{
    // bob declines.
    callBob();
    peer->send("decline");
    ASSERT_TRUE(waitUntil(finished, 20'000)) << int(calls().state());
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::declined);

    // alice gives up while it rings.
    callBob();
    calls().hangUp();
    EXPECT_TRUE(peer->waitLine(ended(RtcCallState::ended, RtcCallEndReason::cancelled)))
        << peer->transcript().toStdString();

    // Nobody answers within 30 s: alice's call ends, and bob stops ringing.
    callBob();
    advance(CallService::kNoAnswerMs + 1'000);
    ASSERT_TRUE(waitUntil(finished, 20'000)) << int(calls().state());
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::noAnswer);
    EXPECT_TRUE(peer->waitLine(ended(RtcCallState::ended, RtcCallEndReason::cancelled)))
        << peer->transcript().toStdString();
    ASSERT_TRUE(awaitVoid(calls().waitForTeardown(), 20'000));
    // The pipeline is freed on its own thread once the disposal has ended.
    EXPECT_TRUE(waitUntil([] { return RtcPeerSession::livePipelines() == 0; }, 10'000));
}

TEST_F(TwoClientCallTest, ACalleeInAnotherCallAnswersBusy)
{
    // carol rings bob first, from a socket of her own.
    const qint64 carol = fake.server->state().addAccount(QStringLiteral("carol"), QStringLiteral("pw-carol-1"));
    RealtimeTestClient carolsClient(fake.server->tcpPort(), false);
    ASSERT_TRUE(carolsClient.signIn(fake.server->publicKeyPem(),
                                    RealtimeTestClient::passwordLogin(carol, QStringLiteral("pw-carol-1"))));
    carolsClient.send(Json{{"type", "call.invite"},
                           {"call_id", "carol-1"},
                           {"target_uid", bob},
                           {"payload", Json{{"sdp", "v=0"}, {"sdp_type", "offer"}}}});
    ASSERT_TRUE(peer->waitLine(QStringLiteral("ringing %1").arg(carol))) << peer->transcript().toStdString();

    ASSERT_TRUE(calls().startCall(bob));
    ASSERT_TRUE(waitUntil(finished, 20'000)) << int(calls().state());
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::busy);
}

} // namespace
