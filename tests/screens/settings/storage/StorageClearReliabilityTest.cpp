// SPDX-License-Identifier: GPL-3.0-or-later
// "Clear all caches" while the file cache downloads, the media proxy appends and sticker files are
// written: no crash, nothing written beside the cache folders, and every cache works afterwards.
#include "ProxyClient.h"
#include "RangedResource.h"
#include "core/Paths.h"
#include "endpoints/FileEndpoints.h"
#include "screens/settings/storage/StoragePageState.h"
#include "services/api/ApiTestSupport.h"
#include "services/settings/SettingsStore.h"
#include "services/stickers/StickerCacheStore.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/MediaAddressRule.h"
#include "services/transfer/MediaProxy.h"

#include <QDir>
#include <QFile>

using namespace pm;

namespace {

// Runs a media playback, a file download and four sticker saves against a clear of all caches,
// round after round, then empties the three caches once more and uses each of them. A round starts
// its writers first and the clear last, so the clear meets work in progress, and it judges nothing
// until all of them have ended. The coroutines hand back their results through pointers to the
// round's locals. The caches are shared singletons, so each round takes new file and sticker names
// to avoid meeting an earlier round's entries.
class StorageClearReliabilityTest : public test::ApiTest {
protected:
    bool useFakeClock() const override { return false; }
    void SetUp() override
    {
        ApiTest::SetUp();
        Logger::instance().setEchoToStderr(false);
        selectFakeServer();
        MediaAddressRule::instance().attach(SessionContext{server->httpUrl(), 1, {}});
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    }
    void TearDown() override
    {
        ApiTest::TearDown();
        // Comes after the base teardown, so that stays quiet too. The logger is shared, and the
        // echo would otherwise stay off for later tests in this process.
        Logger::instance().setEchoToStderr(true);
    }
    // The variable reads as 0 when it is unset or not a number, so those cases, 0 and negative
    // values all give 3 rounds; a setting of 50 gives 50.
    static int runs()
    {
        return qEnvironmentVariableIntValue("PM_STORAGE_CLEAR_RUNS") > 0
            ? qEnvironmentVariableIntValue("PM_STORAGE_CLEAR_RUNS")
            : 3;
    }
    static QStringList entriesOf(const QString &dir)
    {
        // Hidden and system entries are listed as well, so a stray dot file beside the cache
        // folders is noticed.
        QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    // A file that is missing or cannot be opened reads as empty bytes, so the size and content
    // checks fail instead of crashing.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString fileUrl(int n) const { return server->httpUrl() + QStringLiteral("/file/get_file/h%1").arg(n); }
};

} // namespace

TEST_F(StorageClearReliabilityTest, ClearingWhileEveryCacheWritesLeavesThemWorking)
{
    const QByteArray media = test::patternBytes(2LL * 1024 * 1024, 5);
    auto resource = test::serveRanged(*server, QStringLiteral("/media/clip.ogg"),
                                      {.data = media, .contentType = "audio/ogg"});
    const QString target = server->httpUrl() + QStringLiteral("/media/clip.ogg");
    const QString address = await(MediaProxy::instance().proxyUrl(target));
    const QByteArray sticker = test::patternBytes(64 * 1024, 11);

    StoragePorts ports = StoragePorts::live();
    ports.notify = [](QString) {};
    StoragePageState page(ports);
    ASSERT_TRUE(test::waitUntil([&] { return !page.loading(); }, 20'000));
    const QStringList allowed{QStringLiteral("pellmar_file_cache"), QStringLiteral("pellmar_media_proxy"),
                              QStringLiteral("sticker_cache")};

    for (int run = 0; run < runs(); ++run) {
        fake::putFile(*server, QStringLiteral("h%1").arg(run),
                      {.data = test::patternBytes(256 * 1024, run + 1), .name = QStringLiteral("f.bin")});
        std::optional<test::RawReply> played;
        // The outer optional says the download has ended, the inner one whether it gave a path. A
        // failed download therefore ends the wait and is caught by its own check.
        std::optional<std::optional<QString>> downloaded;
        int stickersWritten = 0;
        // These coroutine lambdas capture nothing: captures live in the lambda object, while
        // parameters are kept in the coroutine's own frame across each co_await.
        auto play = [](quint16 port, QByteArray request, std::optional<test::RawReply> *out) -> QCoro::Task<void> {
            *out = co_await test::rawRequest(port, request);
        };
        auto download = [](QString url, std::optional<std::optional<QString>> *out) -> QCoro::Task<void> {
            *out = co_await FileCacheService::instance().getFile(url);
        };
        auto writeStickers = [](QByteArray bytes, int from, int *written) -> QCoro::Task<void> {
            for (int i = 0; i < 4; ++i) {
                co_await StickerCacheStore::instance().save(QStringLiteral("s%1").arg(from + i), bytes);
                ++*written;
            }
        };
        // A QCoro task runs at once up to its first suspension, so all three writers are under way
        // before the clear is called.
        QCoro::Task<void> playing = play(*MediaProxy::instance().port(), test::getRequest(address, "bytes=0-"),
                                         &played);
        QCoro::Task<void> downloading = download(fileUrl(run), &downloaded);
        QCoro::Task<void> writing = writeStickers(sticker, run * 4, &stickersWritten);
        page.clearAllCaches();
        // The page must be idle as well, or the next round's clear would be refused.
        ASSERT_TRUE(
            test::waitUntil([&] { return played && downloaded && stickersWritten == 4 && !page.busy(); }, 60'000))
            << run;
        // The player gets the whole source whatever the cache did meanwhile.
        ASSERT_TRUE(played->body == media) << run;
        ASSERT_TRUE(*downloaded) << run;
        EXPECT_TRUE(read(**downloaded).size() == 256 * 1024) << run;
        for (const QString &name : entriesOf(paths::cacheDir()))
            ASSERT_TRUE(allowed.contains(name)) << run << " wrote " << name.toStdString();
    }

    // Each cache serves again after the last clear.
    ASSERT_TRUE(test::awaitVoid(page.clearCaches(
        {StoragePageState::Cache::fileCache, StoragePageState::Cache::mediaProxy, StoragePageState::Cache::stickers})));
    const std::optional<QString> again = await(FileCacheService::instance().getFile(fileUrl(0)), 30'000);
    ASSERT_TRUE(again);
    // File h0 was served in round 0 with pattern run + 1, which is 1.
    EXPECT_EQ(read(*again), test::patternBytes(256 * 1024, 1));
    ASSERT_TRUE(test::awaitVoid(StickerCacheStore::instance().save(QStringLiteral("after"), sticker)));
    const std::optional<QString> stored = StickerCacheStore::instance().cachedPath(QStringLiteral("after"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(read(*stored) == sticker);
    const test::RawReply replay = await(test::rawRequest(*MediaProxy::instance().port(), test::getRequest(address)),
                                        60'000);
    EXPECT_TRUE(replay.body == media);
}
