// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/ImageCompressChannel.h"
#include "platform/PlatformRegistry.h"
#include "services/transfer/intake/IntakeFixtures.h"

#include <QImage>
#include <QImageReader>

using namespace pm;
using namespace pm::platform;
using pm::test::decodeImage;
using pm::test::encodeImage;
using pm::test::gifWithFrames;
using pm::test::withExifOrientation;

namespace {

// Checks the image compression channel by feeding it encoded pictures built in memory and decoding
// what it returns. The fixture's compress() runs one compressToJpeg() task to its end and folds a
// refusal and a timeout into the same empty optional, though a timeout also fails the test.
// gradient() supplies opaque pictures whose red grows with x and green with y, so the encoder has
// varying content to work on. Sizes and frame counts come straight from readDimensions(), with no
// task to await.
QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return image;
}

} // namespace

class ImageCompressTest : public test::AppTest {
protected:
    ImageCompressChannel *codec() { return channel<ImageCompressChannel>(names::kImageCompress); }
    std::optional<QByteArray> compress(const QByteArray &bytes, int quality = 80, int maxSide = 100)
    {
        auto result = test::awaitTask(codec()->compressToJpeg(bytes, quality, maxSide), 20000);
        EXPECT_TRUE(result.has_value()) << "compression did not finish";
        return result ? *result : std::nullopt;
    }
};

TEST_F(ImageCompressTest, HeaderGivesSizeAndFrames)
{
    ASSERT_NE(codec(), nullptr);
    const auto png = codec()->readDimensions(encodeImage(gradient(30, 20), "PNG"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 30);
    EXPECT_EQ(png->height, 20);
    EXPECT_EQ(png->frameCount, 1);

    const auto gif = codec()->readDimensions(gifWithFrames(2));
    ASSERT_TRUE(gif.has_value());
    EXPECT_EQ(gif->frameCount, 2);

    EXPECT_FALSE(codec()->readDimensions(QByteArray("plain text, not an image")).has_value());
    EXPECT_FALSE(codec()->readDimensions(QByteArray()).has_value());
}

TEST_F(ImageCompressTest, LongestSideIsBoundedKeepingTheAspect)
{
    // Expected sizes follow from the default maxSide of 100: 400x300 shrinks by 100/400 to 100x75,
    // while 100x60 already has its longest side at the bound and keeps its size.
    struct Row {
        QSize in;
        QSize out;
    };
    for (const Row &row : {Row{{400, 300}, {100, 75}}, Row{{300, 400}, {75, 100}}, Row{{300, 300}, {100, 100}},
                           Row{{100, 60}, {100, 60}}}) {
        const auto jpeg = compress(encodeImage(gradient(row.in.width(), row.in.height()), "PNG"));
        ASSERT_TRUE(jpeg.has_value()) << row.in.width() << "x" << row.in.height();
        // FF D8 is the marker that opens a JPEG stream.
        EXPECT_TRUE(jpeg->startsWith("\xff\xd8"));
        EXPECT_EQ(decodeImage(*jpeg).size(), row.out) << row.in.width() << "x" << row.in.height();
    }
}

TEST_F(ImageCompressTest, AnyTransparentPixelRefusesButOpaqueAlphaIsConverted)
{
    // The format has an alpha channel although each pixel is fully opaque, so the codec has to
    // look at pixel values and not just at the format.
    QImage opaque(40, 30, QImage::Format_ARGB32);
    opaque.fill(qRgba(10, 200, 30, 255));
    EXPECT_TRUE(compress(encodeImage(opaque, "PNG")).has_value());

    QImage onePixel = opaque;
    // The smallest possible transparency, 254 of 255, in the very last pixel: a check that samples
    // pixels or stops early would miss it.
    onePixel.setPixel(39, 29, qRgba(10, 200, 30, 254));
    EXPECT_FALSE(compress(encodeImage(onePixel, "PNG")).has_value());
}

TEST_F(ImageCompressTest, ExifOrientationIsBakedIntoThePixels)
{
    // Landscape pixels tagged "rotate 90° clockwise" must come out portrait.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0)); // left half red
    const QByteArray tagged = withExifOrientation(encodeImage(image, "JPEG"), 6);
    // The header reports the width as stored, 40, before the orientation is applied; the
    // compressed result below is 20 wide.
    ASSERT_EQ(codec()->readDimensions(tagged)->width, 40);
    const auto jpeg = compress(tagged);
    ASSERT_TRUE(jpeg.has_value());
    const QImage upright = decodeImage(*jpeg);
    ASSERT_EQ(upright.size(), QSize(20, 40));
    // Rotated clockwise, the red left half becomes the top half.
    EXPECT_GT(qRed(upright.pixel(10, 5)), 200);
    // Both samples, at y 5 and 35, lie well away from the colour seam at y 20, and the threshold
    // of 200 leaves room for lossy JPEG colours.
    EXPECT_GT(qBlue(upright.pixel(10, 35)), 200);
}

TEST_F(ImageCompressTest, AnimationsAndGarbageAreRefused)
{
    EXPECT_FALSE(compress(gifWithFrames(2)).has_value());
    EXPECT_FALSE(compress(QByteArray("no image here")).has_value());
}

TEST_F(ImageCompressTest, QualityChangesTheEncoding)
{
    // The source is exactly 100x100, equal to the default bound, so no scaling is needed and
    // quality is the only difference between the two calls.
    const QByteArray png = encodeImage(gradient(100, 100), "PNG");
    const auto low = compress(png, 10);
    const auto high = compress(png, 100);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
}
