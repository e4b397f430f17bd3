// SPDX-License-Identifier: GPL-3.0-or-later
// The file cache against the fake server: what is kept, what is fetched again, the size cap,
// copies into Downloads and the failures that must give nothing.
#include "CacheTestSupport.h"
#include "TestLog.h"
#include "core/Paths.h"
#include "endpoints/FileEndpoints.h"
#include "services/api/ApiTestSupport.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace pm;

namespace {

// Each test fetches through get(), which awaits the cache coroutine to its end, and checks the
// bytes at the returned path with contents(). SetUp() gives the server two files addressed by hash
// and one avatar whose body changes with each request, so a result shows whether it came from disk
// or from a new download. Ages and order of use are set by moving clock(), not by waiting. A
// restart is played by destroying the registered services: the next cache() call starts again over
// the same folder. The two rule tests need none of this and run without the fixture.
class FileCacheTest : public test::ApiTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because server is dereferenced right after it.
        ApiTest::SetUp();
        fake::putFile(*server, "h1", {.data = "first file", .name = QStringLiteral("a.txt"), .mimeType = "text/plain"});
        fake::putFile(*server, "h2", {.data = QByteArray(300, 'b'), .name = QStringLiteral("b.bin")});
        // The body carries the request number, so "avatar v1" and "avatar v2" tell the first
        // download from the second. Both are 9 bytes long, which the size cap test counts on.
        server->route("GET", QStringLiteral("/avatar.png"), [this](fake::FakeServer &, const fake::Request &) {
            ++avatarHits;
            fake::Response r = fake::Response::text("avatar v" + QByteArray::number(avatarHits));
            r.contentType = "image/png";
            return r;
        });
    }
    QString fileUrl(const QString &hash) const { return server->httpUrl() + "/file/get_file/" + hash; }
    // Looked up on each call and never stored, since some tests destroy the services midway and a
    // kept reference would dangle.
    static FileCacheService &cache() { return FileCacheService::instance(); }
    // An empty path and a file that cannot be opened give two different marker texts, so a failed
    // comparison shows which of them happened.
    static QByteArray contents(const std::optional<QString> &path)
    {
        if (!path)
            return "<none>";
        QFile f(*path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    std::optional<QString> get(const QString &url) { return await(cache().getFile(url)); }
    int avatarHits = 0;
};

TEST(FileCacheRulesTest, CacheableUrlsNameContentByHash)
{
    // The match is on the path and is case-sensitive: "/File/" is refused. A get_file address with
    // no hash after it is refused too, as is a thumbnail even though it carries one.
    const struct {
        const char *url;
        bool cacheable;
    } cases[] = {
        {"https://s.test/file/get_file/abc", true},       {"https://s.test/api/sticker/get/7/x.png", true},
        {"https://s.test/file/get_thumbnail/abc", false}, {"https://s.test/File/get_file/abc", false},
        {"https://s.test/file/get_file", false},          {"https://s.test/avatar.png", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isCacheableUrl(QString::fromLatin1(c.url)), c.cacheable) << c.url;
}

TEST(FileCacheRulesTest, EvictionPlanTakesTheLeastRecentlyUsedUntilWithinTheLimit)
{
    using Records = std::vector<EvictionRecord>;
    // The fields are length, time of last use and name. The records are deliberately out of order,
    // so a plan that merely kept the given order would fail.
    const Records three{{100, 30, "c"}, {100, 10, "a"}, {100, 20, "b"}};
    // The plan lists names in the order they go and stops as soon as the rest fits. With 300 bytes
    // and a limit of 150, dropping "a" leaves 200 and dropping "b" leaves 100, so "c" stays. In
    // the no-length case 500 is over 499: "empty" is older and goes first but frees nothing, so
    // "big" has to follow.
    const struct {
        const char *name;
        Records records;
        qint64 limit;
        QStringList plan;
    } cases[] = {
        {"total equal to the limit", three, 300, {}},
        {"one byte over", three, 299, {"a"}},
        {"oldest first until within", three, 150, {"a", "b"}},
        {"limit zero means no cap", three, 0, {}},
        {"negative limit", three, -5, {}},
        {"no recorded use comes first", {{10, 5, "used"}, {10, 0, "never"}}, 15, {"never"}},
        {"no recorded length adds nothing", {{0, 1, "empty"}, {500, 2, "big"}}, 499, {"empty", "big"}},
        {"empty", {}, 1, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileCacheService::evictionPlan(c.records, c.limit), c.plan) << c.name;
}

TEST_F(FileCacheTest, ServerFilesAreKeptForGoodOthersRefetchedWhenStale)
{
    const auto first = get(fileUrl("h1"));
    EXPECT_EQ(contents(first), "first file");
    EXPECT_TRUE(first->startsWith(FileCacheService::fileCacheDirectory()));
    EXPECT_EQ(get(server->httpUrl() + "/avatar.png").has_value(), true);
    EXPECT_EQ(avatarHits, 1);

    // A year later the server file is still served from disk; the other URL only for 30 minutes.
    const int fileGets = server->count(QStringLiteral("/file/get_file/h1"));
    // 29 minutes is still inside the window. The next step makes the age 31 minutes and brings v2,
    // although the file was read 2 minutes before: age counts from the download, and reading does
    // not renew it.
    clock().advance(29 * 60 * 1000);
    EXPECT_EQ(contents(get(server->httpUrl() + "/avatar.png")), "avatar v1");
    clock().advance(2 * 60 * 1000);
    EXPECT_EQ(contents(get(server->httpUrl() + "/avatar.png")), "avatar v2");
    // The LL suffix is needed: 400 days is 34,560,000,000 ms, which overflows a 32-bit int.
    clock().advance(400LL * 24 * 3600 * 1000);
    // With the file gone from the server, the right bytes can only come from disk.
    fake::removeFile(*server, "h1");
    EXPECT_EQ(contents(get(fileUrl("h1"))), "first file");
    EXPECT_EQ(server->count(QStringLiteral("/file/get_file/h1")), fileGets);
    EXPECT_EQ(contents(await(cache().readCachedFile(fileUrl("h1")))), "first file");
    EXPECT_FALSE(await(cache().readCachedFile(fileUrl("h2"))).has_value()); // never downloads
}

TEST_F(FileCacheTest, ConcurrentCallsShareOneDownloadAndFailuresGiveNothing)
{
    // The delay keeps the first download under way while the other four calls arrive.
    server->route("GET", QStringLiteral("/slow.png"), [](fake::FakeServer &, const fake::Request &) {
        fake::Response r = fake::Response::text("slow");
        r.delayMs = 200;
        return r;
    });
    const QString url = server->httpUrl() + "/slow.png";
    std::vector<std::optional<QString>> results(5);
    // A coroutine lambda reads its captures from the closure object, so the closure has to be a
    // named local that outlives the task.
    auto all = [&]() -> QCoro::Task<void> {
        // All five calls are started before the first is awaited. Awaiting inside the first loop
        // would run them one after another, and nothing would be shared in flight.
        std::vector<QCoro::Task<std::optional<QString>>> calls;
        for (int i = 0; i < 5; ++i)
            calls.push_back(cache().getFile(url));
        for (int i = 0; i < 5; ++i)
            results[i] = co_await calls[i];
    };
    ASSERT_TRUE(test::awaitVoid(all(), 10'000));
    for (const auto &r : results)
        EXPECT_EQ(contents(r), "slow");
    EXPECT_EQ(server->count(QStringLiteral("/slow.png")), 1);

    EXPECT_FALSE(get(fileUrl("missing")).has_value());
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("Failed to get cached file: ") + fileUrl("missing")));
    server->route("GET", QStringLiteral("/dropped.png"), [](fake::FakeServer &, const fake::Request &) {
        fake::Response r;
        r.drop = true;
        return r;
    });
    EXPECT_FALSE(get(server->httpUrl() + "/dropped.png").has_value());
}

TEST_F(FileCacheTest, ALargeFileStreamsToDiskWhole)
{
    QByteArray big(40 * 1024 * 1024, Qt::Uninitialized);
    // The multiple of 31 alone repeats every 256 bytes. Adding the 4096-byte block number shifts
    // the pattern from one block to the next (byte 0 is 0, byte 4096 is 1), so a neighbouring
    // block written twice or out of place shows up.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + (i >> 12));
    fake::putFile(*server, "big", {.data = big, .name = QStringLiteral("big.bin")});
    const auto path = get(fileUrl("big"));
    ASSERT_TRUE(path.has_value());
    // EXPECT_TRUE rather than EXPECT_EQ, which would print both 40 MiB arrays on a mismatch.
    EXPECT_TRUE(contents(path) == big);
    // Nothing beside it but the index: no part left from the way it was written.
    for (const QFileInfo &f : QDir(FileCacheService::fileCacheDirectory()).entryInfoList(QDir::Files)) {
        // Matched by prefix because SQLite may keep journal files beside the database under the
        // same name.
        if (!f.fileName().startsWith(QStringLiteral("index.sqlite"))) {
            EXPECT_EQ(f.filePath(), *path);
        }
    }
}

TEST_F(FileCacheTest, TheIndexOutlivesTheProcessAndNamesOnlyItsOwnFiles)
{
    ASSERT_TRUE(get(fileUrl("h1")).has_value());
    ASSERT_TRUE(get(fileUrl("h2")).has_value());
    ServiceRegistry::destroyAllForTests();
    fake::removeFile(*server, "h1");
    EXPECT_EQ(contents(get(fileUrl("h1"))), "first file");
    EXPECT_EQ(await(cache().diskUsage()).fileCount >= 2, true);

    // A stray file in the folder (a download cut by a crash) is gone after the next start.
    const QString stray = QDir(FileCacheService::fileCacheDirectory()).filePath(QStringLiteral("leftover.tmp"));
    QFile f(stray);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ServiceRegistry::destroyAllForTests();
    // This read comes before the check on the stray file because the service starts, and sweeps
    // the folder, on its first use. It also shows that a file known to the index survives the
    // sweep.
    EXPECT_EQ(contents(await(cache().readCachedFile(fileUrl("h2")))), QByteArray(300, 'b'));
    EXPECT_FALSE(QFile::exists(stray));
}

TEST_F(FileCacheTest, SizeCapEvictsTheLeastRecentlyUsed)
{
    // The one-second steps give each file its own time of use, with h2 the oldest. The three add
    // up to 300 + 10 + 9 = 319 bytes.
    ASSERT_TRUE(get(fileUrl("h2")).has_value()); // 300 bytes
    clock().advance(1000);
    ASSERT_TRUE(get(fileUrl("h1")).has_value()); // 10 bytes
    clock().advance(1000);
    ASSERT_TRUE(get(server->httpUrl() + "/avatar.png").has_value()); // 9 bytes
    EXPECT_TRUE(logged(LogLevel::Info, QStringLiteral("FileCacheService initialized: limit=500.0 MB objects=100000")));

    // Exactly at the cap nothing goes; one byte less and the least recently used goes.
    ASSERT_TRUE(test::awaitVoid(cache().setSizeLimit(319)));
    // Should this read count as a use of h2, the two later fetches still leave h2 the oldest. The
    // avatar is only seconds old then, so it is served from disk and keeps its 9 bytes.
    EXPECT_TRUE(await(cache().readCachedFile(fileUrl("h2"))).has_value());
    clock().advance(1000);
    ASSERT_TRUE(get(fileUrl("h1")).has_value());
    clock().advance(1000);
    ASSERT_TRUE(get(server->httpUrl() + "/avatar.png").has_value());
    ASSERT_TRUE(test::awaitVoid(cache().setSizeLimit(318)));
    // The new limit is also written to the settings. Evicting h2 leaves 19 bytes, well under 318,
    // hence one file in the log.
    EXPECT_EQ(SettingsStore::instance().get(settings::fileCacheMaxSizeBytes), 318);
    EXPECT_EQ(await(cache().readCachedFile(fileUrl("h2"))), std::nullopt);
    EXPECT_TRUE(await(cache().readCachedFile(fileUrl("h1"))).has_value());
    EXPECT_TRUE(logged(LogLevel::Info,
                       QStringLiteral("FileCacheService: size limit exceeded, evicted 1 file(s) (318 B limit)")));

    // No cap: nothing goes, files are still cached.
    ASSERT_TRUE(test::awaitVoid(cache().setSizeLimit(0)));
    // h2 was evicted above, so this downloads it again and brings the total back to 319, over the
    // former limit.
    ASSERT_TRUE(get(fileUrl("h2")).has_value());
    ASSERT_TRUE(test::awaitVoid(cache().enforceSizeLimit()));
    EXPECT_TRUE(await(cache().readCachedFile(fileUrl("h2"))).has_value());
}

TEST_F(FileCacheTest, TheLimitTimerEnforcesEveryFiveMinutes)
{
    // Set before the first use of the cache, which reads its limit as it starts: hence "unlimited"
    // in the log.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("fileCacheMaxSizeBytes"), qint64(0))));
    const auto big = get(fileUrl("h2"));
    clock().advance(1000);
    const auto small = get(fileUrl("h1"));
    ASSERT_TRUE(big && small);
    EXPECT_TRUE(logged(LogLevel::Info, QStringLiteral("FileCacheService initialized: limit=unlimited objects=100000")));
    ASSERT_TRUE(test::awaitVoid(cache().startLimitTimer()));
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("fileCacheMaxSizeBytes"), qint64(100))));
    // The limit was changed through the store and not with setSizeLimit(), so eviction is left to
    // the timer. One millisecond short of the interval, the 310 bytes are still there despite the
    // limit of 100.
    advance(FileCacheService::kLimitIntervalMs - 1);
    EXPECT_TRUE(QFile::exists(*big));
    advance(1);
    // Eviction may finish some time after the tick, so its effect is waited for. Dropping h2
    // leaves 10 bytes, and h1 stays.
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(*big); }));
    EXPECT_TRUE(QFile::exists(*small));
}

