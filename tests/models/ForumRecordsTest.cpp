// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/ForumRecords.h"
#include "core/Json.h"

#include "ModelTestUtil.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace pm;
using pm::test::J;

namespace {

// Checks how forum records are read from JSON objects and positional rows, and how posts and
// forums are written back. Fixtures are JSON text parsed by J, and the readers return an optional,
// so a case either dereferences the record or compares it with std::nullopt to show the input was
// rejected. Times arrive as seconds or date-time text and are expected as epoch milliseconds,
// which the helper here computes from ISO text for the table of time cases.
qint64 isoMs(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

} // namespace

TEST(ForumPostRecord, KeyAliasesReadAsThePrimaryKeys)
{
    const auto primary = ForumPost::fromJson(J(R"({"id": 5, "forum_id": 2, "author_uid": 9, "title": "t",
                                                    "content": "c", "created_at": 10})"));
    // The third object carries both key styles: a non-null id of 5 beats pid 6, while null
    // forum_id and created_at fall through to fid and send_time.
    for (const char *aliases :
         {R"({"pid": 5, "fid": 2, "creater": 9, "title": "t", "content": "c", "send_time": 10})",
          R"({"pid": 5, "fid": 2, "sender_uid": 9, "title": "t", "content": "c", "created_at": 10})",
          R"({"id": 5, "pid": 6, "forum_id": null, "fid": 2, "uid": 9, "title": "t",
                                    "content": "c", "created_at": null, "send_time": 10})"}) {
        SCOPED_TRACE(aliases);
        const auto post = ForumPost::fromJson(J(aliases));
        ASSERT_TRUE(post);
        EXPECT_EQ(*post, *primary);
    }
    // Numeric ids become text. These values are checked apart from the loop, which only shows that
    // the spellings agree with each other.
    EXPECT_EQ(primary->id, QStringLiteral("5"));
    EXPECT_EQ(primary->forumId, QStringLiteral("2"));
    EXPECT_EQ(primary->authorUid, QStringLiteral("9"));
    EXPECT_EQ(ForumPost::fromJson(J("[1]")), std::nullopt);
}

TEST(ForumPostRecord, TimesReadAsSecondsOrDateTimeText)
{
    // Numbers are seconds, scaled by 1000: 0.25 gives 250. When updated_at is absent, null or
    // unreadable it takes the created time, so 3 with "soon" gives 3000 twice. Unreadable text and
    // 1e300, whose milliseconds do not fit a qint64, give 0 without rejecting the post.
    const struct {
        const char *json;
        qint64 created;
        qint64 updated;
    } cases[] = {
        {R"({"created_at": 0.25})", 250, 250},
        {R"({"created_at": 1700000000.5})", 1'700'000'000'500, 1'700'000'000'500},
        {R"({"created_at": "2026-03-04T05:06:07.008Z"})", isoMs("2026-03-04T05:06:07.008Z"),
         isoMs("2026-03-04T05:06:07.008Z")},
        {R"({"created_at": "yesterday"})", 0, 0},
        {R"({"created_at": "12.5"})", 0, 0}, // text is a date-time or nothing
        {R"({})", 0, 0},
        {R"({"created_at": 3, "updated_at": null})", 3000, 3000},
        {R"({"created_at": 3, "updated_at": "soon"})", 3000, 3000},
        {R"({"created_at": 3, "updated_at": "2026-03-04T05:06:07Z"})", 3000, isoMs("2026-03-04T05:06:07Z")},
        {R"({"created_at": 1e300})", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto post = ForumPost::fromJson(J(c.json));
        ASSERT_TRUE(post);
        EXPECT_EQ(post->createdAt, c.created);
        EXPECT_EQ(post->updatedAt, c.updated);
    }
}

TEST(ForumPostRecord, RowsOfSixOrSevenCellsAndAttachments)
{
    // Cells run forum id, post id, title, author uid, content, time. A null title reads as empty,
    // and unlike created_at in an object, the time cell accepts numeric text: "100.5" gives
    // 100500.
    const auto six = ForumPost::fromRow(J(R"([2, 7, null, 9, "body", "100.5"])"), QStringLiteral("2"));
    ASSERT_TRUE(six);
    EXPECT_EQ(six->id, QStringLiteral("7"));
    EXPECT_EQ(six->title, QString());
    EXPECT_EQ(six->content, QStringLiteral("body"));
    EXPECT_EQ(six->createdAt, 100'500);
    EXPECT_TRUE(six->attachments.isEmpty());
    EXPECT_FALSE(six->isPinned);

    const auto seven = ForumPost::fromRow(
        J(R"([2, 7, "t", 9, "b", 1, [{"hash": "h1", "file_name": "a.png", "size": 3}, {"hash": ""}, "x",
                                     {"file_hash": "h2"}]])"),
        QStringLiteral("2"));
    ASSERT_TRUE(seven);
    // Four entries go in and two come out: the one with an empty hash and the bare string are
    // dropped, and the order of the rest is kept.
    ASSERT_EQ(seven->attachments.size(), 2);
    EXPECT_EQ(seven->attachments[0].fileName, QStringLiteral("a.png"));
    EXPECT_EQ(seven->attachments[0].fileSize, 3);
    EXPECT_EQ(seven->attachments[1].fileHash, QStringLiteral("h2"));
    EXPECT_TRUE(parseForumAttachments(J(R"({"hash": "h"})")).isEmpty());
    // Five cells are too few, so the row is rejected instead of being padded with defaults.
    EXPECT_EQ(ForumPost::fromRow(J("[2, 7, 8, 9, 10]"), QStringLiteral("2")), std::nullopt);
}

