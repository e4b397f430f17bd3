// SPDX-License-Identifier: GPL-3.0-or-later
// The QML harness itself: loading, finding, clicking, typing and grabbing must work before any screen test can.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"

#include <QDir>
#include <QImage>
#include <QQmlProperty>

using namespace pm;

// Each test builds its own harness and loads a scene from QML text, stopping with the QML errors
// if that fails because every later step needs the loaded items. Items are then looked up by
// objectName and checked through their Qt properties, while the picture test judges the file that
// was written.
class HarnessTest : public test::AppTest {};

TEST_F(HarnessTest, PlaceholderPageShowsTheProductName)
{
    test::QmlHarness h;
    ASSERT_TRUE(h.loadText("import Pellmar\nPlaceholderPage {}")) << h.errors().toStdString();
    QQuickItem *title = h.find(QStringLiteral("placeholderTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Pellmar Client"));
    EXPECT_TRUE(h.find(QStringLiteral("placeholderNote"))->property("text").toString().contains("0.5.1"));
}

TEST_F(HarnessTest, ClicksAndTypingReachTheControls)
{
    test::QmlHarness h;
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import QtQuick.Controls
Item {
    width: 400; height: 300
    property int clicks: 0
    Column {
        TextField { objectName: "field"; width: 300 }
        Button { objectName: "button"; text: "Go"; onClicked: parent.parent.clicks++ }
    }
})")) << h.errors().toStdString();
    QQuickItem *field = h.find(QStringLiteral("field"));
    ASSERT_TRUE(h.waitVisible(field));
    // The Chinese characters check that typing carries more than ASCII into the field.
    h.typeText(field, QStringLiteral("hello 你好"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("hello 你好"));
    // The button's parent is the Column, whose parent is the root Item, so two clicks take the
    // root's count from 0 to 2.
    h.click(QStringLiteral("button"));
    h.click(QStringLiteral("button"));
    EXPECT_EQ(h.root()->property("clicks").toInt(), 2);
}

TEST_F(HarnessTest, GrabWritesANonBlankPicture)
{
    test::QmlHarness h;
    ASSERT_TRUE(h.loadText("import Pellmar\nPlaceholderPage {}")) << h.errors().toStdString();
    const QString dir = test::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString png = dir + QStringLiteral("/placeholder.png");
    const QSize size = h.grab(png);
    ASSERT_FALSE(size.isEmpty());
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // Some pixel must differ from the first one: the title is drawn.
    const QRgb first = image.pixel(0, 0);
    // Every fourth pixel of every fourth row is sampled. Both loops stop at the first difference,
    // since a later pixel equal to the first would set the flag back to false.
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 4)
        for (int x = 0; x < image.width() && !varied; x += 4)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied);
}
