// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "shell/navigation/HomeDashboardState.h"
#include "shell/navigation/SidebarState.h"
#include "shell/router/AppRouter.h"

#include <QTest>

using namespace pm;

// Loads the dashboard card and the two-pane sidebar into a QML harness and compares what is shown
// with state held in C++. The dashboard tests feed in badge counts through a function, click what
// appears and read from the router where that led. The sidebar tests fill the panes with plain
// rectangles, so that widths, positions and even pixels can be checked against fixed numbers. Both
// fixtures empty the view before the base class tears down.
class DashboardViewTest : public test::AppTest {
protected:
    router::RouteEnvironment env;
    std::unique_ptr<router::AppRouter> appRouter;
    std::unique_ptr<shell::HomeDashboardState> dashboard;
    test::QmlHarness h;
    void SetUp() override
    {
        AppTest::SetUp();
        env.session.hasProfile = env.session.hasUid = true;
        appRouter = std::make_unique<router::AppRouter>(false, true, [this] { return env; });
        // Starts away from the chats, so a click that leads to "/chat" is a real change, and a
        // page pushed on top shows up as a second entry in the account branch.
        appRouter->go(QStringLiteral("/account"));
    }
    void TearDown() override
    {
        // The card holds plain pointers to the dashboard state and the router, so the view goes
        // first and the state after it.
        h.view().setSource(QUrl());
        dashboard.reset();
        AppTest::TearDown();
    }
    /// The card over a state whose counts come from `counts`.
    bool load(std::function<shell::BadgeCounts()> counts = [] { return shell::BadgeCounts{}; })
    {
        // Meant for one call per test: a second would free the state that the card on screen still
        // points to.
        dashboard = std::make_unique<shell::HomeDashboardState>(shell::HomeDashboardPorts{std::move(counts)});
        return h.loadText("import Pellmar\nHomeDashboard { width: 400 }",
                          {{QStringLiteral("router"), QVariant::fromValue(appRouter.get())},
                           {QStringLiteral("dashboard"), QVariant::fromValue(dashboard.get())}});
    }
};

TEST_F(DashboardViewTest, PendingThingsAreTilesThatLeadToTheirPlace)
{
    ASSERT_TRUE(load([] {
        shell::BadgeCounts c;
        c.unreadChats = 7;
        c.unreadNotifications = 150;
        return c;
    })) << h.errors().toStdString();
    // A tile's object name ends in its route, so looking it up also checks where it belongs.
    QQuickItem *chat = h.findVisible(QStringLiteral("dashboardTile_/chat"));
    ASSERT_NE(chat, nullptr);
    // The tiles and the empty notice exclude each other.
    EXPECT_EQ(h.findVisible(QStringLiteral("dashboardEmpty")), nullptr);
    EXPECT_NE(h.findVisible(QStringLiteral("dashboardTile_/notifications")), nullptr);
    h.click(chat);
    EXPECT_EQ(appRouter->location(), QStringLiteral("/chat")); // the list, not a room
}

TEST_F(DashboardViewTest, NothingPendingOpensTheNotificationsOnTop)
{
    // Uses the default argument, whose counts are those of a fresh BadgeCounts.
    ASSERT_TRUE(load()) << h.errors().toStdString();
    QQuickItem *empty = h.findVisible(QStringLiteral("dashboardEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("dashboardEmptyTitle"))->property("text").toString(),
              QStringLiteral("Nothing needs your attention"));
    h.click(empty);
    EXPECT_EQ(appRouter->location(), QStringLiteral("/notifications"));
    EXPECT_EQ(appRouter->branchStack(router::AccountBranch).size(), 2); // pushed over the account page
}

class SidebarViewTest : public test::AppTest {
protected:
    test::QmlHarness h;
    void TearDown() override
    {
        h.view().setSource(QUrl());
        AppTest::TearDown();
    }
};

TEST_F(SidebarViewTest, PaneFollowsItsStateAndCollapsesToTheStrip)
{
    // Wide enough for two panes side by side; the last test shows that 800 is not.
    h.view().resize(1400, 800);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
Item {
    width: 1400; height: 800
    ResizableSidebar {
        anchors.fill: parent
        sidebar: Rectangle { objectName: "list"; color: "steelblue" }
        detail: Rectangle { objectName: "detail"; color: "white" }
    }
})")) << h.errors().toStdString();
    QQuickItem *list = h.findVisible(QStringLiteral("sidebarList"));
    QQuickItem *handle = h.findVisible(QStringLiteral("sidebarHandle"));
    ASSERT_TRUE(list && handle);
    EXPECT_EQ(list->width(), 320);

    // The handle's drag feeds the pane state; the layout follows it at once while dragging.
    auto *state = h.root()->findChild<shell::SidebarState *>(QStringLiteral("sidebarState"));
    ASSERT_NE(state, nullptr);
    // Far more than the 320 the pane has, so the drag runs into its lower limit: the width stops
    // at 200 while the drag lasts.
    state->dragUpdate(-1000);
    EXPECT_EQ(list->width(), 200);
    state->dragEnd();
    // Letting go at the limit collapses the pane to its 72 wide strip. The width may take some
    // frames to get there, so it is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return list->width() == 72; })) << list->width();
    EXPECT_TRUE(handle->isVisible());
    // The handle moves along to the edge of the strip and stays visible.
    EXPECT_EQ(handle->x(), 72);
}

