// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/ForumsApi.h"
#include "../api/social/SocialApiFixture.h"
#include "endpoints/ForumEndpoints.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/forums/ForumPostPages.h"
#include "views/forum/ForumPostCardState.h"

#include <QAbstractItemModelTester>

#include <QSignalSpy>

#include <functional>

using namespace pm;
using namespace pm::test;

namespace {

// Tests the forum API calls over HTTP against the fake server, the functions that read its
// replies, the change notifier and the post list model that pages through a forum. Setup makes a
// forum owned by bob with alice as a plain member, and the refusals by role rest on that pair. A
// typical test seeds the server through the fake helpers, makes a call, and compares the result as
// well as the request the server recorded. Where a failure is wanted, route or answer replaces the
// reply of an endpoint.
class ForumsApiTest : public SocialApiTest {
protected:
    void SetUp() override
    {
        SocialApiTest::SetUp();
        fid = fake::addForum(*server, bob, QStringLiteral("Cats"), QStringLiteral("All about cats"));
        fake::setForumRole(*server, fid, alice, fake::kForumMember);
    }
    QString bodyOf(const QString &path) const { return sentBody(path); }
    const QString pw = kPassword;
    qint64 fid = 0;
};

// Joins the titles and puts an asterisk after a pinned one, so a single comparison covers order,
// content and pin, as in "three,one*".
QString titles(const QList<ForumPost> &posts)
{
    QStringList out;
    for (const ForumPost &p : posts)
        out << p.title + (p.isPinned ? QStringLiteral("*") : QString());
    return out.join(u',');
}

} // namespace

