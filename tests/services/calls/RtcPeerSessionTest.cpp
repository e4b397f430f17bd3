// SPDX-License-Identifier: GPL-3.0-or-later
// Two media sessions over webrtcbin in one process, signalled directly on loopback, with test
// sources registered as the microphone and the camera.
#include "plugins/RtcPeerSession.h"
#include "AwaitTask.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/JsonType.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

using namespace pm;
using runner::RtcDevice;
using runner::RtcDevices;
using runner::RtcPeerSession;

namespace {

/// The strongest of the candidate frequencies in the samples (Goertzel power of each).
double strongest(const QVector<qint16> &samples, std::initializer_list<double> frequencies)
{
    // The power starts below zero so that silence, where each power is 0, still picks the first
    // candidate. An empty candidate list gives 0.
    double best = 0;
    double bestPower = -1;
    for (double f : frequencies) {
        // The phase step per sample, in radians: frequency over sample rate is the part of a cycle
        // that one sample covers.
        const double w = 2 * M_PI * f / RtcPeerSession::kAudioRate;
        double s1 = 0, s2 = 0;
        for (qint16 x : samples) {
            // A resonator tuned to w: s1 and s2 are its last two outputs. s2 has to take the old
            // s1 before s1 is overwritten.
            const double s = x + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // Squared magnitude at w. It is not divided by the sample count, which does not change the
        // ranking because the candidates are run over the same samples.
        const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// Gives each test a microphone and a camera made of GStreamer test sources, and an audio output
// that needs no sound hardware. The settings are static, so they are made before a test body
// creates a session, and the device overrides are taken back afterwards.
class RtcPeerSessionTest : public test::AppTest {
protected:
    // Live sources and ICE run in real time, which a fake clock would not move forward.
    bool useFakeClock() const override { return false; }
    void SetUp() override
    {
        AppTest::SetUp();
        RtcPeerSession::setLoopbackOnly(true);
        // fakesink throws the sound away; sync=true makes it take the buffers at the pace of the
        // pipeline clock, as a real output would.
        RtcPeerSession::setAudioOutput(QStringLiteral("fakesink sync=true"));
        setDevices(true, true);
    }
    void TearDown() override
    {
        // Both overrides are static and would otherwise carry over into the next test in the same
        // process.
        RtcDevices::setForTests(std::nullopt);
        RtcDevices::setEnumerationFailsForTests(false);
        AppTest::TearDown();
    }
    // Replaces the whole device list. A device that is switched off is left out of it, and an
    // empty cameraSource selects the ball pattern; other text is used as the camera's source
    // description, so a test can name an element that does not exist.
    static void setDevices(bool mic, bool camera, const QString &cameraSource = {})
    {
        QList<RtcDevice> devices;
        if (mic)
            devices.append({QStringLiteral("audioinput"), QStringLiteral("mic"), QStringLiteral("Test tone"),
                            QStringLiteral("audiotestsrc is-live=true wave=sine freq=880 volume=0.5")});
        if (camera)
            devices.append(
                {QStringLiteral("videoinput"), QStringLiteral("cam"), QString(),
                 cameraSource.isEmpty() ? QStringLiteral("videotestsrc is-live=true pattern=ball") : cameraSource});
        RtcDevices::setForTests(devices);
    }
    static std::unique_ptr<RtcPeerSession> make(bool video = true)
    {
        // An empty result becomes a null pointer, so callers have one thing to check.
        std::optional<std::unique_ptr<RtcPeerSession>> s = test::awaitTask(RtcPeerSession::create(video, {}), 10000);
        return s ? std::move(*s) : nullptr;
    }
};

TEST_F(RtcPeerSessionTest, TwoSessionsConnectOnLoopbackAndCarryAudioAndVideo)
{
    auto a = make();
    auto b = make();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->hasVideo());
    EXPECT_TRUE(a->hasAudio());
    EXPECT_EQ(a->stunServer(), QStringLiteral("stun://stun.l.google.com:19302")); // the built-in list
    QStringList aStates, bStates;
    QObject::connect(a.get(), &platform::RtcSession::iceStateChanged, [&](const QString &s) { aStates << s; });
    QObject::connect(b.get(), &platform::RtcSession::iceStateChanged, [&](const QString &s) { bStates << s; });
    // Candidates go straight to the other session, in both directions. The connections must exist
    // before the offer is made: a signal sent with no receiver is lost, and the candidate with it.
    QObject::connect(a.get(), &platform::RtcSession::iceCandidate, [&](const QString &c, const QString &mid, int line) {
        EXPECT_FALSE(c.isEmpty());
        test::awaitVoid(b->addRemoteCandidate(
            Json{{"candidate", c.toStdString()}, {"sdpMid", mid.toStdString()}, {"sdpMLineIndex", line}}));
    });
    QObject::connect(b.get(), &platform::RtcSession::iceCandidate, [&](const QString &c, const QString &mid, int line) {
        test::awaitVoid(a->addRemoteCandidate(
            Json{{"candidate", c.toStdString()}, {"sdpMid", mid.toStdString()}, {"sdpMLineIndex", line}}));
    });
    const std::optional<Json> offer = test::awaitTask(a->createOffer(), 10000);
    ASSERT_TRUE(offer);
    EXPECT_EQ((*offer)["sdp_type"], "offer");
    // The order is fixed by the offer/answer model: b can answer only once it holds the offer, and
    // a needs that answer before media can flow.
    ASSERT_TRUE(test::awaitVoid(b->setRemoteDescription(*offer), 10000));
    const std::optional<Json> answer = test::awaitTask(b->createAnswer(), 10000);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["sdp_type"], "answer");
    ASSERT_TRUE(test::awaitVoid(a->setRemoteDescription(*answer), 10000));

    // One side may move on from connected to completed, so either counts. The lists keep the whole
    // history, which means a state passed through quickly is still found.
    const auto up = [](const QStringList &s) {
        return s.contains(QStringLiteral("connected")) || s.contains(QStringLiteral("completed"));
    };
    ASSERT_TRUE(test::waitUntil([&] { return up(aStates) && up(bStates); }, 20000)) << aStates.join(u',').toStdString();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The video objects are tested for null first, as they may not be there yet. More than
            // three frames shows a running stream rather than a single picture, and the sample
            // minimum gives the tone check below enough to measure.
            return a->remoteVideo() && b->remoteVideo() && a->remoteVideo()->frameCount() > 3
                && b->remoteVideo()->frameCount() > 3 && a->remoteAudio().size() >= 12000
                && b->remoteAudio().size() >= 12000;
        },
        20000));
    EXPECT_GT(a->localVideo()->frameCount(), 0u);
    // 880 Hz is the tone of the test microphone, so finding it on the far side shows that the
    // sound really crossed the connection.
    EXPECT_EQ(strongest(b->remoteAudio(), {440, 660, 880, 1200}), 880);
    EXPECT_EQ(strongest(a->remoteAudio(), {440, 660, 880, 1200}), 880);

    // Another camera's frames go out through the same connection, no new offer.
    setDevices(true, true, QStringLiteral("videotestsrc is-live=true pattern=snow"));
    // The new list keeps the id "cam" but gives it another source, so the check that follows shows
    // that the switch uses the current list.
    ASSERT_TRUE(test::awaitVoid(a->switchCamera(QStringLiteral("cam"))));
    EXPECT_EQ(a->cameraSource(), QStringLiteral("videotestsrc is-live=true pattern=snow"));
    // Read after the switch, so frames counted earlier cannot satisfy the wait: with 50 seen, it
    // takes 54 to pass.
    const quint64 seen = b->remoteVideo()->frameCount();
    ASSERT_TRUE(test::waitUntil([&] { return b->remoteVideo()->frameCount() > seen + 3; }, 10000));
    EXPECT_THROW(test::awaitVoid(a->switchCamera(QStringLiteral("no-such"))), std::logic_error);

    QSignalSpy afterA(a.get(), &platform::RtcSession::iceStateChanged);
    ASSERT_TRUE(test::awaitVoid(a->dispose()));
    ASSERT_TRUE(test::awaitVoid(a->dispose())); // once only
    ASSERT_TRUE(test::awaitVoid(b->dispose()));
    // Signals still waiting in the event queue would be delivered here, so the zero below covers
    // them as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(afterA.count(), 0); // nothing after the end
    // Both session objects still exist at this point, so it is dispose, not the destructor, that
    // has to bring the count to zero.
    EXPECT_EQ(RtcPeerSession::livePipelines(), 0);
}

