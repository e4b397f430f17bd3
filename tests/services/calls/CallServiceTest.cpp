// SPDX-License-Identifier: GPL-3.0-or-later
// The call state machine against a recorded media session: the packets it sends and reads, its
// timers on the fake clock, early candidates and the ends of a call.
#include "services/realtime/CallService.h"
#include "AwaitTask.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/Clock.h"
#include "core/Json.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

using namespace pm;
using pm::test::awaitTask;

namespace {

// Drives the call service with hand-made packets and a scripted media session, then checks state,
// end reason and the packets sent. The fixture replaces the packet sink and the session factory;
// packets land in sent, while what the session is asked to do lands in a SessionLog shared by the
// test and its sessions. The same log carries the failure switches, which are read at the moment
// of each operation, so a test can flip them between two calls. Since the log is held by shared
// pointer, it can be read after a session has been destroyed. Time moves by advance(), which lets
// tests stop just short of a limit or land on it.
struct SessionLog {
    QList<Json> remoteDescriptions;
    QList<QString> candidates; // "candidate" texts in the order applied
    int disposed = 0;
    bool failRemote = false;
    bool failCreate = false;
    QString failCandidate;
};

// Media session without media: descriptions are fixed texts and its operations finish without
// suspending. The failures thrown here are kept in the returned task and surface where the service
// awaits it.
class RecordedSession final : public platform::RtcSession {
public:
    explicit RecordedSession(std::shared_ptr<SessionLog> log) : m_log(std::move(log)) {}
    QCoro::Task<Json> createOffer() override { co_return Json{{"sdp", "v=0 offer"}, {"sdp_type", "offer"}}; }
    QCoro::Task<Json> createAnswer() override { co_return Json{{"sdp", "v=0 answer"}, {"sdp_type", "answer"}}; }
    QCoro::Task<void> setRemoteDescription(Json d) override
    {
        if (m_log->failRemote)
            throw std::runtime_error("bad description");
        m_log->remoteDescriptions.append(d);
        co_return;
    }
    // A refused candidate throws before it is noted, so the log lists just those that went in.
    QCoro::Task<void> addRemoteCandidate(Json c) override
    {
        const QString text = QString::fromStdString(c.value("candidate", std::string()));
        if (text == m_log->failCandidate)
            throw std::runtime_error("bad candidate");
        m_log->candidates.append(text);
        co_return;
    }
    QCoro::Task<void> setMicrophoneEnabled(bool) override { co_return; }
    QCoro::Task<void> setCameraEnabled(bool) override { co_return; }
    QCoro::Task<void> switchCamera(QString) override { co_return; }
    bool hasVideo() const override { return true; }
    bool hasRemoteStream() const override { return false; }
    platform::RtcVideoFeed *localVideo() override { return &m_feed; }
    platform::RtcVideoFeed *remoteVideo() override { return nullptr; }
    QCoro::Task<void> dispose() override
    {
        // Counts a session once however often it is disposed, so the total equals the number of
        // sessions released.
        if (!m_disposed) {
            m_disposed = true;
            ++m_log->disposed;
        }
        co_return;
    }
    // Lets a test play the media layer: the signal reaches the service as if the connection itself
    // had changed state.
    void ice(const QString &state) { emit iceStateChanged(state); }
    void local(const QString &candidate) { emit iceCandidate(candidate, QStringLiteral("0"), 0); }

private:
    std::shared_ptr<SessionLog> m_log;
    platform::RtcVideoFeed m_feed;
    bool m_disposed = false;
};

class CallServiceTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Set after the base set-up and before any call, so that the first invite is already
        // caught here.
        calls().setPacketSinkForTests([this](const Json &p) { sent.append(p); });
        // The arguments are ignored: the session is the same whatever is asked for. With
        // failCreate set, the throw stands for devices that cannot be opened, and the service sees
        // it when it awaits the task.
        calls().setSessionFactoryForTests(
            [this](bool, QList<Json>) -> QCoro::Task<std::unique_ptr<platform::RtcSession>> {
                if (log->failCreate)
                    throw std::runtime_error("no camera, no microphone");
                auto s = std::make_unique<RecordedSession>(log);
                co_return std::unique_ptr<platform::RtcSession>(std::move(s));
            });
    }
    static CallService &calls() { return CallService::instance(); }
    // The cast holds because the factory above makes nothing but RecordedSession. Use it only
    // while a call has a session.
    RecordedSession *session() { return static_cast<RecordedSession *>(calls().session()); }

    // Without SDP the payload is still an object with its type, so the refusal tested is for the
    // missing text and not for a missing payload.
    static Json invite(qint64 from, const std::string &id, bool withSdp = true)
    {
        Json p{{"type", "call.invite"}, {"from_uid", from}, {"call_id", id}};
        p["payload"] = withSdp ? Json{{"sdp", "v=0 remote"}, {"sdp_type", "offer"}} : Json{{"sdp_type", "offer"}};
        return p;
    }
    static Json packet(const std::string &type, qint64 from, const std::string &id)
    {
        return Json{{"type", type}, {"from_uid", from}, {"call_id", id}};
    }
    static Json hangup(qint64 from, const std::string &id, const std::string &reason)
    {
        Json p = packet("call.hangup", from, id);
        p["reason"] = reason;
        return p;
    }
    static Json ice(qint64 from, const std::string &id, const std::string &candidate)
    {
        Json p = packet("call.ice", from, id);
        p["candidate"] = Json{{"candidate", candidate}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}};
        return p;
    }
    /// An outgoing call whose invite went out.
    std::string placed(qint64 uid = 7)
    {
        // Waits until placeCall() is done, so the invite is in sent when this returns. A failure
        // here is recorded but does not stop the test.
        EXPECT_EQ(awaitTask(calls().placeCall(uid)), std::optional<bool>(true));
        return calls().callId().value_or(QString()).toStdString();
    }
    // Joins type and reason with a colon, as in "call.hangup:busy"; packets without a reason give
    // the bare type.
    QStringList sentTypes() const
    {
        QStringList out;
        for (const Json &p : sent)
            out << QString::fromStdString(p["type"].get<std::string>())
                    + (p.contains("reason") ? u':' + QString::fromStdString(p["reason"].get<std::string>())
                                            : QString());
        return out;
    }

    std::shared_ptr<SessionLog> log = std::make_shared<SessionLog>();
    QList<Json> sent;
};

