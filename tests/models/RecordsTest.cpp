// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/JsonType.h"
#include "models/ChatEnums.h"
#include "models/FileAttachmentInfo.h"
#include "models/MessageParts.h"
#include "models/RoomRecords.h"
#include "models/UserProfile.h"

#include "ModelTestUtil.h"

#include <gtest/gtest.h>

using namespace pm;
using pm::test::J;

// Checks the value records outside the forum and list code: enum names, file attachments,
// forwarded bundles, previews, profiles, room records and room keys. Most cases parse a small
// fixture with J, inspect the fields, and often write the record and read it back to show nothing
// is lost. The records differ in strictness: attachments turn odd values into text or leave them
// unset, whereas profiles, receipts, pins and room entries reject the whole object when a member
// has the wrong type. Tables of malformed fixtures pin those rejections.
TEST(Enumerations, TextFormsNamesAndIndexes)
{
    EXPECT_EQ(textForm(MessageType::mergedForward), QStringLiteral("MessageType.mergedForward"));
    EXPECT_EQ(memberName(MessageType::mergedForward), QStringLiteral("mergedForward"));
    EXPECT_EQ(memberIndex(MessageType::mergedForward), 5);
    EXPECT_EQ(textForm(MessageStatus::sent), QStringLiteral("MessageStatus.sent"));
    // The text form is the type name, a dot and the member name, and for this type the name starts
    // with an underscore that has to be kept.
    EXPECT_EQ(textForm(CandidateConnectionResult::authenticationFailed),
              QStringLiteral("_CandidateConnectionResult.authenticationFailed"));
    EXPECT_EQ(textForm(ChatWsState::authenticated), QStringLiteral("ChatWsState.authenticated"));
    // These conversions return a plain member and not an optional, so the results for 4 and 6 pin
    // what callers get for those indexes.
    EXPECT_EQ(messageStatusFromIndex(2), MessageStatus::delivered);
    EXPECT_EQ(messageStatusFromIndex(4), MessageStatus::sent);
    EXPECT_EQ(messageTypeFromIndex(6), MessageType::text);
    EXPECT_EQ(messageTypeFromName(QStringLiteral("audio")), MessageType::audio);
    EXPECT_EQ(chatTypeForRoomKey(QStringLiteral("G3")), ChatType::group);
    EXPECT_EQ(chatTypeForRoomKey(QStringLiteral("U3")), ChatType::direct);
}

TEST(FileAttachment, NameAndMimeRules)
{
    struct Case {
        const char *json;
        const char *name;
        std::optional<QString> mime;
    };
    // An explicit mime type wins over file_type, and file_type is matched without regard to case.
    // application/octet-stream counts as no information: "a.pdf" then gives application/pdf from
    // its extension, and "README" gives nothing. Without a usable name the hash becomes the name.
    // An empty file_name ends the search, so "n.mp3" under name is not used and the result is
    // "9f8e" with no type.
    const Case cases[] = {
        {R"({"hash":"abc123"})", "abc123", std::nullopt},
        {R"({"file_hash":"h","file_type":"TGS"})", "h", QStringLiteral("image/webp")},
        {R"({"hash":"h","file_type":"pdf","mime_type":"application/x-thing"})", "h",
         QStringLiteral("application/x-thing")},
        {R"({"hash":"h","file_type":"pdf","name":"doc.PDF"})", "doc.PDF", QStringLiteral("application/pdf")},
        {R"({"hash":"h","mime_type":"application/octet-stream","file_name":"a.pdf"})", "a.pdf",
         QStringLiteral("application/pdf")},
        {R"({"hash":"h","mime_type":"application/octet-stream","file_name":"README"})", "README", std::nullopt},
        {R"({"hash":"h","content_type":"image/gif","filename":"x"})", "x", QStringLiteral("image/gif")},
        {R"({"hash":"9f8e","file_name":"","name":"n.mp3"})", "9f8e", std::nullopt}, // an empty name is no name
        {R"({"hash":"h","file_name":"song.mp3"})", "song.mp3", QStringLiteral("audio/mpeg")},
        {R"({"hash":"h","file_name":"Makefile"})", "Makefile", std::nullopt},
        {R"({"hash":12,"file_name":34,"mime_type":56})", "34", QStringLiteral("56")}, // never fails
    };
    for (const auto &c : cases) {
        const FileAttachmentInfo f = FileAttachmentInfo::fromJson(J(c.json));
        EXPECT_EQ(f.fileName, QString::fromUtf8(c.name)) << c.json;
        // Comparing optionals keeps an unset type distinct from an empty one.
        EXPECT_EQ(f.mimeType, c.mime) << c.json;
    }
    const FileAttachmentInfo readme = FileAttachmentInfo::fromJson(J(R"({"hash":"h","file_name":"README"})"));
    // With no type known and no extension to derive one from, the effective type equals an empty
    // string.
    EXPECT_EQ(readme.effectiveMimeType(), QString());
}

