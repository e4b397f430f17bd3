// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/router/AppRouter.h"
#include "core/Log.h"
#include "shell/router/RouteObserver.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pm::router;

// Drives the router without a window and checks where it stands after each navigation. The fixture
// owns one environment, and each router gets a callback that returns a copy of it as it is at that
// moment. A test therefore signs in by changing the environment before it builds a router, and can
// change the session under a living router. Results are read back through the location, the branch
// stacks and the top entry. The logger and the route observer are shared by the whole process, so
// tests that use them clear or undo what they touch.
class AppRouterTest : public ::testing::Test {
protected:
    RouteEnvironment env;
    void signIn(const QString &role = QStringLiteral("user"))
    {
        env.session.hasProfile = true;
        env.session.hasUid = true;
        env.session.role = role;
    }
    AppRouter make(bool firstLaunch, bool loggedIn)
    {
        return AppRouter(firstLaunch, loggedIn, [this] { return env; });
    }
};

TEST_F(AppRouterTest, FirstLaunchStartsAtWelcomeWhateverTheSession)
{
    signIn();
    // Both routers see the same signed-in environment and differ only in the first argument, so
    // that flag alone decides between /welcome and /chat.
    AppRouter r(true, true, [this] { return env; });
    EXPECT_EQ(r.location(), QStringLiteral("/welcome"));
    AppRouter later(false, true, [this] { return env; });
    EXPECT_EQ(later.location(), QStringLiteral("/chat"));
    EXPECT_EQ(later.currentBranch(), ChatBranch);
}

TEST_F(AppRouterTest, EndOfSessionSendsToLoginOnRefresh)
{
    signIn();
    AppRouter r(false, true, [this] { return env; });
    r.go(QStringLiteral("/account"));
    // Clears the profile, uid and role behind the router's back. Its constructor was told it is
    // logged in, so reaching /login depends on refresh reading the environment again.
    env = {};
    r.refresh();
    EXPECT_EQ(r.location(), QStringLiteral("/login"));
    // -1 means that no tab's branch is showing.
    EXPECT_EQ(r.currentBranch(), -1);
}

TEST_F(AppRouterTest, BranchesKeepTheirStacksAndTappingTheCurrentTabResetsIt)
{
    signIn();
    AppRouter r(false, true, [this] { return env; });
    r.go(QStringLiteral("/chat/U7"));
    ASSERT_EQ(r.branchStack(ChatBranch).size(), 2); // list below the room
    EXPECT_EQ(r.branchStack(ChatBranch).back().spec.pageKey, QStringLiteral("U7"));
    // Leaving for another tab must not disturb the chat stack: coming back finds the room still on
    // top. The second switch to the chat tab, made while already on it, cuts the stack from two
    // entries to one.
    r.switchBranch(AccountBranch);
    EXPECT_EQ(r.location(), QStringLiteral("/account"));
    r.switchBranch(ChatBranch);
    EXPECT_EQ(r.location(), QStringLiteral("/chat/U7"));
    r.switchBranch(ChatBranch);
    EXPECT_EQ(r.location(), QStringLiteral("/chat"));
    EXPECT_EQ(r.branchStack(ChatBranch).size(), 1);
}

TEST_F(AppRouterTest, PushAndPopPlainPagesAboveTheShell)
{
    signIn();
    AppRouter r(false, true, [this] { return env; });
    r.push(QStringLiteral("/settings"));
    r.push(QStringLiteral("/about"));
    EXPECT_EQ(r.location(), QStringLiteral("/about"));
    EXPECT_EQ(r.currentBranch(), -1);
    EXPECT_TRUE(r.pop());
    EXPECT_TRUE(r.pop());
    EXPECT_EQ(r.location(), QStringLiteral("/chat"));
    // Two pushes allow two pops. The third finds only the starting page and must report false.
    EXPECT_FALSE(r.pop());
}

TEST_F(AppRouterTest, TabTransitionDirectionFollowsTheTabIndex)
{
    signIn(QStringLiteral("admin"));
    AppRouter r(false, true, [this] { return env; });
    r.go(QStringLiteral("/account"));
    r.go(QStringLiteral("/announcement"));
    EXPECT_TRUE(r.top()->backward); // 4 -> 2
    r.go(QStringLiteral("/admin"));
    EXPECT_FALSE(r.top()->backward); // 2 -> 5
    r.push(QStringLiteral("/admin/pending-forums"));
    EXPECT_FALSE(r.top()->backward); // same index
    // The pushed page counts under the same tab as /admin, so the index remains 5 and an equal
    // index is not backward.
    EXPECT_EQ(r.lastTabIndex().value(), 5);
}

TEST_F(AppRouterTest, LocationChangesAreLoggedOnce)
{
    auto &log = pm::Logger::instance();
    log.setEchoToStderr(false);
    // Drops entries left by earlier tests, and comes before the router is built so that its first
    // location change can be caught.
    log.clearRecent();
    AppRouter r(false, false, [this] { return env; });
    r.go(QStringLiteral("/login"));
    r.go(QStringLiteral("/about"));
    QStringList lines;
    for (const auto &e : log.recent())
        if (e.message.startsWith(QStringLiteral("Route: ")))
            lines << e.message;
    // Going to /login from the signed-out start must not yield a second line such as "/login ->
    // /login".
    EXPECT_EQ(lines, (QStringList{"Route: null -> /login", "Route: /login -> /about"}));
}

TEST_F(AppRouterTest, ObserverHearsWhenAPageIsCoveredAndUncovered)
{
    signIn();
    AppRouter r(false, true, [this] { return env; });
    r.go(QStringLiteral("/chat/U7"));
    QObject view;
    RouteObserver::instance().subscribe(&view, QStringLiteral("/chat/U7"));
    // The spies start after the first navigation, so the counts cover just the push and the pop.
    QSignalSpy covered(&RouteObserver::instance(), &RouteObserver::covered);
    QSignalSpy uncovered(&RouteObserver::instance(), &RouteObserver::uncovered);
    r.push(QStringLiteral("/settings"));
    ASSERT_EQ(covered.count(), 1);
    EXPECT_EQ(covered.at(0).at(0).toString(), QStringLiteral("/chat/U7"));
    r.pop();
    ASSERT_EQ(uncovered.count(), 1);
    EXPECT_EQ(uncovered.at(0).at(0).toString(), QStringLiteral("/chat/U7"));
    EXPECT_EQ(RouteObserver::instance().subscriberCount(QStringLiteral("/chat/U7")), 1);
    // The observer outlives this test while the view is a local, so the subscription is removed
    // before the view goes out of scope.
    RouteObserver::instance().unsubscribe(&view);
    EXPECT_EQ(RouteObserver::instance().subscriberCount(QStringLiteral("/chat/U7")), 0);
}