TEST_F(CallServiceTest, FormatsTheDurationAsMinutesUnderAnHourAndWithHoursFromThen)
{
    // Input is in microseconds and parts of a second are cut off: 3'725'000'000 is 3725 s, or 1 h,
    // 2 min and 5 s, while 999'999 is still "00:00". The last row is one microsecond short of an
    // hour. Negative input shows as zero.
    const std::pair<qint64, const char *> cases[] = {
        {65'000'000, "01:05"}, {3'725'000'000, "1:02:05"}, {-5, "00:00"},
        {999'999, "00:00"},    {3'600'000'000, "1:00:00"}, {59 * 60'000'000LL + 59'999'999, "59:59"}};
    for (const auto &[us, text] : cases)
        EXPECT_EQ(formatCallDuration(us), QString::fromUtf8(text)) << us;
}

TEST_F(CallServiceTest, ACallIdIsTimeUidAndARandomNumber)
{
    const QStringList parts = calls().newCallId().split(u'-');
    ASSERT_EQ(parts.size(), 3);
    // The exact comparison works because the test clock stands still between the two readings.
    EXPECT_EQ(parts[0], QString::number(nowMs()));
    EXPECT_EQ(parts[1], QStringLiteral("u")); // nobody signed in
    bool ok = false;
    const qint64 n = parts[2].toLongLong(&ok);
    EXPECT_TRUE(ok && n >= 0 && n < 2147483647);
}

TEST_F(CallServiceTest, AnOutgoingCallSendsItsInviteAndConnectsAfterTheAnswer)
{
    const std::string id = placed(7);
    ASSERT_EQ(sent.size(), 1);
    // Compared as text, so the order of the members is checked along with their values.
    EXPECT_EQ(json::dump(sent[0]).toStdString(),
              R"({"type":"call.invite","call_id":")" + id
                  + R"(","target_uid":7,"payload":{"sdp":"v=0 offer","sdp_type":"offer"}})");
    EXPECT_EQ(calls().state(), RtcCallState::outgoing);

    // Candidates before the answer wait for it and go in in arrival order.
    calls().handlePacket(ice(7, id, "candidate:a"));
    calls().handlePacket(ice(7, id, "candidate:b"));
    // Both are held back by the service; none has been given to the session yet.
    EXPECT_EQ(calls().pendingCandidateCount(), 2);
    Json answer = packet("call.answer", 7, id);
    answer["payload"] = Json{{"sdp", "v=0 answer"}, {"sdp_type", "answer"}};
    calls().handlePacket(answer);
    // The state changes within handlePacket(), whereas the description and the waiting candidates
    // may go in after it returns. That is why the next line waits.
    EXPECT_EQ(calls().state(), RtcCallState::connecting);
    ASSERT_TRUE(test::waitUntil([&] { return session()->property("x").isNull() && log->candidates.size() == 2; }));
    EXPECT_EQ(log->candidates, QStringList({"candidate:a", "candidate:b"}));
    EXPECT_EQ(log->remoteDescriptions.size(), 1);

    session()->local(QStringLiteral("candidate:local"));
    EXPECT_EQ(sentTypes().last(), QStringLiteral("call.ice"));
    session()->ice(QStringLiteral("disconnected")); // changes nothing
    EXPECT_EQ(calls().state(), RtcCallState::connecting);
    session()->ice(QStringLiteral("connected"));
    EXPECT_EQ(calls().state(), RtcCallState::connected);
    ASSERT_TRUE(calls().connectedAt());
    // One past the limit: a connect timer still running would have failed the call by now.
    advance(CallService::kConnectMs + 1); // the connect timer was cancelled
    EXPECT_EQ(calls().state(), RtcCallState::connected);

    calls().hangUp();
    EXPECT_EQ(sentTypes().last(), QStringLiteral("call.hangup:hangup"));
    EXPECT_EQ(calls().state(), RtcCallState::ended);
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::hangup);
    EXPECT_FALSE(calls().peerUid());
    // The current peer is cleared at the end, but the last one is remembered, so the same person
    // can be called again.
    EXPECT_EQ(calls().lastPeerUid(), 7);
    EXPECT_TRUE(calls().connectedAt()); // kept until the next reset
    // hangUp() does not promise that the session is already disposed when it returns, so the test
    // waits for it.
    ASSERT_TRUE(test::waitUntil([&] { return log->disposed == 1; }));
}

