// SPDX-License-Identifier: GPL-3.0-or-later
// Upload compression through the real codec: the size window, the header checks made before any
// pixel is decoded, scaling, EXIF orientation, transparency, the quality setting and the name.
#include "services/transfer/ImageCompression.h"
#include "AwaitTask.h"
#include "IntakeFixtures.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/QtImageCompress.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

#include <cmath>

using namespace pm;
using namespace pm::test;

namespace {

/// The real codec, counting what reaches the worker.
class CountingCodec final : public platform::ImageCompressChannel {
public:
    CountingCodec() : ImageCompressChannel(platform::names::kImageCompress) {}
    // Header reads are passed on without being counted, so an unchanged call count means that the
    // image was turned away before compression, even if its header was read.
    std::optional<platform::ImageDimensions> readDimensions(const QByteArray &bytes) const override
    {
        return real.readDimensions(bytes);
    }
    // This is a plain function that hands on the real codec's task, so the call is counted as soon
    // as it is made, whether or not the task ever finishes.
    QCoro::Task<std::optional<QByteArray>> compressToJpeg(QByteArray bytes, int quality, int maxLongSide) override
    {
        ++calls;
        qualities << quality;
        return real.compressToJpeg(std::move(bytes), quality, maxLongSide);
    }
    runner::QtImageCompress real{platform::names::kImageCompress};
    int calls = 0;
    // The quality of each request in call order; the last entry belongs to the latest compression.
    QList<int> qualities;
};

} // namespace

// Runs the compression service against the counting codec, so a test can check both the result and
// whether the worker was asked at all.
class ImageCompressionTest : public AppTest {
protected:
    void SetUp() override
    {
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. The
        // fixture does not own the codec and must not delete it.
        auto counting = std::make_unique<CountingCodec>();
        codec = counting.get();
        // Registration comes before the base set-up, so the counting codec is already in place
        // when that runs.
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("test"))
            .registerChannel(std::move(counting));
        AppTest::SetUp();
        // The settings have to be loaded before a test changes them. A fatal failure here makes
        // GoogleTest skip the test body.
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    }
    static ImageCompressionService &service() { return ImageCompressionService::instance(); }
    // Two optionals are folded into one: the outer is empty when the task did not finish, the
    // inner when the service chose not to compress. Both return nullopt, but the first also
    // records a failure, so a test that expects nullopt cannot pass on a timeout.
    static std::optional<CompressedImage> compress(const QByteArray &bytes, const QString &name = "photo.png")
    {
        auto result = awaitTask(service().compressForUpload(bytes, name), 60'000);
        EXPECT_TRUE(result.has_value()) << "compression did not finish";
        return result ? *result : std::nullopt;
    }
    // An unfinished write and a refused one both count as false. ASSERT_TRUE leaves only this
    // helper, so the calling test goes on after a failure, though it is marked as failed.
    static void set(const QString &key, QVariant value)
    {
        ASSERT_TRUE(awaitTask(SettingsStore::instance().setVariant(key, std::move(value))).value_or(false));
    }
    CountingCodec *codec = nullptr;
};

TEST_F(ImageCompressionTest, OnlyInputsFrom100KiBTo32MiBAreTried)
{
    // The picture must be smaller than the smallest row, because paddedTo only lengthens: a larger
    // JPEG would come back as it is and miss the size under test.
    const QByteArray jpeg = encodeImage(noise(160, 160), "JPEG", 95);
    ASSERT_LT(jpeg.size(), ImageCompressionService::kMinBytes - 1);
    struct Row {
        qsizetype size;
        bool tried;
    };
    // Both ends of the window are included: 100 * 1024 = 102,400 and 32 * 1024 * 1024 = 33,554,432
    // are tried, one byte less or more is not. The re-encoded picture lacks the padding, so it is
    // smaller than its input and gets used.
    for (const Row &row : {Row{102'399, false}, Row{102'400, true}, Row{33'554'432, true}, Row{33'554'433, false}}) {
        // The codec lives through all rows, so each row looks at the difference and not at the
        // total.
        const int before = codec->calls;
        const std::optional<CompressedImage> result = compress(paddedTo(jpeg, row.size), "p.jpg");
        EXPECT_EQ(codec->calls - before, row.tried ? 1 : 0) << row.size;
        EXPECT_EQ(result.has_value(), row.tried) << row.size;
        if (result) {
            EXPECT_EQ(result->fileName, "p.jpg");
            EXPECT_EQ(decodeImage(result->bytes).size(), QSize(160, 160));
        }
    }
}

