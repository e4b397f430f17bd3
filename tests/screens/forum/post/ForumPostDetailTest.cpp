// SPDX-License-Identifier: GPL-3.0-or-later
// The post page: who may delete what, the times and the shared text as tables, and the page at
// its route against the fake server: comments sent and deleted, bad ids, the split toggle, and a
// comment published from the full-screen editor.
#include "../editor/ForumComposeFixture.h"
#include "TestLog.h"
#include "screens/forum/editor/ForumPostEditorState.h"
#include "screens/forum/post/ForumPostDetailState.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/forums/ForumPublisher.h"
#include "views/forum/ForumViewSupport.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace pm;
using namespace pm::test;

namespace {

class ForumPostDetailTest : public ForumComposeTest {
protected:
    // Gives null when the route shows no post page. The wait's result is not passed on, so a
    // caller checks the pointer and then the loaded data itself.
    ForumPostDetailState *openPost(qint64 pid)
    {
        openRoot(QStringLiteral("/forum/%1/post/%2").arg(fid).arg(pid));
        ForumPostDetailState *page = stateOf<ForumPostDetailState>();
        if (page)
            waitUntil([&] { return !page->loading(); }, 15'000);
        return page;
    }
    // The box on the post page and the full-screen editor are both checked under this one key,
    // forum id first, then post id.
    static QString commentDraftId(qint64 forum, qint64 pid) { return QStringLiteral("%1/%2").arg(forum).arg(pid); }
};

} // namespace

TEST(ForumPostRights, AuthorForumCreatorRoleFiftyAndSiteAdmin)
{
    using forum::postRights;
    // One user's standing towards the same post and comment. No id in me means signed out, and
    // role -1 means no membership in the forum.
    struct Row {
        const char *who;
        std::optional<QString> me;
        qint64 role;
        bool siteAdmin;
        bool canManage;
        bool deletesOthersComment;
    };
    // The post is by "2", the forum was created by "3", the other comment is by "4".
    const Row rows[] = {
        {"the post's author", "2", 0, false, true, false},
        {"the forum's creator, a plain member", "3", 0, false, true, false},
        {"a forum admin", "5", 50, false, true, true},
        {"role 49", "5", 49, false, false, false},
        {"a site admin who is no member", "6", -1, true, true, true},
        {"someone else", "7", 0, false, false, false},
        {"signed out", std::nullopt, 100, true, false, false},
    };
    for (const Row &row : rows) {
        // Managing the post and deleting other people's comments are separate rights. The author
        // "2" and the creator "3" have only the first at role 0; role 50 brings both and 49
        // neither. Without a user id nothing is granted, not even with role 100 and the site admin
        // flag set.
        const forum::PostRights rights = postRights(row.me, "2", "3", row.role, row.siteAdmin);
        EXPECT_EQ(rights.canManage, row.canManage) << row.who;
        // No row's user is "4", so this can only be allowed through the rights. The check after it
        // makes the user the comment's author; signed out there is no id to use, so "x" fills the
        // place and the answer must be no.
        EXPECT_EQ(forum::canDeleteComment(row.me, "4", rights), row.deletesOthersComment) << row.who;
        // One's own comment always goes, signed in.
        EXPECT_EQ(forum::canDeleteComment(row.me, row.me.value_or("x"), rights), row.me.has_value()) << row.who;
    }
}

TEST(ForumPostTexts, RelativeTimesCopiedTextAndStickerCodes)
{
    // The present is passed in as a value, so the results do not depend on when the test runs.
    const qint64 now = QDateTime(QDate(2024, 3, 20), QTime(12, 0)).toMSecsSinceEpoch();
    const qint64 minute = 60'000, hour = 60 * minute, day = 24 * hour;
    struct Row {
        qint64 ago;
        QString expected;
    };
    // Each unit is rounded down: 6 days and 23 hours is still "6 d ago", and 23 hours and 59
    // minutes is "23 hr ago". From exactly 7 days on, the full date takes over. Anything under a
    // minute, negative spans included, reads "Just now".
    const Row rows[] = {
        {7 * day, forum::formatPostTime(now - 7 * day)},
        {6 * day + 23 * hour, "6 d ago"},
        {day, "1 d ago"},
        {23 * hour + 59 * minute, "23 hr ago"},
        {59 * minute, "59 min ago"},
        {minute, "1 min ago"},
        {30'000, "Just now"},
        {-5 * minute, "Just now"}, // a time in the future
    };
    for (const Row &row : rows)
        EXPECT_EQ(forum::relativeTime(now - row.ago, now), row.expected) << row.ago;
    // Single digits are padded, and the time is built and printed in local time, so the result is
    // the same in every time zone.
    EXPECT_EQ(forum::formatPostTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7)).toMSecsSinceEpoch()),
              QStringLiteral("2024-03-05 09:07"));

    EXPECT_EQ(forum::postShareText("Title", "Body"), QStringLiteral("Title\n\nBody\n\n---\nFrom Pellmar Forum\n"));
    // Without a title its blank line goes too, so the text starts with the body.
    EXPECT_EQ(forum::postShareText("", "Body"), QStringLiteral("Body\n\n---\nFrom Pellmar Forum\n"));

    // A code needs both the enclosing colons and the plus between its two parts; each of the two
    // negative samples lacks one of these.
    EXPECT_TRUE(forum::hasStickerCode("look :cats+happy-1: here"));
    EXPECT_FALSE(forum::hasStickerCode(":cats happy:"));
    EXPECT_FALSE(forum::hasStickerCode("a+b"));
}

