// SPDX-License-Identifier: GPL-3.0-or-later
// The forum page against the fake server: the full load and its pinned post, the refresh and its
// debounce, paging, the filters, who may manage posts, and the join, pin, delete and edit actions.
#include "ForumDetailFixture.h"
#include "QmlHarness.h"
#include "TestLog.h"
#include "core/Log.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/settings/SettingsStore.h"
#include "views/forum/ForumViewSupport.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>

using namespace pm;
using namespace pm::test;

namespace {

// Builds a post by hand for the tests that replace the postList port, where ids, times and the
// pinned flag must be the test's own choice. The title follows from the id, so post 7 is titled
// "t7", and the author is 9 for each.
ForumPost postOf(qint64 fid, qint64 pid, qint64 createdAt, bool pinned = false)
{
    ForumPost p;
    p.id = QString::number(pid);
    p.forumId = QString::number(fid);
    p.authorUid = QStringLiteral("9");
    p.title = QStringLiteral("t") + p.id;
    p.createdAt = createdAt;
    p.isPinned = pinned;
    return p;
}

} // namespace

TEST_F(ForumDetailTest, TheFullLoadShowsTheFirstPageAndFetchesAPinnedPostMissingFromItOnce)
{
    // 35 posts: the pinned one, the oldest, is not on the first page of 30.
    QList<qint64> pids;
    // The creation times rise from 1000 to 1034, so pids.first() is the oldest post and
    // pids.last() the newest. Newest first, a page of 30 covers i = 34 down to 5 and leaves the
    // pinned post outside.
    for (int i = 0; i < 35; ++i)
        pids << fake::addForumPost(*server, fid, bob, QStringLiteral("p%1").arg(i), QStringLiteral("c"), 1000 + i);
    // Pinned through the real endpoint as bob, since the server refuses a plain member's pin, and
    // before open() so that the first load already meets a pinned post.
    ASSERT_TRUE(await(api::pinPost(bob, kPassword, fid, pids.first())));
    fake::setForumRole(*server, fid, alice, fake::kForumMember);
    signedIn = alice;
    auto state = open();

    ASSERT_TRUE(state->forumLoaded());
    EXPECT_EQ(state->forum()->name, QStringLiteral("Cats"));
    EXPECT_FALSE(state->failed());
    EXPECT_EQ(ids(state->pinned()), QStringList{QString::number(pids.first())});
    EXPECT_TRUE(state->pinned().first().isPinned);
    EXPECT_EQ(state->allPosts().size(), 30);
    EXPECT_FALSE(ids(state->allPosts()).contains(QString::number(pids.first())));
    EXPECT_EQ(state->allPosts().first().id, QString::number(pids.last())) << "newest first";
    // The page does not contain the pinned post, so the load reads it by id. The exact count fails
    // both when that read is skipped and when it is repeated.
    EXPECT_EQ(calls(QStringLiteral("/forum/get_post/%1/%2").arg(fid).arg(pids.first())), 1);
    // Signed in: the memberships and the members were read too.
    EXPECT_EQ(calls(QStringLiteral("/forum/my_memberships")), 1);
    EXPECT_EQ(calls(QStringLiteral("/forum/members")), 1);
    EXPECT_TRUE(state->joined());
    // A plain member has role 0, so joined() must not be worked out from a role being non-zero.
    EXPECT_EQ(state->myRole(), 0);
    EXPECT_FALSE(state->adminTools());
    // Bob, who owns the forum, and alice.
    EXPECT_EQ(state->members().size(), 2);
    EXPECT_TRUE(state->hasMore());

    // Paging to the end brings the other posts, never the pinned one a second time.
    while (state->hasMore()) {
        ASSERT_TRUE(awaitVoid(state->loadMorePosts(), 15'000));
        // Without this check a page that keeps failing could leave hasMore() true, and the loop
        // would never end.
        ASSERT_FALSE(state->loadMoreFailed());
    }
    // 30 from the first page and 4 from paging: the 35 posts less the pinned one.
    EXPECT_EQ(state->allPosts().size(), 34);
    EXPECT_FALSE(ids(state->allPosts()).contains(QString::number(pids.first())));
}

TEST_F(ForumDetailTest, AGuestGetsTheListAndFirstPageOnlyAndCanDoNothing)
{
    // Odd numbers are alice's and even ones bob's, three each. signedIn is left unset, which is
    // what makes the visitor a guest, and six posts are enough for the filters to be enabled.
    for (int i = 0; i < 6; ++i)
        fake::addForumPost(*server, fid, i % 2 ? alice : bob, QStringLiteral("p%1").arg(i), QStringLiteral("c"),
                           100 + i);
    auto state = open();
    EXPECT_EQ(calls(QStringLiteral("/forum/my_memberships")), 0);
    EXPECT_EQ(calls(QStringLiteral("/forum/members")), 0);
    EXPECT_FALSE(state->joined());
    EXPECT_FALSE(state->canPost());
    EXPECT_FALSE(state->adminTools());
    EXPECT_FALSE(state->canManagePost(state->allPosts().first().id));
    // For a guest the join task still runs to its end, but it sends no request and shows no toast.
    ASSERT_TRUE(awaitVoid(state->joinNow()));
    EXPECT_EQ(calls(QStringLiteral("/forum/join")), 0);
    EXPECT_TRUE(toasts.isEmpty());
    // "Posted by me": yes shows nothing, no shows every post.
    state->setMineFilter(TriStateFilter::Yes);
    EXPECT_EQ(state->postRows().rowCount(), 0);
    state->setMineFilter(TriStateFilter::No);
    EXPECT_EQ(state->postRows().rowCount(), 6);
}

TEST_F(ForumDetailTest, TheFiltersNeedFivePostsAndCombine)
{
    // Given to the odd posts below, so p1 and p3 carry a file while p0 and p2 get an empty array.
    const Json file = Json::array({Json{{"hash", "h1"}, {"file_name", "a.png"}}});
    for (int i = 0; i < 4; ++i)
        fake::addForumPost(*server, fid, i < 2 ? alice : bob, QStringLiteral("p%1").arg(i), QStringLiteral("c"),
                           100 + i, i % 2 ? file : Json::array());
    signedIn = alice;
    auto state = open();
    EXPECT_FALSE(state->filtersEnabled()) << "four posts";
    // This post goes straight into the fake server, so the open state learns of it only through
    // the refresh on the next line.
    fake::addForumPost(*server, fid, bob, QStringLiteral("p4"), QStringLiteral("c"), 200);
    ASSERT_TRUE(awaitVoid(state->refreshPosts(), 15'000));
    EXPECT_TRUE(state->filtersEnabled()) << "five posts";

    // The expected row count for each pair of filters. Yes with Yes leaves only p1, alice's post
    // with a file; No with No leaves p2 and p4, bob's posts without one.
    struct Case {
        int attachments, mine, rows;
    };
    // Alice wrote p0 (no file) and p1 (file); bob p2, p3 (file) and p4.
    for (const Case c :
         {Case{TriStateFilter::Any, TriStateFilter::Any, 5}, Case{TriStateFilter::Yes, TriStateFilter::Any, 2},
          Case{TriStateFilter::No, TriStateFilter::Any, 3}, Case{TriStateFilter::Any, TriStateFilter::Yes, 2},
          Case{TriStateFilter::Yes, TriStateFilter::Yes, 1}, Case{TriStateFilter::No, TriStateFilter::No, 2}}) {
        // Both filters are set in every round, because the one state serves all cases and would
        // otherwise keep a choice from the round before.
        state->setAttachmentFilter(c.attachments);
        state->setMineFilter(c.mine);
        EXPECT_EQ(state->postRows().rowCount(), c.rows) << c.attachments << "/" << c.mine;
    }
}

TEST_F(ForumDetailTest, ChangeNoticesAreDebouncedAndTheRefreshAsksForWhatIsLoaded)
{
    struct Limit {
        qsizetype posts, pinned;
        qint64 limit;
    };
    // The limit is the loaded posts plus the pinned ones, held between 30 and 100: 12 + 1 = 13 is
    // raised to 30, 64 + 1 = 65 passes unchanged, 140 is cut to 100, and an empty page still asks
    // for 30.
    for (const Limit l : {Limit{12, 1, 30}, Limit{64, 1, 65}, Limit{140, 0, 100}, Limit{0, 0, 30}})
        EXPECT_EQ(forumRefreshLimit(l.posts, l.pinned), l.limit) << l.posts << "+" << l.pinned;

    for (int i = 0; i < 3; ++i)
        fake::addForumPost(*server, fid, bob, QStringLiteral("p%1").arg(i), QStringLiteral("c"), 100 + i);
    auto state = open();
    // Taken after the first load, so that the checks below count only requests caused by the
    // notices.
    const int before = postListCalls();
    for (int i = 0; i < 3; ++i) {
        ForumChangeNotifier::instance().notifyChanged();
        advance(100);
    }
    // The notices came at 0, 100 and 200 ms, and the clock now stands at 300. A delay counted from
    // the first notice would already have run out; one that restarts with each notice has 200 ms
    // left.
    EXPECT_EQ(postListCalls(), before) << "nothing before 300 ms after the last notice";
    // 100 + 199 = 299 ms after the last notice, one short of the delay; the single millisecond
    // further down completes it.
    advance(199);
    EXPECT_EQ(postListCalls(), before);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return postListCalls() == before + 1; }));
    // Three posts are loaded, which is under the lower bound, so the refresh asks for 30.
    EXPECT_EQ(server->requestsTo(QStringLiteral("/forum/get_post_list/%1").arg(fid)).last().request.query.toString(),
              QStringLiteral("limit=30"));
    // A further second on the clock would bring out a refresh still pending from one of the
    // earlier notices.
    advance(1000);
    EXPECT_EQ(postListCalls(), before + 1) << "one refresh for the burst";
}

TEST_F(ForumDetailTest, PagingStopsWithoutACursorAndAppendsOnlyNewUnpinnedPosts)
{
    // Pages the test hands out: the first claims more without a cursor, the later ones repeat.
    QList<ForumPostPage> pages;
    // One entry per call to the port, so the test can check both how many requests were made and
    // which cursor each one carried. The port refers to this list and to pages; both are declared
    // before the state and so outlive it.
    QList<std::optional<qint64>> befores;
    ForumDetailPorts p = ports();
    p.postList = [&](QString, qint64, qint64, std::optional<qint64> before) -> QCoro::Task<ForumPostPage> {
        befores.append(before);
        // When the test has queued nothing more, the port answers with an empty default page
        // instead of failing.
        const ForumPostPage page = pages.isEmpty() ? ForumPostPage{} : pages.takeFirst();
        co_return page;
    };
    // In order: whether more posts follow, the cursor for the next page, the pinned post's id, and
    // the posts. Here more is claimed while the cursor is absent.
    pages.append(ForumPostPage{true, std::nullopt, std::nullopt, {postOf(fid, 9, 900), postOf(fid, 8, 800)}});
    auto state = open(p);
    EXPECT_TRUE(state->hasMore());
    // Clears what the load logged, so that the one warning counted below belongs to this scroll.
    Logger::instance().clearRecent();
    state->scrolled(1000, 1000);
    // Without a cursor there is no place to continue from, so the state gives up the claim of more
    // posts instead of asking for the first page again.
    EXPECT_FALSE(state->hasMore()) << "the footer goes";
    EXPECT_EQ(befores.size(), 1) << "no request";
    EXPECT_EQ(
        countLogged(LogLevel::Warning, QStringLiteral("ForumDetailScreen: has_more without next_before_pid, stopping")),
        1);

    // A page with a cursor, then one that repeats a post, holds the pinned one and one new post.
    pages.append(ForumPostPage{true, 8, 12, {postOf(fid, 12, 1200, true), postOf(fid, 9, 900), postOf(fid, 8, 800)}});
    // The refresh takes over the new page's cursor, 8, and its claim of more, so paging works
    // again after the stop above. Post 12 goes to pinned() and stays out of allPosts().
    ASSERT_TRUE(awaitVoid(state->refreshPosts()));
    EXPECT_EQ(ids(state->pinned()), QStringList{"12"});
    // Four entries add a single row: 8 is already loaded, 12 is pinned, and 7 comes twice within
    // the same page. Duplicates must therefore be looked for inside a page as well as against the
    // list.
    pages.append(
        ForumPostPage{false,
                      std::nullopt,
                      12,
                      {postOf(fid, 8, 800), postOf(fid, 12, 1200, true), postOf(fid, 7, 700), postOf(fid, 7, 700)}});
    state->scrolled(2000, 2000);
    ASSERT_TRUE(waitUntil([&] { return !state->loadingMore(); }));
    EXPECT_EQ(befores.last(), std::optional<qint64>(8));
    EXPECT_EQ(ids(state->allPosts()), (QStringList{"9", "8", "7"}));
    EXPECT_EQ(ids(state->pinned()), QStringList{"12"});
    EXPECT_FALSE(state->hasMore());
}

TEST_F(ForumDetailTest, AFailedPageStopsLoadingOnScrollUntilRetry)
{
    int fetches = 0;
    bool failing = true;
    ForumDetailPorts p = ports();
    p.postList = [&](QString, qint64, qint64, std::optional<qint64> before) -> QCoro::Task<ForumPostPage> {
        ++fetches;
        // Only a request with a cursor fails, so the first page loads normally and the error falls
        // on the paging alone.
        if (before && failing)
            throw std::runtime_error("getPostList: HTTP 500");
        co_return before ? ForumPostPage{false, std::nullopt, std::nullopt, {postOf(fid, 1, 100)}}
                         : ForumPostPage{true, 2, std::nullopt, {postOf(fid, 2, 200)}};
    };
    auto state = open(p);
    state->scrolled(10, 0);
    ASSERT_TRUE(waitUntil([&] { return state->loadMoreFailed(); }));
    state->scrolled(10, 0);
    // The two are the first page and the failed one; a request from the second scroll would make
    // three.
    EXPECT_EQ(fetches, 2) << "scrolling no longer loads";
    failing = false;
    // The port reads failing by reference, so it answers this time. The retry asks with the cursor
    // still held from the first page and appends post 1 after post 2.
    state->retryLoadMore();
    ASSERT_TRUE(waitUntil([&] { return !state->hasMore(); }));
    EXPECT_EQ(ids(state->allPosts()), (QStringList{"2", "1"}));
}

TEST_F(ForumDetailTest, TheFirstDisplayWaitsForProfilesAtMost900Ms)
{
    fake::addForumPost(*server, fid, bob, QStringLiteral("p"), QStringLiteral("c"), 100);
    bool answered = false;
    ForumDetailPorts p = ports();
    p.profiles = [&](QString, QList<qint64> uids) -> QCoro::Task<QMap<qint64, std::optional<UserProfile>>> {
        // Holds the profiles back far longer than the 900 ms limit, so that the limit, and not the
        // answer, ends the wait.
        co_await sleepFor(5'000);
        QMap<qint64, std::optional<UserProfile>> out;
        for (qint64 uid : uids)
            out.insert(uid, profileOf(uid, QStringLiteral("u")));
        answered = true;
        co_return out;
    };
    // Made by hand and not with open(), after which the other tests find the first load finished:
    // here the test has to look while loading() is still true.
    auto state = std::make_unique<ForumDetailState>(std::move(p));
    state->setForumId(QString::number(fid));
    // The posts are in and loading() still holds, so the wait for profiles is all that is left
    // when the clock starts to move.
    ASSERT_TRUE(waitUntil([&] { return state->postCount() == 1; }, 15'000));
    EXPECT_TRUE(state->loading());
    advance(899);
    EXPECT_TRUE(state->loading());
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    // The page is displayed although bob's profile has not come.
    EXPECT_FALSE(state->profiles()->contains(QString::number(bob)));
    // 900 ms of the port's sleep have passed already, so this takes the clock well beyond its end.
    advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(state->profiles()->contains(QString::number(bob))) << "the cache fills later";
}

TEST_F(ForumDetailTest, WhoMayManageAPost)
{
    const qint64 carol = server->state().addAccount(QStringLiteral("carol"), kPassword);
    fake::setForumRole(*server, fid, alice, fake::kForumMember);
    fake::setForumRole(*server, fid, carol, fake::kForumAdmin);
    const qint64 own = fake::addForumPost(*server, fid, alice, QStringLiteral("hers"), QStringLiteral("c"), 100);
    const qint64 other = fake::addForumPost(*server, fid, bob, QStringLiteral("his"), QStringLiteral("c"), 200);
    // The own and other columns mean alice's post and bob's post whoever is signed in; they do not
    // follow the case's user. So the forum admin, the owner and the site admin manage both, and
    // alice only hers.
    struct Case {
        const char *who;
        qint64 uid;
        bool siteAdmin, own, other;
    };
    // Dave has no role in the forum. He appears twice below, with and without siteAdmin, so the
    // difference in his rights can come only from that flag.
    const qint64 dave = server->state().addAccount(QStringLiteral("dave"), kPassword);
    for (const Case c : {Case{"member", alice, false, true, false}, Case{"forum admin", carol, false, true, true},
                         Case{"owner", bob, false, true, true}, Case{"site admin, no member", dave, true, true, true},
                         Case{"outsider", dave, false, false, false}}) {
        // Both values are set before open(), and each case gets a fresh state, so no rights carry
        // over from the case before.
        signedIn = c.uid;
        siteAdmin = c.siteAdmin;
        auto state = open();
        EXPECT_EQ(state->canManagePost(QString::number(own)), c.own) << c.who;
        EXPECT_EQ(state->canManagePost(QString::number(other)), c.other) << c.who;
    }
}

TEST_F(ForumDetailTest, ACardAlreadyShownFollowsTheRightsOfAReload)
{
    fake::setForumRole(*server, fid, alice, fake::kForumMember);
    const qint64 his = fake::addForumPost(*server, fid, bob, QStringLiteral("his"), QStringLiteral("c"), 100);
    signedIn = alice;
    // The screen creates its own state from QML, where the test cannot pass ports to a
    // constructor, so they are installed as the default before the screen loads.
    ForumDetailState::setDefaultPortsForTests(ports());
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(QStringLiteral(R"(
import QtQuick
import Pellmar
import Pellmar.views
import Pellmar.screens.forum
ThemeScope { width: 480; height: 800; ForumDetailScreen { anchors.fill: parent; args: ({ forumId: "%1" }) } })")
                               .arg(fid)
                               .toUtf8()))
        << h.errors().toStdString();
    const QString card = QStringLiteral("forumPostCard_%1").arg(his);
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(card) != nullptr; }, 15'000));
    EXPECT_FALSE(h.findVisible(card)->property("canManage").toBool()) << "a member, not his post";

    // The role changes only on the server. The card on screen keeps its old right until the reload
    // brings the new one.
    fake::setForumRole(*server, fid, alice, fake::kForumAdmin);
    auto *state = h.find(QStringLiteral("forumDetailScreen"))->property("detailState").value<ForumDetailState *>();
    ASSERT_NE(state, nullptr);
    state->reload(false);
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(card)->property("canManage").toBool(); }, 15'000))
        << "now a forum admin";
    // The default outlives this test, while the ports belong to its fixture, so it is taken back
    // before the next test runs.
    ForumDetailState::setDefaultPortsForTests(std::nullopt);
}

// The pinned card, the list's cards and the setting that says how their previews draw; a card's
// "Report" opens the report ticket about its post.
TEST_F(ForumDetailTest, CardsDrawTheirPreviewsAsTheSettingSaysReportAndFollowTheRightsWhenPinned)
{
    fake::setForumRole(*server, fid, alice, fake::kForumMember);
    const qint64 pinned = fake::addForumPost(*server, fid, bob, QStringLiteral("rules"), QStringLiteral("**be kind**"),
                                             100);
    const qint64 sticker = fake::addForumPost(*server, fid, bob, QStringLiteral("hi"),
                                              QStringLiteral("look :cats+wave:"), 200);
    ASSERT_TRUE(await(api::pinPost(bob, kPassword, fid, pinned)));
    signedIn = alice;
    ForumDetailState::setDefaultPortsForTests(ports());
    // Set before the screen loads, so that the cards are first drawn with Markdown on.
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("enableMarkdownRendering"), true)));
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(QStringLiteral(R"(
import QtQuick
import Pellmar
import Pellmar.views
import Pellmar.screens.forum
ThemeScope { width: 480; height: 900; ForumDetailScreen { anchors.fill: parent; args: ({ forumId: "%1" }) } })")
                               .arg(fid)
                               .toUtf8()))
        << h.errors().toStdString();
    const QString pinnedCard = QStringLiteral("forumPinnedCard_%1").arg(pinned);
    const QString stickerCard = QStringLiteral("forumPostCard_%1").arg(sticker);
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(pinnedCard) && h.findVisible(stickerCard); }, 15'000));
    // Looks the preview up again on each call and gives null while the card or the preview is
    // absent. A stored pointer would not do, because changing the setting puts an item of another
    // name in the card.
    auto previewIn = [&](const QString &card, const char *name) -> QQuickItem * {
        QQuickItem *c = h.findVisible(card);
        return c ? c->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    };
    EXPECT_TRUE(waitUntil([&] { return previewIn(pinnedCard, "postPreviewMarkdown") != nullptr; }));
    EXPECT_NE(previewIn(stickerCard, "postPreviewStickers"), nullptr) << "a sticker code draws its sticker";
    // The plain preview must be absent and not merely covered by the Markdown one.
    EXPECT_EQ(previewIn(pinnedCard, "postPreview"), nullptr);

    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("enableMarkdownRendering"), false)));
    QQuickItem *plain = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (plain = previewIn(pinnedCard, "postPreview")) != nullptr; }));
    if (plain) {
        // With Markdown off the source text appears as written, asterisks included.
        EXPECT_EQ(plain->property("text").toString(), QStringLiteral("**be kind**"));
    }
    EXPECT_NE(previewIn(stickerCard, "postPreviewStickers"), nullptr) << "stickers whatever the setting";

    // The pinned card's delete right follows a reload, as the list's do.
    EXPECT_FALSE(h.findVisible(pinnedCard)->property("canManage").toBool()) << "a member, not her post";
    fake::setForumRole(*server, fid, alice, fake::kForumAdmin);
    auto *state = h.find(QStringLiteral("forumDetailScreen"))->property("detailState").value<ForumDetailState *>();
    ASSERT_NE(state, nullptr);
    state->reload(false);
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(pinnedCard)->property("canManage").toBool(); }, 15'000))
        << "now a forum admin";

    // "Report" from the card's menu: the report ticket about this post.
    QQuickItem *card = h.findVisible(stickerCard);
    h.click(card->findChild<QQuickItem *>(QStringLiteral("postMenuButton")));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("postMenu_report")) != nullptr; }));
    h.click(h.findVisible(QStringLiteral("postMenu_report")));
    QObject *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Searched from the root, since the dialog need not lie inside the card, and awaited until
        // "opened" is true, because the object may exist before it is shown.
        dialog = h.root()->findChild<QObject *>(QStringLiteral("ticketDialog"));
        return dialog && dialog->property("opened").toBool();
    }));
    EXPECT_EQ(dialog->property("initialType").toString(), QStringLiteral("report"));
    EXPECT_EQ(dialog->property("initialTitle").toString(), QStringLiteral("Report"));
    // The forum's id and the post's id joined by a colon: a post is identified together with its
    // forum.
    EXPECT_EQ(dialog->property("targetId").toString(), QStringLiteral("%1:%2").arg(fid).arg(sticker));
    EXPECT_EQ(dialog->property("targetType").toString(), QStringLiteral("post"));
    ForumDetailState::setDefaultPortsForTests(std::nullopt);
}

