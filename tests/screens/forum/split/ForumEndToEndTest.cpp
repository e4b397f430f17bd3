// SPDX-License-Identifier: GPL-3.0-or-later
// Two accounts on one server, end to end through the real router view on the test display: alice
// asks for a forum, the test approves it, bob joins, alice posts (through the API) and pins the post
// from the forum page, and bob's forum page shows the pinned post once. The home, the forum page
// and the split view are saved in the light and the dark theme under <build>/screenshots.
#include "../../../views/common/DisplaySession.h"
#include "../../auth/LoginTestSupport.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "endpoints/ForumEndpoints.h"
#include "services/api/ForumsApi.h"
#include "services/api/session/PasswordLogin.h"
#include "services/settings/SettingsStore.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>

using namespace pm;
using namespace pm::test;

namespace {

const bool kFullRendering = useTestDisplay("offscreen", true);

class ForumEndToEndTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    }
    void TearDown() override
    {
        if (h)
            h->view().setSource(QUrl());
        h.reset();
        router.reset();
        LoginTest::TearDown();
    }
    void signIn(const QString &name)
    {
        if (AuthState::instance().uid()) {
            ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 15'000));
        }
        const auto outcome = awaitTask(passwordLogin(selectedBaseUrl(), name, QStringLiteral("pw-") + name), 15'000);
        ASSERT_TRUE(outcome.has_value() && !*outcome);
        ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 10'000));
    }
    /// The app's router view over a fresh router at location, as the signed-in user.
    void show(const QString &location)
    {
        if (h)
            h->view().setSource(QUrl());
        h = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
        h->view().resize(1400, 900);
        router = std::make_unique<router::AppRouter>(false, true, [] { return sessionEnvironment(); });
        router->go(location);
        h->view().engine()->rootContext()->setContextProperty(QStringLiteral("appRouter"), router.get());
        ASSERT_TRUE(h->loadText("import QtQuick\nimport Pellmar\nimport Pellmar.views\n"
                                "ThemeScope { RouterView { anchors.fill: parent; router: appRouter } }"))
            << h->errors().toStdString();
    }
    QQuickItem *waitFor(const QString &name, int ms = 15'000)
    {
        QQuickItem *found = nullptr;
        waitUntil([&] { return (found = h->findVisible(name)) != nullptr; }, ms);
        return found;
    }
    /// Presses the item once the page stopped moving, so the press lands where the item is drawn.
    void press(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(h->waitSettled(10'000));
        h->click(item);
    }
    void shoot(const char *name)
    {
        const QString dir = buildDir() + QStringLiteral("/screenshots");
        ASSERT_TRUE(QDir().mkpath(dir));
        for (const char *theme : {"light", "dark"}) {
            ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("theme"), theme)));
            EXPECT_TRUE(h->waitSettled(10'000)) << name;
            const QString path =
                QStringLiteral("%1/forum-%2-%3.png").arg(dir, QLatin1String(name), QLatin1String(theme));
            EXPECT_FALSE(h->grab(path).isEmpty()) << path.toStdString();
        }
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("theme"), "light")));
    }

    qint64 bob = 0;
    std::unique_ptr<router::AppRouter> router;
    std::unique_ptr<QmlHarness> h;
};

} // namespace