TEST_F(ForumsApiTest, ReadsForumsPagesPostsCommentsAndSearchFromTheServer)
{
    // The times rise with the order of creation, so newest first is simply the reverse. The pin
    // goes to the oldest post, which lands on the second page.
    const qint64 first = fake::addForumPost(*server, fid, bob, QStringLiteral("one"), QStringLiteral("hello"), 100);
    const qint64 second = fake::addForumPost(*server, fid, alice, QStringLiteral("two"), QStringLiteral("cats"), 200,
                                             Json::array({Json{{"hash", "h1"}, {"file_name", "a.png"}}}));
    const qint64 third = fake::addForumPost(*server, fid, bob, QStringLiteral("three"), QStringLiteral("x"), 300);
    // The later comment is added first, so the order expected below cannot come from the order of
    // adding.
    fake::addForumComment(*server, fid, second, bob, QStringLiteral("later"), 900);
    fake::addForumComment(*server, fid, second, alice, QStringLiteral("earlier"), 800);
    // Bob owns the forum, so he is the one who may pin.
    ASSERT_TRUE(await(api::pinPost(bob, pw, fid, first)));

    const QList<Forum> forums = await(api::getForumList(base()));
    ASSERT_EQ(forums.size(), 1);
    EXPECT_EQ(forums[0].name, QStringLiteral("Cats"));
    EXPECT_EQ(forums[0].createdByUid, QString::number(bob));
    EXPECT_EQ(forums[0].avatarUrl, base() + QStringLiteral("/avatar/get_avatar/forum/%1").arg(fid));

    // Newest first, two to a page; the pinned post is marked wherever it shows.
    const ForumPostPage page1 = await(api::getPostList(base(), fid, 2));
    EXPECT_EQ(titles(page1.posts), QStringLiteral("three,two"));
    EXPECT_TRUE(page1.hasMore);
    // The cursor is the pid of the last post on the page. Page one holds three and two, so the
    // next request asks for posts before two and finds one.
    EXPECT_EQ(page1.nextBeforePid, second);
    // The pinned pid comes with the first page although that post is not on it.
    EXPECT_EQ(page1.pinnedPid, first);
    EXPECT_EQ(page1.posts[1].attachments.size(), 1);
    const ForumPostPage page2 = await(api::getPostList(base(), fid, 2, *page1.nextBeforePid));
    EXPECT_EQ(titles(page2.posts), QStringLiteral("one*"));
    EXPECT_FALSE(page2.hasMore);
    const QList<fake::LoggedRequest> lists = server->requestsTo(QStringLiteral("/forum/get_post_list/%1").arg(fid));
    ASSERT_EQ(lists.size(), 2);
    // Compared as text, so the order of the parameters counts too.
    EXPECT_EQ(lists[1].request.query.toString(), QStringLiteral("before_pid=%1&limit=2").arg(second));

    const std::optional<ForumPost> post = await(api::getPost(base(), fid, second));
    ASSERT_TRUE(post);
    EXPECT_EQ(post->commentCount, 2);
    // The last comment is the one with the latest time, 900, not the one added last.
    EXPECT_EQ(post->lastCommentContent, QStringLiteral("later"));
    EXPECT_EQ(post->forumId, QString::number(fid));
    // A post that does not exist is an empty result and not an exception.
    EXPECT_EQ(await(api::getPost(base(), fid, 999)), std::nullopt);

    const auto comments = await(api::getAllComments(base(), fid, second));
    ASSERT_TRUE(comments);
    ASSERT_EQ(comments->size(), 2);
    EXPECT_EQ(comments->at(0).content, QStringLiteral("earlier"));
    // A comment is identified by its send time, given as text.
    EXPECT_EQ(comments->at(0).id, QStringLiteral("800"));
    EXPECT_EQ(comments->at(1).postId, QString::number(second));
    // A post that is not there: a failure, not a post without comments.
    EXPECT_EQ(await(api::getAllComments(base(), fid, third + 10)), std::nullopt);
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("getAllComments %1/%2 failed").arg(fid).arg(third + 10)));

    // The ampersand and the question mark are there for the query check below: unescaped, the &
    // would end the search text and begin another parameter.
    const Json found = await(api::searchForums(base(), QStringLiteral("cats & dogs?")));
    EXPECT_TRUE(found["forums"].empty());
    const Json cats = await(api::searchForums(base(), QStringLiteral("cats")));
    // Only the post "two" has the word in its text.
    EXPECT_EQ(cats["posts"].size(), 1u);
    // first() is the search with the special characters, so the two searches must stay in this
    // order. The fully encoded form shows the text as it is sent.
    EXPECT_EQ(server->requestsTo(QStringLiteral("/forum/search")).first().request.query.toString(QUrl::FullyEncoded),
              QStringLiteral("query=cats%20%26%20dogs%3F&offset=0&limit=60"));
}

TEST_F(ForumsApiTest, ReadFailuresAreLoudOnlyWhereTheyShouldBe)
{
    server->route("GET", QStringLiteral("/forum/get_post_list/%1").arg(fid),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("boom", 500); });
    // Caught by hand because the text of the exception matters; ADD_FAILURE reports the case where
    // none is thrown.
    try {
        (void)await(api::getPostList(base(), fid, 20));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("getPostList %1: HTTP 500").arg(fid));
    }
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("getPostList %1 failed").arg(fid)));

    // Valid JSON with status 200, but an object where this call wants a bare list. Without the
    // flag that gives an empty list, and with true it throws.
    server->route("GET", QStringLiteral("/forum/get_forum_list"), [](fake::FakeServer &, const fake::Request &) {
        return fake::Response::json(Json{{"forums", Json::array()}});
    });
    EXPECT_TRUE(await(api::getForumList(base())).isEmpty());
    try {
        (void)await(api::getForumList(base(), true));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "get_forum_list unexpected payload");
    }
    server->route("GET", QStringLiteral("/forum/get_forum_list"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("x", 503); });
    try {
        (void)await(api::getForumList(base(), true));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "get_forum_list HTTP 503");
    }
    // Three failed reads: the odd payload once without the flag and once with it, and the 503. The
    // first is logged even though the caller sees no error.
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("getForumList failed")), 3);

    server->route("GET", QStringLiteral("/forum/search"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("x", 404); });
    // The search takes no such flag; an HTTP error goes to the caller.
    EXPECT_THROW((void)await(api::searchForums(base(), QStringLiteral("q"))), std::runtime_error);
}