TEST_F(ForumDetailTest, JoinPinDeleteAndEditGoToTheServerAndReloadSilently)
{
    const qint64 pid = fake::addForumPost(*server, fid, bob, QStringLiteral("first"), QStringLiteral("c"), 100);
    const qint64 second = fake::addForumPost(*server, fid, bob, QString(), QStringLiteral("untitled"), 200);
    signedIn = alice;
    auto state = open();
    EXPECT_FALSE(state->joined());
    ASSERT_TRUE(awaitVoid(state->joinNow()));
    EXPECT_TRUE(state->joined());
    // takeLast() removes the toast as it is checked, so a later check cannot pass on a message
    // left from an earlier action.
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Successfully joined the forum"));
    EXPECT_EQ(fake::forumRole(*server, fid, alice), std::optional<qint64>(0));

    // A member's pin is refused by the server: a failure toast, nothing reloaded.
    const int loads = calls(QStringLiteral("/forum/get_forum_list"));
    ASSERT_TRUE(awaitVoid(state->pinNow(QString::number(pid))));
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Failed to pin the post"));
    EXPECT_EQ(calls(QStringLiteral("/forum/get_forum_list")), loads);

    // The owner pins and the page shows the post pinned after its silent reload.
    signedIn = bob;
    // The state still holds what it loaded as alice; it has to load again before it knows bob's
    // rights.
    ASSERT_TRUE(awaitVoid(state->loadData(false), 15'000));
    const QVariantList candidates = state->pinCandidates();
    ASSERT_EQ(candidates.size(), 2);
    // The second post is the newer one, 200 against 100, so it leads the candidates, and its empty
    // title is replaced by a placeholder.
    EXPECT_EQ(candidates.first().toMap().value("title"), QStringLiteral("(untitled)"));
    ASSERT_TRUE(awaitVoid(state->pinNow(QString::number(pid))));
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Pin Post"));
    // Waited for separately from pinNow(), since the reload may still be running when that task
    // ends.
    ASSERT_TRUE(waitUntil([&] { return ids(state->pinned()) == QStringList{QString::number(pid)}; }, 15'000));
    EXPECT_FALSE(state->loading()) << "silent";

    // Delete: cancelled sends nothing; confirmed removes it.
    confirmAnswer = false;
    ASSERT_TRUE(awaitVoid(state->deletePostNow(QString::number(second))));
    EXPECT_EQ(calls(QStringLiteral("/forum/remove_post")), 0);
    confirmAnswer = true;
    ASSERT_TRUE(awaitVoid(state->deletePostNow(QString::number(second))));
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Post deleted"));
    EXPECT_FALSE(fake::hasForumPost(*server, fid, second));

    // Edit: an emptied name is refused before anything is sent; a real one is trimmed and sent.
    EXPECT_EQ(state->saveForumEdit(QStringLiteral("   "), QStringLiteral("d")), QStringLiteral("Please enter a title"));
    EXPECT_EQ(calls(QStringLiteral("/forum/edit_forum")), 0);
    EXPECT_EQ(state->saveForumEdit(QStringLiteral(" Big cats "), QStringLiteral(" roar ")), QString());
    // The empty answer above says only that the edit was accepted; the new name shows once the
    // server has answered and the page has reloaded.
    ASSERT_TRUE(
        waitUntil([&] { return state->forum() && state->forum()->name == QStringLiteral("Big cats"); }, 15'000));
    EXPECT_EQ(state->forum()->description, QStringLiteral("roar"));
    EXPECT_EQ(toasts.last(), QStringLiteral("Edit Forum"));
}

TEST_F(ForumDetailTest, ABadIdOrAMissingForumShowsTheirTextsAndAnswersForAnotherForumAreDropped)
{
    auto bad = std::make_unique<ForumDetailState>(ports());
    Logger::instance().clearRecent();
    // Not a number, so the load ends in failed() with one logged error. The log is cleared first
    // to make that count exact.
    bad->setForumId(QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return !bad->loading(); }));
    EXPECT_TRUE(bad->failed());
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("ForumDetailScreen: _loadData failed")), 1);

    auto missing = std::make_unique<ForumDetailState>(ports());
    // A well-formed id, so unlike "abc" the failure comes from the server's answer.
    missing->setForumId(QStringLiteral("999"));
    ASSERT_TRUE(waitUntil([&] { return !missing->loading(); }, 15'000));
    EXPECT_TRUE(missing->failed()) << "the fake server has no page for it";

    // Switching forums while the first still loads: only the second forum's posts show.
    const qint64 other = fake::addForum(*server, bob, QStringLiteral("Dogs"));
    fake::addForumPost(*server, fid, bob, QStringLiteral("cat post"), QStringLiteral("c"), 100);
    const qint64 dogPost = fake::addForumPost(*server, other, bob, QStringLiteral("dog post"), QStringLiteral("c"),
                                              100);
    auto state = std::make_unique<ForumDetailState>(ports());
    state->setForumId(QString::number(fid));
    // No events run between the two calls, so the first forum's load cannot have finished when the
    // second replaces it.
    state->setForumId(QString::number(other));
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }, 15'000));
    // Lets any answer still on its way for the first forum arrive before the checks, where it
    // would show if it were not dropped.
    processEvents();
    EXPECT_EQ(state->forum()->name, QStringLiteral("Dogs"));
    EXPECT_EQ(ids(state->allPosts()), QStringList{QString::number(dogPost)});
}
