// SPDX-License-Identifier: GPL-3.0-or-later
// The post editor as a user meets it at its route, offscreen, against the fake server: the
// autosave, the restore prompt, attachments, the paste, publishing in the background and the
// discard question.
#include "ForumComposeFixture.h"
#include "endpoints/UploadEndpoints.h"
#include "platform/ClipboardChannel.h"
#include "screens/forum/editor/ForumPostEditorState.h"
#include "services/api/ForumsApi.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/forums/ForumPublisher.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace pm;
using namespace pm::test;

namespace {

// Drives the post and comment editor as rendered pages, with keys and clicks, and checks what
// reaches the draft store, the publisher's signals and the requests recorded by the fake server.
// Each test signs in first. The autosave pause is stepped with advance(), while file uploads,
// store writes and server answers are awaited with waitUntil(). Drafts are kept per scope and id,
// so a test that opens an editor twice for one forum meets the draft the first one left.
class ForumPostEditorTest : public ForumComposeTest {
protected:
    ForumPostEditorState *openEditor(const QVariant &extra = {})
    {
        // Builds the page from its route and then looks up the state object. Callers check the
        // result for null themselves, because a gtest ASSERT_ cannot be used in a function that
        // returns a value.
        openRoot(QStringLiteral("/forum-editor/") + forumId(), extra);
        return stateOf<ForumPostEditorState>();
    }
    /// The comment editor once it replaced the page below.
    ForumPostEditorState *commentEditor()
    {
        ForumPostEditorState *found = nullptr;
        waitUntil([&] {
            // While one page replaces the other, two editor states can exist at once. Only a lone
            // state that is a comment is accepted, so the result is never the outgoing post
            // editor; if that moment does not come, the result stays null.
            const auto all = h.root()->findChildren<ForumPostEditorState *>();
            found = all.size() == 1 && all.front()->isComment() ? all.front() : nullptr;
            return found != nullptr;
        });
        return found;
    }
    // Looked up anew on each call, because the item goes away with its page.
    QQuickItem *contentArea() { return visible(QStringLiteral("composerTextArea")); }
    /// Whether an editor page is still there (a closed one goes at the next deferred delete).
    bool editorOpen()
    {
        processEvents();
        return !h.root()->findChildren<ForumPostEditorState *>().isEmpty();
    }
    static platform::ClipboardChannel &clipboard()
    {
        // Dereferenced without a check, so the clipboard channel has to be registered before the
        // first call.
        return *platform::channel<platform::ClipboardChannel>(platform::names::kClipboard);
    }
    // A missing draft reads as an empty object here, which suits polling for a value. A test that
    // must tell "no draft" from "empty draft" compares draftOf() itself.
    QJsonObject postDraft() { return draftOf(DraftStore::kForumPostScope, forumId()).value_or(QJsonObject()); }
};

} // namespace

TEST_F(ForumPostEditorTest, TypingIsSavedFourHundredMillisecondsAfterTheLastKey)
{
    signIn();
    ForumPostEditorState *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    h.typeText(contentArea(), QStringLiteral("hel"));
    // The second burst of keys comes 300 ms after the first and starts the pause again. At the
    // next check 699 ms have passed since "hel" but only 399 since "lo", so a timer that was not
    // restarted would already have saved.
    advance(300);
    h.typeText(contentArea(), QStringLiteral("lo"));
    advance(399);
    EXPECT_EQ(draftOf(DraftStore::kForumPostScope, forumId()), std::nullopt) << "saved before the pause";
    advance(1);
    // The timer only starts the save; the write finishes later, so the store is polled.
    ASSERT_TRUE(waitUntil([&] { return postDraft().value("content").toString() == QStringLiteral("hello"); }));
    EXPECT_EQ(postDraft().value("title").toString(), QString());
    EXPECT_EQ(postDraft().value("attachments").toArray().size(), 0);
}