TEST_F(ImageCompressionTest, TheHeaderAloneRefusesAnimationsAndTooManyPixels)
{
    struct Row {
        const char *what;
        QByteArray bytes;
        bool reachesWorker;
    };
    // Each input is 200,000 bytes, well inside the size window, so its size cannot be the reason
    // for a refusal. The pixel limit includes its bound: 5000 * 8000 = 40,000,000 goes to the
    // worker, 6000 * 6700 = 40,200,000 does not.
    const QList<Row> rows{
        {"animated GIF", paddedTo(gifWithFrames(3), 200'000), false},
        {"6000 x 6700 (40.2 megapixels)", pngHeaderOnly(6000, 6700, 200'000), false},
        {"30000 x 30000", pngHeaderOnly(30000, 30000, 200'000), false},
        {"5000 x 8000 (40 megapixels)", pngHeaderOnly(5000, 8000, 200'000), true},
        {"no image", QByteArray(200'000, 'x'), false},
    };
    for (const Row &row : rows) {
        const int before = codec->calls;
        // The PNG headers must be readable, or a row would be refused for a broken header instead
        // of its pixel count.
        if (row.bytes.startsWith("\x89PNG")) {
            ASSERT_TRUE(service().readDimensions(row.bytes)) << row.what;
        }
        // Header-only images have no pixels to decode, so none of them gives a result.
        EXPECT_EQ(compress(row.bytes), std::nullopt) << row.what;
        EXPECT_EQ(codec->calls - before, row.reachesWorker ? 1 : 0) << row.what;
    }
    // The worker's own guard: a header past the pixel limit is refused before decoding.
    EXPECT_EQ(runner::QtImageCompress::compressNow(pngHeaderOnly(30000, 30000), 80, 1920), std::nullopt);

    // A chunk that claims more than the file holds (1.3 GB of text in a small picture) is not
    // handed to the decoder, which would reserve it all first.
    const QByteArray png = encodeImage(noise(24, 16), "PNG");
    // The untouched picture has to compress first; this shows that the refusal below comes from
    // the added chunk.
    ASSERT_TRUE(runner::QtImageCompress::compressNow(png, 80, 1920));
    // The last 12 bytes of a PNG are its IEND chunk. The new chunk goes in front of it with a
    // claimed length of 0x4e000025, or 1,308,622,885 bytes, of which only a few follow.
    const QByteArray claimsMore = png.chopped(12) + QByteArray::fromHex("4e000025") + "tEXtdate:create" + png.right(12);
    EXPECT_EQ(runner::QtImageCompress::compressNow(claimsMore, 80, 1920), std::nullopt);
}

TEST_F(ImageCompressionTest, TheLongestSideBecomes1920KeepingTheAspect)
{
    struct Row {
        QSize in;
        QSize out;
    };
    // 4000 x 3000 shrinks by 1920 / 4000 = 0.48, which gives 1920 x 1440; the portrait row shows
    // that height can be the longest side too. A picture already 1920 wide keeps its size.
    for (const Row &row : {Row{{4000, 3000}, {1920, 1440}}, Row{{3000, 4000}, {1440, 1920}},
                           Row{{3000, 3000}, {1920, 1920}}, Row{{1920, 1080}, {1920, 1080}}}) {
        const QByteArray input = encodeImage(noise(row.in.width(), row.in.height()), "JPEG", 100);
        const std::optional<CompressedImage> result = compress(input, "big.JPG");
        ASSERT_TRUE(result) << row.in.width() << "x" << row.in.height();
        EXPECT_EQ(decodeImage(result->bytes).size(), row.out) << row.in.width() << "x" << row.in.height();
        EXPECT_EQ(result->fileName, "big.JPG");
    }
}

TEST_F(ImageCompressionTest, ExifOrientationSixComesOutUpright)
{
    // Landscape pixels, left half red, tagged "turn 90° clockwise": upright they are portrait,
    // red on top.
    QImage image = noise(4000, 3000);
    // The right half keeps only its blue noise, with red and green masked to zero, so the red
    // channel alone tells the halves apart after compression.
    for (int y = 0; y < 3000; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 4000; ++x)
            line[x] = x < 2000 ? qRgb(255, 0, 0) : (line[x] & 0xff0000ffu) | 0xff000000u;
    }
    const QByteArray tagged = withExifOrientation(encodeImage(image, "JPEG", 100), 6);
    const std::optional<CompressedImage> result = compress(tagged, "portrait.jpeg");
    ASSERT_TRUE(result);
    const QImage upright = decodeImage(result->bytes);
    // Turned upright, 4000 x 3000 becomes 3000 x 4000 and then shrinks to 1440 x 1920. The colours
    // meet at row 960, so rows 200 and 1700 lie well inside each half, and the loose thresholds
    // leave room for JPEG loss.
    ASSERT_EQ(upright.size(), QSize(1440, 1920));
    EXPECT_GT(qRed(upright.pixel(720, 200)), 200);
    EXPECT_LT(qRed(upright.pixel(720, 1700)), 80);
    EXPECT_EQ(result->fileName, "portrait.jpeg");
}

TEST_F(ImageCompressionTest, TransparencyOrALargerResultKeepsTheOriginal)
{
    // The format has an alpha channel, but noise() makes each pixel opaque. Such a picture is
    // still converted, so the pixels decide and not the format.
    QImage opaque = noise(400, 400, 3, QImage::Format_ARGB32);
    const QByteArray opaquePng = encodeImage(opaque, "PNG");
    // Below the minimum size nothing is compressed, so this check keeps the size window from
    // deciding the outcome.
    ASSERT_GE(opaquePng.size(), ImageCompressionService::kMinBytes);
    const std::optional<CompressedImage> converted = compress(opaquePng, "photo.png");
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->fileName, "photo.jpg");
    EXPECT_TRUE(converted->bytes.startsWith("\xff\xd8\xff"));

    // A single pixel in 160,000, one step short of opaque and in the very last position, is enough
    // to keep the original. A check that samples pixels or stops early would miss it.
    QImage onePixel = opaque;
    onePixel.setPixel(399, 399, qRgba(10, 200, 30, 254));
    EXPECT_EQ(compress(encodeImage(onePixel, "PNG")), std::nullopt);

    // A low-quality JPEG re-encoded at full quality grows.
    set(settings::imageCompressionQuality.key.toString(), 1.0);
    const QByteArray small = encodeImage(noise(1100, 1100), "JPEG", 10);
    ASSERT_GE(small.size(), ImageCompressionService::kMinBytes);
    EXPECT_EQ(compress(small, "s.jpg"), std::nullopt);
}

TEST_F(ImageCompressionTest, TheSettingsDecideWhetherAndHowWell)
{
    // The input must lie inside the size window, otherwise no quality would reach the codec and
    // the checks below would have nothing to read.
    const QByteArray input = encodeImage(noise(300, 300), "JPEG", 100);
    set(settings::imageCompressionEnabled.key.toString(), false);
    EXPECT_EQ(compress(input), std::nullopt);
    EXPECT_EQ(codec->calls, 0);

    set(settings::imageCompressionEnabled.key.toString(), true);
    struct Row {
        double setting;
        int quality;
    };
    // The setting is a fraction that becomes a percentage, rounded and held between 10 and 100:
    // 0.05 gives 5 and is raised to 10, 1.5 is cut to 100, and 0.125 gives 12.5 and rounds to 13.
    for (const Row &row : {Row{0.05, 10}, Row{1.5, 100}, Row{0.125, 13}, Row{0.8, 80}}) {
        set(settings::imageCompressionQuality.key.toString(), row.setting);
        (void)compress(input);
        // last() must not be called on an empty list, so this has to stop the test first.
        ASSERT_FALSE(codec->qualities.isEmpty());
        EXPECT_EQ(codec->qualities.last(), row.quality) << row.setting;
        EXPECT_EQ(ImageCompressionService::jpegQuality(row.setting), row.quality);
    }
    // Comparisons with NaN are false, so limiting the range would not catch it; it needs a value
    // of its own.
    EXPECT_EQ(ImageCompressionService::jpegQuality(std::nan("")), 80);
}

TEST(ImageCompressionRules, OnlyAStrictlySmallerResultIsUsed)
{
    // Nine bytes long, so the inputs of ten and nine bytes below are one byte larger and exactly
    // equal. An equal size does not count as smaller.
    const QByteArray jpeg("\xff\xd8\xff\xe0 jpeg", 9);
    struct Row {
        std::optional<QByteArray> compressed;
        QByteArray input;
        QString name;
        std::optional<QString> expected;
    };
    // An empty result is refused like a missing one, although zero bytes are fewer than ten. The
    // name changes only if it does not already end in a JPEG extension, in either case.
    const QList<Row> rows{
        {jpeg, QByteArray(10, 'x'), "photo.png", "photo.jpg"},
        {jpeg, QByteArray(9, 'x'), "photo.png", std::nullopt},
        {QByteArray(), QByteArray(10, 'x'), "photo.png", std::nullopt},
        {std::nullopt, QByteArray(10, 'x'), "photo.png", std::nullopt},
        {jpeg, QByteArray(10, 'x'), "a.JPEG", "a.JPEG"},
        {jpeg, QByteArray(10, 'x'), "b.jpg", "b.jpg"},
        {jpeg, QByteArray(10, 'x'), "scan", "scan.jpg"},
    };
    for (const Row &row : rows) {
        const std::optional<CompressedImage> used = ImageCompressionService::useIfSmaller(row.compressed, row.input,
                                                                                          row.name);
        ASSERT_EQ(used.has_value(), row.expected.has_value()) << row.name.toStdString();
        if (used) {
            EXPECT_EQ(used->fileName, *row.expected);
            EXPECT_EQ(used->bytes, jpeg);
        }
    }
}
