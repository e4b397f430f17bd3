// SPDX-License-Identifier: GPL-3.0-or-later
// The media proxy's throughput against curl straight from the fake server, and a file cache hit
// against a bare indexed SQLite lookup plus stat, in one run:
//   mediaproxy_bench [--mib=256] [--entries=10000] [--hits=200000]
// Goals: each proxy pass at least 0.8x of curl's throughput; a hit at most 1.5x the bare lookup.
#include "BenchWait.h"
#include "FakeServer.h"
#include "RangedResource.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "endpoints/FileEndpoints.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/MediaAddressRule.h"
#include "services/transfer/MediaProxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>

using namespace pm;

namespace {

// Measures downloads and cache lookups against a fake server that main() runs on its own thread,
// while the main thread drives the proxy and the cache through bench::wait. benchProxy() compares
// curl's speed straight from the server with its speed through the proxy, in an order that matters
// because an earlier pass fills the cache for a later one. benchHits() fills the file cache, then
// replays one random order of lookups through the cache and through plain SQLite. Command line
// options set the sizes, and report() prints each ratio beside its goal.
qint64 option(const QStringList &args, const QString &name, qint64 fallback)
{
    for (const QString &a : args) {
        if (a.startsWith(QStringLiteral("--") + name + u'='))
            return a.mid(name.size() + 3).toLongLong();
    }
    return fallback;
}

/// curl's own measure of one download (bytes per second), the event loop running meanwhile.
double curlSpeed(const QString &url, qint64 expectBytes, bool ranged = true)
{
    QProcess curl;
    QStringList args{QStringLiteral("-s"),
                     QStringLiteral("-o"),
                     QStringLiteral("/dev/null"),
                     QStringLiteral("-w"),
                     QStringLiteral("%{size_download} %{speed_download}"),
                     url};
    // An open-ended range still asks for the whole file, but as a range request, which the proxy
    // handles differently from a plain one.
    if (ranged)
        args << QStringLiteral("-H") << QStringLiteral("Range: bytes=0-");
    curl.start(QStringLiteral("curl"), args);
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started emits no finished signal, so the error must end the loop
    // too.
    QObject::connect(&curl, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // If the start has already failed, its signal is gone and the loop would wait forever.
    if (curl.state() != QProcess::NotRunning)
        loop.exec();
    const QList<QByteArray> out = curl.readAllStandardOutput().split(' ');
    // The output is a size and a speed, such as "268435456 900000000" for 256 MiB. A missing field
    // or a short download gives 0, so a partial transfer never counts as a speed.
    if (out.size() != 2 || out[0].toLongLong() != expectBytes) {
        std::fprintf(stderr, "curl of %s gave %s\n", qPrintable(url), out.join(' ').constData());
        return 0;
    }
    return out[1].toDouble();
}

// Only prints: a missed goal does not change the exit code. With a goal of 0.8 and higher being
// better, 0.85 is met; with 1.5 and lower being better, 1.6 is missed.
void report(const char *name, double value, double goal, bool higherIsBetter)
{
    const bool met = higherIsBetter ? value >= goal : value <= goal;
    std::printf("%-40s %8.3f  (goal %s %.2f: %s)\n", name, value, higherIsBetter ? ">=" : "<=", goal,
                met ? "met" : "MISSED");
}

void benchProxy(fake::FakeServer &server, qint64 mib)
{
    const qint64 size = mib * 1024 * 1024;
    const QString target = server.httpUrl() + QStringLiteral("/media/big.mp4");
    const double direct = curlSpeed(target, size);
    const QString address = bench::wait(MediaProxy::instance().proxyUrl(target));
    const double passing = curlSpeed(address, size, false); // no range: passed through uncached
    std::printf("pass-through %.1f MiB/s\n", passing / 1048576);
    // The first ranged request fills the cache and the next, to the same address, is answered from
    // it, so these two lines must keep their order.
    const double caching = curlSpeed(address, size);
    const double cached = curlSpeed(address, size);
    std::printf("%lld MiB: curl direct %.1f MiB/s, caching pass %.1f MiB/s, cached pass %.1f MiB/s\n",
                static_cast<long long>(mib), direct / 1048576, caching / 1048576, cached / 1048576);
    // A failed direct download has speed 0, which cannot serve as a divisor, so the ratios are
    // left out.
    if (direct > 0) {
        report("caching pass / direct", caching / direct, 0.8, true);
        report("cached pass / direct", cached / direct, 0.8, true);
    }
}

void benchHits(fake::FakeServer &server, int entries, int hits)
{
    // Answers with the request's own path, which gives each entry a different body.
    server.prefixRoute("GET", QStringLiteral("/file/get_file/"), [](fake::FakeServer &, const fake::Request &r) {
        return fake::Response::text(r.path.toUtf8());
    });
    QStringList urls;
    for (int i = 0; i < entries; ++i)
        urls << server.httpUrl() + QStringLiteral("/file/get_file/%1").arg(i);
    auto &cache = FileCacheService::instance();
    for (const QString &url : urls) {
        // The first request for each address stores it. One failure ends the benchmark before any
        // timing, since the later lookups would not all be hits.
        if (!bench::wait(cache.getFile(url))) {
            std::fprintf(stderr, "could not fill the cache: %s\n", qPrintable(url));
            return;
        }
    }
    FileCacheManager *manager = bench::wait(cache.cacheManager());
    // Waited for here so that this work does not fall into the timed loop.
    bench::wait(manager->flushUses());
    std::mt19937 rng(20261227);
    std::vector<int> order(static_cast<size_t>(hits));
    // Gives indexes from 0 to entries - 1, so entries must be at least 1. With the defaults each
    // entry is asked for about 20 times, and both loops use this same order.
    for (int &o : order)
        o = static_cast<int>(rng() % static_cast<unsigned>(entries));

    QElapsedTimer t;
    t.start();
    qint64 found = 0;
    // The wait belongs to the measured cost, as a caller would also have to wait for the answer.
    // Only lookups that return a file add to the count.
    for (int o : order)
        found += bench::wait(cache.getFile(urls[o])).has_value();
    const double hitNs = double(t.nsecsElapsed()) / hits;

    sqlite3 *db = nullptr;
    const QByteArray index =
        QDir(FileCacheService::fileCacheDirectory()).filePath(QStringLiteral("index.sqlite")).toUtf8();
    // Opened read-only, so the comparison cannot change the cache's index.
    sqlite3_open_v2(index.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT file FROM entries WHERE url = ?", -1, &st, nullptr);
    const QByteArray folder = FileCacheService::fileCacheDirectory().toUtf8() + '/';
    // The keys are converted before the timer restarts. They must also outlive each step, because
    // SQLITE_STATIC makes SQLite use their bytes without copying them.
    std::vector<QByteArray> keys;
    for (const QString &u : urls)
        keys.push_back(u.toUtf8());
    t.restart();
    qint64 bare = 0;
    for (int o : order) {
        sqlite3_bind_text(st, 1, keys[o].constData(), int(keys[o].size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
            // SQLite's text pointer is valid only until the statement is reset, so the path is
            // copied out first.
            const QByteArray path = folder + reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            struct stat s {};
            bare += ::stat(path.constData(), &s) == 0;
        }
        // A statement that has been stepped must be reset before it can take the next key.
        sqlite3_reset(st);
    }
    const double bareNs = double(t.nsecsElapsed()) / hits;
    // The statement goes first, since sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::printf("getFile hit %.0f ns, bare lookup + stat %.0f ns (%lld / %lld found, %d entries)\n", hitNs, bareNs,
                static_cast<long long>(found), static_cast<long long>(bare), entries);
    report("getFile hit / bare lookup", hitNs / bareNs, 1.5, false);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The home is a temporary folder, so each run starts with an empty cache, and the folder is
    // removed at the end.
    QTemporaryDir home;
    paths::setHome(home.path());
    Logger::instance().setEchoToStderr(false);
    const qint64 mib = option(args, QStringLiteral("mib"), 256);
    const int entries = static_cast<int>(option(args, QStringLiteral("entries"), 10000));
    // The server answers from a thread of its own, as a remote one would: the proxy's thread
    // carries only the proxy.
    fake::FakeServer server;
    test::serveRanged(server, QStringLiteral("/media/big.mp4"),
                      {.data = test::patternBytes(mib * 1024 * 1024), .contentType = "video/mp4"});
    // The body is the number's digits 20 times over, so entry 42 has 40 bytes.
    for (int i = 0; i < entries; ++i)
        fake::putFile(server, QString::number(i), {.data = QByteArray::number(i).repeated(20), .name = {}});
    QThread serverThread;
    // An object can only be moved away by the thread it lives in, so this is done here on the main
    // thread.
    server.moveToThread(&serverThread);
    serverThread.start();
    bool started = false;
    // Starts the server on its own thread and blocks until that is done, so the flag is set before
    // it is read below.
    QMetaObject::invokeMethod(
        &server, [&] { started = server.start(); }, Qt::BlockingQueuedConnection);
    if (!started) {
        std::fprintf(stderr, "the fake server did not start\n");
        return 1;
    }
    MediaAddressRule::instance().attach(SessionContext{server.httpUrl(), 1, {}});
    benchProxy(server, mib);
    benchHits(server, entries, static_cast<int>(option(args, QStringLiteral("hits"), 200000)));
    // Only the server's current thread can hand it back, so the move runs there, before that
    // thread stops. The server is then destroyed on the main thread, where it now lives.
    QMetaObject::invokeMethod(
        &server, [&] { server.moveToThread(QCoreApplication::instance()->thread()); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    // The thread must have ended before its QThread object is destroyed.
    serverThread.wait();
    return 0;
}
