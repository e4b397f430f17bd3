// SPDX-License-Identifier: GPL-3.0-or-later
// The image viewer rendered under the test session's X display, for a look at it.
#include "LightboxFixture.h"
#include "QmlHarness.h"
#include "views/images/ImageLightboxState.h"

#include <QQuickItem>

using namespace pm;

namespace {

// Builds the whole viewer in a window, waits until it has come to rest and saves a picture of it
// in the build directory. The only check on the picture is that the grab is not empty; how it
// looks is left to a person.
class LightboxScreenshotTest : public test::ImageViewTest {};

TEST_F(LightboxScreenshotTest, TheViewerWithExifAndAGallery)
{
    const QString path = writeFile(QStringLiteral("p.png"), test::makePicture(640, 480, "PNG"));
    GalleryImage image = byAddress(path);
    // Without this flag the viewer would not read the local path, the page would stay waiting and
    // the wait for its scale would time out.
    image.madeHere = true;
    image.media.fileName = QStringLiteral("holiday.png");
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    // The same image twice makes a gallery of two, enough for the paging controls to appear.
    const QVariantMap props{{"images", QVariant::fromValue(GalleryImageList{image, image})}, {"initialIndex", 0}};
    ASSERT_TRUE(harness.loadText("import QtQuick\nimport Pellmar\nImageLightbox { width: 800; height: 600; exif: "
                                 "({Model: \"Alpha (Mark 2)\", FNumber: \"28/10\", DateTime: \"2024:05:06\"}) }",
                                 props))
        << harness.errors().toStdString();
    auto *state = harness.root()->property("state").value<ImageLightboxState *>();
    ASSERT_NE(state, nullptr) << harness.errors().toStdString();
    // The scale becomes known once the page has been laid out. Grabbing before that, or before the
    // window settles, could catch an unfinished view.
    ASSERT_TRUE(test::waitUntil([&] { return state->scaleKnown(0); }, 10'000));
    ASSERT_TRUE(harness.waitSettled());
    const QString png = QDir(test::buildDir()).filePath(QStringLiteral("screenshots/image_lightbox.png"));
    QDir().mkpath(QFileInfo(png).path());
    EXPECT_FALSE(harness.grab(png).isEmpty());
}

} // namespace
