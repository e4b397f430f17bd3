// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/stickers/StickerLoading.h"
#include "../api/ApiTestSupport.h"
#include "StickerFixtures.h"
#include "core/Detached.h"
#include "core/Paths.h"
#include "endpoints/StickerEndpoints.h"
#include "services/stickers/StickerCacheStore.h"
#include "services/stickers/StickerData.h"

#include <QDir>
#include <QFile>

using namespace pm;
using namespace pm::test;

namespace {

// Checks how a sticker gets from its hash to a drawable picture: from decoded memory, from the
// cache folder, or by a download that needs one of two slots. The loading tests start detached
// coroutines against a fake server and pump events until each one has left a result. They then
// look at the pictures, the download counts, the cache folder and the slots in use. The decoding
// tests skip all that and hand bytes straight to the decoder. The box is square, so the sizes
// expected below show how each shape is fitted into it.
const QSize kTile(96, 96);

class StickerLoadingTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        selectFakeServer();
    }
    fake::StickerStore &stickers() { return fake::StickerStore::of(*server); }

    /// The load's sticker, or none when it failed.
    std::shared_ptr<DecodedSticker> load(const QString &hash)
    {
        // The outer optional says whether the load has finished, and a null pointer inside it says
        // that it failed. Sharing the ownership keeps the target alive if the wait gives up while
        // the coroutine still runs.
        auto result = std::make_shared<std::optional<std::shared_ptr<DecodedSticker>>>();
        runDetached(run(hash, result), QStringLiteral("test.load"));
        EXPECT_TRUE(waitUntil([&] { return result->has_value(); }, 10'000));
        return result->value_or(nullptr);
    }
    // The parameters are taken by value because a coroutine copies them into its frame. A
    // reference to the caller's hash could dangle after the first suspension.
    static QCoro::Task<void> run(QString hash, std::shared_ptr<std::optional<std::shared_ptr<DecodedSticker>>> out)
    {
        try {
            *out = co_await loadSticker(hash, kTile);
        } catch (const StickerUnavailable &) {
            *out = std::shared_ptr<DecodedSticker>();
        }
    }
    static QStringList cachedFiles()
    {
        // Hidden files are listed too, so a leftover under a dotted name also counts as a cached
        // file.
        return QDir(paths::cacheDir() + QStringLiteral("/sticker_cache")).entryList(QDir::Files | QDir::Hidden);
    }
    // Without this a second load could be answered from memory and would prove nothing about the
    // disk or the server.
    static void forgetDecoded() { StickerMemoryCache::instance().clear(); }
};

} // namespace

TEST_F(StickerLoadingTest, ADownloadedStickerIsCachedAndThenDrawsWithTheServerDown)
{
    stickers().putFile("h1", pngSticker(64, 32));
    const auto first = load("h1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), DecodedSticker::Kind::still);
    // 64 x 32 grows by 1.5 until its width fills the box, giving 96 x 48.
    EXPECT_EQ(first->firstFrame().size(), QSize(96, 48)); // contain
    // The load may return before its file is written, so the file is waited for and not just
    // checked.
    ASSERT_TRUE(waitUntil([] { return cachedFiles().contains("h1.sticker"); }));
    EXPECT_EQ(stickers().downloadsOf("h1"), 1);

    // With the server gone, the decoded pictures forgotten and the services rebuilt, the file on
    // disk is the one source left.
    server.reset();
    forgetDecoded();
    ServiceRegistry::destroyAllForTests();
    const auto again = load("h1");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->firstFrame().size(), QSize(96, 48));
}

