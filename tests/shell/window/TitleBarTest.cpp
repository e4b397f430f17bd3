// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WindowChannels.h"
#include "services/settings/SettingsStore.h"
#include "shell/window/TitleBarState.h"
#include "shell/window/TrayService.h"

#include <QSignalSpy>
#include <QTest>

using namespace pm;

namespace {

// The page gives itself no size, so whatever size the tests measure comes from the layout in
// ShellFrame. Its object name is what find() searches for.
const QByteArray kFrame = R"(
import QtQuick
import Pellmar
ShellFrame {
    width: 800; height: 600
    page: Rectangle { objectName: "page"; color: "red" }
}
)";

// Two windows are in play: pointer input goes into the harness window that holds the QML scene,
// and its effect is read from mainWindow(). Click positions are therefore scene coordinates of the
// harness, and they stay valid while the main window moves, grows or is maximised.
class TitleBarTest : public test::AppTest {
protected:
    // Starts from a known 900 by 800 window, taller and wider than the 400 by 700 minimum used in
    // the drag test, so there is room to shrink. A failed ASSERT in SetUp keeps the test body from
    // running, so tests may use bar without checking it.
    void SetUp() override
    {
        AppTest::SetUp();
        mainWindow().setGeometry(100, 100, 900, 800);
        mainWindow().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
        ASSERT_TRUE(harness.loadText(kFrame)) << harness.errors().toStdString();
        bar = test::findItem(harness.root(), QStringLiteral("windowTitleBar"));
        ASSERT_NE(bar, nullptr);
    }
    // Looks the channel up at each call and dereferences the result, which relies on the platform
    // plugins being registered for this fixture.
    platform::WindowManagerChannel &wm()
    {
        return *platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
    }
    QQuickItem *find(const char *name) { return test::findItem(harness.root(), QString::fromLatin1(name)); }
    QPoint centreOf(QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    /// Press at `from`, move in steps to `from + by`, release: a pointer drag in the harness window.
    void drag(QPoint from, QPoint by)
    {
        QTest::mousePress(&harness.view(), Qt::LeftButton, Qt::NoModifier, from);
        // Multiplying before dividing makes the last step land exactly on the target. For by =
        // (30, 20) the offsets are (8, 5), (15, 10), (23, 15) and (30, 20), since QPoint rounds;
        // dividing first would give (8, 5) a step and end at (32, 20).
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&harness.view(), from + by * i / 4);
        QTest::mouseRelease(&harness.view(), Qt::LeftButton, Qt::NoModifier, from + by);
        processEvents();
    }

    test::QmlHarness harness;
    // Belongs to the scene loaded in the harness; never delete it here.
    QQuickItem *bar = nullptr;
};

} // namespace

