// SPDX-License-Identifier: GPL-3.0-or-later
// Files that must never hurt the client: hostile stickers served by the fake server, and a
// writer killed in the middle of its cache writes.
#include "../api/ApiTestSupport.h"
#include "KilledWriter.h"
#include "StickerFixtures.h"
#include "core/Detached.h"
#include "core/Paths.h"
#include "endpoints/StickerEndpoints.h"
#include "services/stickers/StickerCacheStore.h"
#include "services/stickers/StickerLoading.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImageWriter>
#include <QRandomGenerator>

using namespace pm;
using namespace pm::test;

namespace {

// Puts the sticker cache and loader under stress in two ways and then inspects the cache folder on
// disk. The first test generates a thousand bad files, serves them all at once and expects no
// picture, no cached file and no slot still taken. The second starts a separate writer process
// fifty times on the same home folder, kills it at varying moments and reopens the store as a new
// start would. Seeds are fixed, so the generated files and the chosen kill points repeat from run
// to run.
QString cacheFolder() { return paths::cacheDir() + QStringLiteral("/sticker_cache"); }

/// Hostile sticker files of every kind, n of them, the same for the same seed.
QList<QByteArray> hostileFiles(int n, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QByteArray webp = encodeImage(picture, "webp");
    const QByteArray gif = gifWithFrames(3);
    QList<QByteArray> files;
    for (int i = 0; i < n; ++i) {
        // Cycles through eight kinds, so a thousand files hold 125 of each, and index % 8 tells
        // the kind of a file that fails.
        switch (i % 8) {
        case 0: // unpacks far past the cap
            files.append(gzipBomb(16 * 1024 + qsizetype(random.bounded(48 * 1024))));
            break;
        case 1: // cut inside its first frame
            // Keeps 6 to 41 bytes. Six bytes are the whole GIF signature, so the file is still
            // recognisable as a GIF and fails later, in its data.
            files.append(gif.left(qsizetype(random.bounded(6, 42))));
            break;
        // Keeps at least the four bytes of "RIFF" and loses at least two at the end, because the
        // upper bound of bounded() is exclusive.
        case 2: files.append(webp.left(qsizetype(random.bounded(4, int(webp.size() - 1))))); break;
        case 3: { // nested deeper than any animation needs
            // Gives 65 to 2064 levels. The brackets are balanced, so the text is valid JSON and
            // only its depth is wrong.
            const int depth = 65 + int(random.bounded(2000));
            files.append(gzipped("{\"v\":1,\"layers\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}"));
            break;
        }
        case 4: // too large a canvas, or too many frames
            // Either a width of 5000 to 54999 or a count of 2000 to 1001999 frames. The JSON stays
            // small in both cases, so a limit on file size would not catch it.
            files.append(random.bounded(2) ? test::tgsSticker(30, 5000 + int(random.bounded(50000)), 100)
                                           : test::tgsSticker(2000 + int(random.bounded(1'000'000))));
            break;
        case 5: { // an SVG that reaches outside itself
            // Three spellings of a reference: with and without the xlink prefix, and with single
            // quotes and spaces around the equals sign. A check that searches for one exact text
            // would miss some of them.
            const char *refs[] = {"xlink:href=\"file:///etc/hostname\"", "href=\"http://127.0.0.1:1/x.png\"",
                                  "href = 'https://example.com/a'"};
            files.append(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                    "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><image ")
                         + refs[random.bounded(3)] + " width=\"9\" height=\"9\"/></svg>");
            break;
        }
        case 6: { // an animation whose image asset is a file of this machine
            const QByteArray json = R"({"v":"5","fr":30,"ip":0,"op":10,"w":10,"h":10,"layers":[],"assets":[)"
                                    R"({"id":"i","w":1,"h":1,"u":"/etc/","p":"hostname","e":0}]})";
            files.append(gzipped(json));
            break;
        }
        default: { // noise
            // 1 to 8191 random bytes; the upper bound is exclusive here too.
            QByteArray noise(qsizetype(random.bounded(1, 8192)), '\0');
            for (char &c : noise)
                c = char(random.bounded(256));
            files.append(noise);
            break;
        }
        }
    }
    return files;
}

class StickerReliabilityTest : public ApiTest {};

} // namespace