TEST(FileAttachment, NumbersAndThumbnails)
{
    // Numeric text is accepted for the size, 3.7 is cut to 3, and a width that is no number is
    // left unset without spoiling the rest. An empty thumb_url does not count as a thumbnail.
    const FileAttachmentInfo f = FileAttachmentInfo::fromJson(
        J(R"({"hash":"h","file_size":"2048","width":"w","height":3.7,"blurhash":"LK","thumb_url":""})"));
    EXPECT_EQ(f.fileHash, QStringLiteral("h"));
    EXPECT_EQ(f.fileSize, 2048);
    EXPECT_EQ(f.width, std::nullopt);
    EXPECT_EQ(f.height, 3);
    EXPECT_EQ(f.blurhash, QStringLiteral("LK"));
    EXPECT_FALSE(f.hasThumb);
    EXPECT_TRUE(FileAttachmentInfo::fromJson(J(R"({"thumb_url":"/t"})")).hasThumb);
    EXPECT_TRUE(FileAttachmentInfo::fromJson(J(R"({"has_thumb":true})")).hasThumb);
    // When both keys are present, size is preferred to file_size.
    EXPECT_EQ(FileAttachmentInfo::fromJson(J(R"({"size":5,"file_size":9})")).fileSize, 5);

    // copyWith changes just the named fields; the hash is carried over.
    const FileAttachmentInfo c = f.copyWith({.fileName = QStringLiteral("n.txt"), .hasThumb = true});
    EXPECT_EQ(c.fileName, QStringLiteral("n.txt"));
    EXPECT_TRUE(c.hasThumb);
    EXPECT_EQ(c.fileHash, f.fileHash);
}

TEST(FileAttachment, TextLikeFiles)
{
    // The record is filled directly instead of through fromJson, so no mime type is derived from
    // the name and isTextLike sees exactly what the case passes.
    auto info = [](const char *name, std::optional<QString> mime = std::nullopt) {
        FileAttachmentInfo f;
        f.fileName = QString::fromUtf8(name);
        f.mimeType = std::move(mime);
        return f;
    };
    EXPECT_TRUE(info("notes.TXT").isTextLike());
    EXPECT_TRUE(info("build.gradle").isTextLike());
    // A generic binary type does not override a known source extension, while a type starting with
    // "text/" is enough for a name with no extension.
    EXPECT_TRUE(info("main.cpp", QStringLiteral("application/octet-stream")).isTextLike());
    EXPECT_TRUE(info("blob", QStringLiteral("text/x-anything")).isTextLike());
    // Without an extension or a mime type there is nothing to go by, so the answer is no even for
    // a name that usually means text.
    EXPECT_FALSE(info("Makefile").isTextLike());
    EXPECT_FALSE(info("photo.png").isTextLike());
    EXPECT_FALSE(info("archive.tar.gz").isTextLike());
}

