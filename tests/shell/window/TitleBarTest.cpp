// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"

#include <QTest>

using namespace pm;

class TitleBarTest : public test::AppTest {};

TEST_F(TitleBarTest, DoubleClickMaximisesAndRestores)
{
    mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
    test::QmlHarness harness;
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ShellFrame {
    width: 800; height: 600
    page: Rectangle { objectName: "page"; color: "red" }
}
)")) << harness.errors().toStdString();
    QQuickItem *bar = test::findItem(harness.root(), QStringLiteral("windowTitleBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), 40);
    EXPECT_EQ(test::findItem(bar, QStringLiteral("windowTitle"))->property("text").toString(),
              QStringLiteral("Pellmar Client"));
    // The page takes all the space below the bar.
    QQuickItem *page = test::findItem(harness.root(), QStringLiteral("page"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mapToScene(QPointF(0, 0)).y(), 40);
    EXPECT_EQ(page->height(), harness.root()->height() - 40);

    EXPECT_FALSE(bar->property("isMaximized").toBool());
    const QPoint centre = bar->mapToScene(QPointF(bar->width() / 2, 20)).toPoint();
    QTest::mouseDClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(test::waitUntil([&] { return bar->property("isMaximized").toBool(); }));
    EXPECT_TRUE(mainWindow().windowStates() & Qt::WindowMaximized);

    QTest::mouseDClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(test::waitUntil([&] { return !bar->property("isMaximized").toBool(); }));
    EXPECT_FALSE(mainWindow().windowStates() & Qt::WindowMaximized);
}