TEST_F(ForumPostEditorTest, TheRestorePromptPreviewsTheDraftAndNeverOverwritesTypedText)
{
    signIn();
    // The second entry has no size, so the restore has to cope with an attachment that lacks one.
    QJsonArray two{QJsonObject{{"hash", "h1"}, {"file_name", "a.txt"}, {"size", 3}},
                   QJsonObject{{"hash", "h2"}, {"file_name", "b.png"}}};
    // Longer than the preview allows: of the 100 characters 80 are shown, followed by an ellipsis
    // and the attachment count. The body is not shown when there is a title.
    const QString longTitle = QString(100, u't');
    putDraft(DraftStore::kForumPostScope, forumId(),
             {{"title", longTitle}, {"content", "stored body"}, {"attachments", two}});
    ForumPostEditorState *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(textOf(QStringLiteral("alertPlainMessage")), QString(80, u't') + QStringLiteral("… (+2 attachments)"));
    // Typed while the prompt is already up. Restore then finds a title that is no longer empty and
    // leaves it alone, but still fills in the empty content and the attachments.
    h.typeText(visible(QStringLiteral("editorTitleField")), QStringLiteral("mine"));
    answerAlert(QStringLiteral("An unpublished draft was found"), 1); // Restore
    EXPECT_EQ(editor->title(), QStringLiteral("mine"));
    EXPECT_EQ(editor->content(), QStringLiteral("stored body"));
    ASSERT_EQ(editor->attachments().size(), 2);
    EXPECT_EQ(editor->attachments()[1].fileName, QStringLiteral("b.png"));
    EXPECT_EQ(h.findAll(QStringLiteral("editorAttachmentRow")).size(), 2);

    // A comment editor opened with the comment box's text keeps it.
    const qint64 pid = fake::addForumPost(*server, fid, bob, QStringLiteral("t"), QStringLiteral("c"));
    // A comment's draft id joins forum and post: forum 3 and post 12 give "3/12".
    const QString commentId = forumId() + u'/' + QString::number(pid);
    putDraft(DraftStore::kForumCommentScope, commentId, {{"content", "older text"}});
    // The post editor has to be gone before the comment editor opens, since commentEditor() waits
    // for a single editor state.
    appRouter->pop();
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    appRouter->push(QStringLiteral("/forum-editor/") + forumId(),
                    QVariantMap{{"isComment", true}, {"postId", pid}, {"initialText", "typed in the box"}});
    ForumPostEditorState *comment = commentEditor();
    ASSERT_NE(comment, nullptr);
    answerAlert(QStringLiteral("An unpublished draft was found"), 1);
    // Text handed over as initialText counts as typed text, so choosing Restore does not replace
    // it with "older text".
    EXPECT_EQ(comment->content(), QStringLiteral("typed in the box"));
    EXPECT_TRUE(comment->attachments().isEmpty());
}

TEST_F(ForumPostEditorTest, ThePromptsAnswersDecideWhatHappensToTheDraft)
{
    signIn();
    struct Row {
        const char *name;
        QJsonObject stored;
        int press; // -1: nothing is asked; -2: the prompt is closed without a choice
        // Whether the draft must still be stored once the editor has closed.
        bool kept;
    };
    // Blanks, line breaks and an empty attachment list together count as no draft: the editor
    // deletes it without asking. A title of one letter is enough for the prompt to appear.
    const Row rows[] = {
        {"white space only", {{"title", "  "}, {"content", "\n\t"}, {"attachments", QJsonArray()}}, -1, false},
        {"discard draft", {{"title", "x"}, {"content", ""}}, 0, false},
        {"closed without a choice", {{"title", "x"}, {"content", ""}}, -2, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        putDraft(DraftStore::kForumPostScope, forumId(), row.stored);
        ForumPostEditorState *editor = openEditor();
        ASSERT_NE(editor, nullptr);
        if (row.press == -1) {
            // Waits for the deletion before looking for the prompt. Right after opening, the
            // absence of a prompt would prove nothing, as the draft might not have been read yet.
            ASSERT_TRUE(waitUntil([&] { return !draftOf(DraftStore::kForumPostScope, forumId()); }));
            EXPECT_EQ(h.findVisible(QStringLiteral("alertTitle")), nullptr);
        } else if (row.press == -2) {
            // Looks up the prompt before the click, so that the click meets an open card and not
            // the bare page.
            visible(QStringLiteral("alertTitle"));
            QTest::mouseClick(&h.view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 790)); // beside the card
            ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("alertTitle")) == nullptr; }));
        } else {
            answerAlert(QStringLiteral("An unpublished draft was found"), row.press);
        }
        // Leaving untouched writes nothing over what the prompt decided.
        appRouter->pop();
        ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
        // Well past the 400 ms autosave pause, so a save still pending from the closed editor
        // would have run by now and shown up in the next check.
        advance(1000);
        EXPECT_EQ(draftOf(DraftStore::kForumPostScope, forumId()).has_value(), row.kept);
        // The page is unloaded before the router it was opened through is destroyed; the next row
        // then builds both afresh.
        h.view().setSource(QUrl());
        appRouter.reset();
        // Clears whatever the row left behind, so rows can be added or reordered without one
        // seeing another's draft.
        ASSERT_TRUE(awaitVoid(DraftStore::instance().deleteDraft(DraftStore::kForumPostScope, forumId())));
    }
}

