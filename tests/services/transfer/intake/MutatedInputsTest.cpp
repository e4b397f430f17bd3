// SPDX-License-Identifier: GPL-3.0-or-later
// A thousand truncated or mutated images and gzip files, made from small fixtures with a fixed
// seed, through detection, the header read and the worker's compression (under the sanitizers
// of the test build): nothing crashes, inputs stay as they were, and a result is a bounded JPEG.
#include "IntakeFixtures.h"
#include "TestApp.h"
#include "plugins/QtImageCompress.h"
#include "services/transfer/FileType.h"

#include <QRandomGenerator>

using namespace pm;
using namespace pm::test;

namespace {

constexpr int kCases = 1000;
constexpr int kLongSide = 32;

QByteArray mutated(const QByteArray &fixture, QRandomGenerator &random)
{
    QByteArray out = fixture;
    switch (random.bounded(3)) {
    case 0: // cut short
        out.truncate(random.bounded(int(out.size())));
        break;
    case 1: // a few bytes changed
        for (int i = 0, n = 1 + random.bounded(8); i < n && !out.isEmpty(); ++i)
            out[random.bounded(int(out.size()))] = char(random.bounded(256));
        break;
    default: // bytes put in
        out.insert(random.bounded(int(out.size()) + 1), QByteArray(1 + random.bounded(16), char(random.bounded(256))));
        break;
    }
    return out;
}

} // namespace

TEST(MutatedInputsTest, DamagedImagesAndGzipFilesNeverCrashOrChange)
{
    QImage translucent = noise(20, 14, 5, QImage::Format_ARGB32);
    translucent.setPixel(3, 3, qRgba(1, 2, 3, 100));
    const QList<QByteArray> images{
        encodeImage(noise(40, 30), "PNG"),
        encodeImage(translucent, "PNG"),
        withExifOrientation(encodeImage(noise(48, 20), "JPEG", 90), 6),
        encodeImage(noise(16, 16), "BMP"),
        gifWithFrames(1),
        gifWithFrames(3),
        pngHeaderOnly(30000, 30000),
    };
    const QList<QByteArray> gzips{
        gzipped(R"({"tgs":1,"layers":[{"ty":4}]})"),
        gzipped(R"({"v":"5.7","layers":[],"w":512})"),
        gzipped(QByteArray(20'000, '[')),
    };
    QRandomGenerator random(20261227);
    int compressed = 0;
    for (int i = 0; i < kCases; ++i) {
        const bool image = i % 4 != 3;
        const QByteArray &fixture = image ? images.at(i % images.size()) : gzips.at(i % gzips.size());
        const QByteArray input = mutated(fixture, random);
        const QByteArray before = input;
        (void)detectFileType(input, QStringLiteral("case.png"));
        (void)gunzip(input, 1024 * 1024);
        if (image) {
            const runner::QtImageCompress codec(QStringLiteral("pellmar/image_compress"));
            const std::optional<platform::ImageDimensions> header = codec.readDimensions(input);
            if (header) {
                EXPECT_GT(header->width, 0) << i;
                EXPECT_GT(header->height, 0) << i;
            }
            const std::optional<QByteArray> jpeg = runner::QtImageCompress::compressNow(input, 60, kLongSide);
            if (jpeg) {
                ++compressed;
                const QImage out = decodeImage(*jpeg);
                EXPECT_FALSE(out.isNull()) << i;
                EXPECT_LE(std::max(out.width(), out.height()), kLongSide) << i;
            }
        }
        ASSERT_EQ(input, before) << i;
    }
    // The mutations leave many images readable: the decode path was exercised, not only refusals.
    EXPECT_GT(compressed, 50);
}
