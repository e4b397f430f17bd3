// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "shell/navigation/HomeDashboardState.h"
#include "shell/navigation/SidebarState.h"
#include "shell/router/AppRouter.h"

#include <QTest>

using namespace pm;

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
        appRouter->go(QStringLiteral("/account"));
    }
    void TearDown() override
    {
        h.view().setSource(QUrl());
        dashboard.reset();
        AppTest::TearDown();
    }
    /// The card over a state whose counts come from `counts`.
    bool load(std::function<shell::BadgeCounts()> counts = [] { return shell::BadgeCounts{}; })
    {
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
    QQuickItem *chat = h.findVisible(QStringLiteral("dashboardTile_/chat"));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("dashboardEmpty")), nullptr);
    EXPECT_NE(h.findVisible(QStringLiteral("dashboardTile_/notifications")), nullptr);
    h.click(chat);
    EXPECT_EQ(appRouter->location(), QStringLiteral("/chat")); // the list, not a room
}

TEST_F(DashboardViewTest, NothingPendingOpensTheNotificationsOnTop)
{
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
    state->dragUpdate(-1000);
    EXPECT_EQ(list->width(), 200);
    state->dragEnd();
    EXPECT_TRUE(test::waitUntil([&] { return list->width() == 72; })) << list->width();
    EXPECT_TRUE(handle->isVisible());
    EXPECT_EQ(handle->x(), 72);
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
    EXPECT_EQ(h.findVisible(QStringLiteral("list")), nullptr);
    EXPECT_NE(h.findVisible(QStringLiteral("detail")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("sidebarHandle")), nullptr);
}
