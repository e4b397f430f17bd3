// SPDX-License-Identifier: GPL-3.0-or-later
// The call page over the call service: the view per state, the names and texts, and what
// closing the page says to the peer.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "StandInRtcSession.h"
#include "TestApp.h"
#include "core/JsonType.h"
#include "screens/call/CallPageState.h"
#include "services/realtime/CallService.h"
#include "shell/alerts/SnackbarService.h"

#include <gtest/gtest.h>

using namespace pm;
using namespace pm::test;

namespace {

class CallPageTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A packet with a reason is noted by it, one without by its type: a bare "call.invite"
        // adds "call.invite", a reason "cancel" adds "cancel".
        calls().setPacketSinkForTests([this](const Json &p) {
            reasons << QString::fromStdString(p.value("reason", p.value("type", std::string())));
        });
        calls().setSessionFactoryForTests(&StandInRtcSession::make);
    }
    void TearDown() override
    {
        // The page goes first, since closing it can still act on the call service.
        harness.reset();
        AppTest::TearDown();
    }
    static CallService &calls() { return CallService::instance(); }
    // Delivers an invite as if the peer had sent it, with just enough of an offer for the service
    // to ring.
    static void ring(qint64 from, const std::string &id)
    {
        calls().handlePacket(Json{{"type", "call.invite"},
                                  {"from_uid", from},
                                  {"call_id", id},
                                  {"payload", Json{{"sdp", "v=0"}, {"sdp_type", "offer"}}}});
    }
    bool load(qint64 peerUid)
    {
        harness = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
        QByteArray qml = R"(
import QtQuick
import Pellmar
Item {
    id: root
    width: 420; height: 760
    property int pops: 0
    property bool open: true
    QtObject { id: fakeRouter; function pop() { root.pops++ } }
    Loader {
        anchors.fill: parent
        active: root.open
        sourceComponent: CallPage { router: fakeRouter; args: ({ peerUid: UID }) }
    }
})";
        // Case-sensitive, so the bare placeholder is replaced and the "Uid" in peerUid stays.
        qml.replace("UID", QByteArray::number(peerUid));
        const bool ok = harness->loadText(qml);
        EXPECT_TRUE(ok) << harness->errors().toStdString();
        return ok && harness->waitFrames();
    }
    // Names the first of the four views that is visible, or returns an empty string when none is.
    // A view may be absent from the tree, hence the null check.
    [[nodiscard]] QString shownView() const
    {
        for (const char *name : {"noActiveCallView", "incomingCallView", "activeCallView", "callEndedView"})
            if (QQuickItem *item = harness->find(QString::fromLatin1(name)); item && item->isVisible())
                return QString::fromLatin1(name);
        return {};
    }
    QString textOf(const QString &name) const { return harness->find(name)->property("text").toString(); }

    std::unique_ptr<QmlHarness> harness;
    QStringList reasons;
};

