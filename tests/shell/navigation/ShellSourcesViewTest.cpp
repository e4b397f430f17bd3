// SPDX-License-Identifier: GPL-3.0-or-later
// The shell on screen follows what it is built from while it is shown: the session (a signed-in
// admin gets the Admin tab), the profile (a ban shows the banner), the server's switches and the
// layout setting.
#include "../../services/api/session/ServerFixture.h"
#include "../../services/api/session/SessionTestSupport.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "services/api/info/FeatureFlags.h"
#include "services/settings/SettingsStore.h"
#include "shell/router/AppRouter.h"

using namespace pm;

class ShellSourcesViewTest : public test::SessionTest {
protected:
    test::FakeServerSelection fake;
    router::RouteEnvironment env;
    std::unique_ptr<router::AppRouter> appRouter;
    std::unique_ptr<test::QmlHarness> h;

    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(fake.start());
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
        env.session.hasProfile = env.session.hasUid = true;
        appRouter = std::make_unique<router::AppRouter>(false, true, [this] { return env; });
        h = std::make_unique<test::QmlHarness>();
        h->view().resize(800, 700);
        ASSERT_TRUE(h->loadText("import Pellmar\nRouterView { }",
                                {{QStringLiteral("router"), QVariant::fromValue(appRouter.get())}}))
            << h->errors().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return rail("chat") != nullptr; }));
    }
    void TearDown() override
    {
        h.reset();
        appRouter.reset();
        SessionTest::TearDown();
    }
    QQuickItem *rail(const char *path) const
    {
        return h->findVisible(QStringLiteral("railItem_") + QLatin1String(path));
    }

    /// A sign-in whose profile carries the given role text.
    void signInAs(const QString &role)
    {
        auto &auth = AuthState::instance();
        ASSERT_TRUE(test::awaitVoid(auth.init(), 20'000));
        const LoginResult result = *test::awaitTask(api::login(fake.uid, QStringLiteral("pw-alice"), false), 20'000);
        ASSERT_FALSE(result.error);
        UserProfile profile;
        profile.uid = QString::number(fake.uid);
        profile.username = QStringLiteral("alice");
        profile.stat = role;
        const auto outcome = test::awaitTask(
            auth.commitSignIn(test::selectedBaseUrl(), result, profile, fake.uid, QStringLiteral("pw-alice")), 20'000);
        ASSERT_TRUE(outcome.has_value());
        ASSERT_FALSE(outcome->has_value()) << int(outcome->value());
    }
};

TEST_F(ShellSourcesViewTest, AdminTabComesWithAnAdminSessionAndGoesWithIt)
{
    EXPECT_EQ(rail("admin"), nullptr);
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
    EXPECT_EQ(AuthState::instance().profile()->stat, QStringLiteral("user"));
    EXPECT_TRUE(test::waitUntil([&] { return h->findVisible(QStringLiteral("banBanner")) == nullptr; }));
}

TEST_F(ShellSourcesViewTest, ServerSwitchesHideAndShowTheirTabs)
{
    ASSERT_NE(rail("forum"), nullptr);
    ASSERT_NE(rail("announcement"), nullptr);
    ServerFeatures off = FeatureFlags::instance().features();
    off.forum = false;
    off.announcement = false;
    FeatureFlags::instance().update(off);
    EXPECT_TRUE(test::waitUntil([&] { return rail("forum") == nullptr && rail("announcement") == nullptr; }));
    ASSERT_NE(rail("account"), nullptr);
    // Account is entry 1 now and still switches to its own branch.
    h->click(rail("account"));
    EXPECT_EQ(appRouter->location(), QStringLiteral("/account"));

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
    ASSERT_TRUE(set("forceNarrow"));
    EXPECT_TRUE(test::waitUntil([&] { return h->findVisible(QStringLiteral("bottomBar")) != nullptr; }));
    EXPECT_EQ(h->findVisible(QStringLiteral("navigationRail")), nullptr);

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