TEST_F(SidebarViewTest, PanesBesideEachOtherAreInsetWithRoundedTopCorners)
{
    // Drawn at rest: no entrance, no width animation.
    test::QmlHarness h(test::QmlHarness::Animations::Off);
    // This harness hides the fixture's member of the same name. TearDown empties that other view,
    // while this one is destroyed at the end of the test body.
    h.view().resize(1400, 800);
    // Pure blue and pure green panes over the theme's surface colour let a single pixel tell which
    // of the three is showing.
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
Rectangle {
    width: 1400; height: 800
    color: AppTheme.colors.surfaceContainer
    property alias sidebarView: sidebarView
    ResizableSidebar {
        id: sidebarView
        anchors.fill: parent
        sidebar: Rectangle { color: "#0000ff" }
        detail: Rectangle { color: "#00ff00" }
    }
})")) << h.errors().toStdString();
    ASSERT_TRUE(h.waitSettled()); // the entrance has ended
    QQuickItem *content = h.findVisible(QStringLiteral("sidebarListContent"));
    QQuickItem *detail = h.findVisible(QStringLiteral("sidebarDetail"));
    ASSERT_TRUE(content && detail);
    // 12 clear at the top and 6 at the right of the 320 wide pane; the detail from x 332.
    EXPECT_EQ(content->mapToScene({0, 0}), QPointF(0, 12));
    // 320 less the 6 at the right.
    EXPECT_EQ(content->width(), 314);
    EXPECT_EQ(detail->mapToScene({0, 0}), QPointF(332, 12));
    // From 332 to 12 short of the window's right edge, which is 1056.
    EXPECT_EQ(detail->width(), 1400 - 332 - 12);

    // Drawn: each pane's top corners show the colour behind the panes, their insides the pane's.
    ASSERT_TRUE(h.waitSettled());
    const QImage image = h.view().grabWindow().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    // The grabbed image is in device pixels. On a screen with scale 2 it is 2800 wide, the ratio
    // is 2, and x 320 is read from pixel 640.
    const double ratio = image.width() / 1400.0;
    const auto at = [&](double x, double y) { return QColor(image.pixel(int(x * ratio), int(y * ratio))); };
    // This point lies above both panes, in the 12 left clear at the top, so it gives the
    // background as really drawn.
    const QColor behind = at(320, 2);
    // If the background had a pane's colour, the corner checks below would prove nothing.
    EXPECT_NE(behind, QColor(0, 0, 255));
    EXPECT_NE(behind, QColor(0, 255, 0));
    struct Point {
        const char *where;
        double x, y;
        QColor expected;
    };
    // The corner points are half a unit inside the panes' bounds. The list spans x 0 to 314 and
    // the detail 332 to 1388, both from y 12, so a square corner would show the pane's colour
    // there. The point at x 317 falls in the 6 wide inset between 314 and 320.
    const Point points[] = {
        {"list, top left corner", 0.5, 12.5, behind},       {"list, top right corner", 313.5, 12.5, behind},
        {"list, below its corner", 1, 30, {0, 0, 255}},     {"list, inside", 150, 14, {0, 0, 255}},
        {"list's right inset", 317, 400, behind},           {"detail, top left corner", 332.5, 12.5, behind},
        {"detail, top right corner", 1387.5, 12.5, behind}, {"detail, inside", 800, 14, {0, 255, 0}},
    };
    for (const Point &p : points)
        EXPECT_EQ(at(p.x, p.y), p.expected) << p.where;

    // The list alone fills the pane, with neither inset nor corners.
    h.root()->property("sidebarView").value<QQuickItem *>()->setProperty("split", false);
    ASSERT_TRUE(test::waitUntil([&] { return content->width() == 1400; })) << content->width();
    ASSERT_TRUE(h.waitSettled());
    EXPECT_EQ(content->mapToScene({0, 0}), QPointF(0, 0));
    // Checked after the layout has settled, so a corner overlay that is on its way out does not
    // count.
    EXPECT_EQ(h.findVisible(QStringLiteral("sidebarListCorners")), nullptr);
}

TEST_F(SidebarViewTest, NarrowWindowShowsOnlyTheDetail)
{
    h.view().resize(800, 600);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
ResizableSidebar {
    width: 800; height: 600
    sidebar: Rectangle { objectName: "list" }
    detail: Rectangle { objectName: "detail" }
})")) << h.errors().toStdString();
    // These are the names of the test's own rectangles, so the content itself is looked for, not
    // the frame around it.
    EXPECT_EQ(h.findVisible(QStringLiteral("list")), nullptr);
    EXPECT_NE(h.findVisible(QStringLiteral("detail")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("sidebarHandle")), nullptr);
}