TEST(ForwardedBundle, ReadsBothKeyStylesAndRoundTrips)
{
    // The first message uses snake_case keys and the second camelCase, and both must land in the
    // same fields. Mids and the count may be numeric text.
    const auto server = MergedForwardBundle::fromJson(J(R"({"kind":"history_segment","source_room":{"id":"G5",
        "name":"Team","type":"group"},"message_count":"7","redirected_by":9,
        "messages":[{"mid":"1","sender_uid":2,"sender_name":"Ann","content":"a","send_time":1.5},
                    {"mid":3,"senderUid":4,"contentType":"file","fileHash":"h","fileName":"f.png"}]})"));
    ASSERT_TRUE(server);
    // The fixture has no version, so 2 is the default.
    EXPECT_EQ(server->version, 2);
    EXPECT_EQ(server->sourceRoomId, QStringLiteral("G5"));
    EXPECT_EQ(server->sourceRoomName, QStringLiteral("Team"));
    EXPECT_TRUE(server->sourceIsGroup);
    // The stated count is kept although just two messages are listed, since a bundle may announce
    // more than it holds.
    EXPECT_EQ(server->messageCount, 7);
    EXPECT_EQ(server->redirectedBy, 9);
    ASSERT_EQ(server->messages.size(), 2);
    EXPECT_EQ(server->messages[0].mid, 1);
    // Send times stay in seconds as a fraction; they are not turned into milliseconds here.
    EXPECT_EQ(server->messages[0].sendTime, 1.5);
    EXPECT_EQ(server->messages[1].senderUid, 4);
    EXPECT_EQ(server->messages[1].fileName, QStringLiteral("f.png"));

    const auto again = MergedForwardBundle::fromJson(server->toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *server);
    EXPECT_FALSE(again->toJson()["messages"][1].contains("sender_name")); // only when present

    // Without message_count the number of listed messages is used, here 1.
    const auto counted = MergedForwardBundle::fromJson(J(R"({"messages":[{"content":"x"}]})"));
    EXPECT_EQ(counted->messageCount, 1);
    EXPECT_FALSE(counted->sourceIsGroup);
    // A send_time given as text rejects the whole bundle, even though a mid given as text is
    // accepted.
    EXPECT_FALSE(MergedForwardBundle::fromJson(J(R"({"messages":[{"send_time":"1"}]})")));
}