TEST_F(ForumPostEditorTest, PickedFilesOverTheLimitAreRefusedAndTheRestGoInEditorOrder)
{
    signIn();
    // 1,048,576 bytes is the "1 MB" of the message below. big.bin with 2,000,000 bytes is over it,
    // while the two small files are far under it.
    setUploadLimit(1'048'576);
    ForumPostEditorState *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    selector->chosen = QStringList{makeFile(QStringLiteral("big.bin"), 2'000'000),
                                   makeFile(QStringLiteral("a.txt"), 10), makeFile(QStringLiteral("b.txt"), 20)};
    h.click(visible(QStringLiteral("tool_attachFile")));
    // Both conditions are needed: the hashes read below have to be those of finished uploads, not
    // of rows still in progress.
    ASSERT_TRUE(waitUntil([&] { return editor->attachments().size() == 2 && !editor->uploading(); }, 20'000));
    EXPECT_EQ(editor->attachments()[0].fileName, QStringLiteral("a.txt"));
    EXPECT_EQ(editor->attachments()[1].fileName, QStringLiteral("b.txt"));
    EXPECT_EQ(snackbar(), QStringLiteral("File too large, max 1 MB"));
    // Copied before publishing, because the editor closes on publish and its pointer must not be
    // used afterwards.
    const QStringList hashes{editor->attachments()[0].fileHash, editor->attachments()[1].fileHash};
    h.typeText(contentArea(), QStringLiteral("two files"));
    QSignalSpy finished(&ForumPublisher::instance(), &ForumPublisher::finished);
    h.click(visible(QStringLiteral("publishButton")));
    // Waits for the publisher to report its result, so the request is certain to be recorded when
    // its body is read.
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 15'000));
    const Json sent = lastBody(QStringLiteral("/forum/send_post"));
    ASSERT_TRUE(sent["attachments"].is_array());
    ASSERT_EQ(sent["attachments"].size(), 2u);
    // The request carries bare hash strings in the order of the editor's list, not objects with
    // names and sizes.
    EXPECT_EQ(QString::fromStdString(sent["attachments"][0].get<std::string>()), hashes[0]);
    EXPECT_EQ(QString::fromStdString(sent["attachments"][1].get<std::string>()), hashes[1]);
    // The server took the names of the uploaded files.
    const auto page = awaitTask(api::getPostList(selectedBaseUrl(), fid, 20));
    ASSERT_TRUE(page && page->posts.size() == 1);
    ASSERT_EQ(page->posts[0].attachments.size(), 2);
    EXPECT_EQ(page->posts[0].attachments[0].fileName, QStringLiteral("a.txt"));
    EXPECT_EQ(page->posts[0].attachments[1].fileName, QStringLiteral("b.txt"));
}

TEST_F(ForumPostEditorTest, CtrlVPastesTextAtTheSelectionAndUploadsFilesOfPostsOnly)
{
    signIn();
    ForumPostEditorState *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    h.typeText(contentArea(), QStringLiteral("ab"));
    // Puts the caret between "a" and "b". Pasting "XY" there gives "aXYb" and moves the caret from
    // 1 to 3, just behind the pasted text.
    h.keyClick(Qt::Key_Left);
    ASSERT_TRUE(clipboard().setText(QStringLiteral("XY")));
    h.keyClick(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return editor->content() == QStringLiteral("aXYb"); }));
    EXPECT_EQ(contentArea()->property("cursorPosition").toInt(), 3);
    // With everything selected the paste replaces instead of inserting: "aXYb" becomes "XY".
    h.keyClick(Qt::Key_A, Qt::ControlModifier);
    h.keyClick(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return editor->content() == QStringLiteral("XY"); }));

    // A local file on the clipboard becomes an attachment; its path must not end up in the text,
    // which is checked below.
    ASSERT_TRUE(clipboard().setUrls({QUrl::fromLocalFile(makeFile(QStringLiteral("pasted.txt"), 5))}));
    h.keyClick(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return editor->attachments().size() == 1 && !editor->uploading(); }, 20'000));
    EXPECT_EQ(editor->attachments()[0].fileName, QStringLiteral("pasted.txt"));
    EXPECT_EQ(editor->content(), QStringLiteral("XY"));

    // A comment carries no files: a pasted file is not uploaded, pasted text still goes in.
    const qint64 pid = fake::addForumPost(*server, fid, bob, QStringLiteral("t"), QStringLiteral("c"));
    appRouter->pop();
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    appRouter->push(QStringLiteral("/forum-editor/") + forumId(), QVariantMap{{"isComment", true}, {"postId", pid}});
    ForumPostEditorState *comment = commentEditor();
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("tool_attachFile")), nullptr);
    // The file pasted into the post is already counted here, so the later check compares with this
    // number and not with zero.
    const qsizetype uploadsBefore = fake::FileUploads::of(*server).completed.size();
    QQuickItem *area = nullptr;
    // The lookup by name may also return areas that are not shown, so the visible one is picked
    // before it is given the focus.
    for (QQuickItem *a : h.findAll(QStringLiteral("composerTextArea")))
        if (a->isVisible())
            area = a;
    ASSERT_NE(area, nullptr);
    area->forceActiveFocus();
    // The clipboard still holds the file at this point. The text pasted next shows that the keys
    // do reach the comment, and content of exactly "words" shows that the file added nothing to
    // it.
    h.keyClick(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(clipboard().setText(QStringLiteral("words")));
    h.keyClick(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return comment->content() == QStringLiteral("words"); }));
    advance(500);
    EXPECT_EQ(fake::FileUploads::of(*server).completed.size(), uploadsBefore);
    EXPECT_TRUE(comment->attachments().isEmpty());
}

