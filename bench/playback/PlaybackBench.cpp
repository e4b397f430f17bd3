// SPDX-License-Identifier: GPL-3.0-or-later
// From open to the first position report, for a 10 s WAV and a 720p WebM served by the fake
// server through the media proxy's cache, against libmpv opening the same file from disk, in one
// run with the rounds interleaved:
//   playback_bench [--rounds=15]
// Goal: through the proxy's cache at most 1.5x the disk open, for each file. The players are audio
// players (no video output here): the WebM carries a sound track, and what is timed is reaching
// and demuxing the file, not drawing it.
#include "BenchWait.h"
#include "FakeServer.h"
#include "MediaEncode.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "endpoints/FileEndpoints.h"
#include "services/media/MediaPlayer.h"
#include "services/transfer/MediaAddressRule.h"
#include "services/transfer/MediaProxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pm;
using media::MediaPlayer;

namespace {

qint64 option(const QStringList &args, const QString &name, qint64 fallback)
{
    for (const QString &a : args) {
        if (a.startsWith(QStringLiteral("--") + name + u'='))
            return a.mid(name.size() + 3).toLongLong();
    }
    return fallback;
}

/// Milliseconds from open() to the player's first position report; -1 on an error or after 20 s.
double openToFirstPosition(const QString &address)
{
    MediaPlayer player(MediaPlayer::Kind::audio);
    QEventLoop loop;
    bool reported = false;
    QObject::connect(&player, &MediaPlayer::positionChanged, &loop, [&] {
        reported = true;
        loop.quit();
    });
    QObject::connect(&player, &MediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    player.open(address, true);
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return reported ? ms : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/// Reads address whole, so the proxy keeps a complete copy.
bool fillProxyCache(const QString &address)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                QStringLiteral("%{http_code}"), address});
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return curl.readAllStandardOutput() == "200";
}

bool run(fake::FakeServer &server, const char *name, const QString &path, const QByteArray &mime, int rounds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString hash = QStringLiteral("bench-") + QString::fromLatin1(name);
    QMetaObject::invokeMethod(
        &server, [&] { fake::putFile(server, hash, {.data = file.readAll(), .name = hash, .mimeType = mime}); },
        Qt::BlockingQueuedConnection);
    const QString remote = server.httpUrl() + QStringLiteral("/file/get_file/") + hash;
    const QString proxied = bench::wait(MediaProxy::instance().proxyUrl(remote));
    if (proxied == remote || !fillProxyCache(proxied)) {
        std::fprintf(stderr, "%s: the proxy did not take %s\n", name, qPrintable(remote));
        return false;
    }
    std::vector<double> disk, proxy;
    (void)openToFirstPosition(path); // the first open maps the decoders; neither side pays for it
    for (int i = 0; i < rounds; ++i) {
        disk.push_back(openToFirstPosition(path));
        proxy.push_back(openToFirstPosition(proxied));
        if (disk.back() < 0 || proxy.back() < 0) {
            std::fprintf(stderr, "%s: no position report\n", name);
            return false;
        }
    }
    const double ratio = median(proxy) / median(disk);
    std::printf("%-8s open to first position: disk %.1f ms, proxy cache %.1f ms (median of %d)\n", name, median(disk),
                median(proxy), rounds);
    std::printf("%-40s %8.3f  (goal <= 1.50: %s)\n", (std::string(name) + " proxy / disk").c_str(), ratio,
                ratio <= 1.5 ? "met" : "MISSED");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir home;
    paths::setHome(home.path());
    Logger::instance().setEchoToStderr(qEnvironmentVariableIsSet("PM_BENCH_LOG"));
    MediaPlayer::setAudioOutput("null");
    const int rounds = int(option(args, QStringLiteral("rounds"), 15));

    const QString wav = QDir(home.path()).filePath(QStringLiteral("tone.wav"));
    const QString webm = QDir(home.path()).filePath(QStringLiteral("clip.webm"));
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
               QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), wav, QStringLiteral("synth"),
               QStringLiteral("10"), QStringLiteral("sine"), QStringLiteral("440")});
    if (!sox.waitForFinished(60'000) || sox.exitCode() != 0
        || !test::encodeTestPicture(webm.toUtf8().constData(), 1280, 720, 5, true)) {
        std::fprintf(stderr, "could not make the media files (sox, libmpv's encoder)\n");
        return 1;
    }

    // The server answers from a thread of its own, as a remote one would.
    fake::FakeServer server;
    QThread serverThread;
    server.moveToThread(&serverThread);
    serverThread.start();
    bool started = false;
    QMetaObject::invokeMethod(
        &server, [&] { started = server.start(); }, Qt::BlockingQueuedConnection);
    if (!started) {
        std::fprintf(stderr, "the fake server did not start\n");
        return 1;
    }
    MediaAddressRule::instance().attach(SessionContext{server.httpUrl(), 1, {}});
    const bool ok = run(server, "wav", wav, "audio/wav", rounds) && run(server, "webm", webm, "video/webm", rounds);
    QMetaObject::invokeMethod(
        &server, [&] { server.moveToThread(QCoreApplication::instance()->thread()); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return ok ? 0 : 1;
}