TEST_F(StickerLoadingTest, AtMostTwoDownloadsRunAndTheRestStartInTheOrderTheyAsked)
{
    QStringList hashes;
    for (int i = 0; i < 5; ++i) {
        hashes.append(QStringLiteral("s%1").arg(i));
        stickers().putFile(hashes.last(), pngSticker(8 + i, 8));
    }
    // The delay keeps the downloads overlapping. With instant replies a missing limit might not
    // show in the maximum measured below.
    stickers().fileDelayMs = 150;
    std::vector<std::shared_ptr<std::optional<std::shared_ptr<DecodedSticker>>>> results;
    for (const QString &hash : hashes) {
        results.push_back(std::make_shared<std::optional<std::shared_ptr<DecodedSticker>>>());
        runDetached(run(hash, results.back()), QStringLiteral("test.load"));
    }
    // Checked without pumping events: each coroutine runs up to its first suspension when started,
    // so the first two already hold the slots and the other three are queued.
    EXPECT_EQ(StickerDownloadSlots::instance().inUse(), 2);
    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(results.begin(), results.end(), [](auto &r) { return r->has_value(); }); }, 20'000));
    for (const auto &r : results)
        EXPECT_TRUE(**r);
    EXPECT_EQ(stickers().maxConcurrentDownloads(), 2);
    // The two of a round race each other to the server; the rounds come in the order asked.
    QStringList order;
    for (const auto &d : stickers().downloads)
        order.append(d.hash);
    ASSERT_EQ(order.size(), 5);
    // Sorts within a round only. Requests s1, s0, s3, s2, s4 pass, while s0, s2, s1, s3, s4 fail
    // because s2 overtook s1.
    const auto round = [&](int from, int n) {
        QStringList r = order.mid(from, n);
        r.sort();
        return r;
    };
    EXPECT_EQ(round(0, 2), hashes.mid(0, 2));
    EXPECT_EQ(round(2, 2), hashes.mid(2, 2));
    EXPECT_EQ(order.last(), hashes.last());
    EXPECT_EQ(StickerDownloadSlots::instance().inUse(), 0);
}

TEST_F(StickerLoadingTest, AFailedDownloadFailsTheLoadAndGivesItsSlotBack)
{
    stickers().fileStatus.insert("gone", 404);
    EXPECT_FALSE(load("gone"));
    EXPECT_EQ(StickerDownloadSlots::instance().inUse(), 0);
    EXPECT_TRUE(cachedFiles().isEmpty());
    // A good file loaded straight afterwards shows that the earlier failure does not block later
    // loads.
    stickers().putFile("ok", pngSticker());
    EXPECT_TRUE(load("ok"));
}

TEST_F(StickerLoadingTest, AHashThatIsNoPlainNameIsDownloadedEachTimeAndNeverWritten)
{
    // The slash would make the hash a path below the cache folder. Since no file is written and
    // memory is cleared in between, two loads cost two downloads.
    stickers().putFile("a/b", pngSticker());
    EXPECT_TRUE(load("a/b"));
    forgetDecoded();
    EXPECT_TRUE(load("a/b"));
    EXPECT_EQ(stickers().downloadsOf("a/b"), 2);
    EXPECT_TRUE(cachedFiles().isEmpty());
}

TEST_F(StickerLoadingTest, ACachedFileThatNoLongerDecodesIsDroppedAndFetchedOnce)
{
    // Puts undecodable bytes where the cache looks first, so the load has to get past its own hit
    // before it asks the server.
    ASSERT_TRUE(awaitVoid(StickerCacheStore::instance().save("h2", "garbage that is no image")));
    stickers().putFile("h2", pngSticker());
    EXPECT_TRUE(load("h2"));
    EXPECT_EQ(stickers().downloadsOf("h2"), 1);
    // Compares the content, because h2.sticker existed before the load and its mere presence would
    // not show that it was replaced.
    ASSERT_TRUE(waitUntil([] {
        QFile f(paths::cacheDir() + QStringLiteral("/sticker_cache/h2.sticker"));
        return f.open(QIODevice::ReadOnly) && f.readAll() == pngSticker();
    }));
}

TEST_F(StickerLoadingTest, RefusedFilesShowTheFallbackAndAreNotCached)
{
    // One byte over the limit, the smallest size that must be refused.
    stickers().putFile("huge", QByteArray(kMaxStickerBodyBytes + 1, 'x'));
    stickers().putFile("bomb", gzipBomb(64 * 1024));
    stickers().putFile("noise", QByteArray(4096, '\x5a'));
    for (const char *hash : {"huge", "bomb", "noise"})
        EXPECT_FALSE(load(hash)) << hash;
    EXPECT_TRUE(cachedFiles().isEmpty());
    EXPECT_EQ(StickerDownloadSlots::instance().inUse(), 0);
}