TEST_F(FileCacheTest, ClearEmptiesTheCache)
{
    ASSERT_TRUE(get(fileUrl("h1")).has_value());
    ASSERT_TRUE(test::awaitVoid(cache().clear()));
    // Asked with readCachedFile(), since get() would simply download the file again.
    EXPECT_FALSE(await(cache().readCachedFile(fileUrl("h1"))).has_value());
    EXPECT_TRUE(logged(LogLevel::Info, QStringLiteral("FileCacheService: cache cleared")));
    const FileCacheUsage usage = await(cache().diskUsage());
    for (const QFileInfo &f : QDir(FileCacheService::fileCacheDirectory()).entryInfoList(QDir::Files))
        EXPECT_TRUE(f.fileName().startsWith(QStringLiteral("index.sqlite"))) << f.fileName().toStdString();
    EXPECT_GE(usage.fileCount, 1); // the index
}

TEST_F(FileCacheTest, AFolderWeCannotTrustFailsInitialisationForGood)
{
    // A symlink in place of the folder could send our files anywhere.
    const QString target = homePath() + "/elsewhere";
    // The link has to be in place before the first cache call, because that call initialises the
    // service.
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(paths::cacheDir()));
    ASSERT_TRUE(QFile::link(target, FileCacheService::fileCacheDirectory()));
    EXPECT_FALSE(get(fileUrl("h1")).has_value());
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("Failed to initialize FileCacheService")));
    // Never retried, even once the folder is sound.
    ASSERT_TRUE(QFile::remove(FileCacheService::fileCacheDirectory()));
    EXPECT_FALSE(get(fileUrl("h1")).has_value());
    EXPECT_FALSE(await(cache().readCachedFile(fileUrl("h1"))).has_value());
    EXPECT_TRUE(test::awaitVoid(cache().clear()));
    // Nothing was written through the link, neither by the failed start nor by the calls after it.
    EXPECT_TRUE(QDir(target).isEmpty());
}