TEST_F(CallServiceTest, ARemoteHangUpEndsByItsReason)
{
    // A reason the service does not know counts as an ordinary hang-up and leaves the call ended,
    // not failed.
    const std::tuple<const char *, RtcCallState, RtcCallEndReason> cases[] = {
        {"decline", RtcCallState::failed, RtcCallEndReason::declined},
        {"busy", RtcCallState::failed, RtcCallEndReason::busy},
        {"cancel", RtcCallState::ended, RtcCallEndReason::cancelled},
        {"error", RtcCallState::failed, RtcCallEndReason::error},
        {"whatever", RtcCallState::ended, RtcCallEndReason::hangup},
    };
    for (const auto &[reason, state, end] : cases) {
        const std::string id = placed(7);
        // Sender and call id must both match. This packet has the right id from the wrong sender,
        // the next one the right sender with a foreign id.
        calls().handlePacket(hangup(8, id, reason)); // another sender: ignored
        calls().handlePacket(hangup(7, "other", reason));
        EXPECT_EQ(calls().state(), RtcCallState::outgoing);
        calls().handlePacket(hangup(7, id, reason));
        EXPECT_EQ(calls().state(), state) << reason;
        EXPECT_EQ(calls().endReason(), end) << reason;
        // A second end changes nothing.
        calls().hangUp();
        // Goes past the no-answer limit to show that ending the call also stopped its timer;
        // otherwise the reason would turn into noAnswer.
        advance(CallService::kNoAnswerMs + 1);
        EXPECT_EQ(calls().endReason(), end) << reason;
        calls().resetToIdle();
    }
}

TEST_F(CallServiceTest, TheServersAckEndsTheInviteByItsStatusAndOtherStatusesWait)
{
    const std::pair<const char *, std::optional<RtcCallEndReason>> cases[] = {
        {"offline", RtcCallEndReason::offline},
        {"not_friends", RtcCallEndReason::notFriends},
        {"rate_limited", RtcCallEndReason::rateLimited},
        {"invalid_target", RtcCallEndReason::invalidRequest},
        {"invalid_call_id", RtcCallEndReason::invalidRequest},
        {"invalid_request", RtcCallEndReason::invalidRequest},
        {"delivered", std::nullopt},
    };
    for (const auto &[status, end] : cases) {
        const std::string id = placed(7);
        sent.clear();
        // An ack counts only if it names this call and its invite. This one is for another packet
        // type, the next for another call; neither may end the call, whatever its status.
        calls().handlePacket(Json{{"type", "call.ack"}, {"call_id", id}, {"for", "call.answer"}, {"status", status}});
        calls().handlePacket(Json{{"type", "call.ack"}, {"call_id", "x"}, {"for", "call.invite"}, {"status", status}});
        EXPECT_EQ(calls().state(), RtcCallState::outgoing);
        // The packet that matches in both respects. "delivered" means the invite arrived, so the
        // call goes on waiting for its answer.
        calls().handlePacket(Json{{"type", "call.ack"}, {"call_id", id}, {"for", "call.invite"}, {"status", status}});
        if (end) {
            EXPECT_EQ(calls().state(), RtcCallState::failed) << status;
            EXPECT_EQ(calls().endReason(), end) << status;
            EXPECT_TRUE(sent.isEmpty()) << status; // no hang-up in these cases
        } else {
            EXPECT_EQ(calls().state(), RtcCallState::outgoing) << status;
            // The call is still running in this row, so it is ended before the reset that prepares
            // the next round.
            calls().hangUp();
        }
        calls().resetToIdle();
    }
}

