// SPDX-License-Identifier: GPL-3.0-or-later
// Sticker playback and cache hits against bare rlottie over the same files in the same run:
// 30 animations at 96 px and one at 256 px through 600 frames each, as the tiles render them,
// against renderSync of the same frames at the same sizes into one buffer; and a cached sticker
// from its file to its first frame through loadSticker, against a bare read, gunzip,
// loadFromData and renderSync of frame 0. Each reports its ratio as x_bare.
#include "BenchWait.h"
#include "IntakeFixtures.h"
#include "core/Paths.h"
#include "services/stickers/StickerCacheStore.h"
#include "services/stickers/StickerData.h"
#include "services/stickers/StickerLoading.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <rlottie.h>

#include <chrono>

using namespace pm;

namespace {

using Clock = std::chrono::steady_clock;
// A pass of 600 frames goes round the 60-frame timeline about ten times, so frames that come back
// count as well as first draws.
constexpr int kFrames = 600;

/// An animation like a real sticker: `layers` shapes, each turning and moving, over 60 frames.
QByteArray richLottie(int layers, int seed)
{
    QByteArray out = R"({"v":"5.5.2","fr":60,"ip":0,"op":60,"w":512,"h":512,"nm":"b","ddd":0,"assets":[],"layers":[)";
    for (int i = 0; i < layers; ++i) {
        // The start point runs from 60 to 459 on both axes, inside the 512-unit canvas, and the
        // seed shifts it so the animations differ. With i = 2 and seed = 3, x = 60 + 107 = 167 and
        // y = 60 + 127 = 187.
        const int x = 60 + (i * 37 + seed * 11) % 400;
        const int y = 60 + (i * 53 + seed * 7) % 400;
        // Each arg() call fills the lowest-numbered marker still left, so the calls must stay in
        // the order %1 to %7. The position keyframes swap x and y between start and end, so a
        // shape moves unless the two are equal. Marker %1 is the comma between layers and is empty
        // for the first one.
        out +=
            QStringLiteral(
                R"(%1{"ddd":0,"ind":%2,"ty":4,"nm":"l","sr":1,"ks":{"o":{"a":0,"k":100},)"
                R"("r":{"a":1,"k":[{"t":0,"s":[0],"e":[360],"i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[0.5]}},{"t":59}]},)"
                R"("p":{"a":1,"k":[{"t":0,"s":[%3,%4,0],"e":[%4,%3,0],"i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[0.5]}},{"t":59}]},)"
                R"("a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,"shapes":[{"ty":"gr","it":[)"
                R"({"ty":"el","d":1,"s":{"a":0,"k":[%5,%6]},"p":{"a":0,"k":[0,0]}},)"
                R"({"ty":"rc","d":1,"s":{"a":0,"k":[%6,%5]},"p":{"a":0,"k":[20,0]},"r":{"a":0,"k":8}},)"
                R"({"ty":"st","c":{"a":0,"k":[0,0,0,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":4},"lc":2,"lj":2},)"
                R"({"ty":"fl","c":{"a":0,"k":[%7,0.4,0.6,1]},"o":{"a":0,"k":90}},)"
                R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}],)"
                R"("ip":0,"op":60,"st":0,"bm":0})")
                .arg(i == 0 ? "" : ",")
                .arg(i + 1)
                .arg(x)
                .arg(y)
                .arg(40 + i % 50)
                .arg(30 + (i * 3) % 60)
                .arg(double(i % 10) / 10.0)
                .toUtf8();
    }
    return out + "]}";
}

