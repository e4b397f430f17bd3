// SPDX-License-Identifier: GPL-3.0-or-later
// The "/search" screen in the real router view against the fake server's /user/search and
// /group/search.
#include "../auth/LoginTestSupport.h"
#include "QmlHarness.h"
#include "endpoints/GroupEndpoints.h"
#include "screens/search/UniversalSearchState.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/info/SignInCalls.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"

#include <QQuickItem>

using namespace pm;
using namespace pm::test;

namespace {

// Drives the search screen the way a user does, by typing, clicking and scrolling in a real QML
// scene, and checks both what is shown and which requests reached the fake server. SetUp() signs
// in, adds accounts to find, loads this scene and pushes "/search", so a test body starts with the
// field visible. Tests then usually type with typeQuery(), wait with searched() and look items up
// by object name. search() reaches the state object behind the screen, which lets them read counts
// and rows without going through delegates.
const QByteArray kRootQml = R"(
import QtQuick
import Pellmar
Item {
    id: root
    width: 700; height: 600
    required property AppRouter appRouter
    SnackbarHost {
        anchors.fill: parent
        RouterView { anchors.fill: parent; router: root.appRouter }
    }
})";

class UniversalSearchScreenTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // The tests compare English texts, so the language is fixed here.
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        // The flags live in a singleton; this undoes a group chat switch left off by an earlier
        // test in the same process.
        FeatureFlags::instance().update(ServerFeatures{});
        // A sign-in over the fake server, so the searches later run on a session the server knows.
        const LoginResult result = *awaitTask(api::login(uid, QStringLiteral("pw-alice"), false), 20'000);
        ASSERT_FALSE(result.error);
        UserProfile profile;
        profile.uid = QString::number(uid);
        profile.username = QStringLiteral("alice");
        // The commit gives back nothing on success, hence the comparison with nullopt.
        ASSERT_EQ(*awaitTask(AuthState::instance().commitSignIn(selectedBaseUrl(), result, profile, uid,
                                                                QStringLiteral("pw-alice")),
                             20'000),
                  std::nullopt);
        // "ann" matches this account and Annabel whatever the case, but not alice, so the tests
        // expect two user hits.
        anna = server->state().addAccount(QStringLiteral("anna"), QStringLiteral("pw"));
        server->state().addAccount(QStringLiteral("Annabel"), QStringLiteral("pw"));
        // Comes back as the sign of anna's hit.
        server->state().table(QStringLiteral("user_signs"))[std::to_string(anna)] = "sailing";
        // Built after the sign-in, so the router starts with the session already in place.
        appRouter = std::make_unique<router::AppRouter>(false, false, [] { return sessionEnvironment(); });
        ASSERT_TRUE(h.loadText(kRootQml, {{QStringLiteral("appRouter"), QVariant::fromValue(appRouter.get())}}))
            << h.errors().toStdString();
        appRouter->push(QStringLiteral("/search"));
        // Waits until the page is really there before the test body runs.
        ASSERT_NE(visible(QStringLiteral("universalSearchField")), nullptr);
    }
    void TearDown() override
    {
        // The scene holds a pointer to the router through its appRouter property, so it is
        // unloaded before the router is freed.
        h.view().setSource(QUrl());
        appRouter.reset();
        LoginTest::TearDown();
    }
    // Polls until the item shows up. On a timeout it records a failure and returns null without
    // ending the test, so a caller that goes on needs its own assertion.
    QQuickItem *visible(const QString &name, int ms = 10'000)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = h.findVisible(name)) != nullptr; }, ms);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }
    void tap(const QString &name)
    {
        QQuickItem *item = visible(name);
        ASSERT_NE(item, nullptr);
        // An item can be visible while the layout still shifts; the click waits so that it lands
        // on the final position.
        EXPECT_TRUE(h.waitSettled());
        h.click(item);
    }
    UniversalSearchState *search() const
    {
        QQuickItem *screen = h.find(QStringLiteral("universalSearchScreen"));
        // Null as long as the screen is not in the scene, which searched() allows for.
        return screen ? screen->property("search").value<UniversalSearchState *>() : nullptr;
    }
    /// Types into the field and lets the pause run out.
    void typeQuery(const QString &text)
    {
        h.typeText(visible(QStringLiteral("universalSearchField")), text);
        // Moves the test's clock by exactly the pause, so the search starts without a real wait.
        advance(UniversalSearchState::kDebounceMs);
    }
    // Holds at once if no search is running, so call it after the search has been started.
    bool searched()
    {
        return waitUntil([&] { return search() && !search()->loading(); }, 20'000);
    }
    // Gives an empty Json when the path got no request or its last request has no inner body.
    [[nodiscard]] Json lastBody(const char *path) const
    {
        const auto calls = server->requestsTo(QString::fromLatin1(path));
        return calls.isEmpty() || !calls.last().inner ? Json() : *calls.last().inner;
    }
    QString text(const QString &name) { return visible(name)->property("text").toString(); }

    std::unique_ptr<router::AppRouter> appRouter;
    // Declared after appRouter and so destroyed before it. Animations are off to keep transitions
    // from delaying lookups and clicks.
    QmlHarness h{QmlHarness::Animations::Off};
    qint64 anna = 0;
};

TEST_F(UniversalSearchScreenTest, UsersAreFoundAfterThePauseAndOpenTheirProfile)
{
    ASSERT_NE(search(), nullptr);
    EXPECT_EQ(search()->minimumLength(), 2); // the fake server's /info default
    EXPECT_EQ(text(QStringLiteral("emptyStateTitle")), QStringLiteral("Enter keywords to start searching"));
    typeQuery(QStringLiteral("ann"));
    ASSERT_TRUE(searched());
    // The second row proves that both accounts came back.
    ASSERT_NE(visible(QStringLiteral("userHit_1")), nullptr);
    const Json body = lastBody("/user/search");
    EXPECT_EQ(body.value("keyword", ""), "ann");
    EXPECT_EQ(body.value("limit", 0), 20);
    // One search asks both endpoints, although just the users tab is shown.
    EXPECT_EQ(server->count(QStringLiteral("/group/search")), 1);
    EXPECT_EQ(search()->users()->at(0).hit, (UserSearchHit{anna, QStringLiteral("anna"), QStringLiteral("sailing")}));
    EXPECT_EQ(search()->users()->at(0).avatar,
              selectedBaseUrl() + QStringLiteral("/avatar/get_avatar/user/") + QString::number(anna));

    QQuickItem *row = visible(QStringLiteral("userHit_0"));
    EXPECT_EQ(row->findChild<QQuickItem *>(QStringLiteral("hitTitle"))->property("text").toString(),
              QStringLiteral("anna"));
    h.click(row);
    ASSERT_TRUE(waitUntil([&] { return appRouter->location() == QStringLiteral("/user/") + QString::number(anna); }));
}

TEST_F(UniversalSearchScreenTest, TheClearButtonEmptiesEveryList)
{
    typeQuery(QStringLiteral("ann"));
    ASSERT_TRUE(searched());
    ASSERT_NE(visible(QStringLiteral("userHit_0")), nullptr);
    tap(QStringLiteral("universalSearchClear"));
    ASSERT_TRUE(waitUntil([&] { return search()->users()->count() == 0; }));
    EXPECT_EQ(search()->query(), QString());
    EXPECT_EQ(visible(QStringLiteral("universalSearchField"))->property("text").toString(), QString());
    // The button is gone as soon as the field is empty.
    EXPECT_EQ(h.findVisible(QStringLiteral("universalSearchClear")), nullptr);
    EXPECT_EQ(text(QStringLiteral("emptyStateTitle")), QStringLiteral("Enter keywords to start searching"));
}

TEST_F(UniversalSearchScreenTest, GroupsLoadTheNextPageNearTheEndAndOpenWithTheirName)
{
    // 25 groups make one full page of 20 and a rest of 5. Even numbers require review, so row 0
    // reads "Approval required" and row 1, with neither way in, "Invite only".
    std::vector<qint64> gids;
    for (int i = 0; i < 25; ++i)
        gids.push_back(fake::addGroup(*server, uid, QStringLiteral("crew ") + QString::number(i),
                                      Json{{"allow_direct_join", false}, {"require_review", i % 2 == 0}}));
    typeQuery(QStringLiteral("crew"));
    ASSERT_TRUE(searched());
    tap(QStringLiteral("searchTab_groups"));
    auto *list = qobject_cast<QQuickItem *>(visible(QStringLiteral("groupResults")));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(search()->groups()->count(), 20);
    EXPECT_TRUE(search()->groupsHaveMore());
    EXPECT_EQ(search()->groups()->at(0).joinLabel, QStringLiteral("Approval required"));
    EXPECT_EQ(search()->groups()->at(1).joinLabel, QStringLiteral("Invite only"));
    EXPECT_EQ(search()->groups()->at(0).memberText, QStringLiteral("1 member")); // one member, in the singular

    // Scrolled to the end: the next page comes at offset 20.
    list->setProperty("contentY", list->property("contentHeight").toReal());
    ASSERT_TRUE(waitUntil([&] { return search()->groups()->count() == 25; }, 20'000));
    EXPECT_EQ(lastBody("/group/search").value("offset", 0), 20);
    EXPECT_FALSE(search()->groupsHaveMore());
    // One request for each page: the short second page reported no more, so scrolling to the end
    // asked for nothing further.
    EXPECT_EQ(server->count(QStringLiteral("/group/search")), 2);

    // Back to the top, because the first row has to be on screen to be tapped.
    list->setProperty("contentY", 0);
    tap(QStringLiteral("groupHit_0"));
    ASSERT_TRUE(
        waitUntil([&] { return appRouter->location() == QStringLiteral("/group/") + QString::number(gids.front()); }));
    // The location carries just the gid; the name and the group's data travel in the page's
    // arguments.
    const QVariantMap args = appRouter->topPage().value(QStringLiteral("args")).toMap();
    EXPECT_EQ(args.value(QStringLiteral("groupName")).toString(), QStringLiteral("crew 0"));
    EXPECT_EQ(args.value(QStringLiteral("initialData")).toMap().value(QStringLiteral("groupname")).toString(),
              QStringLiteral("crew 0"));
}

TEST_F(UniversalSearchScreenTest, AServerErrorShowsRetryAndTheGroupTabFollowsTheSwitch)
{
    // Scripts the fake's answer to this one keyword on this one path; group searches still
    // succeed.
    server->state().table(QStringLiteral("search_scripts"))["/user/search"]["ann"] = Json{{"error", "SEARCH_BUSY"}};
    typeQuery(QStringLiteral("ann"));
    ASSERT_TRUE(searched());
    EXPECT_EQ(text(QStringLiteral("errorStateMessage")), QStringLiteral("Failed to load"));
    // The reply has no error_message, so the error code itself is shown as the detail.
    EXPECT_EQ(text(QStringLiteral("errorStateDetail")), QStringLiteral("SEARCH_BUSY"));
    // The messages tab never shows the server's error.
    tap(QStringLiteral("searchTab_messages"));
    EXPECT_EQ(text(QStringLiteral("emptyStateTitle")), QStringLiteral("No results found"));
    tap(QStringLiteral("searchTab_users"));

    // With the script gone, the retry gets the ordinary answer of two users.
    server->state().table(QStringLiteral("search_scripts")) = Json::object();
    tap(QStringLiteral("errorStateRetry"));
    ASSERT_TRUE(waitUntil([&] { return search()->users()->count() == 2; }, 20'000));
    EXPECT_FALSE(search()->hasError());

    // Switched off while its tab is shown: the tab goes and the users tab takes its place.
    tap(QStringLiteral("searchTab_groups"));
    // No group is called "ann", so the tab shows its empty view.
    ASSERT_NE(visible(QStringLiteral("groupResultsEmpty")), nullptr);
    ServerFeatures off;
    off.groupChat = false;
    FeatureFlags::instance().update(off);
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("searchTab_groups")) == nullptr; }));
    EXPECT_NE(h.findVisible(QStringLiteral("searchTab_messages")), nullptr);
    EXPECT_NE(visible(QStringLiteral("userHit_0")), nullptr);
    // Noted after the switch, to prove that the next search leaves this count alone.
    const int groupRequests = server->count(QStringLiteral("/group/search"));
    h.click(visible(QStringLiteral("universalSearchField")));
    h.keyClick(Qt::Key_Return);
    // The third user request: the typed search, the retry, and now Enter.
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/user/search")) == 3; }, 20'000));
    ASSERT_TRUE(searched());
    EXPECT_EQ(server->count(QStringLiteral("/group/search")), groupRequests);

    tap(QStringLiteral("universalSearchBack"));
    ASSERT_TRUE(waitUntil([&] { return appRouter->location() != QStringLiteral("/search"); }));
}

} // namespace