TEST(StickerDecoding, EachKindDrawsFromItsContentAndHostileOnesAreRefused)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        std::optional<DecodedSticker::Kind> kind; // none: refused
        int frames;
        QSize size;
    };
    using K = DecodedSticker::Kind;
    // Well-formed JSON, 200 arrays deep inside a small file, so it is the depth that must get it
    // refused and not a syntax error.
    const QByteArray deep = "{\"v\":1,\"layers\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}";
    // The asset has "e" set to 0, which in Lottie means the image is not embedded but named by
    // folder and file. Decoding must not go and open that path.
    const QByteArray fileAsset = QByteArray(R"({"v":"5","fr":30,"ip":0,"op":10,"w":10,"h":10,"layers":[],)"
                                            R"("assets":[{"id":"i","w":1,"h":1,"u":"/etc/","p":"passwd.png","e":0}]})");
    // The accepted rows fix the fitted size: 50 x 100 becomes 48 x 96, and 200 x 100 becomes 96 x
    // 48. A tgs with a single frame counts as still, so it needs no playback.
    const Row rows[] = {
        {"png", pngSticker(64, 32), K::still, 1, QSize(96, 48)},
        {"gif", gifWithFrames(3), K::frames, 3, QSize(96, 96)},
        {"svg", svgSticker(), K::still, 1, QSize(48, 96)},
        {"tgs", tgsSticker(30, 200, 100), K::animation, 30, QSize(96, 48)},
        {"one-frame tgs", tgsSticker(1), K::still, 1, QSize(96, 96)},
        {"svg with an outside image",
         R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="9" height="9">)"
         R"(<image xlink:href="file:///etc/hostname" width="9" height="9"/></svg>)",
         std::nullopt,
         0,
         {}},
        {"svg with an entity",
         R"(<!DOCTYPE s [<!ENTITY a "aaaa">]><svg xmlns="http://www.w3.org/2000/svg">&a;</svg>)",
         std::nullopt,
         0,
         {}},
        {"gzip bomb", gzipBomb(64 * 1024), std::nullopt, 0, {}},
        {"deep lottie", gzipped(deep), std::nullopt, 0, {}},
        {"lottie naming a file", gzipped(fileAsset), std::nullopt, 0, {}},
        {"huge lottie", tgsSticker(30, 20000, 20000), std::nullopt, 0, {}},
        {"endless lottie", tgsSticker(100000), std::nullopt, 0, {}},
        {"truncated gif", gifWithFrames(3).left(20), std::nullopt, 0, {}},
        {"truncated png", pngSticker().left(30), std::nullopt, 0, {}},
        {"random bytes", QByteArray(300, '\x13'), std::nullopt, 0, {}},
    };
    for (const Row &row : rows) {
        // The decoder gets bytes and no name or declared type, so the kind can come only from the
        // content.
        const auto sticker = DecodedSticker::decode(StickerData::fromBytes(row.bytes), kTile);
        if (!row.kind) {
            EXPECT_FALSE(sticker) << row.name;
            // A refused sticker is null, so the checks below must not be reached for it.
            continue;
        }
        ASSERT_TRUE(sticker) << row.name;
        EXPECT_EQ(sticker->kind(), *row.kind) << row.name;
        EXPECT_EQ(sticker->frameCount(), row.frames) << row.name;
        EXPECT_EQ(sticker->firstFrame().size(), row.size) << row.name;
    }
}

TEST(StickerDecoding, AnAnimationPlaysThroughItsFramesOverItsLoop)
{
    const auto sticker = DecodedSticker::decode(StickerData::fromBytes(tgsSticker(30)), kTile);
    ASSERT_TRUE(sticker);
    // 30 frames at 30 fps last 1000 ms, so 500 ms is frame 15 and 1000 ms wraps round to frame 0.
    EXPECT_EQ(sticker->loopMs(), 1000);
    EXPECT_EQ(sticker->frameAt(0), 0);
    EXPECT_EQ(sticker->frameAt(500), 15);
    EXPECT_EQ(sticker->frameAt(1000), 0);             // loops
    EXPECT_NE(sticker->frame(0), sticker->frame(15)); // the square moved
}

TEST(StickerDecoding, GzipIsToldAsAnAnimationExactlyWhenTheDetectorAgrees)
{
    const QByteArray samples[] = {tgsSticker(), gzipped(R"({"tgs":1})"), gzipped(R"({"v":1})"), gzipped("[1,2]"),
                                  gzipped("not json")};
    // Compares two verdicts on the same bytes instead of fixing an expected one. The samples range
    // from a real animation to JSON of other shapes and plain text, so a rule changed in one place
    // only shows up here.
    for (const QByteArray &gz : samples)
        EXPECT_EQ(StickerData::fromBytes(gz).type == DetectedFileType::tgs, detectFileType(gz) == DetectedFileType::tgs)
            << gz.toHex().toStdString();
}
