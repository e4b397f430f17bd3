// SPDX-License-Identifier: GPL-3.0-or-later
// The real QML shell driven like a user would: tabs, pages above the shell, narrow layout.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "shell/router/AppRouter.h"

using namespace pm;

// Loads RouterView with a real AppRouter and drives it by clicks, router calls and window resizes,
// then checks which items are visible. The router's environment is fixed to a signed-in user, so
// no server is needed. Window width picks the layout: at 800 the tests expect the rail, at 500 the
// bottom bar.
class ShellViewTest : public test::AppTest {
protected:
    router::RouteEnvironment env;
    std::unique_ptr<router::AppRouter> appRouter;
    test::QmlHarness h;

    void SetUp() override
    {
        AppTest::SetUp();
        env.session.hasProfile = true;
        env.session.hasUid = true;
        appRouter = std::make_unique<router::AppRouter>(false, true, [this] { return env; });
        ASSERT_TRUE(h.loadText("import Pellmar\nRouterView { }",
                               {{QStringLiteral("router"), QVariant::fromValue(appRouter.get())}}))
            << h.errors().toStdString();
    }
    void TearDown() override
    {
        // The harness is a member and lives on after TearDown. Clearing the source unloads the QML
        // tree now, while the router and what AppTest set up still exist.
        h.view().setSource(QUrl());
        AppTest::TearDown();
    }
    QString title() const
    {
        QQuickItem *t = h.findVisible(QStringLiteral("placeholderScreenTitle"));
        return t ? t->property("text").toString() : QString();
    }
    QQuickItem *visibleItem(const QString &name) { return h.findVisible(name); }
};

TEST_F(ShellViewTest, TabsSwitchBranchesAndPagesShowTheirScreen)
{
    h.view().resize(800, 800);
    EXPECT_TRUE(test::waitUntil([&] { return visibleItem(QStringLiteral("chatHomePage")) != nullptr; }));
    QQuickItem *account = visibleItem(QStringLiteral("railItem_account"));
    ASSERT_NE(account, nullptr);
    h.click(account);
    EXPECT_EQ(appRouter->location(), QStringLiteral("/account"));
    EXPECT_TRUE(test::waitUntil([&] { return visibleItem(QStringLiteral("accountTab")) != nullptr; }));

    appRouter->push(QStringLiteral("/about"));
    EXPECT_TRUE(test::waitUntil([&] { return visibleItem(QStringLiteral("aboutPage")) != nullptr; }));
    // Uses find, not visibleItem, because the shell is still in the tree under the pushed page and
    // merely hidden. That is why pop can return to the Account tab.
    EXPECT_FALSE(h.find(QStringLiteral("mainShell"))->isVisible());
    appRouter->pop();
    EXPECT_TRUE(test::waitUntil([&] { return visibleItem(QStringLiteral("accountTab")) != nullptr; }));
}

TEST_F(ShellViewTest, NarrowWindowUsesTheBarAndHidesItOnARoom)
{
    h.view().resize(500, 800);
    // The wait comes first so that the missing rail below is checked on a finished narrow layout,
    // not on a view that has yet to load.
    ASSERT_TRUE(test::waitUntil([&] { return visibleItem(QStringLiteral("bottomBar")) != nullptr; }));
    EXPECT_EQ(visibleItem(QStringLiteral("navigationRail")), nullptr);
    appRouter->go(QStringLiteral("/chat/U7"));
    EXPECT_TRUE(test::waitUntil([&] { return visibleItem(QStringLiteral("bottomBar")) == nullptr; }));
    appRouter->go(QStringLiteral("/chat"));
    EXPECT_TRUE(test::waitUntil([&] { return visibleItem(QStringLiteral("bottomBar")) != nullptr; }));
}

TEST_F(ShellViewTest, InvalidCallShowsItsLine)
{
    // "abc" is no valid call, yet push is not where that shows: the page itself displays the error
    // line.
    appRouter->push(QStringLiteral("/call/abc"));
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem *t = h.findVisible(QStringLiteral("routeErrorText"));
        return t && t->property("text").toString() == QStringLiteral("Invalid call request");
    }));
}

TEST_F(ShellViewTest, TabPagesFadeInWithTheirTransition)
{
    appRouter->go(QStringLiteral("/account"));
    QQuickItem *title = nullptr;
    // The predicate stores the item as it finds it, so the test holds it from the first moment it
    // is visible, early in the fade.
    ASSERT_TRUE(test::waitUntil([&] { return (title = h.findVisible(QStringLiteral("accountTab"))) != nullptr; }));
    // The page's loader starts transparent and ends opaque.
    QQuickItem *loader = title;
    // An item's opacity property does not include its parents' opacity, so the fade has to be read
    // from the loader itself. It is matched by class name while climbing the parents.
    while (loader && !loader->inherits("QQuickLoader"))
        loader = loader->parentItem();
    ASSERT_NE(loader, nullptr);
    // Nothing that runs the event loop may come between the lookup and this line: the fade would
    // go on, and at 1.0 the check fails.
    EXPECT_LT(loader->opacity(), 1.0);
    EXPECT_TRUE(test::waitUntil([&] { return loader->opacity() == 1.0; }, 3000));
}

// Beside the rail the content has a rounded top-left corner: the corner outside the radius shows
// the shell's colour, over whatever page lies there.
TEST_F(ShellViewTest, TheContentBesideTheRailHasARoundedTopLeftCorner)
{
    h.view().resize(800, 800);
    ASSERT_TRUE(test::waitUntil([&] { return visibleItem(QStringLiteral("navigationRail")) != nullptr; }));
    QQuickItem *content = visibleItem(QStringLiteral("shellContent"));
    ASSERT_NE(content, nullptr);
    // The grab below is a single picture, so running transitions must be over before it is taken.
    ASSERT_TRUE(h.waitSettled());
    const QImage shot = h.view().grabWindow();
    const qreal dpr = shot.devicePixelRatio();
    const QPointF origin = content->mapToScene(QPointF(0, 0));
    const QColor shell = h.find(QStringLiteral("mainShell"))->property("containerColor").value<QColor>();
    // Scene positions are in logical units, the image in device pixels. With an origin at x = 80
    // and a ratio of 2, an offset of 0.5 gives int(80.5 * 2) = 161; with a ratio of 1 it gives 80,
    // the first pixel of the content.
    auto pixel = [&](qreal dx, qreal dy) {
        return shot.pixelColor(QPoint(int((origin.x() + dx) * dpr), int((origin.y() + dy) * dpr)));
    };
    EXPECT_EQ(pixel(0.5, 0.5).rgb(), shell.rgb()) << "outside the radius";
    EXPECT_NE(visibleItem(QStringLiteral("shellContentCorner")), nullptr);

    h.view().resize(500, 800);
    EXPECT_TRUE(test::waitUntil([&] { return visibleItem(QStringLiteral("shellContentCorner")) == nullptr; }))
        << "no rail, no corner";
}
