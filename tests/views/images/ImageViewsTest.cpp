// SPDX-License-Identifier: GPL-3.0-or-later
// The sized, cached and thumbnail image views and the EXIF panel in real (offscreen) windows,
// loading from the fake server through the file cache.
#include "LightboxFixture.h"
#include "QmlHarness.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheService.h"
#include "views/images/CachedImageState.h"
#include "views/images/SizedImageState.h"

#include <QQuickItem>
#include <limits>

using namespace pm;

namespace {

// Each test loads a QML snippet into a harness window, or builds a state object directly, and then
// checks both the C++ state and the items on screen. Items are looked up by objectName, and their
// "state" property leads to the object behind the view. Tests that need the file cache ready await
// its manager before the view is built, because a view behaves differently when it is created
// earlier. Loading and decoding finish asynchronously, so their results are polled for with
// waitUntil.
class ImageViewsTest : public test::ImageViewTest {
protected:
    // Makes a QML string literal by adding the quotes and nothing else. Text containing a quote or
    // a backslash would break the snippet it is pasted into.
    static QByteArray quote(const QString &text) { return '"' + text.toUtf8() + '"'; }
    // Gives null both when no item has the name and when its "state" property holds something
    // other than a T, so callers must check the pointer before using it.
    template <typename T>
    static T *stateOf(test::QmlHarness &harness, const char *name)
    {
        QQuickItem *item = harness.find(QString::fromLatin1(name));
        return item ? item->property("state").value<T *>() : nullptr;
    }
    // A missing item counts as not visible, so false does not prove that the item exists.
    // Visibility here is the effective one: an item under a hidden parent is not visible either.
    static bool visible(test::QmlHarness &harness, const char *name)
    {
        QQuickItem *item = harness.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
};

TEST_F(ImageViewsTest, ANetworkImageIsDecodedAtItsLaidOutSizeAndFadesIn)
{
    store("big", {1200, 900});
    // This has to finish before the window is built, or ready() could not be expected to hold
    // straight after loading. An empty result becomes null and stops the test here.
    ASSERT_TRUE(test::awaitTask(FileCacheService::instance().cacheManager()).value_or(nullptr));
    test::QmlHarness harness;
    ASSERT_TRUE(harness.loadText("import QtQuick\nimport Pellmar\nItem { width: 400; height: 400\n"
                                 "SizedNetworkImage { objectName: \"img\"; width: 300; height: 200; url: "
                                 + quote(fileAddress("big")) + " } }"))
        << harness.errors().toStdString();
    auto *state = stateOf<SizedImageState>(harness, "img");
    ASSERT_NE(state, nullptr);
    // The cache manager existed: ready at once (the box shows only while the picture loads).
    EXPECT_TRUE(state->ready());
    // Decode sizes are in device pixels: the laid out side times the window's ratio, rounded. At a
    // ratio of 2 the 300 x 200 box would ask for 600 x 400.
    const qreal ratio = harness.view().effectiveDevicePixelRatio();
    EXPECT_EQ(state->decodeWidth(), qRound(300 * ratio));
    EXPECT_EQ(state->decodeHeight(), qRound(200 * ratio));
    QQuickItem *picture = harness.find(QStringLiteral("sizedImagePicture"));
    ASSERT_TRUE(test::waitUntil([&] { return picture->property("status").toInt() == 1; }, 10'000));
    // Fitted inside 300 x 200 at the screen's ratio, never the 1200 x 900 of the file.
    const QSize decoded = picture->property("sourceSize").toSize();
    EXPECT_EQ(decoded, QSize(state->decodeWidth(), state->decodeHeight()));
    // An upper bound, because the picture keeps its 4:3 shape: 1200 x 900 fitted into 300 x 200 is
    // limited by the height and comes out about 267 wide at a ratio of 1.
    EXPECT_LE(picture->property("implicitWidth").toReal(), 300 * ratio);
    // Animations are left on in this harness, so full opacity arrives some time after the picture
    // has loaded. The loading box is checked only once the fade is over.
    ASSERT_TRUE(test::waitUntil([&] { return picture->opacity() == 1.0; }, 5000));
    EXPECT_FALSE(visible(harness, "sizedImageLoadingBox"));

    // The same address again keeps the view as it is; another one starts over.
    state->setUrl(fileAddress("big"));
    // Read without waiting, so a reload started by setting the same address would show up here as
    // a changed status.
    EXPECT_EQ(picture->property("status").toInt(), 1);
}

TEST_F(ImageViewsTest, PlaceholdersFollowBlurhashAndThumbnail)
{
    ASSERT_TRUE(test::awaitTask(FileCacheService::instance().cacheManager()).value_or(nullptr));
    server->route("GET", "/file/get_file/slow",
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("not a picture", 500); });
    // Each row adds its extra properties to the same view and names the parts expected on screen.
    // Exactly one of the loading box and the placeholder shows in each row, and the blurhash
    // appears only together with the placeholder.
    const struct {
        QByteArray extra;
        bool loadingBox, placeholder, blurhash;
    } rows[] = {
        {"", true, false, false},
        {"blurHash: \"LEHV6nWB2yk8pyo0adR*.7kCMdnj\"", false, true, true},
        {"blurHash: \"no\"", true, false, false}, // fails the blurhash test: as if absent
        {"hasThumbnailUrl: true", false, true, false},
    };
    for (const auto &row : rows) {
        // A new window for each row keeps one row's state out of the next. With animations off,
        // visibility can be read without waiting for a fade.
        test::QmlHarness harness(test::QmlHarness::Animations::Off);
        // A URL the rule refuses never loads, so the placeholder stays up: use one of the server.
        ASSERT_TRUE(harness.loadText("import QtQuick\nimport Pellmar\nItem { width: 200; height: 200\n"
                                     "SizedNetworkImage { objectName: \"img\"; anchors.fill: parent; url: \""
                                     + server->httpUrl().toUtf8() + "/never\"; " + row.extra + " } }"))
            << harness.errors().toStdString();
        EXPECT_EQ(visible(harness, "sizedImageLoadingBox"), row.loadingBox) << row.extra.toStdString();
        EXPECT_EQ(visible(harness, "sizedImagePlaceholder"), row.placeholder) << row.extra.toStdString();
        EXPECT_EQ(visible(harness, "sizedImageBlurhash"), row.blurhash) << row.extra.toStdString();
    }
}

TEST_F(ImageViewsTest, AFailedImageShowsTheErrorViewAndAnOversizedOneItsPlaceholder)
{
    ASSERT_TRUE(test::awaitTask(FileCacheService::instance().cacheManager()).value_or(nullptr));
    // The header claims 900 million pixels, about 3.6 GB at four bytes each, so the test covers a
    // picture that is refused for its size.
    fake::putFile(*server, "huge",
                  {.data = test::pngClaiming(30000, 30000), .name = "huge.png", .mimeType = "image/png"});
    // Starts with the GIF signature but has no valid picture after it, so the request succeeds and
    // the failure comes from decoding.
    fake::putFile(*server, "broken", {.data = QByteArray("GIF89a broken"), .name = "b.gif", .mimeType = "image/gif"});
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText("import QtQuick\nimport Pellmar\nColumn { width: 200\n"
                                 "SizedNetworkImage { objectName: \"huge\"; width: 100; height: 100; "
                                 "blurHash: \"LEHV6nWB2yk8pyo0adR*.7kCMdnj\"; url: "
                                 + quote(fileAddress("huge"))
                                 + " }\n"
                                   "SizedNetworkImage { objectName: \"broken\"; width: 100; height: 100; url: "
                                 + quote(fileAddress("broken")) + " } }"))
        << harness.errors().toStdString();
    QQuickItem *huge = harness.find(QStringLiteral("huge"));
    QQuickItem *broken = harness.find(QStringLiteral("broken"));
    // The two images may fail in either order, so both must have failed before anything else is
    // compared.
    ASSERT_TRUE(test::waitUntil(
        [&] { return huge->property("failed").toBool() && broken->property("failed").toBool(); }, 10'000));
    // An oversized picture counts as failed too, but it keeps its blurhash placeholder where the
    // broken one gets an error view.
    EXPECT_TRUE(huge->property("oversized").toBool());
    EXPECT_TRUE(huge->property("showsPlaceholder").toBool());
    EXPECT_FALSE(broken->property("oversized").toBool());
    // Gives the scene time to create the error view after the failed property has changed;
    // counting at once could find none.
    ASSERT_TRUE(harness.waitFrames());
    const auto errors = harness.findAll(QStringLiteral("mediaErrorView"));
    // One view for two failed images; the ancestor check then shows that it belongs to the broken
    // one.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(broken->isAncestorOf(errors.front()));
}

TEST_F(ImageViewsTest, AddressesOffTheServerWaitForATapAndLocalFilesForTheirOwnMessage)
{
    SizedImageState state;
    state.setUrl(QStringLiteral("https://tracker.example/pixel.png"));
    EXPECT_TRUE(state.needsTap());
    // The source stays empty while a tap is awaited, so an Image bound to it has nothing to
    // request.
    EXPECT_TRUE(state.source().isEmpty());
    state.load();
    EXPECT_FALSE(state.needsTap());
    // Nothing in this test has awaited the cache manager beforehand, so readiness has to be waited
    // for after load().
    EXPECT_TRUE(test::waitUntil([&] { return state.ready(); }));
    EXPECT_FALSE(state.source().isEmpty());

    const QString path = writeFile(QStringLiteral("mine.png"), test::makePicture(10, 10, "PNG"));
    SizedImageState local;
    local.setFilePath(path);
    EXPECT_TRUE(local.source().isEmpty()); // not made here
    // The path is not set again: the source is worked out anew when this flag changes.
    local.setMadeHere(true);
    EXPECT_FALSE(local.source().isEmpty());
    local.setFilePath(homePath()); // a folder is no picture
    EXPECT_TRUE(local.source().isEmpty());

    // An infinite side gives no hint; the same offer again changes nothing.
    constexpr qreal inf = std::numeric_limits<qreal>::infinity();
    local.offer(300, inf, 2);
    // 300 at a ratio of 2 gives 600. The infinite height has no integer value and becomes 0, which
    // stands for no limit on that side.
    EXPECT_EQ(local.decodeWidth(), 600);
    EXPECT_EQ(local.decodeHeight(), 0);
}

TEST_F(ImageViewsTest, DataSavingHoldsCachedImagesUntilATapUnlessTheCacheHasThem)
{
    store("kept", {64, 64});
    store("other", {64, 64});
    // Puts one of the two pictures into the cache while data saving is still off. That is the only
    // difference between the two views below.
    ASSERT_TRUE(test::awaitTask(FileCacheService::instance().getFile(fileAddress("kept"))).value_or(std::nullopt));
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(settings::dataSavingMode.key.toString(), true)));
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText("import QtQuick\nimport Pellmar\nColumn { width: 200\n"
                                 "CachedFileImage { objectName: \"kept\"; width: 100; url: "
                                 + quote(fileAddress("kept"))
                                 + " }\n"
                                   "CachedFileImage { objectName: \"other\"; width: 100; url: "
                                 + quote(fileAddress("other")) + " } }"))
        << harness.errors().toStdString();
    auto *kept = stateOf<CachedImageState>(harness, "kept");
    auto *other = stateOf<CachedImageState>(harness, "other");
    ASSERT_TRUE(kept && other);
    // The cached picture appears without a tap, but the cache lookup is asynchronous and has to be
    // waited for.
    ASSERT_TRUE(test::waitUntil([&] { return !kept->showsPlaceholder(); }));
    EXPECT_TRUE(other->showsPlaceholder());
    EXPECT_EQ(harness.find(QStringLiteral("other"))->height(), 120);
    // Checked after the cached picture has appeared, so the second view has had time to act as
    // well. The file is on the server, so zero means it was not asked for.
    EXPECT_EQ(hits("/file/get_file/other"), 0);
    harness.click(harness.find(QStringLiteral("other")));
    ASSERT_TRUE(test::waitUntil([&] { return hits("/file/get_file/other") == 1; }, 10'000));
    EXPECT_FALSE(other->showsPlaceholder());
}

TEST_F(ImageViewsTest, TheServerThumbnailShowsOnlyOnceTheCacheIsReady)
{
    store("t", {440, 440});
    // The same text is loaded once before and once after the cache manager exists, so a different
    // result can come only from the manager.
    const QByteArray qml = "import QtQuick\nimport Pellmar\nItem { width: 100; height: 100\n"
                           "ServerFileThumbnail { objectName: \"thumb\"; hash: \"t\"; "
                           "fallback: Rectangle { objectName: \"fallback\"; color: \"red\" } } }";
    {
        test::QmlHarness harness(test::QmlHarness::Animations::Off);
        ASSERT_TRUE(harness.loadText(qml)) << harness.errors().toStdString();
        auto *state = stateOf<ServerThumbnailState>(harness, "thumb");
        // Once the address is known, the thumbnail could be shown as far as the hash is concerned.
        // Checking earlier would pass merely because nothing had been resolved yet.
        ASSERT_TRUE(test::waitUntil([&] { return !state->thumbnailUrl().isEmpty(); }));
        EXPECT_FALSE(state->showsThumbnail()); // built before the cache was there: stays the fallback
        EXPECT_TRUE(visible(harness, "fallback"));
        EXPECT_EQ(FileCacheService::instance().existingManager(), nullptr); // and it did not start it
    }
    ASSERT_TRUE(test::awaitTask(FileCacheService::instance().cacheManager()).value_or(nullptr));
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(qml)) << harness.errors().toStdString();
    QQuickItem *thumb = harness.find(QStringLiteral("thumb"));
    ASSERT_TRUE(test::waitUntil([&] { return thumb->property("thumbnailShown").toBool(); }, 10'000));
    // store() serves thumbnails at a tenth of the picture's size, here 440 / 10 = 44, which is
    // also the width expected of the view.
    EXPECT_EQ(thumb->width(), 44);
    // The fallback must be gone from the scene, not merely hidden, and its removal may come after
    // the thumbnail is shown.
    EXPECT_TRUE(test::waitUntil([&] { return harness.find(QStringLiteral("fallback")) == nullptr; }));
}

TEST_F(ImageViewsTest, TheExifPanelShowsItsRowsInOrder)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(
        harness.loadText("import QtQuick\nimport Pellmar\nItem { width: 400; height: 200\n"
                         "ExifInfoPanel { objectName: \"panel\"; width: 400; exif: ({FNumber: \"28/10 (2.8, 1)\", "
                         "Model: \"\", ISOSpeedRatings: \"28/10 (2.8, 1)\"}) } }"))
        << harness.errors().toStdString();
    ASSERT_TRUE(harness.waitFrames());
    // Both fields get the same text, "28/10 (2.8, 1)", so the difference lies in how each field is
    // formatted: FNumber shows the decimal value, ISOSpeedRatings the part before the brackets.
    EXPECT_EQ(harness.find(QStringLiteral("exifValue_FNumber"))->property("text").toString(), QStringLiteral("2.8"));
    EXPECT_EQ(harness.find(QStringLiteral("exifValue_ISOSpeedRatings"))->property("text").toString(),
              QStringLiteral("28/10"));
    // An empty value creates no row at all, rather than a row with a blank value.
    EXPECT_EQ(harness.find(QStringLiteral("exifRow_Model")), nullptr);
}

} // namespace