TEST_F(StickerReliabilityTest, HostileFilesShowTheFallbackAndNothingIsCached)
{
    selectFakeServer();
    auto &store = fake::StickerStore::of(*server);
    const QList<QByteArray> files = hostileFiles(1000, 45);
    for (int i = 0; i < files.size(); ++i)
        store.putFile(QStringLiteral("bad%1").arg(i), files.at(i));
    int finished = 0;
    int drawn = 0;
    QList<int> drawnIndexes;
    for (int i = 0; i < files.size(); ++i) {
        // The lambda captures nothing because its object dies at the end of each loop pass while
        // its coroutine may still be suspended. Arguments are copied into the coroutine frame, so
        // the hash stays valid. The pointers lead to locals of the test, which is why it waits for
        // every load below.
        auto loading = [](QString hash, int index, int *finished, int *drawn, QList<int> *which) -> QCoro::Task<void> {
            try {
                const auto sticker = co_await loadSticker(hash, QSize(96, 96));
                if (sticker) {
                    ++*drawn;
                    which->append(index);
                }
            } catch (const StickerUnavailable &) {}
            // Counted for refused and drawn files alike, after the catch, so the wait ends when
            // all loads are over whatever their outcome.
            ++*finished;
        };
        runDetached(loading(QStringLiteral("bad%1").arg(i), i, &finished, &drawn, &drawnIndexes),
                    QStringLiteral("test.hostile"));
    }
    ASSERT_TRUE(waitUntil([&] { return finished == files.size(); }, 240'000)) << finished;
    EXPECT_EQ(drawn, 0) << "first drawn: " << (drawnIndexes.isEmpty() ? -1 : drawnIndexes.first());
    EXPECT_TRUE(QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(StickerDownloadSlots::instance().inUse(), 0);
    // One download per file: a refused file is not fetched a second time.
    EXPECT_EQ(store.downloads.size(), files.size());
}

namespace {

// What one writer managed to say before it was killed: whether it got its folder, and the hashes
// of the files it reported as written.
struct KillReport {
    bool ready = false;
    QStringList done;
};

// Runs one writer and collects its output lines. The kill is due once "ready" has come and
// killAfter files are reported. With killAfter 0 that can be before the first file is finished.
KillReport runAndKill(const QString &home, int seed, int killAfter, int delayUs)
{
    KillReport report;
    runUntilKilled(
        QStringLiteral(PM_STICKER_KILL_WRITER), {home, QString::number(seed)},
        [&](const QByteArray &line) {
            if (line == "ready")
                report.ready = true;
            else if (line.startsWith("done "))
                report.done.append(QString::fromLatin1(line.mid(5)));
        },
        [&] { return report.ready && report.done.size() >= killAfter; }, delayUs);
    return report;
}

} // namespace

TEST_F(StickerReliabilityTest, AWriterKilledMidWriteNeverLeavesAPartAsAHit)
{
    QRandomGenerator random(45);
    QSet<QString> reported;
    for (int kill = 0; kill < 50; ++kill) {
        SCOPED_TRACE(kill);
        // The seed differs for each run, so each writer makes other files. It is killed after 0 to
        // 2 reported files with a delay below 20000 microseconds, which spreads the kills over
        // different stages of a write.
        const KillReport report = runAndKill(homePath(), kill + 1, int(random.bounded(3)), int(random.bounded(20'000)));
        for (const QString &hash : report.done)
            reported.insert(hash);
        // The next start: whatever is a hit is whole, and every reported file is there.
        ServiceRegistry::destroyAllForTests();
        auto &store = StickerCacheStore::instance();
        ASSERT_TRUE(store.directory());
        const QStringList names = QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : names) {
            ASSERT_TRUE(name.endsWith(QStringLiteral(".sticker"))) << name.toStdString(); // parts were swept
            // Removes ".sticker", which is 8 characters, and leaves the hash the file was named
            // by.
            const QString hash = name.chopped(8);
            const std::optional<QString> path = store.cachedPath(hash);
            ASSERT_TRUE(path);
            // The writer's files stay below 512 KiB, so the 4 MiB limit cannot be what makes a
            // read fail.
            const std::optional<QByteArray> bytes = StickerCacheStore::readFile(*path, 4 * 1024 * 1024);
            ASSERT_TRUE(bytes);
            // The name is the SHA-256 of the full content, so a file cut short at any point gives
            // another hash. The home folder is shared by all runs, so files of earlier kills are
            // checked again here.
            EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex()), hash);
        }
        // The writer prints "done" only after writeFile succeeded, so a reported file has to
        // survive the kill.
        for (const QString &hash : report.done)
            EXPECT_TRUE(store.cachedPath(hash)) << hash.toStdString();
    }
    // Without a single reported file the checks on finished writes would have passed over nothing.
    EXPECT_FALSE(reported.isEmpty());
}