TEST_F(ForumsApiTest, EveryCallSendsItsBodyInOrderAndTheServerRefusesByRole)
{
    const qint64 pid = fake::addForumPost(*server, fid, bob, QStringLiteral("t"), QStringLiteral("c"));
    const qint64 carol = server->state().addAccount(QStringLiteral("carol"), kPassword);
    // One call and what is expected of it: run makes the request and returns the verdict, body is
    // the exact JSON text, so the order of the fields is checked along with the values.
    struct Row {
        QString path;
        std::function<bool()> run;
        QString body;
        bool result;
    };
    // The order of the rows matters. Commenting and posting need alice's membership, so they stand
    // before the row in which she leaves, and the checks after the table rely on her having left.
    // Joining while she is already a member still counts as a success.
    const std::vector<Row> rows = {
        // A member (alice) may not manage the forum: the server refuses whatever the client offers.
        {"/forum/edit_forum",
         [&] { return await(api::editForum(alice, pw, fid, QStringLiteral("N"), QStringLiteral("I"))); },
         QStringLiteral(R"({"fid":%1,"forum_name":"N","introduction":"I"})").arg(fid), false},
        {"/forum/pin_post", [&] { return await(api::pinPost(alice, pw, fid, pid)); },
         QStringLiteral(R"({"fid":%1,"pid":%2})").arg(fid).arg(pid), false},
        {"/forum/remove_post", [&] { return await(api::removePost(alice, pw, fid, pid)); },
         QStringLiteral(R"({"fid":%1,"pid":%2})").arg(fid).arg(pid), false},
        {"/forum/add_member", [&] { return await(api::addForumMember(alice, pw, fid, carol)); },
         QStringLiteral(R"({"fid":%1,"target_uid":%2,"role":0})").arg(fid).arg(carol), false},
        {"/forum/remove_forum", [&] { return await(api::removeForum(alice, pw, fid)); },
         QStringLiteral(R"({"fid":%1})").arg(fid), false},
        {"/forum/change_member_role", [&] { return await(api::changeForumMemberRole(alice, pw, fid, carol, 50)); },
         QStringLiteral(R"({"fid":%1,"target_uid":%2,"new_role":50})").arg(fid).arg(carol), false},
        {"/forum/comment", [&] { return await(api::sendComment(alice, pw, fid, pid, QStringLiteral("nice"))); },
         QStringLiteral(R"({"fid":%1,"pid":%2,"comment":"nice"})").arg(fid).arg(pid), true},
        {"/forum/send_post",
         [&] {
             // The hashes are given out of alphabetical order, to show that attachments are sent
             // in the order of the caller and are not sorted.
             return await(api::sendPost(alice, pw, fid, QStringLiteral("T"), QStringLiteral("C"),
                                        {QStringLiteral("h2"), QStringLiteral("h1")}));
         },
         QStringLiteral(R"({"fid":%1,"title":"T","content":"C","attachments":["h2","h1"]})").arg(fid), true},
        {"/forum/create_forum",
         [&] {
             // The request id comes from the caller, so it can be compared like the other fields.
             return await(
                 api::createForum(alice, pw, QStringLiteral("Dogs"), QStringLiteral("woof"), QStringLiteral("r1")));
         },
         R"({"forum_name":"Dogs","introduction":"woof","request_id":"r1"})", true},
        {"/forum/join", [&] { return await(api::joinForum(alice, pw, fid)); }, QStringLiteral(R"({"fid":%1})").arg(fid),
         true},
        {"/forum/leave", [&] { return await(api::leaveForum(alice, pw, fid)); },
         QStringLiteral(R"({"fid":%1})").arg(fid), true},
        {"/forum/remove_member", [&] { return await(api::removeForumMember(alice, pw, fid, bob)); },
         QStringLiteral(R"({"fid":%1,"target_uid":%2})").arg(fid).arg(bob), false},
    };
    for (const Row &row : rows) {
        // The call has to run before its body is looked up, as the server knows the body only from
        // the request.
        EXPECT_EQ(row.run(), row.result) << qPrintable(row.path);
        EXPECT_EQ(bodyOf(row.path), row.body) << qPrintable(row.path);
    }
    // A verdict of false does not prove that nothing happened, so the server's own state is
    // checked: the post and the forum are still there and nothing is pinned.
    EXPECT_TRUE(fake::hasForumPost(*server, fid, pid));
    EXPECT_EQ(fake::pinnedPost(*server, fid), std::nullopt);
    EXPECT_TRUE(fake::hasForum(*server, fid));
    EXPECT_EQ(fake::forumRole(*server, fid, alice), std::nullopt); // she left

    // Her own comment she may remove, by its key; another's only a manager may.
    const QString bobs = fake::addForumComment(*server, fid, pid, bob, QStringLiteral("mine"), 10);
    // Besides bob's there is one comment, alice's "nice" from the table, and the fake lists it
    // first.
    const QString hers = fake::commentKeys(*server, fid, pid).first();
    EXPECT_FALSE(await(api::removeComment(alice, pw, fid, pid, bobs)));
    EXPECT_TRUE(await(api::removeComment(alice, pw, fid, pid, hers)));
    // send_time travels as text in quotes, while fid and pid are numbers.
    EXPECT_EQ(bodyOf(QStringLiteral("/forum/remove_comment")),
              QStringLiteral(R"({"fid":%1,"pid":%2,"send_time":"%3"})").arg(fid).arg(pid).arg(hers));
    // Bob's comment is still there, so the refused removal changed nothing.
    EXPECT_EQ(fake::commentKeys(*server, fid, pid), QStringList{bobs});
}