TEST_F(ForumEndToEndTest, AnApprovedForumIsJoinedAndItsPinnedPostShowsOnceToTheOtherMember)
{
    if (!kFullRendering)
        std::cerr << "note: rendered without PM_TEST_DISPLAY (software renderer)\n";
    // Alice asks for a forum through the Create Forum dialog.
    signIn(QStringLiteral("alice"));
    show(QStringLiteral("/forum"));
    QQuickItem *create = waitFor(QStringLiteral("forumCreateButton"));
    ASSERT_NE(create, nullptr);
    press(create);
    QQuickItem *name = waitFor(QStringLiteral("forumFormName"));
    ASSERT_NE(name, nullptr);
    h->typeText(name, QStringLiteral("Gardeners"));
    press(waitFor(QStringLiteral("forumFormConfirm")));
    ASSERT_TRUE(waitUntil([&] { return fake::queuedForumRequests(*server).size() == 1; }, 15'000));

    // The test approves it; bob finds it under Explore and joins.
    const std::optional<qint64> fid = fake::approveForumRequest(*server, fake::queuedForumRequests(*server).first());
    ASSERT_TRUE(fid);
    signIn(QStringLiteral("bob"));
    show(QStringLiteral("/forum"));
    ASSERT_TRUE(waitUntil([&] { return h->findVisible(QStringLiteral("forumSkeleton")) == nullptr; }, 15'000));
    QQuickItem *explore = waitFor(QStringLiteral("forumTabExplore"));
    press(explore);
    ASSERT_TRUE(waitUntil([&] { return explore->property("checked").toBool(); }));
    QQuickItem *exploreList = waitFor(QStringLiteral("forumExploreList"));
    ASSERT_NE(exploreList, nullptr);
    QQuickItem *tile = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (tile = findItem(exploreList, QStringLiteral("forumListTile0"), true)) != nullptr; }, 15'000));
    shoot("home");
    press(tile);
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/forum/%1").arg(*fid); }));
    QQuickItem *join = waitFor(QStringLiteral("forumJoinButton"));
    ASSERT_NE(join, nullptr);
    press(join);
    ASSERT_TRUE(waitUntil([&] { return fake::forumRole(*server, *fid, bob) == std::optional<qint64>(0); }, 15'000));

    // Alice posts through the API and pins the post from her forum page's menu.
    signIn(QStringLiteral("alice"));
    ASSERT_TRUE(awaitTask(api::sendPost(uid, QStringLiteral("pw-alice"), *fid, QStringLiteral("Spring seeds"),
                                        QStringLiteral("What to sow now"), {}),
                          15'000));
    const std::optional<ForumPostPage> page = awaitTask(api::getPostList(selectedBaseUrl(), *fid, 30), 15'000);
    ASSERT_TRUE(page && page->posts.size() == 1);
    const qint64 pid = page->posts.first().id.toLongLong();
    show(QStringLiteral("/forum/%1").arg(*fid));
    ASSERT_NE(waitFor(QStringLiteral("forumPostCard_%1").arg(pid)), nullptr);
    press(waitFor(QStringLiteral("forumMenuButton")));
    QQuickItem *pinItem = waitFor(QStringLiteral("forumMenu_pin"));
    ASSERT_NE(pinItem, nullptr);
    press(pinItem);
    QQuickItem *row = waitFor(QStringLiteral("forumPinRow0"));
    ASSERT_NE(row, nullptr);
    press(row);
    ASSERT_TRUE(waitUntil([&] { return fake::pinnedPost(*server, *fid) == std::optional<qint64>(pid); }, 15'000));

    // As the owner she makes bob an admin through the members sheet and its role editor, once the
    // pin picker has gone (its modal barrier takes presses while it closes).
    ASSERT_TRUE(waitUntil([&] { return h->findVisible(QStringLiteral("forumPinRow0")) == nullptr; }));
    QQuickItem *members = waitFor(QStringLiteral("forumMembersButton"));
    ASSERT_NE(members, nullptr);
    press(members);
    QQuickItem *count = waitFor(QStringLiteral("forumMembersCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->property("text").toString(), QStringLiteral("2 members"));
    QQuickItem *bobsRow = waitFor(QStringLiteral("forumMemberRow_%1").arg(bob));
    ASSERT_NE(bobsRow, nullptr);
    QQuickItem *edit = findItem(bobsRow, QStringLiteral("forumMemberEdit"), true);
    ASSERT_NE(edit, nullptr);
    press(edit);
    QQuickItem *roleField = waitFor(QStringLiteral("forumRoleField"));
    ASSERT_NE(roleField, nullptr);
    EXPECT_EQ(roleField->property("text").toString(), QStringLiteral("0"));
    roleField->setProperty("text", QStringLiteral("50"));
    press(waitFor(QStringLiteral("forumRoleSave")));
    ASSERT_TRUE(waitUntil([&] { return fake::forumRole(*server, *fid, bob) == std::optional<qint64>(50); }, 15'000));
    press(waitFor(QStringLiteral("forumMembersClose")));

    // Bob's page: the post once, in the pinned section.
    signIn(QStringLiteral("bob"));
    show(QStringLiteral("/forum/%1").arg(*fid));
    ASSERT_NE(waitFor(QStringLiteral("forumPinnedCard_%1").arg(pid)), nullptr);
    ASSERT_TRUE(h->waitSettled(10'000));
    const QList<QQuickItem *> cards = h->findAll(QStringLiteral("forumPinnedCard_%1").arg(pid));
    EXPECT_EQ(std::count_if(cards.begin(), cards.end(), [](QQuickItem *c) { return c->isVisible(); }), 1);
    EXPECT_EQ(h->findVisible(QStringLiteral("forumPostCard_%1").arg(pid)), nullptr);
    EXPECT_NE(h->findVisible(QStringLiteral("forumNoPosts")), nullptr) << "no other post";
    shoot("detail");

    // The post beside its forum.
    router->go(QStringLiteral("/forum/%1/post/%2").arg(*fid).arg(pid));
    QQuickItem *scope = waitFor(QStringLiteral("forumSplitScope"));
    ASSERT_NE(scope, nullptr);
    QQuickItem *list = h->findVisible(QStringLiteral("forumEmbeddedHeader"));
    ASSERT_NE(list, nullptr) << "the forum is the embedded list";
    // The list pane narrows to its kept width (animated), and the post takes the rest.
    EXPECT_TRUE(waitUntil([&] { return list->width() <= 520 && scope->width() > 600; })) << list->width();
    EXPECT_GT(scope->mapToScene(QPointF(0, 0)).x(), list->mapToScene(QPointF(list->width(), 0)).x());
    shoot("split");
}