TEST_F(FileCacheTest, TheFolderIsPrivateAndAFullOneGivesNothing)
{
    // This fetch also starts the service and its index before the disk is made full, so the
    // failure below is that of the download alone.
    ASSERT_TRUE(get(fileUrl("h1")).has_value());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(FileCacheService::fileCacheDirectory()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder that takes no more bytes: the download fails and is logged, and nothing is kept.
    {
        // The size limit holds for the whole process, so the inner scope lifts it before anything
        // else is checked or fetched.
        test::FullDisk full;
        EXPECT_FALSE(get(fileUrl("h2")).has_value());
    }
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("Failed to get cached file: ") + fileUrl("h2")));
    EXPECT_FALSE(await(cache().readCachedFile(fileUrl("h2"))).has_value());
    // Unlike a failed start, a failed download is not remembered: the same address works once
    // there is room.
    EXPECT_EQ(contents(get(fileUrl("h2"))), QByteArray(300, 'b'));

    // A folder left open to others is narrowed again at the next start.
    ASSERT_EQ(::chmod(QFile::encodeName(FileCacheService::fileCacheDirectory()).constData(), 0755), 0);
    ServiceRegistry::destroyAllForTests();
    ASSERT_TRUE(await(cache().readCachedFile(fileUrl("h1"))).has_value());
    ASSERT_EQ(::stat(QFile::encodeName(FileCacheService::fileCacheDirectory()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FileCacheTest, SavingIntoDownloadsTakesAFreeNameBesideWhatIsThere)
{
    const QString downloads = paths::downloadsDir();
    // The cases share one folder and build on each other, so their order matters. The number goes
    // before the extension, or at the end when there is none. Only the last part of a given path
    // is kept, whether it is split by slashes or backslashes.
    const struct {
        const char *given;
        const char *saved;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"report.pdf", "report (1).pdf"},
        {"report.pdf", "report (2).pdf"},
        {"README", "README"},
        {"README", "README (1)"},
        {"../../etc/passwd", "passwd"},
        {"folder\\inner\\note.txt", "note.txt"},
    };
    for (const auto &c : cases) {
        const auto saved = await(cache().saveBytesToDownloads("bytes", QString::fromUtf8(c.given)));
        ASSERT_TRUE(saved.has_value()) << c.given;
        EXPECT_EQ(*saved, QDir(downloads).filePath(QString::fromUtf8(c.saved))) << c.given;
        EXPECT_EQ(contents(saved), "bytes");
    }
    EXPECT_FALSE(await(cache().saveBytesToDownloads("x", QStringLiteral(".."))).has_value());
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("Failed to save bytes permanently")));

    // A link where the name is free would be written through: it counts as taken.
    ASSERT_TRUE(QFile::link(homePath() + "/nowhere", QDir(downloads).filePath(QStringLiteral("linked.txt"))));
    // The link points at nothing, so a plain existence check, which follows links, would call the
    // name free.
    const auto copied = await(cache().saveToDownloads(fileUrl("h1"), QStringLiteral("linked.txt")));
    EXPECT_EQ(copied, QDir(downloads).filePath(QStringLiteral("linked (1).txt")));
    EXPECT_EQ(contents(copied), "first file");
    EXPECT_FALSE(QFile::exists(homePath() + "/nowhere"));
    EXPECT_TRUE(logged(LogLevel::Info, QStringLiteral("FileCacheService: saved permanently to ") + *copied));
    EXPECT_FALSE(await(cache().saveToDownloads(fileUrl("missing"), QStringLiteral("m.txt"))).has_value());
}

} // namespace