TEST_F(ForumPostEditorTest, PublishLeavesAtOnceAndTheServersAnswerSettlesTheDraft)
{
    signIn();
    ForumPostEditorState *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // The blanks around both texts tell the two paths apart: the autosave keeps them as typed,
    // while the request carries "Hello" and "body".
    h.typeText(visible(QStringLiteral("editorTitleField")), QStringLiteral("  Hello "));
    h.typeText(contentArea(), QStringLiteral(" body \n"));
    advance(400);
    ASSERT_TRUE(waitUntil([&] { return postDraft().value("title").toString() == QStringLiteral("  Hello "); }));
    QSignalSpy finished(&ForumPublisher::instance(), &ForumPublisher::finished);
    QSignalSpy notices(&ForumPublisher::instance(), &ForumPublisher::notice);
    // A published post raises the version by one and a refused one leaves it, so the same sum is
    // expected again at the end of the test.
    const qint64 versionBefore = ForumChangeNotifier::instance().version();
    h.click(visible(QStringLiteral("publishButton")));
    // Handed on and gone before the server has answered.
    EXPECT_TRUE(ForumPublisher::instance().isPublishing(DraftStore::kForumPostScope, forumId()));
    EXPECT_EQ(finished.size(), 0);
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 15'000));
    // The third argument of finished tells whether the server accepted the post.
    EXPECT_TRUE(finished[0][2].toBool());
    EXPECT_EQ(notices.last()[0].toString(), QStringLiteral("Post published successfully"));
    EXPECT_EQ(draftOf(DraftStore::kForumPostScope, forumId()), std::nullopt);
    EXPECT_EQ(ForumChangeNotifier::instance().version(), versionBefore + 1);
    const Json sent = lastBody(QStringLiteral("/forum/send_post"));
    EXPECT_EQ(sent["title"], "Hello");
    EXPECT_EQ(sent["content"], "body");

    // The server refuses (alice left the forum): the trimmed values come back as the draft.
    fake::setForumRole(*server, fid, uid, -1);
    // Unloads the first page, so that the next lookup can only find the second editor.
    h.view().setSource(QUrl());
    ForumPostEditorState *second = openEditor();
    ASSERT_NE(second, nullptr);
    h.typeText(contentArea(), QStringLiteral("  only content  "));
    h.click(visible(QStringLiteral("publishButton")));
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }, 15'000));
    EXPECT_FALSE(finished[1][2].toBool());
    EXPECT_EQ(notices.last()[0].toString(), QStringLiteral("Failed to publish post"));
    // The field held blanks around the text and the draft has none, so this is the text that was
    // handed to the publisher and not an autosave of the field.
    EXPECT_EQ(postDraft(), (QJsonObject{{"title", ""}, {"content", "only content"}, {"attachments", QJsonArray()}}));
    EXPECT_EQ(ForumChangeNotifier::instance().version(), versionBefore + 1);
}

