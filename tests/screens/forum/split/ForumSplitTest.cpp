// SPDX-License-Identifier: GPL-3.0-or-later
// The forum frame: locations taken apart, the layout decision for each kind of location, window
// and setting, the full-screen post and its end, and the frame itself on wide and narrow windows.
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "screens/forum/detail/ForumDetailState.h"
#include "screens/forum/split/ForumSplitState.h"
#include "services/settings/SettingsStore.h"
#include "shell/router/AppRouter.h"

#include <QQuickItem>

using namespace pm;
using pm::test::awaitVoid;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

std::optional<QString> some(const char *text) { return QString::fromLatin1(text); }

shell::LayoutSettings settingsWith(bool hideEmptyPane, bool singlePage = false)
{
    shell::LayoutSettings s;
    s.forumHideEmptyPane = hideEmptyPane;
    s.singlePageStyle = singlePage;
    return s;
}

class ForumSplitTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    }
};

} // namespace

TEST(ForumLocationTest, LocationsAreTakenApartByTheirPathOnly)
{
    struct Case {
        const char *location;
        ForumLocation parsed;
    };
    const Case cases[] = {
        {"/forum", {}},
        {"/forum/", {}},
        {"/forum/search", {std::nullopt, true, std::nullopt}},
        {"/forum/12", {some("12"), false, std::nullopt}},
        {"/forum/12/post/34", {some("12"), false, some("34")}},
        {"/forum/12/comments/34", {some("12"), false, std::nullopt}},
        {"/forum/12/post", {some("12"), false, std::nullopt}},
        {"/chat/U1", {}},
        {"/forum/12/post/34?x=1", {some("12"), false, some("34")}},
        {"/forum/12#top", {some("12"), false, std::nullopt}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseForumLocation(QString::fromLatin1(c.location)), c.parsed) << c.location;
}

TEST(ForumLocationTest, TheLayoutFollowsTheLocationTheWindowAndTheSettings)
{
    using M = ForumSplitLayout::Master;
    using D = ForumSplitLayout::Detail;
    struct Case {
        const char *what, *location;
        bool split, hideEmpty;
        std::optional<QString> fullScreen;
        bool detailVisible;
        M master;
        D detail;
        bool embedded;
    };
    const Case cases[] = {
        {"narrow: the routed page alone", "/forum/12/post/34", false, false, {}, false, M::Routed, D::Routed, false},
        {"search alone on a wide window", "/forum/search", true, false, {}, false, M::Routed, D::Routed, false},
        {"home at full width by default", "/forum", true, true, {}, false, M::Home, D::Routed, false},
        {"home beside its empty pane", "/forum", true, false, {}, true, M::Home, D::SelectForum, true},
        {"a forum at full width until a post", "/forum/12", true, true, {}, false, M::Forum, D::Routed, false},
        {"a forum beside its empty pane", "/forum/12", true, false, {}, true, M::Forum, D::SelectPost, true},
        {"a post beside its forum", "/forum/12/post/34", true, true, {}, true, M::Forum, D::Routed, true},
        {"the post alone", "/forum/12/post/34", true, true, some("34"), false, M::Routed, D::Routed, false},
        {"another post's full screen", "/forum/12/post/35", true, true, some("34"), true, M::Forum, D::Routed, true},
    };
    for (const Case &c : cases) {
        const ForumSplitLayout l = forumSplitLayout(parseForumLocation(QString::fromLatin1(c.location)), c.split,
                                                    c.hideEmpty, c.fullScreen);
        EXPECT_EQ(l.detailVisible, c.detailVisible) << c.what;
        EXPECT_EQ(l.master, c.master) << c.what;
        EXPECT_EQ(l.detail, c.detail) << c.what;
        EXPECT_EQ(l.masterEmbedded, c.embedded) << c.what;
    }
}

TEST_F(ForumSplitTest, TheFullScreenPostReturnsToTheSplitWhenAnotherPostIsChosen)
{
    shell::LayoutSettings settings = settingsWith(true);
    ForumSplitState state([&] { return settings; });
    state.setWidth(1400);
    state.setLocation(QStringLiteral("/forum/12/post/34"));
    EXPECT_TRUE(state.detailVisible());
    state.toggleFullScreen(QStringLiteral("34"));
    EXPECT_TRUE(state.fullScreen());
    EXPECT_EQ(state.master(), QStringLiteral("routed"));
    state.toggleFullScreen(QStringLiteral("34"));
    EXPECT_FALSE(state.fullScreen()) << "twice: the split again";
    state.toggleFullScreen(QStringLiteral("34"));
    state.setLocation(QStringLiteral("/forum/12/post/35"));
    EXPECT_FALSE(state.fullScreen());
    EXPECT_TRUE(state.detailVisible());
    EXPECT_EQ(state.master(), QStringLiteral("forum"));
    // Back to 34: the full-screen mode ended with the change and stays ended.
    state.setLocation(QStringLiteral("/forum/12/post/34"));
    EXPECT_FALSE(state.fullScreen());

    // A narrow window shows the routed page only, whatever the settings.
    state.setWidth(500);
    EXPECT_FALSE(state.split());
    EXPECT_EQ(state.master(), QStringLiteral("routed"));
    // Turning the empty pane on while a forum is open shows "Select a post" beside it at once.
    state.setWidth(1400);
    state.setLocation(QStringLiteral("/forum/12"));
    EXPECT_FALSE(state.detailVisible());
    settings.forumHideEmptyPane = false;
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("forumHideEmptyPane"), false)));
    EXPECT_TRUE(state.detailVisible());
    EXPECT_EQ(state.detail(), QStringLiteral("selectPost"));
}

