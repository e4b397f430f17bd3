// SPDX-License-Identifier: GPL-3.0-or-later
// The shell on screen follows what it is built from while it is shown: the session (a signed-in
// admin gets the Admin tab), the profile (a ban shows the banner), the server's switches and the
// layout setting.
#include "../../services/api/session/ServerFixture.h"
#include "../../services/api/session/SessionTestSupport.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "endpoints/ChatRooms.h"
#include "endpoints/ForumEndpoints.h"
#include "endpoints/TicketEndpoints.h"
#include "services/api/info/FeatureFlags.h"
#include "services/forums/ForumPendingService.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsStore.h"
#include "services/tickets/TicketInboxService.h"
#include "shell/router/AppRouter.h"

using namespace pm;

// Runs the QML RouterView against a fake server, changes what it is built from while it is shown,
// and checks which tabs, badges and banners are on screen. SetUp goes in order: server, settings,
// router, then the view that is handed the router. The tests find items by object name through the
// harness and mostly wait for a change instead of expecting it at once. Session, feature flags,
// settings and counts sit in shared singletons that both the tests and the view use, while the
// router gets its own environment from the fixture.
class ShellSourcesViewTest : public test::SessionTest {
protected:
    test::FakeServerSelection fake;
    // The router reads this through a lambda that captures the fixture and returns a copy, so it
    // has to outlive appRouter. Being declared before it, it is destroyed after it.
    router::RouteEnvironment env;
    std::unique_ptr<router::AppRouter> appRouter;
    std::unique_ptr<test::QmlHarness> h;
    // Filled only by the badge test and null elsewhere, so tileCount may be called only after that
    // test has created it.
    std::unique_ptr<test::QmlHarness> dashboard;

    void SetUp() override
    {
        SessionTest::SetUp();
        // A fatal assertion inside start() only leaves start() itself. The wrapper makes SetUp
        // stop too, so no view is built without a server.
        ASSERT_NO_FATAL_FAILURE(fake.start());
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
        // The router is told that a profile and a uid exist before anyone has signed in, which
        // lets the shell show from the start. Later sign-ins and logouts go through AuthState and
        // leave env as it is.
        env.session.hasProfile = env.session.hasUid = true;
        appRouter = std::make_unique<router::AppRouter>(false, true, [this] { return env; });
        h = std::make_unique<test::QmlHarness>();
        h->view().resize(800, 700);
        ASSERT_TRUE(h->loadText("import Pellmar\nRouterView { }",
                                {{QStringLiteral("router"), QVariant::fromValue(appRouter.get())}}))
            << h->errors().toStdString();
        // Tests such as the one for the server switches look up rail entries without waiting
        // first, so SetUp ends only when the rail is really there.
        ASSERT_TRUE(test::waitUntil([&] { return rail("chat") != nullptr; }));
    }
    void TearDown() override
    {
        // Both views hold a raw pointer to the router as their "router" property, so they go first
        // and the router after them. The base class tears down its part last.
        dashboard.reset();
        h.reset();
        appRouter.reset();
        SessionTest::TearDown();
    }
    QQuickItem *rail(const char *path) const
    {
        // Null when no visible entry has that name, so a test can wait for a tab to go by
        // comparing with nullptr.
        return h->findVisible(QStringLiteral("railItem_") + QLatin1String(path));
    }
    /// The badge text drawn on a rail entry; empty when it shows the bare icon.
    QString railBadge(const char *path) const
    {
        // Keeps two cases apart that would otherwise look alike: a missing tab gives "<no entry>",
        // a tab without a visible badge gives an empty string. Comparing with an empty string
        // therefore also proves that the tab exists.
        QQuickItem *entry = rail(path);
        if (!entry)
            return QStringLiteral("<no entry>");
        // The label has no name of its own, so it is recognised by having a "text" property:
        // property() gives an invalid variant for objects without one. The first such descendant
        // of a visible badge wins.
        for (QQuickItem *badge : entry->findChildren<QQuickItem *>(QStringLiteral("badge")))
            if (badge->isVisible())
                for (QObject *label : badge->findChildren<QObject *>())
                    if (label->property("text").isValid())
                        return label->property("text").toString();
        return QString();
    }
    QString tileCount(const char *route) const
    {
        // A missing tile and a tile without a count item both give an empty string, so only a
        // comparison with a number proves that the tile is shown.
        QQuickItem *tile = dashboard->findVisible(QStringLiteral("dashboardTile_") + QLatin1String(route));
        if (!tile)
            return QString();
        QQuickItem *count = tile->findChild<QQuickItem *>(QStringLiteral("dashboardCount"));
        return count ? count->property("text").toString() : QString();
    }

