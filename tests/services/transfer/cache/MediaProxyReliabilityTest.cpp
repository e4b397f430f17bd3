// SPDX-License-Identifier: GPL-3.0-or-later
// The media proxy's disk copy under players that go away: cut connections, readers at once,
// and the proxy's own process killed while it appends.
#include "ProxyClient.h"
#include "RangedResource.h"
#include "core/Paths.h"
#include "services/api/ApiTestSupport.h"
#include "services/transfer/MediaAddressRule.h"
#include "services/transfer/MediaProxy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <random>

using namespace pm;

namespace {

// Runs the proxy against a fake server under broken or simultaneous reads and compares both the
// client's bytes and the cache file with the source. The first two tests use the proxy inside this
// process and resume or read in parallel. The last starts a helper process, kills it during a
// transfer and then lets a fresh cache object judge what is left on disk. The address rule has to
// be attached in SetUp, before an address is asked for, because the proxy hands back unchanged
// what the rule does not allow.
class MediaProxyReliabilityTest : public test::ApiTest {
protected:
    // Nothing here advances a clock by hand: the waits are for real sockets and a real child
    // process.
    bool useFakeClock() const override { return false; }
    void SetUp() override
    {
        ApiTest::SetUp();
        MediaAddressRule::instance().attach(SessionContext{server->httpUrl(), 1, {}});
    }
    static MediaProxy &proxy() { return MediaProxy::instance(); }
    // Builds the path from the folder name and key independently of the proxy, so it has to follow
    // any change to the cache layout.
    static QString cachePath(const QString &target)
    {
        return QDir(QDir(paths::cacheDir()).filePath(QStringLiteral("pellmar_media_proxy")))
            .filePath(mediaCacheKey(target) + QStringLiteral(".cache"));
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(MediaProxyReliabilityTest, APlayerCutOffAHundredTimesStillLeavesTheWholeSource)
{
    const qint64 size = 64LL * 1024 * 1024;
    auto audio = test::serveRanged(*server, QStringLiteral("/media/long.ogg"),
                                   {.data = test::patternBytes(size), .contentType = "audio/ogg"});
    const QString target = server->httpUrl() + QStringLiteral("/media/long.ogg");
    const QString address = await(proxy().proxyUrl(target));
    const QString key = mediaCacheKey(target);
    // The fixed seed repeats the same sequence of cut lengths on each run with the same standard
    // library.
    std::mt19937 rng(20261227);
    for (int cut = 0; cut < 100; ++cut) {
        // Resuming exactly at the file's current size is what lets the part grow. A missing file
        // means starting from 0.
        const qint64 from = QFileInfo::exists(cachePath(target)) ? QFileInfo(cachePath(target)).size() : 0;
        if (from >= size)
            break;
        // A cut takes at most 671088 bytes, so a hundred of them stay below 64 MiB. The proxy may
        // have stored more than the client read, hence the early exit above.
        const qint64 take = std::uniform_int_distribution<qint64>(0, size / 100)(rng);
        const QByteArray range = "bytes=" + QByteArray::number(from) + '-';
        const test::RawReply r = await(test::rawRequest(*proxy().port(), test::getRequest(address, range), take),
                                       30'000);
        ASSERT_EQ(r.status, 206) << cut;
        ASSERT_EQ(r.body, audio->data.mid(from, r.body.size())) << cut;
        // The proxy notices the player gone and closes the part before the next request.
        ASSERT_TRUE(test::waitUntil([&] { return !proxy().cache().isWriting(key); }, 20'000)) << cut;
    }
    // If the copy is already whole, this asks for a range starting at the end. The expected body
    // is then empty, and the status is left unchecked.
    const qint64 from = QFileInfo(cachePath(target)).size();
    const test::RawReply rest = await(
        test::rawRequest(*proxy().port(), test::getRequest(address, "bytes=" + QByteArray::number(from) + '-')),
        60'000);
    EXPECT_EQ(rest.body, audio->data.mid(from));
    // Comparing inside EXPECT_TRUE keeps a failure from printing 64 MiB of data.
    EXPECT_TRUE(read(cachePath(target)) == audio->data);
    EXPECT_TRUE(proxy().cache().isServable(*proxy().cache().entry(target)));
}

TEST_F(MediaProxyReliabilityTest, EightReadersAtOnceNeverCorruptTheCopy)
{
    const qint64 size = 8LL * 1024 * 1024;
    auto video = test::serveRanged(*server, QStringLiteral("/media/clip.mp4"),
                                   {.data = test::patternBytes(size, 9), .contentType = "video/mp4"});
    const QString target = server->httpUrl() + QStringLiteral("/media/clip.mp4");
    const QString address = await(proxy().proxyUrl(target));
    // Sized up front because the readers keep pointers to its elements, which growth would
    // invalidate.
    std::vector<std::optional<test::RawReply>> replies(8);
    std::vector<QCoro::Task<void>> readers;
    for (size_t i = 0; i < replies.size(); ++i) {
        // The lambda takes parameters instead of captures: parameters are copied into the
        // coroutine frame, while captures would die with this temporary closure at the end of the
        // statement.
        readers.push_back(
            [](quint16 port, QByteArray request, std::optional<test::RawReply> *out) -> QCoro::Task<void> {
                *out = co_await test::rawRequest(port, request);
            }(*proxy().port(), test::getRequest(address, "bytes=0-"), &replies[i]));
    }
    ASSERT_TRUE(test::waitUntil(
        [&] { return std::all_of(replies.begin(), replies.end(), [](auto &r) { return r.has_value(); }); }, 60'000));
    for (const auto &r : replies)
        EXPECT_TRUE(r->body == video->data);
    EXPECT_TRUE(read(cachePath(target)) == video->data);
}

TEST_F(MediaProxyReliabilityTest, KilledWhileAppendingNothingPartialIsEverServedAsWhole)
{
    const qint64 size = 4LL * 1024 * 1024;
    auto audio = test::serveRanged(*server, QStringLiteral("/media/k.mp3"), {.data = test::patternBytes(size, 5)});
    const QString target = server->httpUrl() + QStringLiteral("/media/k.mp3");
    const QString peer = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("media_proxy_peer"));
    std::mt19937 rng(50);
    int whole = 0;
    for (int round = 0; round < 50; ++round) {
        QProcess process;
        // The peer prints its proxy address as its first line, and the port is taken from that.
        process.start(peer, {homePath(), server->httpUrl(), target});
        ASSERT_TRUE(test::waitUntil([&] { return process.canReadLine(); }, 20'000)) << round;
        const QString address = QString::fromUtf8(process.readLine().trimmed());
        const quint16 port = static_cast<quint16>(QUrl(address).port());

        // Read from the start (or from what an earlier round left whole) and kill mid-body.
        const qint64 killAt = std::uniform_int_distribution<qint64>(0, size)(rng);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket.waitForConnected(5'000));
        socket.write(test::getRequest(address, "bytes=0-"));
        QByteArray got;
        // The count includes the response head, so the threshold falls slightly earlier in the
        // body than killAt. A timeout is not an error here, since the kill follows anyway.
        test::waitUntil(
            [&] {
                got += socket.readAll();
                return got.size() >= killAt || socket.state() != QAbstractSocket::ConnectedState;
            },
            20'000);
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        // SIGKILL gives the peer no chance to tidy up. The files may be inspected only once it is
        // really gone.
        ASSERT_TRUE(process.waitForFinished(10'000));

        // What the next run finds: a copy it serves is the source, byte for byte; anything else
        // is gone.
        ServiceRegistry::destroyAllForTests();
        MediaProxyCache cache;
        const MediaCacheEntry *entry = cache.entry(target);
        ASSERT_NE(entry, nullptr);
        // Clearing after a whole copy makes the next round fetch from the remote again. Otherwise
        // the file must already be gone by the time entry() has returned.
        if (cache.isServable(*entry)) {
            ++whole;
            ASSERT_TRUE(read(entry->path) == audio->data) << round;
            cache.clear();
        } else {
            ASSERT_FALSE(QFile::exists(entry->path)) << round;
        }
    }
    // How many rounds ended whole depends on timing, so the number is recorded and not asserted.
    RecordProperty("whole", whole);
}

} // namespace
