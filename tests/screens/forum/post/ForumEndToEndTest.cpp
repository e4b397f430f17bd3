// SPDX-License-Identifier: GPL-3.0-or-later
// Two accounts through the pages this side owns: alice posts with two attachments from the
// editor; bob, after the change notice, finds the post and comments from its page; the card
// alice's list shows for the post counts the comment once the notice comes.
#include "../editor/ForumComposeFixture.h"
#include "screens/forum/editor/ForumPostEditorState.h"
#include "screens/forum/post/ForumPostDetailState.h"
#include "services/api/ForumsApi.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/forums/ForumPublisher.h"
#include "views/forum/ForumPostCardState.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

TEST_F(ForumComposeTest, APostWithTwoFilesIsCommentedByAnotherAccountAndTheCardCountsIt)
{
    fake::setForumRole(*server, fid, bob, fake::kForumOwner);
    signIn();
    openRoot(QStringLiteral("/forum-editor/") + forumId());
    ForumPostEditorState *editor = stateOf<ForumPostEditorState>();
    ASSERT_NE(editor, nullptr);
    selector->chosen = QStringList{makeFile(QStringLiteral("one.txt"), 100), makeFile(QStringLiteral("two.txt"), 200)};
    h.click(visible(QStringLiteral("tool_attachFile")));
    ASSERT_TRUE(waitUntil([&] { return editor->attachments().size() == 2 && !editor->uploading(); }, 20'000));
    h.typeText(visible(QStringLiteral("editorTitleField")), QStringLiteral("Two files"));
    h.typeText(visible(QStringLiteral("composerTextArea")), QStringLiteral("see attached"));

    // What another view hears: the notice that comes once the server holds the post.
    QString seenPid;
    QObject::connect(&ForumChangeNotifier::instance(), &ForumChangeNotifier::changed, &ForumChangeNotifier::instance(),
                     [&](const ForumChange &) {
                         const auto page = awaitTask(api::getPostList(selectedBaseUrl(), fid, 20));
                         if (page && !page->posts.isEmpty())
                             seenPid = page->posts.first().id;
                     });
    h.click(visible(QStringLiteral("publishButton")));
    ASSERT_TRUE(waitUntil([&] { return !seenPid.isEmpty(); }, 15'000));
    const auto listed = awaitTask(api::getPostList(selectedBaseUrl(), fid, 20));
    ASSERT_TRUE(listed && listed->posts.size() == 1);
    const ForumPost post = listed->posts.first();
    ASSERT_EQ(post.attachments.size(), 2);
    EXPECT_EQ(post.attachments[1].fileName, QStringLiteral("two.txt"));

    // Alice's card of the post, as her list shows it.
    ForumPostCardState card;
    card.setPost(post);
    ASSERT_TRUE(waitUntil([&] { return card.loaded(); }, 15'000));
    EXPECT_EQ(card.commentCount(), 0);

    // Bob signs in and comments from the post's page.
    h.view().setSource(QUrl());
    appRouter.reset();
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 10'000));
    signIn(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    openRoot(QStringLiteral("/forum/%1/post/%2").arg(fid).arg(seenPid));
    ForumPostDetailState *page = stateOf<ForumPostDetailState>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !page->loading() && page->hasPost(); }, 15'000));
    EXPECT_EQ(page->authorName(), QStringLiteral("alice"));
    EXPECT_TRUE(page->canManage()); // bob owns the forum
    h.typeText(visible(QStringLiteral("composerTextArea")), QStringLiteral("nice files"));
    h.click(visible(QStringLiteral("sendCommentButton")));
    ASSERT_TRUE(waitUntil([&] { return page->commentCount() == 1; }, 15'000));
    ASSERT_TRUE(waitUntil([&] { return card.commentCount() == 1; }, 15'000));
}