    /// A sign-in whose profile carries the given role text.
    void signInAs(const QString &role)
    {
        auto &auth = AuthState::instance();
        ASSERT_TRUE(test::awaitVoid(auth.init(), 20'000));
        const LoginResult result = *test::awaitTask(api::login(fake.uid, QStringLiteral("pw-alice"), false), 20'000);
        ASSERT_FALSE(result.error);
        // The profile is built here, not fetched, so its role can differ from the server's. The
        // ban test relies on this: it signs in as "banned", and a later refreshProfile brings back
        // "user".
        UserProfile profile;
        profile.uid = QString::number(fake.uid);
        profile.username = QStringLiteral("alice");
        profile.stat = role;
        // Two optionals are nested here. The outer one has a value when the task delivered a
        // result within 20 seconds; the inner one has a value only when the sign-in failed, and
        // then holds the error.
        const auto outcome = test::awaitTask(
            auth.commitSignIn(test::selectedBaseUrl(), result, profile, fake.uid, QStringLiteral("pw-alice")), 20'000);
        ASSERT_TRUE(outcome.has_value());
        ASSERT_FALSE(outcome->has_value()) << int(outcome->value());
    }
};

TEST_F(ShellSourcesViewTest, AdminTabComesWithAnAdminSessionAndGoesWithIt)
{
    EXPECT_EQ(rail("admin"), nullptr);
    // The capital letter and the trailing space are deliberate test input: role text written like
    // this must still count as admin.
    ASSERT_NO_FATAL_FAILURE(signInAs(QStringLiteral("Admin ")));
    EXPECT_TRUE(test::waitUntil([&] { return rail("admin") != nullptr; }));
    ASSERT_TRUE(test::awaitVoid(AuthState::instance().logout(), 20'000));
    EXPECT_TRUE(test::waitUntil([&] { return rail("admin") == nullptr; }));
}

TEST_F(ShellSourcesViewTest, BanBannerFollowsTheProfile)
{
    EXPECT_EQ(h->findVisible(QStringLiteral("banBanner")), nullptr);
    ASSERT_NO_FATAL_FAILURE(signInAs(QStringLiteral("banned")));
    EXPECT_TRUE(test::waitUntil([&] { return h->findVisible(QStringLiteral("banBanner")) != nullptr; }));
    // The server's profile says "user" now: the refreshed profile takes the banner away.
    ASSERT_TRUE(test::awaitVoid(AuthState::instance().refreshProfile(), 20'000));
    // Tells two failures apart: a refresh that did not bring the new role, and a banner that
    // ignores it.
    EXPECT_EQ(AuthState::instance().profile()->stat, QStringLiteral("user"));
    EXPECT_TRUE(test::waitUntil([&] { return h->findVisible(QStringLiteral("banBanner")) == nullptr; }));
}

TEST_F(ShellSourcesViewTest, ServerSwitchesHideAndShowTheirTabs)
{
    // Without these two checks the wait below could succeed for tabs that were never shown.
    ASSERT_NE(rail("forum"), nullptr);
    ASSERT_NE(rail("announcement"), nullptr);
    // Starts from the current switches, so the update differs only in the two that are set here.
    ServerFeatures off = FeatureFlags::instance().features();
    off.forum = false;
    off.announcement = false;
    FeatureFlags::instance().update(off);
    EXPECT_TRUE(test::waitUntil([&] { return rail("forum") == nullptr && rail("announcement") == nullptr; }));
    ASSERT_NE(rail("account"), nullptr);
    // Account is entry 1 now and still switches to its own branch.
    h->click(rail("account"));
    EXPECT_EQ(appRouter->location(), QStringLiteral("/account"));

    // The same copy is used again, so announcement is still false: the forum tab must return
    // alone.
    off.forum = true;
    FeatureFlags::instance().update(off);
    EXPECT_TRUE(test::waitUntil([&] { return rail("forum") != nullptr; }));
    EXPECT_EQ(rail("announcement"), nullptr);
}

TEST_F(ShellSourcesViewTest, LayoutModeSwitchesBetweenRailAndBarWhileShown)
{
    auto set = [](const char *mode) {
        return test::awaitVoid(SettingsStore::instance().set(QStringLiteral("layoutMode"), QString::fromLatin1(mode)));
    };
    // The window is still 800 wide, a width at which SetUp found the rail, so the bar can only
    // come from the setting.
    ASSERT_TRUE(set("forceNarrow"));
    EXPECT_TRUE(test::waitUntil([&] { return h->findVisible(QStringLiteral("bottomBar")) != nullptr; }));
    EXPECT_EQ(h->findVisible(QStringLiteral("navigationRail")), nullptr);

    // Now the other way round: 500 is a narrow window, and the setting must still bring the rail.
    h->view().resize(500, 700);
    ASSERT_TRUE(set("forceWide"));
    EXPECT_TRUE(test::waitUntil([&] { return h->findVisible(QStringLiteral("navigationRail")) != nullptr; }));
    EXPECT_EQ(h->findVisible(QStringLiteral("bottomBar")), nullptr);
    // Forced wide is also expanded: the chat branch shows its empty detail pane.
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem *t = h->findVisible(QStringLiteral("splitPlaceholderText"));
        return t && t->property("text").toString() == QStringLiteral("Select a chat to start talking");
    }));
}

// The counts come from the services a session runs, fed by the server: the rooms' unread counts,
// the forum review queue and the open tickets.
TEST_F(ShellSourcesViewTest, BadgesAndDashboardTilesCountTheLiveServices)
{
    // The role is needed on both sides: here for the server's own account, and in signInAs for the
    // profile the client keeps.
    fake.server->state().setRole(fake.uid, QStringLiteral("admin"));
    const qint64 bob = fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    // Unread counts of 3 and 4 add up to the 7 expected on the chat badge and the chat tile.
    fake::ChatRooms::of(*fake.server)
        .setChatList(fake.uid,
                     Json::array({fake::ChatRooms::directEntry(bob, QStringLiteral("bob"), 3),
                                  fake::ChatRooms::groupEntry(4, QStringLiteral("crew"), 4)}));
    fake::queueForumRequest(*fake.server, bob, QStringLiteral("Gardening"), QStringLiteral("plants"));
    fake::queueForumRequest(*fake.server, bob, QStringLiteral("Cooking"), QStringLiteral("food"));
    fake::TicketDesk::file(*fake.server, bob, Json{{"title", "Help"}});
    ASSERT_NO_FATAL_FAILURE(signInAs(QStringLiteral("admin")));
    ASSERT_TRUE(test::waitUntil([&] { return rail("admin") != nullptr; }));
    // The server already holds unread rooms, two forum requests and a ticket, but the services
    // that count them have not been started, so both entries exist without a badge.
    EXPECT_EQ(railBadge("chat"), QString());
    EXPECT_EQ(railBadge("admin"), QString());

    dashboard = std::make_unique<test::QmlHarness>();
    ASSERT_TRUE(dashboard->loadText("import Pellmar\nHomeDashboard { width: 400 }",
                                    {{QStringLiteral("router"), QVariant::fromValue(appRouter.get())}}))
        << dashboard->errors().toStdString();
    EXPECT_NE(dashboard->findVisible(QStringLiteral("dashboardEmpty")), nullptr);

    SessionContext session;
    session.baseUrl = test::selectedBaseUrl();
    session.uid = fake.uid;
    // The service needs its session before it can load, so attach comes before
    // loadContactsAndRooms.
    ChatDataService::instance().attach(session);
    ASSERT_TRUE(test::awaitVoid(ChatDataService::instance().loadContactsAndRooms(), 20'000));
    EXPECT_TRUE(test::waitUntil([&] { return railBadge("chat") == QStringLiteral("7"); }))
        << railBadge("chat").toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return tileCount("/chat") == QStringLiteral("7"); }));

    ForumPendingService::instance().start();
    // Waits for the service's own count first, so a failure here points to fetching the queue and
    // a failure below to showing it.
    ASSERT_TRUE(test::waitUntil([&] { return ForumPendingService::instance().count() == 2; }, 20'000));
    EXPECT_TRUE(test::waitUntil([&] { return railBadge("admin") == QStringLiteral("2"); }))
        << railBadge("admin").toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return tileCount("/admin/pending-forums") == QStringLiteral("2"); }));

    // Reviews and open tickets add up on the Admin tab; the dashboard's Admin tile counts reviews.
    TicketInboxService::instance().start();
    EXPECT_TRUE(test::waitUntil([&] { return railBadge("admin") == QStringLiteral("3"); }, 20'000))
        << railBadge("admin").toStdString();
    // Checked only after the badge has gone from 2 to 3, when the ticket is known to have been
    // counted; before that, an unchanged tile would prove nothing.
    EXPECT_EQ(tileCount("/admin/pending-forums"), QStringLiteral("2"));

    // These are shared instances that outlive the test, so they are stopped before TearDown
    // removes the views and later tests begin.
    TicketInboxService::instance().stop();
    ForumPendingService::instance().stop();
    ChatDataService::instance().detach();
}