TEST_F(ForumPostDetailTest, SendingACommentClearsTheBoxAndTheDraftReloadsAndTellsTheLists)
{
    signIn();
    // The empty title is deliberate: the page then falls back to the general title checked below.
    const qint64 pid = fake::addForumPost(*server, fid, bob, QString(), QStringLiteral("the content"));
    // Comment times are in seconds, so the clock's milliseconds are divided first. 150 seconds is
    // two and a half minutes and shows as 2, which leaves room for the clock to move a little
    // while the page loads.
    fake::addForumComment(*server, fid, pid, bob, QStringLiteral("first!"), clock().nowMs() / 1000 - 150);
    ForumPostDetailState *page = openPost(pid);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->hasPost());
    EXPECT_EQ(page->pageTitle(), QStringLiteral("Post Detail"));
    EXPECT_EQ(page->commentCount(), 1);
    EXPECT_EQ(page->comments()[0].timeText, QStringLiteral("2 min ago"));
    EXPECT_FALSE(page->canManage());
    EXPECT_FALSE(page->comments()[0].canDelete);

    h.typeText(visible(QStringLiteral("composerTextArea")), QStringLiteral("  me too "));
    // The draft is saved with a delay after typing. It keeps the blanks exactly as typed; only the
    // comment that is sent gets trimmed to "me too".
    advance(400);
    ASSERT_TRUE(waitUntil([&] {
        return draftOf(DraftStore::kForumCommentScope, commentDraftId(fid, pid))
                   .value_or(QJsonObject())
                   .value("content")
            == QStringLiteral("  me too ");
    }));
    QSignalSpy changes(&ForumChangeNotifier::instance(), &ForumChangeNotifier::changed);
    h.click(visible(QStringLiteral("sendCommentButton")));
    // The checks that follow do not wait again, so the reloaded list, the empty box and the
    // dropped draft are expected to be in place once the notice has been seen.
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }, 15'000));
    EXPECT_EQ(changes[0][0].value<ForumChange>().postId, QString::number(pid));
    EXPECT_EQ(page->commentCount(), 2);
    EXPECT_EQ(page->comments()[1].comment.content, QStringLiteral("me too"));
    EXPECT_TRUE(page->comments()[1].canDelete);
    EXPECT_EQ(page->commentText(), QString());
    EXPECT_EQ(visible(QStringLiteral("composerTextArea"))->property("text").toString(), QString());
    EXPECT_EQ(draftOf(DraftStore::kForumCommentScope, commentDraftId(fid, pid)), std::nullopt);
    EXPECT_EQ(snackbar(), QStringLiteral("Comment posted successfully"));

    // Her own comment she deletes after the question.
    page->confirmDeleteComment(page->comments()[1].comment.id);
    // Choice 1 confirms the deletion. The comment is gone only after this answer, and both the
    // page and the server are checked for it.
    answerAlert(QStringLiteral("Delete Comment"), 1);
    ASSERT_TRUE(waitUntil([&] { return page->commentCount() == 1; }, 15'000));
    EXPECT_EQ(fake::commentKeys(*server, fid, pid).size(), 1);
    EXPECT_EQ(snackbar(), QStringLiteral("Comment deleted"));
}

TEST_F(ForumPostDetailTest, ThePostsAuthorAndASiteAdminSeeTheirDeleteButtons)
{
    signIn();
    const qint64 mine = fake::addForumPost(*server, fid, uid, QStringLiteral("Mine"), QStringLiteral("c"));
    fake::addForumComment(*server, fid, mine, bob, QStringLiteral("bob's"), 1'700'000'000);
    ForumPostDetailState *page = openPost(mine);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->canManage());
    EXPECT_FALSE(page->comments()[0].canDelete); // the post's author is no manager of comments
    // The author's rights show in the page itself: the button for the post is visible, the one for
    // bob's comment is not.
    EXPECT_NE(h.findVisible(QStringLiteral("deletePostButton")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("deleteCommentButton")), nullptr);
    EXPECT_EQ(textOf(QStringLiteral("postAuthorName")), QStringLiteral("alice"));

    server->state().setRole(uid, QStringLiteral("admin"));
    // The role was changed only on the server. The client has to fetch its profile again before
    // the page is opened, or the page would still judge alice as an ordinary user.
    ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 10'000));
    const qint64 bobs = fake::addForumPost(*server, fid, bob, QStringLiteral("Bob's"), QStringLiteral("c"));
    fake::addForumComment(*server, fid, bobs, bob, QStringLiteral("hi"), 1'700'000'000);
    // Empties the view first, so that the page openPost finds next is that of bob's post and not
    // the earlier one.
    h.view().setSource(QUrl());
    page = openPost(bobs);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->canManage());
    EXPECT_TRUE(page->comments()[0].canDelete);
    page->confirmDeleteComment(page->comments()[0].comment.id);
    answerAlert(QStringLiteral("Delete Comment"), 1);
    ASSERT_TRUE(waitUntil([&] { return page->commentCount() == 0; }, 15'000));
    EXPECT_TRUE(fake::commentKeys(*server, fid, bobs).isEmpty()); // the server let the site admin
}

TEST_F(ForumPostDetailTest, BadIdsShowPostNotFoundAndTheToggleShowsOnlyInsideASplitScope)
{
    signIn();
    openRoot(QStringLiteral("/forum/%1/post/abc").arg(fid));
    EXPECT_EQ(textOf(QStringLiteral("postNotFound")), QStringLiteral("Post not found"));
    // The visitor sees only "Post not found"; the reason is in the log. The recent entries are
    // searched one by one because others may have been logged around it.
    EXPECT_GT(countLogged(LogLevel::Error, QStringLiteral("ForumPostDetail: _loadData failed")), 0);
    bool invalid = false;
    for (const LogEntry &e : Logger::instance().recent())
        invalid = invalid || e.error.contains(QStringLiteral("Invalid IDs"));
    EXPECT_TRUE(invalid);

    // The forum branch frames its pages in a split scope; a page outside one has no toggle.
    QmlHarness alone(QmlHarness::Animations::Off);
    // Loads the page straight from QML, with the ids in args instead of a route, so that nothing
    // around it supplies a split scope.
    ASSERT_TRUE(alone.loadText(QStringLiteral(R"(
import QtQuick
import Pellmar
Item {
    width: 800; height: 700
    ForumPostDetail { anchors.fill: parent; args: ({"forumId": "%1", "postId": "1"}) }
})")
                                   .arg(fid)
                                   .toUtf8()))
        << alone.errors().toStdString();
    ASSERT_TRUE(alone.waitFrames());
    // The toggle has to exist and be hidden. Without this first check, a misspelled object name
    // would satisfy the next line as well.
    ASSERT_NE(alone.find(QStringLiteral("splitToggle")), nullptr);
    EXPECT_EQ(alone.findVisible(QStringLiteral("splitToggle")), nullptr);

    const qint64 pid = fake::addForumPost(*server, fid, bob, QStringLiteral("T"), QStringLiteral("c"));
    QmlHarness inside(QmlHarness::Animations::Off);
    ASSERT_TRUE(inside.loadText(QStringLiteral(R"(
import QtQuick
import Pellmar
ForumSplitScope {
    width: 800; height: 700
    isFullScreen: true
    ForumPostDetail { anchors.fill: parent; args: ({"forumId": "%1", "postId": "%2"}) }
})")
                                    .arg(fid)
                                    .arg(pid)
                                    .toUtf8()))
        << inside.errors().toStdString();
    // The scope is the root element of the text loaded above, so the cast gives the very object
    // whose signal is watched.
    auto *scope = qobject_cast<ForumSplitScope *>(inside.root());
    ASSERT_NE(scope, nullptr);
    QSignalSpy toggles(scope, &ForumSplitScope::toggleFullScreenRequested);
    QQuickItem *toggle = nullptr;
    // The search stores the item it finds, so the click below uses the toggle that ended the wait.
    ASSERT_TRUE(waitUntil([&] { return (toggle = inside.findVisible(QStringLiteral("splitToggle"))) != nullptr; }));
    inside.click(toggle);
    EXPECT_EQ(toggles.size(), 1);
}

TEST_F(ForumPostDetailTest, ACommentPublishedFromTheEditorClearsTheBoxAndItsDraftGoesWithTheTrueReply)
{
    signIn();
    const qint64 pid = fake::addForumPost(*server, fid, bob, QStringLiteral("T"), QStringLiteral("c"));
    ForumPostDetailState *page = openPost(pid);
    ASSERT_NE(page, nullptr);
    h.typeText(visible(QStringLiteral("composerTextArea")), QStringLiteral("long thought"));
    h.click(visible(QStringLiteral("expandEditorButton")));
    ForumPostEditorState *editor = stateOf<ForumPostEditorState>();
    ASSERT_NE(editor, nullptr);
    // The text from the box reaches the editor a little later, so it is waited for before anything
    // is typed on top of it.
    ASSERT_TRUE(waitUntil([&] { return editor->content() == QStringLiteral("long thought"); }));
    EXPECT_TRUE(editor->isComment());
    EXPECT_EQ(AlertService::instance().openCount(), 0) << "the box's own text is not offered back";
    // The editor's text area has the same object name as the box on the post page, so it is looked
    // up again now that the editor is showing.
    QQuickItem *area = visible(QStringLiteral("composerTextArea"));
    h.typeText(area, QStringLiteral(", longer"));
    // Looks for the added part only, so the check does not depend on where the cursor stood in the
    // text taken over.
    ASSERT_TRUE(waitUntil([&] { return editor->content().contains(QStringLiteral(", longer")); }));
    // Both spies are in place before the click, so neither signal can be missed. More than one
    // change notice is accepted, and the last one is read.
    QSignalSpy finished(&ForumPublisher::instance(), &ForumPublisher::finished);
    QSignalSpy changes(&ForumChangeNotifier::instance(), &ForumChangeNotifier::changed);
    h.click(visible(QStringLiteral("publishButton")));
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 15'000));
    ASSERT_TRUE(waitUntil([&] { return changes.size() >= 1; }, 15'000));
    EXPECT_EQ(changes.last()[0].value<ForumChange>().postId, QString::number(pid));
    const QStringList keys = fake::commentKeys(*server, fid, pid);
    // Exactly one key means the comment was stored once.
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(draftOf(DraftStore::kForumCommentScope, commentDraftId(fid, pid)), std::nullopt);
    // Back on the post page: the box is empty and stays so.
    page = stateOf<ForumPostDetailState>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->loading() && page->commentCount() == 1; }, 15'000));
    EXPECT_EQ(page->commentText(), QString());
}

TEST_F(ForumPostDetailTest, EmailHandsTheSystemAMailtoAddressWithTheEncodedText)
{
    signIn();
    // The characters are chosen to break a careless address: a bare & would end the subject after
    // "A ", and = , ? and + have meanings of their own in a query.
    const qint64 pid = fake::addForumPost(*server, fid, bob, QStringLiteral("A & B"), QStringLiteral("x+y=z?"));
    // The state is used without a view, so the ids are set by hand and loadData is awaited
    // directly; the address is built from the loaded post.
    ForumPostDetailState page;
    page.setForumId(forumId());
    page.setPostId(QString::number(pid));
    ASSERT_TRUE(awaitVoid(page.loadData(), 15'000));
    const QUrl url = page.mailtoUrl();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("A & B"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              forum::postShareText(QStringLiteral("A & B"), QStringLiteral("x+y=z?")));
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(u'+')) << "a plus would read as a blank";
}