TEST(ForwardedBundle, TryParseNeedsItems)
{
    // Broken JSON, a wrong outer type, an empty list and a list holding just a number all end the
    // same way, so a caller has one failure to handle.
    for (const char *text : {"", "[]", "{}", R"({"messages":[]})", "{not json", R"({"messages":[3]})"})
        EXPECT_FALSE(MergedForwardBundle::tryParse(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(MergedForwardBundle::tryParse(QStringLiteral(R"({"messages":[{"content":"x"}]})")));
}

TEST(Preview, LocalFormRoundTripsAndServerFormFallsBack)
{
    MessagePreview p;
    // This is 2^53 + 1, the first whole number a double cannot hold. Reading or writing it through
    // a double would give ...992 and fail the round trip.
    p.mid = 9007199254740993LL;
    p.senderUid = 4;
    p.senderName = QStringLiteral("Bob");
    p.content = QStringLiteral("hi");
    p.fileName = QStringLiteral("f");
    p.isDeleted = true;
    EXPECT_EQ(MessagePreview::fromJson(p.toJson()), p);
    // Pins the number of written members, so a key added to or dropped from toJson shows up here.
    EXPECT_EQ(p.toJson().size(), 9u);

    // The object has no mid, so the second argument, 11, supplies it. Here uid, username, text and
    // type stand for the sender and content fields, and not_found sets the missing flag, not the
    // deleted one.
    const MessagePreview s = MessagePreview::fromServerJson(
        J(R"({"uid":"3","username":"Ann","text":"t","type":"file","file_hash":"h","file_name":"n","not_found":true})"),
        11);
    EXPECT_EQ(s.mid, 11);
    EXPECT_EQ(s.senderUid, 3);
    EXPECT_EQ(s.senderName, QStringLiteral("Ann"));
    EXPECT_EQ(s.content, QStringLiteral("t"));
    EXPECT_EQ(s.contentType, QStringLiteral("file"));
    EXPECT_TRUE(s.isMissing);
    EXPECT_FALSE(s.isDeleted);
    EXPECT_EQ(s.withSenderName(QStringLiteral("Zed")).senderName, QStringLiteral("Zed"));
    EXPECT_EQ(s.withSenderName(QStringLiteral("Zed")).content, s.content);

    // With no value, neither an absent id nor -1 yields a preview.
    EXPECT_FALSE(MessagePreview::fromServerValue(nullptr, std::nullopt));
    EXPECT_FALSE(MessagePreview::fromServerValue(nullptr, -1));
    const Json text = "x";
    // A value that is present but no object still yields a placeholder for the given mid, and 0 is
    // accepted as one.
    EXPECT_EQ(MessagePreview::fromServerValue(&text, 0), MessagePreview::missingPlaceholder(0));
}

TEST(Profile, ReadsServerKeysAndDerivesRoleAndAvatar)
{
    // The avatar address and its version come as arguments, not from this JSON. The uid and
    // creation time are numbers here and are kept as text.
    const auto p = UserProfile::fromJson(J(R"({"uid":42,"username":"Ann","stat":" Admin ","create_time":1700000000,
        "personal_sign":"hi","public_email":false})"),
                                         QStringLiteral("http://h/avatar/get_avatar/user/42"), 3);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->uid, QStringLiteral("42"));
    EXPECT_EQ(p->createTime, QStringLiteral("1700000000"));
    EXPECT_EQ(p->email, QString());
    EXPECT_FALSE(p->publicEmail);
    EXPECT_TRUE(p->showReadStatus);
    // The role is trimmed and lowercased when asked for; the stored stat keeps its spaces and
    // capital, as the written form below shows.
    EXPECT_EQ(p->effectiveRole(), QStringLiteral("admin"));
    EXPECT_TRUE(p->isAdminRole());
    EXPECT_EQ(p->avatarUrl(), QStringLiteral("http://h/avatar/get_avatar/user/42?v=3"));
    // An address with a query of its own gets the version as one more item.
    const auto sized = UserProfile::fromJson(J(R"({"username":"C"})"), QStringLiteral("http://h/a.png?s=64"), 2);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->avatarUrl(), QStringLiteral("http://h/a.png?s=64&v=2"));

    const auto bare = UserProfile::fromJson(J(R"({"username":"B","stat":""})"));
    ASSERT_TRUE(bare);
    // An absent uid or create_time becomes the literal text "null", not an empty string, so code
    // testing for emptiness will not notice it.
    EXPECT_EQ(bare->uid, QStringLiteral("null"));
    EXPECT_EQ(bare->createTime, QStringLiteral("null"));
    // An empty stat falls back to the ordinary role, which is not an admin role.
    EXPECT_EQ(bare->effectiveRole(), QStringLiteral("user"));
    EXPECT_FALSE(bare->isAdminRole());
    EXPECT_FALSE(bare->avatarUrl());

    const Json written = p->toJson();
    // The whole text is compared, so key order and defaults are part of the contract. The avatar
    // is written without its version.
    EXPECT_EQ(pm::test::dumped(written),
              R"({"uid":"42","username":"Ann","email":"","stat":" Admin ","create_time":"1700000000",)"
              R"("personal_sign":"hi","public_email":false,"show_read_status":true,"show_online_status":true,)"
              R"("avatar":"http://h/avatar/get_avatar/user/42"})");
    // Since the written form lacks the version, it has to be passed again for the two profiles to
    // compare equal.
    EXPECT_EQ(UserProfile::fromJson(written, p->avatar, 3), p);

    // Each object is wrong in one member, and that is enough to reject the profile; no default
    // replaces the bad value.
    for (const char *bad : {R"({"username":5})", R"({"stat":true})", R"({"public_email":"no"})"})
        EXPECT_FALSE(UserProfile::fromJson(J(bad))) << bad;
}

TEST(RoomMetaRecord, DefaultsAndRoundTrip)
{
    const auto empty = RoomMeta::fromJson(J("{}"));
    ASSERT_TRUE(empty);
    // An empty object reads as a default record, while writing that record still spells out its
    // four members.
    EXPECT_EQ(*empty, RoomMeta());
    EXPECT_EQ(pm::test::dumped(empty->toJson()), R"({"isPinned":false,"notifyLevel":0,"alias":"","description":""})");
    const RoomMeta m = empty->copyWith(QStringLiteral("Boss"), std::nullopt, true, 2);
    EXPECT_EQ(RoomMeta::fromJson(m.toJson()), m);
    // A fractional level is cut to 1, but the number 1 is not taken as a boolean for isPinned and
    // rejects the record.
    EXPECT_EQ(RoomMeta::fromJson(J(R"({"notifyLevel":1.9})"))->notifyLevel, 1);
    EXPECT_FALSE(RoomMeta::fromJson(J(R"({"isPinned":1})")));
}

