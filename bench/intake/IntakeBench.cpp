// SPDX-License-Identifier: GPL-3.0-or-later
// Attachment intake against the bare library calls over the same bytes in the same run:
// compressForUpload of a 4000 × 3000 JPEG against a QImageReader scaled read plus a QImageWriter
// at the same quality, and detectFileType over 10,000 prefixes of 8192 bytes against a bare
// magic-byte switch plus a QStringDecoder. Each reports its ratio as x_bare.
#include "BenchWait.h"
#include "IntakeFixtures.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/QtImageCompress.h"
#include "services/transfer/FileType.h"
#include "services/transfer/ImageCompression.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace pm;

namespace {

using Clock = std::chrono::steady_clock;
// Used by the bare writer alone. The ratio compares like with like while the service compresses at
// this same quality.
constexpr int kQuality = 80; // the default setting of 0.8

/// A photo-like picture: smooth shading with grain, so JPEG neither explodes nor vanishes.
QByteArray photoJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A fixed seed, so each run encodes the same picture.
    QRandomGenerator random(20261227);
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 stores a pixel in 32 bits, which is what lets a scan line be written as
        // QRgb values.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int grain = int(random.bounded(24));
            // The mask keeps each channel within a byte, so the brightest edges wrap round to
            // dark. At x = 3999 of 4000 the shade is 254, and a grain of 23 makes 277, which
            // becomes 21. Blue stays between 128 and 151 and never wraps.
            line[x] = qRgb((x * 255 / w + grain) & 0xff, (y * 255 / h + grain) & 0xff, (128 + grain) & 0xff);
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return out;
}

QByteArray bareScaledReencode(const QByteArray &jpeg)
{
    QBuffer in;
    // QBuffer takes new data only while it is closed, so this comes before open().
    in.setData(jpeg);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // 4000 x 3000 times 0.48. The size is fixed, so a source that is not 4:3 would be stretched.
    reader.setScaledSize(QSize(1920, 1440));
    const QImage image = reader.read();
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, "jpeg");
    writer.setQuality(kQuality);
    writer.write(image);
    return out;
}

// The bare re-encode follows each compression within the same iteration, so both meet the same
// load. The timer is paused around it, which keeps it out of the benchmark's own time; x_bare
// comes from the two sums taken by hand.
void BM_CompressForUpload(benchmark::State &state)
{
    const QByteArray jpeg = photoJpeg(4000, 3000);
    std::chrono::duration<double> bare{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(
            bench::wait(ImageCompressionService::instance().compressForUpload(jpeg, QStringLiteral("photo.jpg"))));
        timed += Clock::now() - start;
        state.PauseTiming();
        const auto bareStart = Clock::now();
        benchmark::DoNotOptimize(bareScaledReencode(jpeg));
        bare += Clock::now() - bareStart;
        state.ResumeTiming();
    }
    state.counters["x_bare"] = timed.count() / bare.count();
    state.counters["bytes"] = double(jpeg.size());
}
BENCHMARK(BM_CompressForUpload)->Unit(benchmark::kMillisecond)->Iterations(8);

/// 10,000 prefixes of 8192 bytes of what a composer meets: pictures, SVG and plain text,
/// gzip and other binary files, in equal shares.
QList<QByteArray> prefixes()
{
    QRandomGenerator random(8192);
    auto randomBytes = [&random](qsizetype n) {
        QByteArray out(n, '\0');
        for (char &c : out)
            c = char(random.bounded(256));
        return out;
    };
    // The phrase is 71 bytes in UTF-8, so the loop stops at 116 phrases, 8,236 bytes. After the
    // 27-byte SVG head exactly 115 phrases fit, and without a head the cut falls 27 bytes into a
    // phrase, still before its Chinese text. No character is split in either case.
    QByteArray lorem;
    while (lorem.size() < 8192)
        lorem += "Lorem ipsum dolor sit amet, 你好世界, consectetur adipiscing elit. ";
    const QByteArray lottie = R"({"v":"5.7.4","fr":60,"ip":0,"op":180,"w":512,"h":512,"layers":[)"
        + QByteArray(60'000, ' ') + "]}";
    // The order counts: indexes 4 and 5 are the two text kinds that get lorem below. Lengths are
    // given where needed: the RIFF head holds zero bytes and would otherwise end after four
    // characters.
    const QList<QByteArray> heads{QByteArray("\x89PNG\r\n\x1a\n", 8),
                                  QByteArray("\xff\xd8\xff\xe0", 4),
                                  QByteArray("GIF89a"),
                                  QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16),
                                  QByteArray("<?xml version=\"1.0\"?>\n<svg "),
                                  QByteArray(),
                                  test::gzipped(lottie).left(8192),
                                  QByteArray("PK\x03\x04", 4)};
    QList<QByteArray> out;
    // Eight heads over 10,000 prefixes make 1,250 of each kind.
    for (int i = 0; i < 10'000; ++i) {
        const QByteArray &head = heads.at(i % heads.size());
        QByteArray prefix = head;
        prefix += (i % heads.size() == 4 || i % heads.size() == 5) ? lorem : randomBytes(8192);
        // Head and filler together can exceed 8192 bytes, so the filler's end is cut off and the
        // head stays whole.
        out << prefix.left(8192);
    }
    return out;
}

// The least work a detector could do: a few byte tests and one UTF-8 decode. Each size test stands
// before its indexing, so an empty or short input falls through to 0.
int bareSwitch(const QByteArray &bytes)
{
    // Read as unsigned, because a plain char may be signed and 0x89 would then compare as -119.
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    int kind = 0;
    if (bytes.size() >= 8 && b[0] == 0x89 && b[1] == 'P')
        kind = 1;
    else if (bytes.size() >= 3 && b[0] == 0xff && b[1] == 0xd8)
        kind = 2;
    else if (bytes.size() >= 4 && b[0] == 'G')
        kind = 3;
    else if (bytes.size() >= 2 && b[0] == 'B' && b[1] == 'M')
        kind = 4;
    else if (bytes.size() >= 12 && b[0] == 'R' && b[8] == 'W')
        kind = 5;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder's call returns a proxy, and the decoding happens on conversion to QString. With
    // auto here, hasError() below would be asked before anything was decoded.
    const QString text = utf8(bytes);
    // Folds the decode's outcome into the result, so that the work cannot be optimised away.
    return kind + int(utf8.hasError()) + int(text.size() & 1);
}

void BM_DetectFileType(benchmark::State &state)
{
    // Built once, outside the loop, so neither side's time includes making the inputs.
    const QList<QByteArray> inputs = prefixes();
    std::chrono::duration<double> bare{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const QByteArray &bytes : inputs)
            benchmark::DoNotOptimize(detectFileType(bytes));
        timed += Clock::now() - start;
        state.PauseTiming();
        const auto bareStart = Clock::now();
        for (const QByteArray &bytes : inputs)
            benchmark::DoNotOptimize(bareSwitch(bytes));
        bare += Clock::now() - bareStart;
        state.ResumeTiming();
    }
    state.counters["x_bare"] = timed.count() / bare.count();
}
BENCHMARK(BM_DetectFileType)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Registered before the benchmarks run, so that the compressor's channel is there for the
    // first compression.
    platform::PlatformRegistry::instance()
        .registrarForPlugin(QStringLiteral("ImageCompressPlugin"))
        .registerChannel(std::make_unique<runner::QtImageCompress>(platform::names::kImageCompress));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