TEST_F(ForumSplitTest, TheFrameShowsTheHomeBesideItsPaneAtTheStoredWidthClamped)
{
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("forumHideEmptyPane"), false)));
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    ASSERT_NE(prefs, nullptr);
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = true;
        return env;
    });
    router.go(QStringLiteral("/forum"));
    const QByteArray qml = R"(
import QtQuick
import Pellmar
import Pellmar.screens.forum
ForumSplitView {
    width: 1400; height: 800
    page: Component { Text { objectName: "routedPage"; text: "routed" } }
})";
    struct Case {
        double stored, shown;
    };
    for (const Case c : {Case{700, 520}, Case{100, 260}, Case{400, 400}}) {
        prefs->setValue(QStringLiteral("forum_width"), c.stored);
        test::QmlHarness h(test::QmlHarness::Animations::Off);
        h.view().resize(1400, 800);
        ASSERT_TRUE(h.loadText(qml, {{QStringLiteral("router"), QVariant::fromValue(&router)}}))
            << h.errors().toStdString();
        ASSERT_TRUE(h.waitFrames());
        QQuickItem *list = h.find(QStringLiteral("sidebarList"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(test::waitUntil([&] { return list->width() == c.shown; })) << c.stored << " -> " << list->width();
        QQuickItem *home = h.findVisible(QStringLiteral("forumScreen"));
        ASSERT_NE(home, nullptr) << "the home is the list";
        EXPECT_EQ(home->width(), c.shown - 6) << "the home fills the list pane but the 6 clear at its right";
        QQuickItem *routed = h.findVisible(QStringLiteral("routedPage"));
        ASSERT_NE(routed, nullptr) << "the routed page beside it";
        EXPECT_GT(routed->mapToScene(QPointF(0, 0)).x(), c.shown);
    }

    // Narrow: the routed page only.
    test::QmlHarness h(test::QmlHarness::Animations::Off);
    h.view().resize(500, 800);
    ASSERT_TRUE(h.loadText(qml, {{QStringLiteral("router"), QVariant::fromValue(&router)}}))
        << h.errors().toStdString();
    h.root()->setWidth(500);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_NE(h.findVisible(QStringLiteral("routedPage")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("forumScreen")), nullptr);
}

// In the shell the frame is narrower than the window by the rail; the layout class is the
// window's all the same, so a window just above the split width shows the forum, not a blank.
TEST_F(ForumSplitTest, InTheShellTheWindowWidthDecidesTheSplitForBothPanes)
{
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = true;
        return env;
    });
    router.go(QStringLiteral("/forum"));
    struct Case {
        bool hideEmptyPane;
        bool placeholder;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("forumHideEmptyPane"), c.hideEmptyPane)));
        test::QmlHarness h(test::QmlHarness::Animations::Off);
        h.view().resize(1040, 800);
        ASSERT_TRUE(
            h.loadText("import Pellmar\nRouterView { }", {{QStringLiteral("router"), QVariant::fromValue(&router)}}))
            << h.errors().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("navigationRail")) != nullptr; }));
        QQuickItem *home = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (home = h.findVisible(QStringLiteral("forumScreen"))) != nullptr; }))
            << "hide empty pane " << c.hideEmptyPane;
        EXPECT_GT(home->width(), 0);
        EXPECT_GE(home->mapToScene(QPointF(0, 0)).x(), 88) << "beside the rail";
        QQuickItem *placeholder = h.findVisible(QStringLiteral("splitPlaceholderText"));
        EXPECT_EQ(placeholder != nullptr, c.placeholder) << "hide empty pane " << c.hideEmptyPane;
        if (placeholder) {
            EXPECT_GT(placeholder->mapToScene(QPointF(0, 0)).x(), home->mapToScene(QPointF(home->width(), 0)).x());
        }
    }
}