TEST_F(ForumPostEditorTest, ASecondPressSendsNothingMoreAndBadInputSendsNothingAtAll)
{
    signIn();
    // Used without a page, so submit() can be called twice in a row with no event loop turn
    // between the calls.
    ForumPostEditorState editor;
    editor.setArgs({{"forumId", forumId()}});
    EXPECT_EQ(editor.submit(), ForumPostEditorState::Stay); // no title and no content
    EXPECT_EQ(editor.titleError(), QStringLiteral("Please enter a title"));
    editor.setContent(QStringLiteral("once"));
    // Content alone is enough; the title may stay empty.
    EXPECT_EQ(editor.submit(), ForumPostEditorState::Published);
    EXPECT_EQ(editor.submit(), ForumPostEditorState::Stay);
    // The count is taken only when the publication has ended, so that a request sent by the second
    // press would be included.
    ASSERT_TRUE(waitUntil(
        [&] { return !ForumPublisher::instance().isPublishing(DraftStore::kForumPostScope, forumId()); }, 15'000));
    EXPECT_EQ(server->requestsTo(QStringLiteral("/forum/send_post")).size(), 1);

    ForumPostEditorState comment;
    comment.setArgs({{"forumId", forumId()}, {"isComment", true}, {"postId", "5"}});
    // White space counts as empty. A comment has no title to mark, so the message goes to the
    // snackbar.
    comment.setContent(QStringLiteral("   "));
    EXPECT_EQ(comment.submit(), ForumPostEditorState::Stay);
    EXPECT_EQ(snackbar(), QStringLiteral("Please enter content"));

    // Ids that are not decimal integers, or no one signed in: false, nothing sent.
    struct Row {
        QString forumId;
        bool isComment;
        QString postId;
    };
    // The first five rows fail on the forum id, the last three on the post id, as their forum id 7
    // is valid. A looser parser would let some through: 0x1F is 31 when the base is detected, and
    // 9e2 is 900 when read as a double.
    const Row rows[] = {{"abc", false, ""}, {"1.5", false, ""}, {"", false, ""}, {"0x1F", false, ""},
                        {" 7", false, ""},  {"7", true, "x"},   {"7", true, ""}, {"7", true, "9e2"}};
    for (const Row &row : rows) {
        EXPECT_FALSE(ForumPublisher::instance().publish(
            ForumPublication{row.forumId, row.isComment, row.postId, QStringLiteral("t"), QStringLiteral("c"), {}}))
            << row.forumId.toStdString() << " / " << row.postId.toStdString();
    }
    // The ids of the next call are valid, so only the missing session can make it return false.
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 10'000));
    EXPECT_FALSE(ForumPublisher::instance().publish(ForumPublication{forumId(), false, {}, "t", "c", {}}));
    // Still the single request of the first editor; the refused calls added none.
    EXPECT_EQ(server->requestsTo(QStringLiteral("/forum/send_post")).size(), 1);
    EXPECT_EQ(server->requestsTo(QStringLiteral("/forum/comment")).size(), 0);
}

TEST_F(ForumPostEditorTest, ClosingAWrittenEditorAsksAndKeepsTheTextAsADraft)
{
    signIn();
    ForumPostEditorState *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    h.typeText(contentArea(), QStringLiteral("half a thought"));
    h.click(visible(QStringLiteral("editorCloseButton")));
    answerAlert(QStringLiteral("Discard this post?"), 0); // Keep editing
    // A small step, so that a close started by mistake would show. It stays far below the 400 ms
    // pause, so the draft found at the end comes from closing and not from the autosave timer.
    advance(10);
    EXPECT_TRUE(editorOpen());
    h.click(visible(QStringLiteral("editorCloseButton")));
    answerAlert(QStringLiteral("Discard this post?"), 1); // Discard
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    ASSERT_TRUE(waitUntil([&] { return postDraft().value("content").toString() == QStringLiteral("half a thought"); }));
    // Opened again, the text is offered back.
    ASSERT_NE(openEditor(), nullptr);
    // Without a title, the preview falls back to the content.
    EXPECT_EQ(textOf(QStringLiteral("alertPlainMessage")), QStringLiteral("half a thought"));
}