TEST_F(CallServiceTest, TheTimersEndAnUnansweredAndAnUnconnectedCall)
{
    placed(7);
    // Stops one millisecond short of the limit; the next step lands exactly on it, which is
    // already enough to end the call.
    advance(CallService::kNoAnswerMs - 1);
    EXPECT_EQ(calls().state(), RtcCallState::outgoing);
    advance(1);
    EXPECT_EQ(calls().state(), RtcCallState::failed);
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::noAnswer);
    EXPECT_EQ(sentTypes().last(), QStringLiteral("call.hangup:cancel"));

    calls().handlePacket(invite(9, "in-1"));
    ASSERT_EQ(calls().state(), RtcCallState::incoming); // a finished call counts as idle
    EXPECT_EQ(awaitTask(calls().acceptCall()), std::optional<bool>(true));
    EXPECT_EQ(sentTypes().last(), QStringLiteral("call.answer"));
    // The limit counts from accepting the call. No ICE state is reported here, so the call can
    // only run out of time.
    advance(CallService::kConnectMs);
    EXPECT_EQ(calls().state(), RtcCallState::failed);
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::connectFailed);
    EXPECT_EQ(sentTypes().last(), QStringLiteral("call.hangup:error"));
}

TEST_F(CallServiceTest, AnIncomingCallRingsAppliesEarlyCandidatesAndStopsRingingAfterAWhile)
{
    QList<qint64> rung;
    // The callback captures a local list, so it is meant for calls within this test.
    calls().setOnIncomingCall([&](qint64 uid, bool video) {
        rung << uid;
        EXPECT_TRUE(video);
    });
    calls().handlePacket(invite(9, "c1", false)); // no SDP: refused, still idle
    EXPECT_EQ(calls().state(), RtcCallState::idle);
    // The refusal goes to the caller, although no call was ever set up on this side.
    EXPECT_EQ(sentTypes(), QStringList{"call.hangup:cancel"});
    EXPECT_EQ(sent.last()["target_uid"], 9);

    calls().handlePacket(invite(9, "c2"));
    EXPECT_EQ(calls().state(), RtcCallState::incoming);
    EXPECT_EQ(rung, QList<qint64>{9});
    calls().handlePacket(invite(10, "c3")); // a second caller gets "busy"
    EXPECT_EQ(sent.last()["call_id"], "c3");
    EXPECT_EQ(sent.last()["reason"], "busy");
    EXPECT_EQ(calls().peerUid(), 9);

    // Five more than fit. The ones already held stay and the newcomers are dropped, with one
    // warning for each.
    for (int i = 0; i < CallService::kMaxPendingCandidates + 5; ++i)
        calls().handlePacket(ice(9, "c2", "candidate:" + std::to_string(i)));
    EXPECT_EQ(calls().pendingCandidateCount(), CallService::kMaxPendingCandidates);
    EXPECT_EQ(test::countLogged(LogLevel::Warning,
                                QStringLiteral("CallService.handleIce: too many early candidates; one dropped")),
              5);
    // Set before accepting, since that is when the held candidates are given to the session.
    log->failCandidate = QStringLiteral("candidate:1");
    EXPECT_EQ(awaitTask(calls().acceptCall()), std::optional<bool>(true));
    // One bad candidate neither stops the others nor fails the call: 0 goes in, 1 is refused, 2
    // follows directly after 0.
    ASSERT_EQ(log->candidates.size(), CallService::kMaxPendingCandidates - 1); // one failed, the rest went in
    EXPECT_EQ(log->candidates.first(), QStringLiteral("candidate:0"));
    EXPECT_EQ(log->candidates[1], QStringLiteral("candidate:2"));
    // Ends this call so that the next invite rings and is not turned away as busy.
    calls().hangUp();

    // Ringing with nobody at the keys ends as cancelled.
    calls().handlePacket(invite(11, "c4"));
    ASSERT_EQ(calls().state(), RtcCallState::incoming);
    // Nobody accepts, so the full ringing time passes and lands exactly on its limit.
    advance(CallService::kRingMs);
    EXPECT_EQ(calls().state(), RtcCallState::ended);
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::cancelled);
}