TEST_F(ForumSplitTest, TheForumBesideItsPostsKeepsItsPageWhilePostsChange)
{
    // The forum pages answer from memory: each forum has one post.
    ForumDetailPorts ports = ForumDetailPorts::live();
    ports.baseUrl = []() -> QCoro::Task<QString> { co_return QStringLiteral("http://forum.test"); };
    ports.signer = [] { return std::optional<ForumSigner>(); };
    ports.forumList = [](QString) -> QCoro::Task<QList<Forum>> {
        QList<Forum> forums;
        for (const char *id : {"5", "6"}) {
            Forum f;
            f.id = QString::fromLatin1(id);
            f.name = QStringLiteral("Forum ") + f.id;
            forums.append(f);
        }
        co_return forums;
    };
    int loads = 0;
    ports.postList = [&loads](QString, qint64 fid, qint64, std::optional<qint64>) -> QCoro::Task<ForumPostPage> {
        ++loads;
        ForumPost p;
        p.id = QStringLiteral("1");
        p.forumId = QString::number(fid);
        co_return ForumPostPage{false, std::nullopt, std::nullopt, {p}};
    };
    ForumDetailState::setDefaultPortsForTests(ports);
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = true;
        return env;
    });
    router.go(QStringLiteral("/forum/5/post/1"));
    test::QmlHarness h(test::QmlHarness::Animations::Off);
    h.view().resize(1400, 800);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.forum
ForumSplitView {
    width: 1400; height: 800
    page: Component { Text { objectName: "routedPage"; text: "routed" } }
})",
                           {{QStringLiteral("router"), QVariant::fromValue(&router)}}))
        << h.errors().toStdString();
    QQuickItem *forum = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (forum = h.findVisible(QStringLiteral("forumDetailScreen"))) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return loads == 1; }));
    const QPointer<QQuickItem> kept(forum);
    router.go(QStringLiteral("/forum/5/post/2"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findVisible(QStringLiteral("forumDetailScreen")), kept.data()) << "the same forum keeps its page";
    router.go(QStringLiteral("/forum/5"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findVisible(QStringLiteral("forumDetailScreen")), kept.data()) << "also without a post";
    EXPECT_EQ(loads, 1) << "no full load again";
    router.go(QStringLiteral("/forum/6/post/1"));
    ASSERT_TRUE(test::waitUntil([&] { return kept.isNull(); })) << "another forum: another page";
    ASSERT_TRUE(test::waitUntil([&] { return loads == 2; }));
    ForumDetailState::setDefaultPortsForTests(std::nullopt);
}