TEST_F(RtcPeerSessionTest, CaptureFallsBackToAudioAndWithoutAMicrophoneAsksForNone)
{
    // GStreamer cannot build an unknown element, so the video capture fails while the microphone
    // stays usable.
    setDevices(true, true, QStringLiteral("no_such_camera_element"));
    auto audioOnly = make();
    ASSERT_TRUE(audioOnly);
    EXPECT_FALSE(audioOnly->hasVideo());
    EXPECT_TRUE(audioOnly->hasAudio());
    EXPECT_EQ(test::countLogged(LogLevel::Warning, QStringLiteral("Video capture failed; falling back to audio")), 1);
    EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("Video capture details")), 1);
    EXPECT_EQ(
        test::countLogged(LogLevel::Error, QStringLiteral("Generic video capture retry failed; using audio only")), 1);
    EXPECT_EQ(test::countLogged(LogLevel::Warning,
                                QStringLiteral("Video capture returned no video tracks; continuing with audio only")),
              1);
    EXPECT_TRUE(test::awaitVoid(audioOnly->setCameraEnabled(false))); // does nothing
    // With no video there is no camera to replace, and the switch throws, unlike the call above,
    // which is accepted.
    EXPECT_THROW(test::awaitVoid(audioOnly->switchCamera(QString())), std::logic_error);
    test::awaitVoid(audioOnly->dispose());

    // The list is readable and has no microphone, so the session starts with video alone instead
    // of failing.
    setDevices(false, true);
    auto videoOnly = make();
    ASSERT_TRUE(videoOnly);
    EXPECT_FALSE(videoOnly->hasAudio());
    EXPECT_TRUE(videoOnly->hasVideo());
    test::awaitVoid(videoOnly->dispose());

    // Without a readable device list audio is asked for anyway; with no source it cannot start.
    RtcDevices::setEnumerationFailsForTests(true);
    EXPECT_THROW(test::awaitTask(RtcPeerSession::create(true, {})), std::runtime_error);
    // The failed creation must not leave a pipeline behind.
    EXPECT_EQ(RtcPeerSession::livePipelines(), 0);
}

