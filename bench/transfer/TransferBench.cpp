// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers on loopback against the fake server, which runs in a child process of its own (this
// binary with --serve), so its memory and its work are not the client's:
// - a 256 MiB download through FileService.downloadFile against `curl -o` of the same URL; the
//   "ratio" counter is curl's time over ours and should stay at 0.8 or more;
// - a 256 MiB chunked upload against the bare path: OpenSSL SHA-256 of the file, then per chunk
//   base64, bare envelope sealing and a `curl` POST of the sealed body; same "ratio";
// - the peak resident memory above idle during a 1 GiB download and a 1 GiB upload
//   ("peak_above_idle_MiB", to stay under 64).
#include "BenchWait.h"
#include "FakeServer.h"
#include "core/Json.h"
#include "core/Paths.h"
#include "endpoints/FileEndpoints.h"
#include "endpoints/UploadEndpoints.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/JsonFilePreferences.h"
#include "services/api/PmApiClient.h"
#include "services/api/ServerEntry.h"
#include "services/transfer/FileService.h"
#include "services/transfer/FileTaskManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <cstdio>

using namespace pm;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Taken from FileService, so the bare upload's chunk size follows that constant when it changes.
constexpr qint64 kChunk = FileService::kChunkBytes;

// Fills a file with pseudo-random bytes. The generator is seeded with the size, so files of equal
// size have equal content: the client's 256 MiB upload source matches the server's d256 byte for
// byte.
void writePattern(const QString &path, qint64 size)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray piece(4 * kMiB, Qt::Uninitialized);
    QRandomGenerator random{quint32(size)};
    for (qint64 done = 0; done < size; done += piece.size()) {
        // fillRange counts 32-bit values, not bytes: a 4 MiB piece takes 1,048,576 of them.
        random.fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
        // The last piece is cut to what is left, so a size of 10 MiB is written as 4, 4 and 2 MiB.
        out.write(piece.constData(), std::min<qint64>(piece.size(), size - done));
    }
}

// --- The server child ---------------------------------------------------------------------------