// Loading happens before the loop, so only frame work is compared. Both sides draw the same frames
// in the same iteration and are summed on a separate steady clock, which keeps the ratio
// independent of the library's own timer.
void BM_PlayingStickers(benchmark::State &state)
{
    // 30 different animations at 96 px and one at 256 px, decoded as the tiles decode them.
    std::vector<std::shared_ptr<DecodedSticker>> stickers;
    std::vector<std::unique_ptr<rlottie::Animation>> bare;
    std::vector<QSize> sizes;
    for (int i = 0; i < 31; ++i) {
        const QByteArray json = richLottie(12, i);
        // Index 30, the last of the 31, is the single large sticker.
        const QSize box = i == 30 ? QSize(256, 256) : QSize(96, 96);
        stickers.push_back(DecodedSticker::decode(StickerData::fromBytes(test::gzipped(json)), box));
        // The final false turns off rlottie's model cache, so this animation is parsed for itself.
        // Its index matches the sticker, size and buffer made from the same JSON.
        bare.push_back(rlottie::Animation::loadFromData(json.toStdString(), std::string(), std::string(), false));
        sizes.push_back(box);
    }
    std::vector<QImage> buffers;
    // Buffers are allocated once and drawn over, so the bare time holds no allocation. The format
    // is the premultiplied 32-bit layout that rlottie writes.
    for (const QSize &s : sizes)
        buffers.emplace_back(s, QImage::Format_ARGB32_Premultiplied);
    std::chrono::duration<double> bareTime{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        // Frames are the outer loop, so all stickers advance by one frame together, as tiles on
        // one screen do, and no animation runs to its end alone.
        for (int f = 0; f < kFrames; ++f)
            for (const auto &sticker : stickers)
                benchmark::DoNotOptimize(sticker->frame(f % sticker->frameCount()));
        timed += Clock::now() - start;
        // The bare pass is kept out of the time the library reports, but is still measured through
        // bareTime.
        state.PauseTiming();
        const auto bareStart = Clock::now();
        for (int f = 0; f < kFrames; ++f) {
            for (size_t i = 0; i < bare.size(); ++i) {
                QImage &image = buffers[i];
                // The surface takes the stride in bytes, which is why bytesPerLine() is passed and
                // not the width.
                rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), size_t(image.width()),
                                         size_t(image.height()), size_t(image.bytesPerLine()));
                bare[i]->renderSync(size_t(f) % bare[i]->totalFrame(), surface);
                benchmark::DoNotOptimize(image.constBits());
            }
        }
        bareTime += Clock::now() - bareStart;
        state.ResumeTiming();
    }
    state.counters["x_bare"] = timed.count() / bareTime.count();
    // One frame here means one step of all 31 stickers. If three iterations take 1.8 s in total,
    // that is 1800 ms / (3 * 600) = 1 ms.
    state.counters["ms_per_frame"] = timed.count() * 1000.0 / double(state.iterations() * kFrames);
}
BENCHMARK(BM_PlayingStickers)->Unit(benchmark::kMillisecond)->Iterations(3);

// Measures the whole path from a saved file to pixels, so unlike the playback benchmark it keeps
// reading, unpacking and parsing inside the time on both sides.
void BM_CacheHitToFirstFrame(benchmark::State &state)
{
    QTemporaryDir home;
    paths::setHome(home.path());
    const QByteArray tgs = test::gzipped(richLottie(40, 3));
    // The save is waited for because the next line dereferences the cached path, which needs the
    // file to be in place.
    bench::wait(StickerCacheStore::instance().save(QStringLiteral("bench"), tgs));
    const QString path = *StickerCacheStore::instance().cachedPath(QStringLiteral("bench"));
    std::chrono::duration<double> bareTime{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        // Cleared in every iteration, since the previous load could otherwise answer from memory.
        // It comes before the clock starts and so stays out of x_bare.
        StickerMemoryCache::instance().clear(); // a tile that has not drawn it in this run
        const auto start = Clock::now();
        benchmark::DoNotOptimize(bench::wait(loadSticker(QStringLiteral("bench"), QSize(96, 96))));
        timed += Clock::now() - start;
        state.PauseTiming();
        const auto bareStart = Clock::now();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray json = *gunzip(file.readAll());
        auto animation = rlottie::Animation::loadFromData(json.toStdString(), std::string(), std::string(), false);
        // The image is created inside the bare time, as part of the cost of getting a first frame
        // from nothing.
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), 96, 96, size_t(image.bytesPerLine()));
        animation->renderSync(0, surface);
        benchmark::DoNotOptimize(image.constBits());
        bareTime += Clock::now() - bareStart;
        state.ResumeTiming();
    }
    state.counters["x_bare"] = timed.count() / bareTime.count();
}
BENCHMARK(BM_CacheHitToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    // QImage needs no GUI application, so a core application is enough and the benchmark runs
    // without a display.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