TEST_F(ForumsApiTest, MembershipsMembersAndCandidatesReadTheirRows)
{
    // With a forum of her own alice holds both roles: 0 as a member of the first forum and 100 as
    // owner of this one.
    const qint64 other = fake::addForum(*server, alice, QStringLiteral("Mine"));
    const QList<ForumMembership> mine = await(api::getMyMemberships(alice, pw));
    EXPECT_EQ(mine, (QList<ForumMembership>{{fid, 0}, {other, 100}}));
    // A call without parameters still sends an empty JSON object.
    EXPECT_EQ(bodyOf(QStringLiteral("/forum/my_memberships")), QStringLiteral("{}"));
    const QList<ForumMember> members = await(api::getMembers(alice, pw, fid));
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].accountUid, QString::number(bob));
    EXPECT_EQ(members[0].role, 100);
    const QList<Json> candidates = await(api::getMentionCandidates(alice, pw));
    ASSERT_EQ(candidates.size(), 2);
    // Candidates arrive as raw JSON and are read one by one; the base address is passed along with
    // the row.
    EXPECT_EQ(ForumMentionCandidate::fromJson(candidates[1], base())->name, QStringLiteral("bob"));

    // A bare verdict lists nothing and reads nothing; a broken reply is logged.
    for (const char *reply : {"False", "True"}) {
        answer(QStringLiteral("/forum/my_memberships"), reply);
        EXPECT_TRUE(await(api::getMyMemberships(alice, pw)).isEmpty());
    }
    // Checked before the broken reply below, so it speaks for the two bare verdicts alone.
    EXPECT_FALSE(logged(LogLevel::Error, QStringLiteral("getMyMemberships parse failed")));
    // The outer list is valid JSON but its row cannot be read. This variant then returns an empty
    // list and leaves the error in the log instead of throwing.
    answer(QStringLiteral("/forum/members"), R"([[1, 2, "owner", 3]])");
    EXPECT_TRUE(await(api::getMembersOrEmpty(alice, pw, fid)).isEmpty());
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("getMembers parse failed")));
}