int serve(const QString &dir)
{
    fake::FakeServer server;
    if (!server.start())
        return 1;
    server.setLoggedBodyLimit(1024);
    // The uploads below send this account's password, "pw", along with Client::uid.
    server.state().addAccount(QStringLiteral("bench"), QStringLiteral("pw"));
    fake::FileUploads::of(server).instantKnownFiles = false; // every upload really travels
    // The names stand where a hash would: the client asks for them as /file/get_file/d256 and
    // /file/get_file/d1g.
    for (const auto &[hash, size] :
         {std::pair{QStringLiteral("d256"), 256 * kMiB}, {QStringLiteral("d1g"), 1024 * kMiB}}) {
        const QString path = QDir(dir).filePath(hash);
        writePattern(path, size);
        fake::adoptFile(server, hash, path, hash + QStringLiteral(".bin"));
    }
    // Uploads are kept only long enough to be checked; the log would hold every chunk otherwise.
    QObject::connect(&server, &fake::FakeServer::requestHandled, &server, [&server] {
        server.clearLog();
        for (const QString &hash : std::as_const(fake::FileUploads::of(server).completed))
            fake::removeFile(server, hash);
        // Emptied after the loop, so the next handled request does not remove the same files
        // again.
        fake::FileUploads::of(server).completed.clear();
    });
    // Printed after the download files are written, so a client that has read the port can ask for
    // them at once. The flush is needed because stdout is a pipe here and would hold the short
    // line back while the event loop runs.
    std::printf("PORT %d\n", int(server.httpPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// --- The client side ----------------------------------------------------------------------------

struct Client {
    // Declared before the process, so it is destroyed after it: the folder goes away once the
    // QProcess is gone.
    QTemporaryDir home;
    QProcess server;
    QString base;
    qint64 uid = 10001; // the first account of a fresh fake server

    Client()
    {
        paths::setHome(home.path());
        // The child writes its download files here and ends with a fatal error if it cannot open
        // them, so the folder must exist before the start.
        QDir().mkpath(home.filePath(QStringLiteral("store")));
        // The child's errors show on our stderr, while its stdout stays readable here for the PORT
        // line.
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same binary again; main() sees --serve and runs serve() instead of the
        // benchmarks.
        server.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--serve"), home.filePath(QStringLiteral("store"))});
        QByteArray line;
        // Other output before the PORT line is skipped. The long timeout leaves time for the child
        // to write 1.25 GiB of files first; the wait also fails when the child ends early.
        while (!line.startsWith("PORT ")) {
            if (!server.waitForReadyRead(600'000))
                qFatal("the fake server did not start");
            line = server.readLine().trimmed();
        }
        // Drops the five characters of "PORT ": "PORT 40123" gives 40123.
        const int port = line.mid(5).toInt();
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        // The unique_ptr below hands the object over to the registrar; this plain pointer stays
        // behind to save the server entry through it.
        auto *prefs = new runner::JsonFilePreferences(platform::names::kPreferences,
                                                      home.filePath(QStringLiteral("prefs.json")));
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("bench"))
            .registerChannel(std::unique_ptr<platform::PlatformChannel>(prefs));
        // The entry names the same host and port as base.
        ServerEntry entry;
        entry.displayName = QStringLiteral("bench");
        entry.address = QStringLiteral("127.0.0.1");
        entry.apiPort = QString::number(port);
        (void)serverstore::save(prefs, {entry}, 0);
    }
    ~Client()
    {
        // Asks the child to end and gives it up to ten seconds, before the members' destructors
        // take down the process object and the folder it works in.
        server.terminate();
        server.waitForFinished(10'000);
    }
    QString file(const QString &name) const { return home.filePath(name); }
};

// Built on the first call, which must come after main() has made the application, since the
// constructor asks for applicationFilePath(). That call also waits for the server to start, so the
// benchmarks make it before their timed parts.
Client &client()
{
    static Client c;
    return c;
}

double seconds(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

// With --fail, an HTTP error gives a non-zero exit code, so an error page is not timed as a
// download. A curl that cannot be started ends the run as well.
void curl(const QStringList &arguments)
{
    if (QProcess::execute(QStringLiteral("curl"),
                          QStringList{QStringLiteral("-sS"), QStringLiteral("--fail")} + arguments)
        != 0)
        qFatal("curl failed");
}

void downloadOurs(const QString &hash, const QString &target)
{
    const QString url = client().base + QStringLiteral("/file/get_file/") + hash;
    // The event loop spins here until the download has ended, so seconds() around this function
    // measures the whole transfer.
    const auto [saved,
                id] = bench::wait(FileService::instance().downloadFile(hash, target, FileTaskManager::instance(), url));
    if (!saved)
        qFatal("download failed: %s", qPrintable(FileTaskManager::instance().tasks().last().error.value_or(QString())));
    // Drops the finished task, so tasks do not pile up over the runs.
    FileTaskManager::instance().clearAll();
}

void uploadOurs(const QString &path)
{
    // The file is given by its path and bytes stays empty, so the request itself does not hold the
    // content in memory.
    UploadRequest request{.bytes = std::nullopt,
                          .clientMid = QStringLiteral("c1"),
                          .fileName = QStringLiteral("up.bin"),
                          .path = path,
                          .password = QStringLiteral("pw"),
                          .roomKey = QStringLiteral("u:1"),
                          .uid = client().uid};
    if (!bench::wait(FileService::uploadFile(request)))
        qFatal("upload failed: %s", qPrintable(FileTaskManager::instance().tasks().last().error.value_or(QString())));
    FileTaskManager::instance().clearAll();
}

// The same requests by the shortest path: no tasks, no session, no client of ours.
void uploadBare(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("cannot read");
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    QByteArray piece(kMiB, Qt::Uninitialized);
    // Hashes in pieces of 1 MiB rather than loading the file; read() gives 0 at the end and -1 on
    // an error, and both stop the loop.
    for (qint64 n; (n = in.read(piece.data(), piece.size())) > 0;)
        EVP_DigestUpdate(ctx, piece.constData(), size_t(n));
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    const std::string hash = QByteArray(reinterpret_cast<const char *>(digest), 32).toHex().toStdString();
    // Fetched on each run, so the key request is part of the bare time.
    const RsaPublicKey key = bench::wait(PmApiClient::instance().rsaPublicKey(client().base));
    const QString url = client().base + QStringLiteral("/file/chunked_upload");
    const qint64 size = in.size();
    // Rounds up: two chunks and one byte make 3, exactly two chunks make 2. An empty file makes 0,
    // and nothing is sent.
    const qint64 count = (size + kChunk - 1) / kChunk;
    std::string fileId;
    const QString bodyPath = client().file(QStringLiteral("sealed.json"));
    for (qint64 j = 0; j < count; ++j) {
        // Hashing left the read position at the end of the file, so each chunk seeks to its own
        // start.
        in.seek(j * kChunk);
        Json inner = Json::object();
        inner["filename"] = "up.bin";
        inner["chunk_index"] = j;
        inner["chunk_total"] = count;
        inner["chunk_data"] = in.read(kChunk).toBase64().toStdString();
        // The first chunk goes without an id; the server's reply to it brings the one that all
        // later chunks carry.
        if (!fileId.empty())
            inner["file_id"] = fileId;
        inner["expected_hash"] = hash;
        inner["uid"] = client().uid;
        inner["password"] = "pw";
        inner["detail_error"] = true;
        const EncryptedRequest sealed = PmApiClient::sealEnvelope(inner, key, url);
        // One file serves every chunk, truncated each time. It must be closed before curl starts,
        // since until then part of the body may still sit in QFile's buffer.
        QFile body(bodyPath);
        body.open(QIODevice::WriteOnly | QIODevice::Truncate);
        body.write(sealed.body);
        body.close();
        QProcess post;
        post.start(QStringLiteral("curl"),
                   {QStringLiteral("-sS"), QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                    QStringLiteral("--data-binary"), QLatin1Char('@') + bodyPath, url});
        // No time limit; the chunks go one after another, each in a curl process of its own.
        post.waitForFinished(-1);
        if (fileId.empty()) {
            // The reply is opened with the AES key of the request it answers, so sealed has to
            // live until here.
            const auto reply = json::parse(PmApiClient::decryptResponse(post.readAllStandardOutput(), sealed.aesKey));
            if (!reply || !reply->contains("file_id"))
                qFatal("bare chunk refused");
            fileId = (*reply)["file_id"].get<std::string>();
        }
    }
}

void BM_Download256MiB(benchmark::State &state)
{
    const QString url = client().base + QStringLiteral("/file/get_file/d256");
    const QString target = client().file(QStringLiteral("down.bin"));
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        // The two paths take turns within each iteration, so a slow spell of the machine is
        // likelier to touch both. Only our time is reported as the iteration's.
        bare += seconds([&] { curl({QStringLiteral("-o"), target, url}); });
        // Removed between the timed parts, so each download creates its file anew and the deletion
        // counts for neither side.
        QFile::remove(target);
        const double mine = seconds([&] { downloadOurs(QStringLiteral("d256"), target); });
        ours += mine;
        QFile::remove(target);
        state.SetIterationTime(mine);
    }
    state.counters["curl_s"] = bare / double(state.iterations());
    state.counters["ours_s"] = ours / double(state.iterations());
    // Above 1 means ours was faster: 0.8 s for curl against 1.0 s for ours gives 0.8.
    state.counters["ratio"] = bare / ours;
    state.SetBytesProcessed(state.iterations() * 256 * kMiB);
}
BENCHMARK(BM_Download256MiB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ChunkedUpload256MiB(benchmark::State &state)
{
    const QString source = client().file(QStringLiteral("up256.bin"));
    // Written before the loop, outside the timing, and reused if the function is entered again.
    if (!QFile::exists(source))
        writePattern(source, 256 * kMiB);
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        bare += seconds([&] { uploadBare(source); });
        // Reads the same source as the bare run just before it, so both upload the same bytes.
        const double mine = seconds([&] { uploadOurs(source); });
        ours += mine;
        state.SetIterationTime(mine);
    }
    state.counters["bare_s"] = bare / double(state.iterations());
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["ratio"] = bare / ours;
    state.SetBytesProcessed(state.iterations() * 256 * kMiB);
}
BENCHMARK(BM_ChunkedUpload256MiB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Reads one number from the process's own status: for "VmRSS:", a line "VmRSS:   51200 kB" gives
// 51200. The field must include the colon. Gives -1 when the file or the line is not there.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Peak resident memory of one run above what the process held before it, in MiB.
double peakAboveIdleMiB(const std::function<void()> &run)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets the peak to the present size
    // Closing pushes the buffered "5" out to the kernel; the reset has to happen before the idle
    // size is read and the run begins.
    clear.close();
    const qint64 idle = statusKiB("VmRSS:");
    run();
    // VmHWM is the highest resident size since the reset: a peak of 102400 KiB over an idle 51200
    // gives 50 MiB.
    return double(statusKiB("VmHWM:") - idle) / 1024.0;
}

void BM_PeakMemory1GiB(benchmark::State &state)
{
    // The argument picks the direction: 0 downloads, 1 uploads.
    const bool upload = state.range(0) == 1;
    const QString source = client().file(QStringLiteral("up1g.bin"));
    if (upload && !QFile::exists(source))
        writePattern(source, 1024 * kMiB);
    const QString target = client().file(QStringLiteral("down1g.bin"));
    // One run first, so the idle measure includes what any transfer keeps (connections, caches).
    auto run = [&] {
        if (upload)
            uploadOurs(source);
        else
            downloadOurs(QStringLiteral("d1g"), target);
        // Deletes the downloaded file; after an upload there is none, and the call does nothing.
        QFile::remove(target);
    };
    run();
    double peak = 0;
    for (auto _ : state) {
        // The time includes resetting and reading the memory figures; the result of interest is
        // the peak counter.
        const double mine = seconds([&] { peak = std::max(peak, peakAboveIdleMiB(run)); });
        state.SetIterationTime(mine);
    }
    state.counters["peak_above_idle_MiB"] = peak;
    state.SetLabel(upload ? "upload" : "download");
}
BENCHMARK(BM_PeakMemory1GiB)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before the benchmark library sees the arguments, so the child serves and never runs
    // benchmarks. The application object above is needed in both roles, as both run event loops.
    if (argc >= 3 && QByteArray(argv[1]) == "--serve")
        return serve(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