TEST_F(RtcPeerSessionTest, ServerIceListsReplaceTheBuiltInOneAndBadCandidatesAreRefused)
{
    // urls comes once as an array and once as plain text, and both must be read. The @ and the :
    // in the credentials have a meaning of their own in a URI.
    const QList<Json> servers{Json{{"urls", Json::array({"stun:stun.example.org:3478"})}},
                              Json{{"urls", "turn:turn.example.org:3478"}, {"username", "u@x"}, {"credential", "p:w"}}};
    std::optional<std::unique_ptr<RtcPeerSession>> s = test::awaitTask(RtcPeerSession::create(true, servers), 10000);
    ASSERT_TRUE(s && *s);
    RtcPeerSession &session = **s;
    EXPECT_EQ(session.stunServer(), QStringLiteral("stun://stun.example.org:3478"));
    EXPECT_EQ(session.turnServerCount(), 1);
    // Refused in turn: a well-formed candidate without its line index, text that is no candidate,
    // and a candidate followed by a line break and a further SDP line.
    for (const Json &bad : {Json{{"candidate", "candidate:1 1 udp 1 127.0.0.1 9 typ host"}},
                            Json{{"candidate", "nonsense"}, {"sdpMLineIndex", 0}},
                            Json{{"candidate", "candidate:1 1 udp 1 1.2.3.4 9 typ host\r\na=x"}, {"sdpMLineIndex", 0}}})
        EXPECT_THROW(test::awaitVoid(session.addRemoteCandidate(bad)), std::runtime_error) << bad.dump();
    EXPECT_THROW(test::awaitVoid(session.setRemoteDescription(Json{{"sdp", "garbage"}, {"sdp_type", "offer"}})),
                 std::runtime_error);
    // The password is looked for as given in the messages and percent-encoded in the error texts,
    // where p:w reads p%3Aw.
    for (const LogEntry &e : appLogger().recent())
        EXPECT_FALSE(e.message.contains(QStringLiteral("p:w")) || e.error.contains(QStringLiteral("p%3Aw")));
    test::awaitVoid(session.dispose());
}

} // namespace