TEST_F(ForumsApiTest, TheReviewQueueIsForAdminsOnly)
{
    fake::queueForumRequest(*server, bob, QStringLiteral("B"), QStringLiteral("b"));
    fake::queueForumRequest(*server, alice, QStringLiteral("A"), QString(), QStringLiteral("edit"));
    // Alice has no admin role yet. Once the server grants it, the same credentials work, which
    // shows that the role is looked up for each request.
    EXPECT_THROW((void)await(api::getApprovingForumList(alice, pw)), std::runtime_error);
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("getApprovingForumList failed")));
    server->state().setRole(alice, QStringLiteral("admin"));
    const QList<ForumReviewRequest> queue = await(api::getApprovingForumList(alice, pw));
    ASSERT_EQ(queue.size(), 2);
    // The requests come back in the order they were queued.
    EXPECT_EQ(queue[0].forumName, QStringLiteral("B"));
    EXPECT_EQ(queue[1].type, QStringLiteral("edit"));
    EXPECT_EQ(queue[1].creatorUid, QString::number(alice));
}

TEST_F(ForumsApiTest, ReviewRepliesReadByTheirForm)
{
    // An object is read by its numeric keys. In the fourth row queue_num is no number and "5"
    // holds text, so both are passed over; "2" stays although it is empty, and the result is in
    // ascending order: 2,7. A list gives no entries and no failure.
    const struct {
        std::optional<QString> reply;
        QString result; // the queue numbers, or the failure's text
    } cases[] = {
        {std::nullopt, "Failed to fetch pending forums."},
        {QStringLiteral("True"), "Pending forums request was rejected."},
        {QStringLiteral("[1]"), ""},
        {QStringLiteral(R"({"queue_num": 3, "7": {"forumname": "x"}, "2": {}, "5": "skip"})"), "2,7"},
        {QStringLiteral("{broken"), "Failed to parse pending forums."},
    };
    for (const auto &c : cases) {
        QString got;
        // Numbers and exception text end up in the same variable, so one comparison serves both
        // outcomes.
        try {
            QStringList numbers;
            for (const ForumReviewRequest &r : api::readApprovingForumList(c.reply))
                numbers << QString::number(r.queueNumber);
            got = numbers.join(u',');
        } catch (const std::exception &e) {
            got = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(got, c.result) << qPrintable(c.reply.value_or("null"));
    }
}

TEST_F(ForumsApiTest, PageRepliesInBothForms)
{
    // One page mixes the two row forms, a list of positions and an object with names. pinned_pid
    // matches the pid of the first row, which gives "a*,b".
    const QByteArray object = R"({"posts": [[1, 12, "a", 3, "x", 5], {"pid": 13, "title": "b"}], "pinned_pid": 12,
                                  "has_more": true, "next_before_pid": 40})";
    const ForumPostPage page = api::readPostPage(object, 1);
    EXPECT_EQ(titles(page.posts), QStringLiteral("a*,b"));
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.nextBeforePid, 40);
    // The second row names no forum, so it takes the id passed in by the caller.
    EXPECT_EQ(page.posts[1].forumId, QStringLiteral("1"));
    // The same rows bare are never pinned; "true" as text is no has_more.
    EXPECT_EQ(titles(api::readPostPage(R"([[1, 12, "a", 3, "x", 5]])", 1).posts), QStringLiteral("a"));
    EXPECT_FALSE(api::readPostPage(R"({"post_rows": [], "has_more": "true"})", 1).hasMore);
    // post_rows is the other name for the rows; when it is null the reader falls back to posts.
    EXPECT_EQ(api::readPostPage(R"({"post_rows": null, "posts": [[1, 2, "p", 3, "x", 5]]})", 1).posts.size(), 1);
    // Text, a list whose item is no row, rows that are no list, and no JSON at all. Each must
    // throw: an empty page would look like the end of the forum.
    for (const char *bad : {"\"x\"", "[1]", R"({"posts": 3})", "nope"})
        EXPECT_THROW((void)api::readPostPage(bad, 1), std::runtime_error) << bad;
    // The comments are keyed by send time with the later one first, and must come out by time: 100
    // with "a" before 200 with "b".
    const QList<ForumComment> comments = api::readComments(R"({"200": ["7", "b"], "100": ["8", "a"]})", 5);
    ASSERT_EQ(comments.size(), 2);
    EXPECT_EQ(comments[0].content, QStringLiteral("a"));
}

