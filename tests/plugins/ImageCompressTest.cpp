// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/ImageCompressChannel.h"
#include "platform/PlatformRegistry.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace pm;
using namespace pm::platform;

namespace {

QByteArray encode(const QImage &image, const char *format, int quality = 95)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return out;
}

QImage decode(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

/// A 1x1 GIF with the given number of frames.
QByteArray gifWithFrames(int frames)
{
    QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff");
    for (int i = 0; i < frames; ++i)
        gif += QByteArray::fromHex("21f90401000000002c000000000100010000020244010"
                                   "0");
    gif += QByteArray::fromHex("3b");
    return gif;
}

/// Inserts an EXIF block holding only the Orientation tag right after the JPEG's start marker.
QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"     // big-endian TIFF header, IFD0 at 8
                                          "0001"                 // one entry
                                          "011200030000000100"); // Orientation, SHORT, count 1
    tiff += char(orientation);
    tiff += QByteArray::fromHex("0000"
                                "00000000"); // value padding, no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const quint16 length = quint16(payload.size() + 2);
    QByteArray app1 = QByteArray::fromHex("ffe1");
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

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
    const auto png = codec()->readDimensions(encode(gradient(30, 20), "PNG"));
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
    struct Row {
        QSize in;
        QSize out;
    };
    for (const Row &row : {Row{{400, 300}, {100, 75}}, Row{{300, 400}, {75, 100}}, Row{{300, 300}, {100, 100}},
                           Row{{100, 60}, {100, 60}}}) {
        const auto jpeg = compress(encode(gradient(row.in.width(), row.in.height()), "PNG"));
        ASSERT_TRUE(jpeg.has_value()) << row.in.width() << "x" << row.in.height();
        EXPECT_TRUE(jpeg->startsWith("\xff\xd8"));
        EXPECT_EQ(decode(*jpeg).size(), row.out) << row.in.width() << "x" << row.in.height();
    }
}

TEST_F(ImageCompressTest, AnyTransparentPixelRefusesButOpaqueAlphaIsConverted)
{
    QImage opaque(40, 30, QImage::Format_ARGB32);
    opaque.fill(qRgba(10, 200, 30, 255));
    EXPECT_TRUE(compress(encode(opaque, "PNG")).has_value());

    QImage onePixel = opaque;
    onePixel.setPixel(39, 29, qRgba(10, 200, 30, 254));
    EXPECT_FALSE(compress(encode(onePixel, "PNG")).has_value());
}

TEST_F(ImageCompressTest, ExifOrientationIsBakedIntoThePixels)
{
    // Landscape pixels tagged "rotate 90° clockwise" must come out portrait.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0)); // left half red
    const QByteArray tagged = withExifOrientation(encode(image, "JPEG"), 6);
    ASSERT_EQ(codec()->readDimensions(tagged)->width, 40);
    const auto jpeg = compress(tagged);
    ASSERT_TRUE(jpeg.has_value());
    const QImage upright = decode(*jpeg);
    ASSERT_EQ(upright.size(), QSize(20, 40));
    // Rotated clockwise, the red left half becomes the top half.
    EXPECT_GT(qRed(upright.pixel(10, 5)), 200);
    EXPECT_GT(qBlue(upright.pixel(10, 35)), 200);
}

TEST_F(ImageCompressTest, AnimationsAndGarbageAreRefused)
{
    EXPECT_FALSE(compress(gifWithFrames(2)).has_value());
    EXPECT_FALSE(compress(QByteArray("no image here")).has_value());
}

TEST_F(ImageCompressTest, QualityChangesTheEncoding)
{
    const QByteArray png = encode(gradient(100, 100), "PNG");
    const auto low = compress(png, 10);
    const auto high = compress(png, 100);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
}
