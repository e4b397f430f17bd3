// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding at the laid-out size: the hints, the fitted size, EXIF orientation, the pixel limit,
// a corpus of broken files, and the provider over the file cache against the fake server.
#include "services/media/ImageDecode.h"
#include "ImageFixtures.h"
#include "core/Paths.h"
#include "endpoints/FileEndpoints.h"
#include "services/api/ApiTestSupport.h"
#include "services/media/ImageProvider.h"
#include "services/transfer/FileCacheService.h"

#include <QDir>
#include <QFile>
#include <QQuickTextureFactory>

#include <cmath>
#include <limits>

using namespace pm;
using namespace pm::media;

namespace {

TEST(ImageDecodeRulesTest, DecodeHintsFollowTheLayoutTimesThePixelRatio)
{
    constexpr qreal inf = std::numeric_limits<qreal>::infinity();
    const struct {
        qreal w, h, ratio;
        QSize hint;
    } cases[] = {
        {300, 400, 2, {600, 800}},   {300, inf, 2, {600, 0}},        {inf, inf, 1, {0, 0}},
        {100, 100, 1.5, {150, 150}}, {0.25, 1.25, 2, {1, 3}}, // halves away from zero
        {0, -5, 1, {0, 0}},          {10, std::nan(""), 1, {10, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeHint(QSizeF(c.w, c.h), c.ratio), c.hint) << c.w << "x" << c.h << "@" << c.ratio;
}

TEST(ImageDecodeRulesTest, TheFittedSizeKeepsTheRatioAndNeverEnlarges)
{
    const struct {
        QSize original, hint, fitted;
    } cases[] = {
        {{4000, 3000}, {600, 800}, {600, 450}}, {{4000, 3000}, {0, 300}, {400, 300}},
        {{100, 50}, {1000, 1000}, {100, 50}},   {{4000, 3000}, {0, 0}, {4000, 3000}},
        {{3000, 1}, {30, 30}, {30, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fittedDecodeSize(c.original, c.hint), c.fitted) << c.original.width() << "x" << c.original.height();
}

TEST(ImageDecodeRulesTest, PicturesDecodeAtTheHintAndUprightByTheirOrientation)
{
    const QByteArray jpeg = test::makePicture(400, 200);
    const DecodedImage small = decodeImageBytes(jpeg, QSize(150, 150));
    ASSERT_EQ(small.failure, DecodedImage::Failure::none) << small.error.toStdString();
    EXPECT_EQ(small.image.size(), QSize(150, 75));
    // The red half stays on the left.
    EXPECT_GT(QColor(small.image.pixel(10, 37)).red(), 200);
    EXPECT_GT(QColor(small.image.pixel(140, 37)).blue(), 200);

    // Orientation 6 turns the stored 400 x 200 picture upright to 200 x 400; the hint is for that.
    const QByteArray turned = test::withExif(jpeg, {{"Exif.Image.Orientation", "6"}});
    EXPECT_TRUE(readImageHeader(turned).rotated);
    const DecodedImage upright = decodeImageBytes(turned, QSize(100, 0));
    ASSERT_EQ(upright.failure, DecodedImage::Failure::none);
    EXPECT_EQ(upright.image.size(), QSize(100, 200));
    // Turned clockwise: the red left half is now on top.
    EXPECT_GT(QColor(upright.image.pixel(50, 20)).red(), 200);
    EXPECT_GT(QColor(upright.image.pixel(50, 180)).blue(), 200);
}

TEST(ImageDecodeRulesTest, BrokenPicturesGiveAnErrorOrAPictureNeverACrash)
{
    for (const auto &[name, bytes] : test::brokenCorpus()) {
        const DecodedImage result = decodeImageBytes(bytes, QSize(200, 200));
        if (result.failure == DecodedImage::Failure::none) {
            EXPECT_FALSE(result.image.isNull()) << name;
            EXPECT_LE(result.image.width(), 320) << name;
        } else {
            EXPECT_TRUE(result.image.isNull()) << name;
            EXPECT_FALSE(result.error.isEmpty()) << name;
        }
        const ImageHeader header = readImageHeader(bytes);
        if (name == "30000 x 30000 header") {
            EXPECT_TRUE(header.oversized());
            EXPECT_EQ(result.failure, DecodedImage::Failure::oversized);
            EXPECT_EQ(result.error, QString::fromLatin1(kOversizedError));
        }
        if (name == "zero bytes" || name == "text") {
            EXPECT_EQ(result.failure, DecodedImage::Failure::unreadable) << name;
        }
        if (name == "gif of 1000 frames") {
            EXPECT_EQ(result.failure, DecodedImage::Failure::none) << qPrintable(result.error); // the first frame only
            EXPECT_EQ(result.image.size(), QSize(1, 1));
        }
    }
}

// A GIF whose screen names a width and no height: its frame still draws a 769 x 8193 canvas.
TEST(ImageDecodeRulesTest, APictureNeverComesOutLargerThanTheHintWhateverItsHeaderSays)
{
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQMBIIAAAP8LTgAAACH5BAQAAQAALAABAAAAAQAABwICRCUAIfkEBA==");
    ASSERT_EQ(gif.size(), 46);
    for (const QSize hint : {QSize(48, 48), QSize(48, 0), QSize(0, 48)}) {
        const DecodedImage result = decodeImageBytes(gif, hint);
        ASSERT_EQ(result.failure, DecodedImage::Failure::none) << qPrintable(result.error);
        if (hint.width() > 0) {
            EXPECT_LE(result.image.width(), hint.width());
        }
        if (hint.height() > 0) {
            EXPECT_LE(result.image.height(), hint.height());
        }
    }
}

class ImageProviderTest : public test::ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        selectFakeServer();
    }
    /// What the provider answers for a source, as QML's Image would ask for it.
    QImage request(const QUrl &source, QSize size, QString *error = nullptr)
    {
        const QString id = source.toString().mid(QStringLiteral("image://pmimage/").size());
        ImageProvider provider;
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, size));
        bool finished = false;
        QObject::connect(response.get(), &QQuickImageResponse::finished, [&] { finished = true; });
        EXPECT_TRUE(test::waitUntil([&] { return finished; }, 10'000)) << id.toStdString();
        if (error)
            *error = response->errorString();
        std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
        return factory ? factory->image() : QImage();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(homePath()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
};

TEST_F(ImageProviderTest, NetworkPicturesComeThroughTheFileCacheAtTheAskedSize)
{
    fake::putFile(*server, "p1", {.data = test::makePicture(800, 400), .name = "p.jpg", .mimeType = "image/jpeg"});
    const QString url = server->httpUrl() + "/file/get_file/p1";
    EXPECT_EQ(request(ImageProvider::networkSource(url), QSize(200, 0)).size(), QSize(200, 100));
    // Kept by the cache: a second request reads the copy on disk.
    fake::removeFile(*server, "p1");
    EXPECT_EQ(request(ImageProvider::networkSource(url), QSize(0, 0)).size(), QSize(800, 400));

    QString error;
    EXPECT_TRUE(request(ImageProvider::networkSource(server->httpUrl() + "/file/get_file/none"), {}, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImageProviderTest, ACacheThatCouldNotStartStillLetsNetworkPicturesLoad)
{
    // A symlink in place of the cache folder: the cache refuses to start for the whole run.
    const QString elsewhere = homePath() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(paths::cacheDir()));
    ASSERT_TRUE(QFile::link(elsewhere, FileCacheService::fileCacheDirectory()));
    fake::putFile(*server, "p2", {.data = test::makePicture(800, 400), .name = "p.jpg", .mimeType = "image/jpeg"});
    const QString url = server->httpUrl() + "/file/get_file/p2";
    EXPECT_EQ(request(ImageProvider::networkSource(url), QSize(200, 0)).size(), QSize(200, 100));
    EXPECT_EQ(FileCacheService::instance().existingManager(), nullptr);
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing was kept";
    // Kept nowhere: the picture is fetched again, and a missing one still fails.
    fake::removeFile(*server, "p2");
    QString error;
    EXPECT_TRUE(request(ImageProvider::networkSource(url), {}, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImageProviderTest, FilesAndBytesDecodeOnAWorkerAndOtherSourcesFail)
{
    const QByteArray png = test::makePicture(64, 32, "PNG");
    // The content decides, not the name.
    const QString misnamed = writeFile(QStringLiteral("really-a-png.jpg"), png);
    EXPECT_EQ(request(ImageProvider::fileSource(misnamed), QSize(32, 32)).size(), QSize(32, 16));

    media::ImageBytes held(png);
    EXPECT_EQ(request(held.source(), {}).size(), QSize(64, 32));
    const QUrl gone = held.source();
    held = media::ImageBytes();
    QString error;
    EXPECT_TRUE(request(gone, {}, &error).isNull());
    EXPECT_FALSE(error.isEmpty());

    // A folder, a relative path and an unknown kind are never opened as pictures.
    for (const QUrl &source :
         {ImageProvider::fileSource(homePath()), ImageProvider::fileSource(QStringLiteral("a.png")),
          QUrl(QStringLiteral("image://pmimage/other/x"))}) {
        EXPECT_TRUE(request(source, {}, &error).isNull()) << source.toString().toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    const QString huge = writeFile(QStringLiteral("huge.png"), test::pngClaiming(30000, 30000));
    EXPECT_TRUE(request(ImageProvider::fileSource(huge), QSize(100, 100), &error).isNull());
    EXPECT_EQ(error, QString::fromLatin1(kOversizedError));
    EXPECT_TRUE(ImageProvider::refusedAsOversized(ImageProvider::fileSource(huge)));
}

TEST_F(ImageProviderTest, ACancelledRequestLeavesTheFailureOfTheLiveOne)
{
    const QString huge = writeFile(QStringLiteral("huge.png"), test::pngClaiming(30000, 30000));
    const QUrl source = ImageProvider::fileSource(huge);
    ASSERT_TRUE(request(source, QSize(100, 100)).isNull());
    ASSERT_TRUE(ImageProvider::refusedAsOversized(source));

    // The view asks again at another size: the first load is cancelled and ends after the live one.
    const QString id = source.toString().mid(QStringLiteral("image://pmimage/").size());
    ImageProvider provider;
    std::unique_ptr<QQuickImageResponse> cancelled(provider.requestImageResponse(id, QSize(100, 0)));
    bool finished = false;
    QObject::connect(cancelled.get(), &QQuickImageResponse::finished, [&] { finished = true; });
    cancelled->cancel();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }, 10'000));
    EXPECT_TRUE(ImageProvider::refusedAsOversized(source));
    EXPECT_EQ(ImageProvider::failureOf(source), QString::fromLatin1(kOversizedError));
}

} // namespace
