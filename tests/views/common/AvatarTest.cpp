// SPDX-License-Identifier: GPL-3.0-or-later
// An avatar picture is a disc, and is drawn at all, under whichever renderer the window uses: this
// file runs in the plain suite (software renderer) and in the screenshot suite (full renderer on the
// test display). The PNGs go to <build>/screenshots.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "views/common/RoundImage.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

using namespace pm;

TEST(AvatarDecode, CoversTheBoxWithoutGrowing)
{
    struct Case {
        QSize original, box, expected;
    };
    const Case cases[] = {
        {{400, 200}, {96, 96}, {192, 96}}, // wide: the height covers the box
        {{200, 400}, {96, 96}, {96, 192}},
        {{50, 50}, {96, 96}, {50, 50}}, // never enlarged
        {{400, 200}, {}, {400, 200}},   // no box: as it is
    };
    for (const Case &c : cases)
        EXPECT_EQ(coverDecodeSize(c.original, c.box), c.expected) << c.original.width() << "x" << c.original.height();
}

class AvatarTest : public test::AppTest {};

TEST_F(AvatarTest, PictureIsADiscUnderThisRenderer)
{
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(220, 20, 20));
    const QString path = homePath() + QStringLiteral("/avatar.png");
    ASSERT_TRUE(picture.save(path));

    test::QmlHarness h;
    h.view().resize(200, 200);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nRectangle { color: \"white\"\n"
                           "UserAvatar { objectName: \"avatar\"; x: 20; y: 20; avatarRadius: 50; url: \""
                           + QUrl::fromLocalFile(path).toString().toUtf8() + "\" } }"))
        << h.errors().toStdString();
    QQuickItem *image = h.find(QStringLiteral("userAvatarImage"));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return image->property("status").toInt() == RoundImage::Ready; }));
    ASSERT_TRUE(h.waitSettled());

    const bool software = h.view().rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    const QString dir = test::buildDir() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString png = dir
        + (software ? QStringLiteral("/avatar-picture-software.png") : QStringLiteral("/avatar-picture-rhi.png"));
    ASSERT_FALSE(h.grab(png).isEmpty());
    const QImage shot(png);
    auto isPicture = [&](int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        return c.red() > 180 && c.green() < 80 && c.blue() < 80;
    };
    // The disc spans 20..120: its centre and points just inside its edge show the picture...
    EXPECT_TRUE(isPicture(70, 70));
    EXPECT_TRUE(isPicture(70, 23));
    EXPECT_TRUE(isPicture(23, 70));
    EXPECT_TRUE(isPicture(70 + 33, 70 + 33)); // 47 from the centre, on the diagonal
    // ... and the corners of its square stay the page's colour.
    for (const QPoint corner : {QPoint(22, 22), QPoint(117, 22), QPoint(22, 117), QPoint(117, 117)})
        EXPECT_FALSE(isPicture(corner.x(), corner.y())) << corner.x() << "," << corner.y();
}