TEST(ForumPostRecord, WritesWhatItReadsBack)
{
    const auto post = ForumPost::fromJson(J(R"({"id": "5", "forum_id": "2", "author_uid": "9", "title": "t",
        "content": "c", "is_pinned": true, "created_at": 12.5, "attachments": [{"hash": "h", "file_name": "n.txt",
        "size": 4, "mime_type": "text/plain"}], "comment_count": 3.9,
        "last_comment": {"uid": 4, "content": "hi", "time_stamp": "100"}})"));
    ASSERT_TRUE(post);
    // Fractions are cut, not rounded: 3.9 gives 3.
    EXPECT_EQ(post->commentCount, 3);
    EXPECT_EQ(post->lastCommentUid, QStringLiteral("4"));
    const Json written = post->toJson();
    // Joining the keys in iteration order pins their sequence as well as their names, so
    // reordering the writes in toJson fails here.
    QStringList keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys.join(u','),
              QStringLiteral("id,forum_id,author_uid,title,content,is_pinned,created_at,updated_at,"
                             "attachments,comment_count,last_comment"));
    // Both sides are optionals, so a failed read would compare unequal instead of being
    // dereferenced.
    EXPECT_EQ(ForumPost::fromJson(written), post);
    // A last_comment of the wrong shape is ignored and the post itself survives.
    EXPECT_TRUE(ForumPost::fromJson(J(R"({"last_comment": [1]})"))->lastCommentContent == std::nullopt);
    EXPECT_TRUE(ForumPost{}.toJson()["last_comment"].is_null());
    EXPECT_TRUE(post->copyAsPinned().isPinned);
}

TEST(ForumRecords, ForumsMembersCommentsAndMemberships)
{
    // Cells run id, name, creator uid, creation time, description. The sixth cell is ignored, and
    // the update time equals the creation time.
    const auto forum = Forum::fromRow(J(R"([3, "Cats", 9, 10, null, "extra"])"), QStringLiteral("https://s"));
    ASSERT_TRUE(forum);
    EXPECT_EQ(forum->id, QStringLiteral("3"));
    EXPECT_EQ(forum->createdByUid, QStringLiteral("9"));
    EXPECT_EQ(forum->description, QString());
    EXPECT_EQ(forum->createdAt, 10'000);
    EXPECT_EQ(forum->updatedAt, 10'000);
    EXPECT_EQ(forum->avatarUrl, QStringLiteral("https://s/avatar/get_avatar/forum/3"));
    // Only the start is compared, up to the key created_at, so the written form of the times is
    // not pinned here.
    EXPECT_TRUE(
        json::dumpString(forum->toJson())
            .startsWith(QStringLiteral(
                R"({"id":"3","name":"Cats","description":"","is_public":true,"is_community":true,"created_by_uid":"9","created_at":)")));
    // Four cells are too few, and a numeric name rejects the row too.
    EXPECT_EQ(Forum::fromRow(J(R"([3, "Cats", 9, 10])"), {}), std::nullopt);
    EXPECT_EQ(Forum::fromRow(J(R"([3, 4, 9, 10, ""])"), {}), std::nullopt);

    const auto member = ForumMember::fromRow(J(R"([3, 9, 50.7, 20])"));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->role, 50);
    EXPECT_EQ(member->joinedAt, 20'000);
    EXPECT_EQ(ForumMember::fromRow(J(R"([3, 9, "admin", 20])")), std::nullopt);

    // The time of a comment comes from the entry's key, "200.5" giving 200500, while the array
    // holds author and content. An unreadable key such as "x" only zeroes the time; a non-text
    // content rejects the comment.
    const auto comment = ForumComment::fromEntry(QStringLiteral("200.5"), J(R"([7, "b"])"), QStringLiteral("8"));
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->authorUid, QStringLiteral("7"));
    EXPECT_EQ(comment->createdAt, 200'500);
    EXPECT_EQ(ForumComment::fromEntry(QStringLiteral("1"), J(R"([7, 8])"), {}), std::nullopt);
    EXPECT_EQ(ForumComment::fromEntry(QStringLiteral("x"), J(R"([7, "c"])"), {})->createdAt, 0);

    // The first cell is cut from 4.9 to 4, and 100 passes through without scaling. Numeric text is
    // not accepted here.
    EXPECT_EQ(ForumMembership::fromRow(J("[4.9, 100]")), (ForumMembership{4, 100}));
    EXPECT_EQ(ForumMembership::fromRow(J(R"(["4", 100])")), std::nullopt);

    const auto named = ForumMentionCandidate::fromJson(J(R"({"uid": 5.5, "username": "eve"})"),
                                                       QStringLiteral("https://s"));
    EXPECT_EQ(named, (ForumMentionCandidate{"5", "eve", "https://s/avatar/get_avatar/user/5"}));
    EXPECT_EQ(ForumMentionCandidate::fromJson(J(R"({"uid": 6})"), {})->name, QStringLiteral("User 6"));

    // An absent type reads as "create". The queue number comes from the first argument, and text
    // that is no number, like "q", gives 0 with the record still returned.
    const auto request = ForumReviewRequest::fromJson(QStringLiteral("12"), J(R"({"creater": 4, "forumname": "F"})"));
    EXPECT_EQ(request, (ForumReviewRequest{12, "4", "F", "", "create"}));
    EXPECT_EQ(ForumReviewRequest::fromJson(QStringLiteral("q"), J(R"({"type": "edit"})"))->queueNumber, 0);
}
