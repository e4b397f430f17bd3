// SPDX-License-Identifier: GPL-3.0-or-later
// The image viewer in a real (offscreen) window: keys, the wheel, the buttons, the controls on
// the fake clock and the drag to close, driven as a user would; a screenshot under Xvfb.
#include "LightboxFixture.h"
#include "QmlHarness.h"
#include "views/images/ImageLightboxState.h"

#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

using namespace pm;

namespace {

// Drives the image viewer from outside and checks what comes of it, both in the viewer's state
// object and in the QML items. A test writes a picture file, loads the viewer through the fixture
// and gets back the state object, then sends keys, clicks, wheel turns or drags to the window. The
// state is owned by the loaded scene, so the harness has to outlive its use. Effects that reach
// the items later are waited for, while the hiding of the controls is run by advancing the clock.
class LightboxViewTest : public test::ImageViewTest {
protected:
    ImageLightboxState *load(test::QmlHarness &harness, GalleryImageList images, int initialIndex = 0,
                             const QByteArray &extra = {})
    {
        const QVariantMap props{{"images", QVariant::fromValue(std::move(images))}, {"initialIndex", initialIndex}};
        if (!harness.loadText(
                "import QtQuick\nimport Pellmar\nImageLightbox { width: 800; height: 600; " + extra + " }", props))
            return nullptr;
        // Key presses go to the item with active focus, so without this the paging and Escape keys
        // could miss the viewer.
        harness.root()->forceActiveFocus();
        // Gives null when the property holds no such object, so the callers' null check covers
        // this as well as a failed load.
        return harness.root()->property("state").value<ImageLightboxState *>();
    }
    static void wheel(test::QmlHarness &harness, int angleY)
    {
        const QPointF at(400, 300);
        // 120 is one notch of an ordinary wheel. The event is sent, not posted, so it has been
        // handled when this returns and the scale can be read at once.
        QWheelEvent event(at, harness.view().mapToGlobal(at.toPoint()), QPoint(), QPoint(0, angleY), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&harness.view(), &event);
    }
    static void drag(test::QmlHarness &harness, int dy)
    {
        QWindow *w = &harness.view();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
        // Ten even moves, 10 px each for a dy of 100. Multiplying before dividing keeps the
        // integer steps even: dy / 10 * step would not move at all for a dy under 10.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(w, QPoint(400, 200 + dy * step / 10));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(400, 200 + dy));
    }
};

TEST_F(LightboxViewTest, KeysPageTheGalleryAndEscapeCloses)
{
    const QString path = writeFile(QStringLiteral("p.png"), test::makePicture(80, 60, "PNG"));
    GalleryImageList images;
    // One file serves all three pages, so they differ only by their index.
    for (int i = 0; i < 3; ++i) {
        GalleryImage image = byAddress(path);
        image.madeHere = true;
        images.append(image);
    }
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ImageLightboxState *state = load(harness, images, 1);
    ASSERT_NE(state, nullptr) << harness.errors().toStdString();
    QQuickItem *pager = harness.find(QStringLiteral("lightboxPager"));
    EXPECT_EQ(pager->property("currentIndex").toInt(), 1);
    EXPECT_EQ(harness.find(QStringLiteral("lightboxCounter"))->property("text").toString(), QStringLiteral("2 / 3"));
    harness.keyClick(Qt::Key_Right);
    EXPECT_EQ(state->index(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return pager->property("currentIndex").toInt() == 2; }));
    // Index 2 is the last of three: another Right neither wraps round to 0 nor runs past the end.
    harness.keyClick(Qt::Key_Right);
    EXPECT_EQ(state->index(), 2);
    EXPECT_FALSE(harness.find(QStringLiteral("lightboxNext"))->isEnabled());
    harness.click(QStringLiteral("lightboxPrevious"));
    EXPECT_EQ(state->index(), 1);

    bool closed = false;
    // The signal is looked up by name on the QML root, and the state's own deleteLater serves as a
    // ready slot. Escape thus shows as the state's destruction, which needs the event loop that
    // the wait below runs.
    QObject::connect(harness.root(), SIGNAL(closeRequested()), state, SLOT(deleteLater()));
    QObject::connect(state, &QObject::destroyed, [&] { closed = true; });
    harness.keyClick(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return closed; }));
}

TEST_F(LightboxViewTest, WheelButtonsAndTheControlsTimer)
{
    const QString path = writeFile(QStringLiteral("p.png"), test::makePicture(400, 300, "PNG"));
    GalleryImage image = byAddress(path);
    image.madeHere = true;
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ImageLightboxState *state = load(harness, {image});
    ASSERT_NE(state, nullptr) << harness.errors().toStdString();
    QQuickItem *picture = harness.find(QStringLiteral("lightboxImage"));
    // The picture loads asynchronously; the zoom checks below start from a scale that is known.
    ASSERT_TRUE(test::waitUntil([&] { return state->scaleKnown(0); }, 10'000));
    EXPECT_FALSE(harness.find(QStringLiteral("lightboxPrevious"))->isVisible()); // one image: no arrows

    harness.click(QStringLiteral("lightboxZoomIn"));
    EXPECT_NEAR(picture->scale(), 1.25, 1e-6);
    wheel(harness, -120); // towards the user: out
    // A notch multiplies the scale: 1.25 * 0.9 = 1.125, and the one back gives 1.125 * 1.1 =
    // 1.2375, not 1.25 again.
    EXPECT_NEAR(picture->scale(), 1.125, 1e-6);
    wheel(harness, 120);
    EXPECT_NEAR(picture->scale(), 1.2375, 1e-6);
    harness.click(QStringLiteral("lightboxRotateRight"));
    EXPECT_NEAR(picture->rotation(), 90, 1e-6);

    advance(ImageLightboxState::kHideControlsMs);
    EXPECT_FALSE(state->controlsVisible());
    // The state has changed already; the items are checked after they have had frames to follow
    // it.
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_FALSE(harness.find(QStringLiteral("lightboxControls"))->isVisible());
    harness.click(harness.find(QStringLiteral("lightboxPage_0")));
    ASSERT_TRUE(test::waitUntil([&] { return state->controlsVisible(); }, 3000));
}

TEST_F(LightboxViewTest, ADownwardDragClosesPastFifteenPercent)
{
    const QString path = writeFile(QStringLiteral("p.png"), test::makePicture(400, 300, "PNG"));
    GalleryImage image = byAddress(path);
    image.madeHere = true;
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ImageLightboxState *state = load(harness, {image});
    ASSERT_NE(state, nullptr) << harness.errors().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return state->scaleKnown(0); }, 10'000));
    int closes = 0;
    QObject::connect(state, &ImageLightboxState::closeRequested, [&] { ++closes; });
    drag(harness, 100); // 100 * 0.7 = 70 of 600: springs back
    EXPECT_EQ(closes, 0);
    // The second drag must begin from rest, not from what is left of the first pull.
    ASSERT_TRUE(test::waitUntil([&] { return harness.root()->property("pull").toReal() == 0; }));
    // Fifteen percent of the 600 px height is 90: the 70 before stayed below it, 140 is past it.
    drag(harness, 200); // 140 of 600
    EXPECT_EQ(closes, 1);
}

} // namespace