TEST(ChatListItem, DefaultsAndTypes)
{
    // room_id is text while partner_uid is a number, and last_mid again exceeds what a double
    // holds exactly. The room type is absent and reads as direct.
    const auto e = ChatListEntry::fromJson(J(R"({"room_id":"7","partner_uid":7,"username":"Bob","last_time":1.5,
        "last_mid":9007199254740993,"unread_count":3,"last_content_type":"plain","last_sender_uid":7})"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->roomType, QStringLiteral("direct"));
    EXPECT_FALSE(e->isPinned); // none: the chat list keeps the stored pin
    EXPECT_EQ(e->lastMid, 9007199254740993LL);
    EXPECT_EQ(e->lastTime, 1.5);
    EXPECT_EQ(e->unreadCount, 3);
    // Each fixture has a single member of the wrong type and leaves out the others, so the
    // rejection can come only from that member.
    for (const char *bad : {R"({"room_id":7})", R"({"unread_count":"3"})", R"({"is_pinned":0})",
                            R"({"last_content_type":1})", R"({"last_sender_uid":"7"})"})
        EXPECT_FALSE(ChatListEntry::fromJson(J(bad))) << bad;
}

TEST(ReceiptsAndPins, RequiredMembers)
{
    const auto r = ReadReceipt::fromJson(J(R"({"hidden":true,"read_count":4.2})"));
    ASSERT_TRUE(r);
    // 4.2 is cut to 4 and the absent last field becomes 0, but a count given as text is refused.
    EXPECT_EQ(*r, (ReadReceipt{true, 4, 0}));
    EXPECT_FALSE(ReadReceipt::fromJson(J(R"({"read_count":"4"})")));

    const auto p = PinnedMessage::fromJson(J(R"({"pin_id":1,"message_id":9007199254740993,"pinned_by_uid":3,
        "group_id":5,"created_at":1700000000.5})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->messageId, 9007199254740993LL);
    EXPECT_EQ(p->createdAt, 1700000000.5);
    // The first object lacks pin_id; the others have the time or the optional group id as text. So
    // an optional member must still have the right type when it is present.
    for (const char *bad : {R"({"message_id":1,"pinned_by_uid":3,"created_at":1})",
                            R"({"pin_id":1,"message_id":1,"pinned_by_uid":3,"created_at":"1"})",
                            R"({"pin_id":1,"message_id":1,"pinned_by_uid":3,"created_at":1,"group_id":"5"})"})
        EXPECT_FALSE(PinnedMessage::fromJson(J(bad))) << bad;
}

TEST(RoomKeys, Helpers)
{
    struct Case {
        const char *key;
        std::optional<qint64> id;
        qint64 target;
    };
    // The target id puts groups and users in one number range: G12 gives -12 and U7 gives 7. A
    // bare number is read like a user. Where no number follows, the id is unset and the target is
    // 0, so 0 means no target.
    const Case cases[] = {
        {"G12", 12, -12},          {"U7", 7, 7},          {"42", 42, 42},         {"Gx", std::nullopt, 0},
        {"room", std::nullopt, 0}, {"", std::nullopt, 0}, {"U", std::nullopt, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(roomKeyId(QString::fromLatin1(c.key)), c.id) << c.key;
        EXPECT_EQ(roomKeyTargetId(QString::fromLatin1(c.key)), c.target) << c.key;
    }
    EXPECT_TRUE(isGroupRoomKey(QStringLiteral("G1")));
    EXPECT_FALSE(isGroupRoomKey(QStringLiteral("U1")));
    // The large id must appear digit for digit, which rules out a detour through a double.
    EXPECT_EQ(userRoomKey(9007199254740993LL), QStringLiteral("U9007199254740993"));
}

TEST(ChatRoomRow, CopyKeepsIdentity)
{
    // The fields are filled by position, so inserting or reordering members of ChatRoomSummary
    // shifts these values. The 40 is the last sequence number, and the 0 after it is the unread
    // count.
    ChatRoomSummary s{QStringLiteral("G1"),
                      QStringLiteral("Team"),
                      std::nullopt,
                      ChatType::group,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      40,
                      0,
                      false};
    // The copy takes the new name, mid and unread count, while key, type and last sequence number
    // come from the source.
    const ChatRoomSummary c = s.copyWith({.name = QStringLiteral("Alias"), .lastMid = 5, .unreadCount = 2});
    EXPECT_EQ(c.key, s.key);
    EXPECT_EQ(c.type, ChatType::group);
    EXPECT_EQ(c.lastSeq, 40);
    EXPECT_EQ(c.name, QStringLiteral("Alias"));
    EXPECT_EQ(c.unreadCount, 2);
}