TEST_F(TitleBarTest, DoubleClickMaximisesAndRestores)
{
    EXPECT_EQ(bar->height(), 40);
    EXPECT_EQ(find("windowTitle")->property("text").toString(), QStringLiteral("Pellmar Client"));
    // The page takes all the space below the bar.
    QQuickItem *page = find("page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mapToScene(QPointF(0, 0)).y(), 40);
    // Taken from the root's actual height: a root 600 high leaves 560 for the page.
    EXPECT_EQ(page->height(), harness.root()->height() - 40);

    EXPECT_FALSE(bar->property("isMaximized").toBool());
    // y = 20 is the middle of the 40 high bar. The point is computed once and serves both double
    // clicks.
    const QPoint centre = bar->mapToScene(QPointF(bar->width() / 2, 20)).toPoint();
    QTest::mouseDClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // The state is checked at both ends, in the bar's property and in the real window, so a bar
    // that only flips its own flag does not pass.
    ASSERT_TRUE(test::waitUntil([&] { return bar->property("isMaximized").toBool(); }));
    EXPECT_TRUE(mainWindow().windowStates() & Qt::WindowMaximized);

    QTest::mouseDClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(test::waitUntil([&] { return !bar->property("isMaximized").toBool(); }));
    EXPECT_FALSE(mainWindow().windowStates() & Qt::WindowMaximized);
}

TEST_F(TitleBarTest, ButtonsMinimiseMaximiseRestoreAndClose)
{
    QQuickItem *minimize = find("windowMinimizeButton");
    QQuickItem *maximize = find("windowMaximizeButton");
    QQuickItem *close = find("windowCloseButton");
    ASSERT_TRUE(minimize && maximize && close);
    ASSERT_TRUE(find("windowButtons")->isVisible());
    // At the right end of the bar, in that order.
    EXPECT_LT(minimize->mapToScene({}).x(), maximize->mapToScene({}).x());
    EXPECT_LT(maximize->mapToScene({}).x(), close->mapToScene({}).x());
    // The button's right edge, not its left, must meet the end of the bar, so no margin is allowed
    // there.
    EXPECT_EQ(close->mapToScene(QPointF(close->width(), 0)).x(), bar->width());

    // Read while the window is still normal. The test compares only against this value: it must
    // differ when maximised and come back after restoring.
    const QString maximizeGlyph = maximize->property("glyph").toString();
    harness.click(maximize);
    ASSERT_TRUE(test::waitUntil([&] { return bool(mainWindow().windowStates() & Qt::WindowMaximized); }));
    EXPECT_TRUE(bar->property("isMaximized").toBool());
    EXPECT_NE(maximize->property("glyph").toString(), maximizeGlyph) << "the button turns into restore";
    EXPECT_FALSE(find("windowResizeHandles")->isVisible()) << "a maximised window has no resize edges";
    harness.click(maximize);
    ASSERT_TRUE(test::waitUntil([&] { return !(mainWindow().windowStates() & Qt::WindowMaximized); }));
    EXPECT_EQ(maximize->property("glyph").toString(), maximizeGlyph);
    EXPECT_TRUE(find("windowResizeHandles")->isVisible());

    harness.click(minimize);
    ASSERT_TRUE(test::waitUntil([&] { return wm().isMinimized(); }));
    // Undoes the minimise so that the close part starts from a restored window.
    wm().restore();
    processEvents();

    // Close is the window manager's close request: the tray service decides (no tray host here,
    // so the program ends rather than hiding the window for good).
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    // The service has to be initialised before the click, as it is what turns the close request
    // into quitting.
    ASSERT_TRUE(test::awaitVoid(TrayService::instance().init()));
    wm().setPreventClose(true);
    QSignalSpy requests(&wm(), &platform::WindowManagerChannel::closeRequested);
    harness.click(close);
    // Exactly one request per click. Neither check waits, so the request and the quitting flag
    // must both be there once click() has returned.
    EXPECT_EQ(requests.count(), 1);
    EXPECT_TRUE(TrayService::instance().isQuitting());
}

TEST_F(TitleBarTest, DraggingTheBarMovesAndTheEdgesResizeDownToTheMinimum)
{
    // The offscreen platform has no system move or resize, so the window follows the pointer.
    wm().setMinimumSize(QSizeF(400, 700));
    // From 100,100 with 900 by 800, the bar drag leads to 130,120 at the same size, and the corner
    // drag then to 950 by 840.
    const QRect start = mainWindow().geometry();
    drag(bar->mapToScene(QPointF(200, 20)).toPoint(), QPoint(30, 20));
    EXPECT_EQ(mainWindow().geometry(), start.translated(30, 20));

    // The bottom-right corner grows the window and keeps its top-left corner.
    QQuickItem *corner = find("resizeBottomRight");
    ASSERT_NE(corner, nullptr);
    const QRect moved = mainWindow().geometry();
    drag(centreOf(corner), QPoint(50, 40));
    EXPECT_EQ(mainWindow().geometry(), QRect(moved.topLeft(), moved.size() + QSize(50, 40)));

    // The left edge shrinks from the left and stops at the minimum width, the right edge staying put.
    const QRect before = mainWindow().geometry();
    // 900 pixels would leave a width of 50, so the minimum applies: the left edge travels only
    // 550, from 130 to 680, and the width ends at 400.
    drag(centreOf(find("resizeLeft")), QPoint(900, 0));
    EXPECT_EQ(mainWindow().width(), 400);
    EXPECT_EQ(mainWindow().geometry().right(), before.right());
    // Likewise from the top: the height goes from 840 to 700, so the top edge stops after 140 of
    // the 900 pixels.
    drag(centreOf(find("resizeTop")), QPoint(0, 900));
    EXPECT_EQ(mainWindow().height(), 700);
    EXPECT_EQ(mainWindow().geometry().bottom(), before.bottom());
}

// Tests the geometry calculation alone, so it needs neither the fixture nor a window.
TEST(ResizedFrame, DraggedEdgesFollowOppositeEdgesStayAndTheMinimumHolds)
{
    const QRect start(100, 100, 800, 900);
    const QSize min(400, 700);
    // Deltas also carry movement along an axis whose edge is not dragged, such as 99 down for the
    // right edge, which must be ignored. In the last row the left edge stops at 900 - 400 = 500
    // and the top edge at 1000 - 700 = 300.
    const struct {
        Qt::Edges edges;
        QPoint delta;
        QRect expected;
    } cases[] = {
        {Qt::RightEdge, {50, 99}, {100, 100, 850, 900}},
        {Qt::BottomEdge, {-99, -100}, {100, 100, 800, 800}},
        {Qt::LeftEdge, {-20, 0}, {80, 100, 820, 900}},
        {Qt::TopEdge | Qt::LeftEdge, {30, 40}, {130, 140, 770, 860}},
        {Qt::RightEdge | Qt::BottomEdge, {-1000, -1000}, {100, 100, 400, 700}},
        // Past the minimum from the left or the top, the far edge does not move.
        {Qt::LeftEdge | Qt::TopEdge, {1000, 1000}, {500, 300, 400, 700}},
    };
    // EXPECT lets the remaining rows run after a mismatch; the printed edge flags help to tell
    // which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(resizedFrame(start, c.edges, c.delta, min), c.expected) << c.edges.toInt();
}