TEST_F(ForumsApiTest, TheChangeNotifierCountsEveryNotice)
{
    ForumChangeNotifier &notifier = ForumChangeNotifier::instance();
    QSignalSpy spy(&notifier, &ForumChangeNotifier::changed);
    notifier.notifyChanged(QStringLiteral("7"));
    notifier.notifyChanged(QStringLiteral("7"));
    notifier.notifyChanged();
    ASSERT_EQ(spy.size(), 3);
    // A change carries a running number and the forum it concerns. The number makes the second
    // notice for forum 7 differ from the first, so a repeated notice is not mistaken for the old
    // one.
    EXPECT_EQ(spy[1][0].value<ForumChange>(), (ForumChange{2, QStringLiteral("7")}));
    // Without an argument the notice names no forum, yet it still raises the number.
    EXPECT_EQ(notifier.value(), (ForumChange{3, std::nullopt}));
}

TEST_F(ForumsApiTest, APostListPagesThroughTheForumWithExactSignals)
{
    // Times 100 to 104 make p4 the newest, so it must head the list.
    for (int i = 0; i < 5; ++i)
        fake::addForumPost(*server, fid, bob, QStringLiteral("p%1").arg(i), QStringLiteral("c"), 100 + i);
    ForumPostListModel model;
    // Watches the model's signals and row counts while the test runs; in Fatal mode a broken rule
    // of the model interface ends the program at that point.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setPageSources({std::make_shared<ForumPostPages>(base(), fid, 2)});
    // The page arrives later, so the loop waits until the fetch is over before it asks for more.
    while (model.canFetchMore({})) {
        model.fetchMore({});
        ASSERT_TRUE(waitUntil([&] { return !model.fetching(); }));
    }
    EXPECT_EQ(titles(model.rows()), QStringLiteral("p4,p3,p2,p1,p0"));
    // Five posts at two to a page arrive as 2, 2 and 1: three inserts and three requests. The
    // third page says there is no more, so no empty fourth one is asked for.
    EXPECT_EQ(inserted.size(), 3);
    EXPECT_EQ(server->requestsTo(QStringLiteral("/forum/get_post_list/%1").arg(fid)).size(), 3);

    // A pin changes one row, in the one role that shows it.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QList<ForumPost> rows = model.rows();
    rows[2] = rows[2].copyAsPinned();
    // The whole list is handed over again with just row 2 altered. The model has to compare it
    // with what it holds, as a reset or a signal per row would make views redraw more than needed.
    model.setRows(rows);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][2].value<QList<int>>(),
              (QList<int>{ForumPostListModel::PostRole, ForumPostListModel::PinnedRole}));

    // A failing page stops the list until it is asked again.
    server->route("GET", QStringLiteral("/forum/get_post_list/%1").arg(fid),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("x", 500); });
    // A new source starts the paging again; the old one had reached its end and would not have
    // sent a request.
    model.setPageSources({std::make_shared<ForumPostPages>(base(), fid, 2)});
    model.fetchMore({});
    ASSERT_TRUE(waitUntil([&] { return !model.fetching(); }));
    // The text is the one getPostList throws, passed on to the model unchanged.
    EXPECT_EQ(model.fetchError(), QStringLiteral("getPostList %1: HTTP 500").arg(fid));
    // Views call fetchMore whenever canFetchMore allows it, so a true here would repeat the
    // failing request again and again.
    EXPECT_FALSE(model.canFetchMore({}));
}
