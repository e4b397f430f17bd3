// SPDX-License-Identifier: GPL-3.0-or-later
// The forum drafts page at its route: the order and the tiles, where a tap goes, and deletion
// after the question.
#include "../editor/ForumComposeFixture.h"
#include "screens/forum/drafts/ForumDraftsState.h"

#include <QDateTime>
#include <QJsonArray>

using namespace pm;
using namespace pm::test;

namespace {

// Opens the drafts page through the router and waits for its list. Drafts must be stored before
// openDrafts(), and signIn() must come before them, since it attaches the draft store to the
// account.
class ForumDraftsPageTest : public ForumComposeTest {
protected:
    ForumDraftsState *openDrafts()
    {
        openRoot(QStringLiteral("/forum-drafts"));
        ForumDraftsState *page = stateOf<ForumDraftsState>();
        // A page that was not found stays null here; stateOf() has already recorded the failure,
        // and the tests assert on the pointer before using it.
        if (page)
            waitUntil([&] { return !page->loading(); });
        return page;
    }
    static QJsonArray files(int n)
    {
        QJsonArray out;
        for (int i = 0; i < n; ++i)
            out.append(QJsonObject{{"hash", QStringLiteral("h%1").arg(i)}, {"file_name", "f"}});
        return out;
    }
};

} // namespace

TEST_F(ForumDraftsPageTest, DraftsShowNewestFirstWithTheirHeadingsAndChips)
{
    signIn();
    // QDateTime takes this date and time as local time, so the expected "03/04 15:06" holds in
    // whatever time zone the test runs.
    const qint64 base = QDateTime(QDate(2026, 3, 4), QTime(15, 6)).toMSecsSinceEpoch();
    // A draft gets its time when it is saved, so the clock is moved before each putDraft(): one
    // minute apart, the three drafts have a definite order.
    clock().setNowMs(base);
    putDraft(DraftStore::kForumPostScope, "4",
             {{"title", ""}, {"content", " first line \nsecond"}, {"attachments", files(1)}});
    clock().setNowMs(base + 60'000);
    putDraft(DraftStore::kForumCommentScope, "4/9",
             {{"title", "A title"}, {"content", "its body"}, {"attachments", files(3)}});
    clock().setNowMs(base + 120'000);
    putDraft(DraftStore::kForumCreateScope, "new", {{"name", "Dogs"}, {"introduction", "woof"}});
    // The fourth stored draft belongs to a chat, and the three rows below show that the page
    // leaves it out.
    putDraft(DraftStore::kChatScope, "U5", {{"text", "not a forum draft"}});
    ForumDraftsState *page = openDrafts();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows().size(), 3);
    struct Row {
        QString kind, heading, body, updated, attachments;
    };
    // Newest first. The create draft has no title or content and falls back to "Drafts". The post
    // draft has an empty title, so the first line of its content, trimmed, becomes the heading,
    // and its body stays empty.
    const Row expected[] = {
        {"forum_create", "Drafts", "", "Updated 03/04 15:08", ""},
        {"forum_comment", "A title", "its body", "Updated 03/04 15:07", "3 attachments"},
        {"forum_post", "first line", "", "Updated 03/04 15:06", "1 attachment"},
    };
    for (int i = 0; i < 3; ++i) {
        const ForumDraftRow &row = page->rows()[i];
        EXPECT_EQ(row.draft.kind, expected[i].kind) << i;
        EXPECT_EQ(row.heading, expected[i].heading) << i;
        EXPECT_EQ(row.body, expected[i].body) << i;
        EXPECT_EQ(row.updatedText, expected[i].updated) << i;
        EXPECT_EQ(row.attachmentsText, expected[i].attachments) << i;
    }
    EXPECT_EQ(h.findAll(QStringLiteral("forumDraftTile")).size(), 3);
}

TEST_F(ForumDraftsPageTest, EachKindOfDraftOpensItsOwnScreen)
{
    signIn();
    // The rising times fix the row numbers used below: 0 is the create draft, 1 the comment, 2 the
    // post.
    clock().setNowMs(1'000);
    putDraft(DraftStore::kForumPostScope, forumId(), {{"title", "t"}});
    clock().setNowMs(2'000);
    putDraft(DraftStore::kForumCommentScope, forumId() + "/9", {{"content", "c"}});
    clock().setNowMs(3'000);
    putDraft(DraftStore::kForumCreateScope, "new", {{"name", "Dogs"}});
    ForumDraftsState *page = openDrafts();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows().size(), 3);
    // The whole map is compared, so an extra key fails too: only the create draft carries "go" and
    // "extra", while the others have a location alone.
    EXPECT_EQ(page->openTarget(0),
              (QVariantMap{{"location", "/forum"}, {"extra", QVariantMap{{"openCreateDialog", true}}}, {"go", true}}));
    EXPECT_EQ(page->openTarget(1), (QVariantMap{{"location", QStringLiteral("/forum/%1/post/9").arg(fid)}}));
    EXPECT_EQ(page->openTarget(2), (QVariantMap{{"location", "/forum-editor/" + forumId()}}));
    // A post draft: its forum's editor, which offers it.
    h.click(h.findAll(QStringLiteral("forumDraftTile")).at(2));
    ASSERT_TRUE(waitUntil([&] { return appRouter->location() == "/forum-editor/" + forumId(); }));
    // The editor asks about the draft it found; answering closes the alert before the test ends.
    answerAlert(QStringLiteral("An unpublished draft was found"), 1);
}

TEST_F(ForumDraftsPageTest, ADraftIsDeletedOnlyAfterOk)
{
    signIn();
    putDraft(DraftStore::kForumPostScope, forumId(), {{"title", "keep me?"}});
    ForumDraftsState *page = openDrafts();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows().size(), 1);
    page->confirmDelete(0);
    answerAlert(QStringLiteral("Delete draft"), 0); // Cancel
    // Gives a deletion wrongly started by Cancel the time to show before the row and the stored
    // draft are checked.
    advance(10);
    EXPECT_EQ(page->rows().size(), 1);
    EXPECT_TRUE(draftOf(DraftStore::kForumPostScope, forumId()).has_value());
    page->confirmDelete(0);
    answerAlert(QStringLiteral("Delete draft"), 1); // OK
    // An empty list may also be seen while the page is still loading, so both conditions have to
    // hold.
    ASSERT_TRUE(waitUntil([&] { return page->rows().isEmpty() && !page->loading(); }));
    EXPECT_EQ(draftOf(DraftStore::kForumPostScope, forumId()), std::nullopt);
    EXPECT_NE(visible(QStringLiteral("draftsEmpty")), nullptr);
}
