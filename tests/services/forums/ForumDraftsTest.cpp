// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/DraftStore.h"

#include "AwaitTask.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/SettingsStore.h"

#include <QJsonArray>

using namespace pm;
using pm::test::awaitTask;
using pm::test::awaitVoid;

namespace {

// Checks how DraftStore lays out forum drafts in the preferences and how it reads them back. Setup
// loads the settings and attaches the store to one server address and uid, which become part of
// each stored key. One test compares the raw stored values through the preferences channel; the
// other saves drafts of several scopes and reads them through listForumDrafts.
class ForumDraftsTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        DraftStore::instance().attach(SessionContext{QStringLiteral("https://pm.example"), 7, {}});
    }
    static platform::PreferencesChannel &prefs()
    {
        return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }
};

} // namespace

TEST_F(ForumDraftsTest, TheStoredKeysFollowTheForumFormat)
{
    const QJsonObject post{{"title", "T"}, {"content", "C"}, {"attachments", QJsonArray()}};
    ASSERT_TRUE(
        awaitVoid(DraftStore::instance().saveDraft(DraftStore::kForumCommentScope, QStringLiteral("3/9"), post)));
    // base64url("https://pm.example:7") and base64url("3/9"), padding kept.
    const QString key = QStringLiteral("pellmar_draft_aHR0cHM6Ly9wbS5leGFtcGxlOjc=_forum_comment_My85");
    // QJsonObject keeps its keys sorted, so the stored text starts with attachments although the
    // draft above starts with title.
    EXPECT_EQ(prefs().value(key).toString(), QStringLiteral(R"({"attachments":[],"content":"C","title":"T"})"));
    // The time of saving lies under a key with the same ending but another prefix. The comparison
    // is exact, so it needs a clock that stands still between the save and this line.
    EXPECT_EQ(prefs().value(QStringLiteral("pellmar_draftmeta_aHR0cHM6Ly9wbS5leGFtcGxlOjc=_forum_comment_My85")),
              QVariant::fromValue<qint64>(clock().nowMs()));
    // All empty: the draft and its time go.
    ASSERT_TRUE(awaitVoid(DraftStore::instance().saveDraft(
        DraftStore::kForumCommentScope, QStringLiteral("3/9"),
        {{"title", ""}, {"content", ""}, {"attachments", QJsonArray()}, {"x", QJsonValue::Null}})));
    // Asks for the key and not its value, which tells a removed draft from one stored as empty
    // text. The extra null field did not count as content.
    EXPECT_FALSE(prefs().keys().contains(key));
}

TEST_F(ForumDraftsTest, ListedDraftsReadTheirTitleContentAndAttachments)
{
    // The text has blanks and line breaks around it that must be gone when read back. Of the three
    // attachments the plain string is dropped, leaving two, and the last has nothing but a hash.
    const QJsonObject values{{"title", "  Hello "},
                             {"content", "\n body \n"},
                             {"attachments",
                              QJsonArray{QJsonObject{{"hash", "h1"}, {"file_name", "a.png"}, {"size", 3}}, "not a map",
                                         QJsonObject{{"hash", "h2"}}}}};
    ASSERT_TRUE(awaitVoid(DraftStore::instance().saveDraft(DraftStore::kForumPostScope, QStringLiteral("4"), values)));
    // Fields of the wrong type: the number 5 as title reads as an empty title, and text as
    // attachments reads as an empty list.
    ASSERT_TRUE(awaitVoid(DraftStore::instance().saveDraft(DraftStore::kForumCreateScope, QStringLiteral("new"),
                                                           {{"name", "N"}, {"title", 5}, {"attachments", "x"}})));
    // A chat draft in the same store must stay out of the forum list: three are saved, two come
    // back.
    ASSERT_TRUE(
        awaitVoid(DraftStore::instance().saveDraft(DraftStore::kChatScope, QStringLiteral("U5"), {{"text", "t"}})));
    const QList<SavedDraft> drafts = awaitTask(DraftStore::instance().listForumDrafts()).value();
    ASSERT_EQ(drafts.size(), 2);
    // No order is assumed for the list; the kind tells which of the two entries is the post.
    const SavedDraft &post = drafts[0].kind == DraftStore::kForumPostScope ? drafts[0] : drafts[1];
    const SavedDraft &create = drafts[0].kind == DraftStore::kForumPostScope ? drafts[1] : drafts[0];
    EXPECT_EQ(post.title(), QStringLiteral("Hello"));
    EXPECT_EQ(post.content(), QStringLiteral("body"));
    ASSERT_EQ(post.attachments().size(), 2);
    EXPECT_EQ(post.attachments()[0].fileName, QStringLiteral("a.png"));
    EXPECT_EQ(post.attachments()[0].fileSize, 3);
    EXPECT_EQ(post.attachments()[1].fileHash, QStringLiteral("h2"));
    EXPECT_EQ(create.key, QStringLiteral("new"));
    EXPECT_EQ(create.title(), QString());
    EXPECT_TRUE(create.attachments().isEmpty());
}