// Three calls are ended in three states: incoming sends decline, outgoing sends cancel, and one
// whose answer has come sends hangup. Resetting in between keeps the rounds apart.
TEST_F(CallServiceTest, HangingUpSendsDeclineCancelOrHangupByState)
{
    calls().handlePacket(invite(9, "c1"));
    calls().hangUp();
    calls().resetToIdle();
    placed(7);
    calls().hangUp();
    calls().resetToIdle();
    const std::string id = placed(7);
    Json answer = packet("call.answer", 7, id);
    answer["payload"] = Json{{"sdp", "v=0 answer"}, {"sdp_type", "answer"}};
    calls().handlePacket(answer);
    // Hung up right after the answer, while still connecting: an answered call is no longer
    // cancelled, even if media never flowed.
    calls().hangUp();
    EXPECT_EQ(sentTypes().filter(QStringLiteral("hangup")),
              QStringList({"call.hangup:decline", "call.hangup:cancel", "call.hangup:hangup"}));
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::hangup);
    calls().hangUp(); // ended: nothing more
    EXPECT_EQ(sentTypes().filter(QStringLiteral("hangup")).size(), 3);
}

TEST_F(CallServiceTest, FailuresOfTheMediaEndTheCallAndTellThePeer)
{
    log->failCreate = true;
    // The failure comes back as false and does not throw to the caller.
    EXPECT_EQ(awaitTask(calls().placeCall(7)), std::optional<bool>(false));
    EXPECT_EQ(calls().state(), RtcCallState::failed);
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::mediaFailed);
    // The session could not be made, so there was no offer and no invite; the hang-up is the only
    // packet.
    EXPECT_EQ(sentTypes(), QStringList{"call.hangup:error"});
    EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("CallService.startCall failed")), 1);

    log->failCreate = false;
    log->failRemote = true;
    const std::string id = placed(7);
    Json answer = packet("call.answer", 7, id);
    answer["payload"] = Json{{"sdp", "v=0 answer"}, {"sdp_type", "answer"}};
    calls().handlePacket(answer);
    // The description fails inside a task the service runs on its own, so the end may come after
    // handlePacket() has returned.
    ASSERT_TRUE(test::waitUntil([&] { return calls().state() == RtcCallState::failed; }));
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::connectFailed);

    calls().resetToIdle();
    const std::string again = placed(7);
    Json empty = packet("call.answer", 7, again);
    empty["payload"] = Json::object();
    // failRemote is still on, yet the reason differs: an answer without SDP is turned down before
    // the session is asked to apply it. No wait is needed for that.
    calls().handlePacket(empty);
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::invalidRequest);
}

TEST_F(CallServiceTest, StartingDuringACallIsRefusedAndRetryCallsTheSamePeerAgain)
{
    EXPECT_EQ(awaitTask(calls().retryCall()), std::optional<bool>(false)); // nobody called yet
    const std::string first = placed(7);
    // Refused while the first call is still going out, and the running call keeps its peer.
    EXPECT_FALSE(calls().startCall(8));
    EXPECT_EQ(calls().peerUid(), 7);
    calls().hangUp();
    EXPECT_EQ(awaitTask(calls().retryCall()), std::optional<bool>(true));
    EXPECT_EQ(calls().peerUid(), 7);
    // A retry is a new call with its own id, so late packets of the first one cannot match it.
    EXPECT_NE(calls().callId()->toStdString(), first);
    calls().hangUp();
    // Two calls were placed, so two sessions have to be released.
    ASSERT_TRUE(test::waitUntil([&] { return log->disposed == 2; }));
}

