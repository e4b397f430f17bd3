// SPDX-License-Identifier: GPL-3.0-or-later
// Calls on loopback, through the call service against a bare webrtcbin pair in the same process:
//   calls_bench [--rounds=5] [--seconds=60]
// 1. Set-up: from startCall (or, bare, from creating the two sessions) until both ends are
//    connected. Goal: at most 1.5x the bare pair.
// 2. Audio latency: the caller's muted tone is switched on; the time until it is heard at the
//    callee's sink. Goal: at most 1.2x the bare pair.
// 3. CPU of both ends over --seconds of audio and video. Goal: at most 1.2x the bare pair.
// One warm-up round is not counted; the rounds then alternate the order of the two ways, and
// medians are compared.
#include "BenchStats.h"
#include "BenchWait.h"
#include "TestCallMedia.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "platform/PlatformRegistry.h"
#include "plugins/GeneratedPluginRegistrant.h"
#include "plugins/RtcPeerSession.h"
#include "services/realtime/CallService.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace pm;
using runner::RtcPeerSession;

namespace {

constexpr qint64 kPeerUid = 7;

bool connectedText(const QString &s) { return s == QLatin1String("connected") || s == QLatin1String("completed"); }

/// The peer's audio is heard: the newest 10 ms carry a tone, not silence.
bool hearsTone(const RtcPeerSession &session)
{
    const QVector<qint16> audio = session.remoteAudio();
    constexpr qsizetype kWindow = RtcPeerSession::kAudioRate / 100;
    if (audio.size() < kWindow)
        return false;
    double energy = 0;
    for (qsizetype i = audio.size() - kWindow; i < audio.size(); ++i)
        energy += double(audio[i]) * double(audio[i]);
    return std::sqrt(energy / double(kWindow)) > 1000;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// One side's candidates go straight to the other, held until its remote description is set.
struct Signalled {
    RtcPeerSession *to = nullptr;
    bool ready = false;
    std::vector<Json> held;
    void deliver(const Json &candidate)
    {
        if (ready)
            bench::wait(to->addRemoteCandidate(candidate));
        else
            held.push_back(candidate);
    }
    void open()
    {
        ready = true;
        for (const Json &c : held)
            bench::wait(to->addRemoteCandidate(c));
        held.clear();
    }
};

Json candidateJson(const QString &c, const QString &mid, int line)
{
    return Json{{"candidate", c.toStdString()}, {"sdpMid", mid.toStdString()}, {"sdpMLineIndex", line}};
}

/// The bare pair: two sessions signalled directly.
struct BarePair {
    std::unique_ptr<RtcPeerSession> a, b;
    bool aUp = false, bUp = false;
    Signalled toA, toB;

    bool connect()
    {
        a = bench::wait(RtcPeerSession::create(true, {}));
        b = bench::wait(RtcPeerSession::create(true, {}));
        if (!a || !b)
            return false;
        toA.to = a.get();
        toB.to = b.get();
        QObject::connect(a.get(), &platform::RtcSession::iceStateChanged, [this](const QString &s) {
            if (connectedText(s))
                aUp = true;
        });
        QObject::connect(b.get(), &platform::RtcSession::iceStateChanged, [this](const QString &s) {
            if (connectedText(s))
                bUp = true;
        });
        QObject::connect(a.get(), &platform::RtcSession::iceCandidate,
                         [this](const QString &c, const QString &m, int l) { toB.deliver(candidateJson(c, m, l)); });
        QObject::connect(b.get(), &platform::RtcSession::iceCandidate,
                         [this](const QString &c, const QString &m, int l) { toA.deliver(candidateJson(c, m, l)); });
        const Json offer = bench::wait(a->createOffer());
        bench::wait(b->setRemoteDescription(offer));
        toB.open();
        const Json answer = bench::wait(b->createAnswer());
        bench::wait(a->setRemoteDescription(answer));
        toA.open();
        return bench::spinUntil([this] { return aUp && bUp; }, 20'000);
    }
    void end()
    {
        if (a)
            bench::wait(a->dispose());
        if (b)
            bench::wait(b->dispose());
        a.reset();
        b.reset();
    }
};

/// The call service's call to a peer session that answers at once, as the other client would.
struct ServiceCall {
    std::unique_ptr<RtcPeerSession> peer;
    bool peerUp = false;
    std::string callId;
    std::vector<Json> early;

    void onPacket(const Json &p)
    {
        CallService &calls = CallService::instance();
        const std::string type = p.value("type", "");
        if (type == "call.invite") {
            callId = p.value("call_id", "");
            peer = bench::wait(RtcPeerSession::create(true, {}));
            QObject::connect(peer.get(), &platform::RtcSession::iceStateChanged, [this](const QString &s) {
                if (connectedText(s))
                    peerUp = true;
            });
            QObject::connect(peer.get(), &platform::RtcSession::iceCandidate,
                             [this](const QString &c, const QString &m, int l) {
                                 CallService::instance().handlePacket(Json{{"type", "call.ice"},
                                                                           {"from_uid", kPeerUid},
                                                                           {"call_id", callId},
                                                                           {"candidate", candidateJson(c, m, l)}});
                             });
            bench::wait(peer->setRemoteDescription(p.at("payload")));
            for (const Json &c : early)
                bench::wait(peer->addRemoteCandidate(c));
            early.clear();
            const Json answer = bench::wait(peer->createAnswer());
            calls.handlePacket(
                Json{{"type", "call.answer"}, {"from_uid", kPeerUid}, {"call_id", callId}, {"payload", answer}});
        } else if (type == "call.ice") {
            if (peer)
                bench::wait(peer->addRemoteCandidate(p.at("candidate")));
            else
                early.push_back(p.at("candidate"));
        }
    }
    bool connect()
    {
        CallService &calls = CallService::instance();
        if (!calls.startCall(kPeerUid))
            return false;
        return bench::spinUntil([&] { return calls.state() == RtcCallState::connected && peerUp; }, 20'000);
    }
    void end()
    {
        CallService &calls = CallService::instance();
        calls.hangUp();
        bench::wait(calls.waitForTeardown());
        if (peer)
            bench::wait(peer->dispose());
        peer.reset();
        peerUp = false;
        callId.clear();
        early.clear();
    }
};

/// Packets the service sends are handled after the call that sent them returns.
std::vector<Json> &outbox()
{
    static std::vector<Json> box;
    return box;
}

void report(const char *what, const std::vector<double> &service, const std::vector<double> &bare, const char *unit,
            double goal)
{
    const bench::Stats s = bench::stats(service);
    const bench::Stats b = bench::stats(bare);
    const double ratio = b.p50 > 0 ? s.p50 / b.p50 : 0;
    std::printf("%-22s service p50 %8.1f %s  bare p50 %8.1f %s  ratio %.2fx (goal <= %.1fx) %s\n", what, s.p50, unit,
                b.p50, unit, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir home;
    paths::setHome(home.path());
    Logger::instance().setEchoToStderr(qEnvironmentVariableIsSet("PM_BENCH_LOG"));
    const int rounds = int(bench::option(args, QStringLiteral("rounds"), 5));
    const int seconds = int(bench::option(args, QStringLiteral("seconds"), 60));

    QQuickView window;
    runner::registerGeneratedPlugins(platform::PlatformRegistry::instance(), window);
    pm::test::useTestCallMedia();

    ServiceCall service;
    CallService::instance().setPacketSinkForTests([](const Json &p) { outbox().push_back(p); });
    // The peer answers from the event loop, as packets from the socket would arrive.
    QTimer pump;
    bool pumping = false; // waits inside a packet spin the loop: one packet at a time, in order
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (pumping)
            return;
        pumping = true;
        std::vector<Json> packets;
        packets.swap(outbox());
        for (const Json &p : packets)
            service.onPacket(p);
        pumping = false;
    });
    pump.start(1);

    std::vector<double> setupService, setupBare, latencyService, latencyBare, cpuService, cpuBare;
    // Round 0 warms GStreamer up (plugin loading, first pipelines) and is not counted; the order
    // of the two ways alternates between rounds.
    for (int round = 0; round <= rounds; ++round) {
        const bool counted = round > 0;
        for (const bool viaService : {round % 2 == 0, round % 2 != 0}) {
            BarePair bare;
            QElapsedTimer timer;
            timer.start();
            const bool up = viaService ? service.connect() : bare.connect();
            if (!up) {
                std::fprintf(stderr, "round %d: the %s call did not connect\n", round, viaService ? "service" : "bare");
                return 1;
            }
            if (counted)
                (viaService ? setupService : setupBare).push_back(double(timer.elapsed()));

            // Latency: wait for the tone, mute it until the callee hears silence, then switch it on.
            RtcPeerSession *caller = viaService ? dynamic_cast<RtcPeerSession *>(CallService::instance().session())
                                                : bare.a.get();
            RtcPeerSession *callee = viaService ? service.peer.get() : bare.b.get();
            if (!caller || !callee || !bench::spinUntil([&] { return hearsTone(*callee); }, 20'000)) {
                std::fprintf(stderr, "round %d: no audio reached the callee\n", round);
                return 1;
            }
            if (viaService)
                CallService::instance().toggleMute();
            else
                bench::wait(caller->setMicrophoneEnabled(false));
            bench::spinUntil([&] { return !hearsTone(*callee); }, 20'000);
            bench::spinUntil([] { return false; }, 300);
            timer.restart();
            if (viaService)
                CallService::instance().toggleMute();
            else
                bench::wait(caller->setMicrophoneEnabled(true));
            if (!bench::spinUntil([&] { return hearsTone(*callee); }, 20'000)) {
                std::fprintf(stderr, "round %d: the tone did not come back\n", round);
                return 1;
            }
            if (counted)
                (viaService ? latencyService : latencyBare).push_back(double(timer.elapsed()));

            // CPU over the running call, in the first counted round only (it is long).
            if (round == 1) {
                const double before = cpuSeconds();
                bench::spinUntil([] { return false; }, seconds * 1000);
                (viaService ? cpuService : cpuBare).push_back((cpuSeconds() - before) * 1000.0);
            }
            if (viaService)
                service.end();
            else
                bare.end();
            if (!bench::spinUntil([] { return RtcPeerSession::livePipelines() == 0; }, 20'000))
                std::fprintf(stderr, "round %d: %d pipelines left\n", round, RtcPeerSession::livePipelines());
        }
    }
    std::printf("calls on loopback, %d rounds, %d s of media for CPU\n", rounds, seconds);
    report("set-up", setupService, setupBare, "ms", 1.5);
    report("audio latency", latencyService, latencyBare, "ms", 1.2);
    report("CPU", cpuService, cpuBare, "ms", 1.2);
    pump.stop();
    platform::PlatformRegistry::instance().clear();
    return 0;
}