TEST_F(CallPageTest, EachStateHasItsViewAndTheEndShowsItsReason)
{
    ASSERT_TRUE(load(9));
    EXPECT_EQ(shownView(), QStringLiteral("noActiveCallView"));
    ring(9, "c1");
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_EQ(shownView(), QStringLiteral("incomingCallView"));
    EXPECT_EQ(textOf(QStringLiteral("incomingName")), QStringLiteral("UID 9"));

    harness->click(QStringLiteral("acceptButtonRound"));
    // Accepting runs as a task, so the session appears some time after the click.
    ASSERT_TRUE(waitUntil([] { return calls().hasSession(); }));
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_EQ(shownView(), QStringLiteral("activeCallView"));
    EXPECT_EQ(textOf(QStringLiteral("callStatus")), QStringLiteral("Connecting…"));
    EXPECT_TRUE(harness->find(QStringLiteral("waitingLine"))->isVisible());
    EXPECT_TRUE(harness->find(QStringLiteral("localPreview"))->isVisible());
    // The cast holds because SetUp made the service build its sessions with StandInRtcSession.
    // Reporting the connection as completed moves the page from "Connecting…" to the running time.
    static_cast<StandInRtcSession *>(calls().session())->ice(QStringLiteral("completed"));
    // 65,000 ms are 65 seconds, shown as 01:05.
    advance(65'000);
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_EQ(textOf(QStringLiteral("callStatus")), QStringLiteral("01:05"));
    EXPECT_FALSE(harness->find(QStringLiteral("waitingLine"))->isVisible());

    harness->click(QStringLiteral("muteButtonRound"));
    EXPECT_FALSE(calls().microphoneEnabled());

    // The hangup carries the id of the ringing call, and its reason "busy" selects the text on the
    // end view.
    calls().handlePacket(Json{{"type", "call.hangup"}, {"from_uid", 9}, {"call_id", "c1"}, {"reason", "busy"}});
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_EQ(shownView(), QStringLiteral("callEndedView"));
    EXPECT_EQ(textOf(QStringLiteral("endText")), QStringLiteral("Peer is in another call"));

    // Retry calls the same peer again; Close forgets the call and leaves.
    harness->click(QStringLiteral("retryButton"));
    ASSERT_TRUE(waitUntil([] { return calls().state() == RtcCallState::outgoing; }));
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_EQ(shownView(), QStringLiteral("activeCallView"));
    EXPECT_EQ(textOf(QStringLiteral("callStatus")), QStringLiteral("Calling…"));
    calls().hangUp();
    ASSERT_TRUE(harness->waitFrames());
    harness->click(QStringLiteral("endedClose"));
    EXPECT_EQ(calls().state(), RtcCallState::idle);
    // One pop in the whole test: neither the peer's hangup nor the retry closed the page by
    // itself.
    EXPECT_EQ(harness->root()->property("pops").toInt(), 1);
}

TEST_F(CallPageTest, APageForAnotherPeerShowsNoCall)
{
    // The call is from 9 and the page is for 5, so the page must neither show it nor end it when
    // closed.
    ring(9, "c1");
    ASSERT_TRUE(load(5));
    EXPECT_EQ(shownView(), QStringLiteral("noActiveCallView"));
    harness->click(QStringLiteral("noCallClose"));
    EXPECT_EQ(harness->root()->property("pops").toInt(), 1);
    harness->root()->setProperty("open", false);
    processEvents();
    EXPECT_EQ(calls().state(), RtcCallState::incoming); // not this page's call
}

TEST_F(CallPageTest, ClosingThePageDeclinesCancelsOrHangsUpByState)
{
    // Brings the service into a state, opens the page on it, closes the page and resets the
    // service, so that each case starts from idle.
    const auto closeWhile = [&](auto reach) {
        reach();
        EXPECT_TRUE(load(9));
        harness->root()->setProperty("open", false);
        processEvents();
        calls().resetToIdle();
    };
    // In turn: ringing, calling out, and accepted, which give decline, cancel and hangup.
    closeWhile([] { ring(9, "c1"); });
    closeWhile([] { calls().startCall(9); });
    closeWhile([] {
        ring(9, "c3");
        awaitTask(calls().acceptCall());
    });
    // The anchored pattern drops packets noted by type, such as "call.invite", and leaves the
    // closing reasons in the order they were sent.
    EXPECT_EQ(reasons.filter(QRegularExpression(QStringLiteral("^(decline|cancel|hangup)$"))),
              QStringList({"decline", "cancel", "hangup"}));

    // A call started by Retry has a new id: the page opened for the old one leaves it alone.
    ring(9, "c4");
    ASSERT_TRUE(load(9));
    // Declining ends c4 while its page stays open; the retry then calls out anew, and closing the
    // page must not cancel that call.
    calls().declineCall();
    calls().retry();
    harness->root()->setProperty("open", false);
    processEvents();
    EXPECT_EQ(calls().state(), RtcCallState::outgoing);
}

TEST_F(CallPageTest, TheCameraPickerSaysWhenThereIsNoCamera)
{
    // Used without any QML: the message goes through the snackbar service, so no page is needed to
    // see it.
    CallPageState state;
    state.setPeerUid(9);
    state.pickCamera(); // no session: no cameras
    ASSERT_TRUE(waitUntil([] { return SnackbarService::instance().isVisible(); }));
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("No camera available"));
    EXPECT_EQ(CallPageState::endReasonText(int(RtcCallEndReason::notFriends), QStringLiteral("zh")),
              QStringLiteral("你们还不是好友，无法通话"));
    // -1 matches no end reason and falls back to the general text.
    EXPECT_EQ(CallPageState::endReasonText(-1, QStringLiteral("en")), QStringLiteral("Call ended"));
}

} // namespace