TEST_F(CallServiceTest, MalformedPacketsChangeNothing)
{
    const std::string id = placed(7);
    const int before = int(sent.size());
    // Valid JSON with wrong shapes: missing members, a uid given as text or as a fraction, a call
    // id that is a number or null, and a list in place of an object. "ID" is a mark that the loop
    // replaces with the running call's id, so those packets fail on their bad member and not on a
    // foreign id.
    const char *texts[] = {R"({"type":"call.invite"})",
                           R"({"type":"call.invite","from_uid":"7","call_id":"x","payload":{"sdp":"s"}})",
                           R"({"type":"call.invite","from_uid":7,"call_id":5})",
                           R"({"type":"call.answer","from_uid":7,"call_id":5})",
                           R"({"type":"call.ice","from_uid":7,"call_id":")"
                           "ID"
                           R"(","candidate":"text"})",
                           R"({"type":7})",
                           R"([1,2])",
                           R"({"type":"call.hangup","from_uid":7.5,"call_id":"ID"})",
                           R"({"type":"call.ack","call_id":null})"};
    for (const char *text : texts) {
        QString t = QString::fromUtf8(text);
        t.replace(QStringLiteral("ID"), QString::fromStdString(id));
        // The text itself must parse, or the row would never reach the service's own checks.
        const std::optional<Json> p = json::parse(t);
        ASSERT_TRUE(p) << text;
        calls().handlePacket(*p);
        EXPECT_EQ(calls().state(), RtcCallState::outgoing) << text;
    }
    // No reply of any kind was sent, not even a hang-up to the sender of a broken invite.
    EXPECT_EQ(int(sent.size()), before);
    EXPECT_EQ(calls().pendingCandidateCount(), 0);
}

TEST_F(CallServiceTest, TenThousandBrokenPacketsLeaveTheCallAsItWas)
{
    const std::string id = placed(7);
    // A fixed seed gives the same packets on each run, so a failure can be repeated.
    std::mt19937 random(49);
    const Json wrongValues[] = {Json(),     Json("7"), Json(7.5),     Json::array(), Json::object(),
                                Json(true), Json(8),   Json("other"), Json(-1),      Json(std::string(4096, 'x'))};
    // The last two are near misses that check that types are matched exactly.
    const char *types[] = {"call.invite", "call.answer", "call.ice", "call.hangup", "call.ack", "call.", "CALL.ICE"};
    // Returns a reference to the chosen element and works for both arrays, taking the length from
    // the array itself.
    const auto pick = [&](auto &list) -> decltype(auto) { return list[random() % std::size(list)]; };
    for (int i = 0; i < 10'000; ++i) {
        Json p{{"type", pick(types)}};
        // Never both the right sender and the right id: nothing may match the running call.
        p["from_uid"] = random() % 2 ? Json(7) : pick(wrongValues);
        // The list holds no value equal to the running call's id. This matters most for acks:
        // "offline" for "call.invite" with the right id would properly end the call.
        p["call_id"] = pick(wrongValues);
        if (random() % 2)
            p["payload"] = random() % 2 ? Json{{"sdp", pick(wrongValues)}} : pick(wrongValues);
        if (random() % 2)
            p["candidate"] = pick(wrongValues);
        p["reason"] = pick(wrongValues);
        p["for"] = random() % 2 ? Json("call.invite") : pick(wrongValues);
        p["status"] = random() % 2 ? Json("offline") : pick(wrongValues);
        calls().handlePacket(p);
        // Stops at the first packet that moves the state and prints it, since later rounds would
        // say nothing more. Replies are not counted here, because the mix can produce a complete
        // invite from uid 8.
        ASSERT_EQ(calls().state(), RtcCallState::outgoing) << p.dump();
    }
    EXPECT_EQ(calls().callId()->toStdString(), id);
    EXPECT_EQ(calls().peerUid(), 7);
    EXPECT_EQ(calls().pendingCandidateCount(), 0);
}

TEST_F(CallServiceTest, SignOutEndsARunningCallAndReleasesItsMedia)
{
    placed(7);
    calls().endForSignOut();
    EXPECT_EQ(calls().state(), RtcCallState::ended);
    EXPECT_EQ(calls().endReason(), RtcCallEndReason::hangup);
    EXPECT_FALSE(calls().hasSession());
    EXPECT_EQ(log->disposed, 1); // at once, before the socket goes
    sent.clear();
    // Nothing of the old call goes out afterwards.
    calls().handlePacket(ice(7, "whatever", "candidate:x"));
    // Far enough for the no-answer timer to fire if it had outlived the sign-out; it would have
    // sent a cancel.
    advance(CallService::kNoAnswerMs * 2);
    EXPECT_TRUE(sent.isEmpty());
}

} // namespace
