// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/ChatMessage.h"
#include "models/RecordReaders.h"
#include "models/ServerNotification.h"

#include "ModelTestUtil.h"

#include <gtest/gtest.h>

using namespace pm;
using pm::test::J;

namespace {

// Checks how loosely typed message JSON becomes ChatMessage and ServerNotification values. The
// first tests cover the number and time readers that accept several spellings; the later ones pass
// whole messages through server() and socket(), which read the two wire forms with kMe as the
// user's own uid, so sender 6 or a mention of 6 means "me". Both helpers count a refused read as a
// test failure, so the tests of refused input call the static readers directly. The two forms
// differ in strictness, in their fallbacks and in what a deletion leaves behind.
constexpr qint64 kMe = 6;

// A refused read is reported with its JSON and replaced by a default message, so the caller's
// checks still run and nothing dereferences an empty result.
ChatMessage server(const char *text)
{
    auto m = ChatMessage::fromServerJson(J(text), kMe);
    EXPECT_TRUE(m) << text;
    return m.value_or(ChatMessage());
}

// The avatar is a fixed argument, so a test can tell that it comes from the caller and not from
// the packet. Leaving out name stands for a sender whose display name isn't known.
ChatMessage socket(const char *text, std::optional<QString> name = std::nullopt)
{
    auto m = ChatMessage::fromSocketPacket(J(text), kMe, QStringLiteral("http://h/a.png"), name);
    EXPECT_TRUE(m) << text;
    return m.value_or(ChatMessage());
}

} // namespace

TEST(LooseReaders, IntegersFromNumbersAndDecimalText)
{
    struct Case {
        const char *json;
        std::optional<qint64> expected;
    };
    // JSON numbers are cut toward zero, so -12.9 gives -12, but text must hold a whole decimal
    // number, so "1.5" gives nothing. Blanks around the digits and a plus sign are accepted.
    // Values beyond qint64, such as 18446744073709551615, give nothing instead of wrapping or
    // being clamped.
    const Case cases[] = {
        {"12", 12},
        {"-3", -3},
        {"12.9", 12},
        {"-12.9", -12},
        {"\"42\"", 42},
        {"\" 42 \"", 42},
        {"\"+7\"", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"\"x\"", std::nullopt},
        {"\"0x1F\"", std::nullopt},
        {"\"1.5\"", std::nullopt},
        {"\"\"", std::nullopt},
        {"null", std::nullopt},
        {"true", std::nullopt},
        {"[1]", std::nullopt},
        {"1e30", std::nullopt},
        {"18446744073709551615", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseLooseInt(J(c.json)), c.expected) << c.json;
}

TEST(LooseReaders, ServerAndSocketTimes)
{
    // Numbers above 1e11 are milliseconds, others seconds.
    EXPECT_EQ(parseServerTime(J("100000000000")), 100000000000LL * 1000);
    EXPECT_EQ(parseServerTime(J("100000000001")), 100000000001LL);
    // Seconds keep their fraction: 1.5 s becomes 1500 ms.
    EXPECT_EQ(parseServerTime(J("1.5")), 1500);
    EXPECT_EQ(parseServerTime(J("null")), std::nullopt);
    EXPECT_EQ(parseServerTime(J("\"2024-01-02T03:04:05Z\"")), 1704164645000LL);
    EXPECT_EQ(parseServerTime(J("\"soon\"")), std::nullopt);
    EXPECT_EQ(parseServerTime(J("1e16")), std::nullopt); // beyond the representable range

    // A missing or unreadable socket time becomes 0, whereas parseServerTime() reports that there
    // is no value.
    EXPECT_EQ(parseSocketTime(std::nullopt), 0);
    EXPECT_EQ(parseSocketTime(QStringLiteral("x")), 0);
    EXPECT_EQ(parseSocketTime(QStringLiteral("100000000000")), 100000000000LL * 1000);
    EXPECT_EQ(parseSocketTime(QStringLiteral("100000000000.5")), 100000000000LL + 1); // ms, rounded
    EXPECT_EQ(parseSocketTime(QStringLiteral("2024-01-02T03:04:05.250Z")), 1704164645250LL);
    EXPECT_EQ(tryParseDateTime(QStringLiteral("2024-13-40")), std::nullopt);
    EXPECT_EQ(tryParseDateTime(QStringLiteral("2024-01-02 03:04:05Z")), 1704164645000LL);
    // 05:04:05.5 at +02:00 is 03:04:05.5 in UTC, so this is the instant of the line above plus 500
    // ms.
    EXPECT_EQ(tryParseDateTime(QStringLiteral("2024-01-02T05:04:05.5+02:00")), 1704164645500LL);
}

TEST(ServerForm, IdentityAndTimeWithoutAMid)
{
    // Without a mid the id is joined from the time in milliseconds, the sender and the client_mid:
    // 1.5 s, 7 and "c1" give "1500-7-c1".
    const ChatMessage m = server(R"({"sender_uid":7,"send_time":1.5,"client_mid":"c1","content":"hi"})");
    EXPECT_EQ(m.id(), QStringLiteral("1500-7-c1"));
    EXPECT_EQ(m.timestampMs(), 1500);
    EXPECT_EQ(m.status(), MessageStatus::sent);
    EXPECT_FALSE(m.isMe());
    // No name is made up in this form, unlike the "User 42" fallback of the socket form.
    EXPECT_FALSE(m.senderName());

    // room_seq takes the last place when there is no client_mid. With neither, that place stays
    // empty, and a missing sender counts as 0.
    EXPECT_EQ(server(R"({"sender_uid":7,"send_time":2,"room_seq":"9"})").id(), QStringLiteral("2000-7-9"));
    EXPECT_EQ(server(R"({"send_time":2})").id(), QStringLiteral("2000-0-"));
    // This mid is 2^53 + 1, which a double can't hold. The id would end in 2 if the value passed
    // through floating point on its way.
    const ChatMessage withMid = server(R"({"mid":9007199254740993,"sender_uid":6,"send_time":1700000000})");
    EXPECT_EQ(withMid.id(), QStringLiteral("9007199254740993"));
    EXPECT_EQ(withMid.timestampMs(), 1700000000000LL);
    EXPECT_TRUE(withMid.isMe());
}

TEST(ServerForm, RecalledMessagesKeepNothingOfTheirContent)
{
    // There is no "deleted" flag here; the deletion fields alone mark the message as recalled. The
    // file type, media and mentions are then dropped, so a former file message reads as empty
    // plain text and the mention of uid 6 no longer counts.
    const ChatMessage m = server(R"({"mid":5,"content_type":"file","content":"h1","file_hash":"h1",
        "deleted_at":1700000000,"deleted_by":"6","mentioned_uids":[6],"quote":3})");
    EXPECT_TRUE(m.isDeleted());
    EXPECT_EQ(m.type(), MessageType::text);
    EXPECT_EQ(m.contentType(), QStringLiteral("plain"));
    EXPECT_TRUE(m.text().isEmpty());
    EXPECT_FALSE(m.media());
    EXPECT_TRUE(m.mentionedUids().isEmpty());
    EXPECT_FALSE(m.mentionsMe());
    EXPECT_EQ(m.deletedAtMs(), 1700000000000LL);
    EXPECT_EQ(m.deletedBy(), 6);
    EXPECT_EQ(m.quoteMid(), 3); // quote fields stay
    // The flag is enough without a deletion time, and an explicit false leaves the message
    // standing.
    EXPECT_TRUE(server(R"({"deleted":true,"content":"x"})").isDeleted());
    EXPECT_FALSE(server(R"({"deleted":false,"content":"x"})").isDeleted());
}

TEST(ServerForm, QuotesAndForwards)
{
    struct Case {
        const char *json;
        std::optional<qint64> quoteMid;
        bool preview;
        bool missing;
    };
    const Case cases[] = {
        {R"({"quote":-1})", -1, false, false},
        {R"({"quote":12})", 12, true, true},
        {R"({"quote":"12"})", 12, true, true},
        {R"({"quote":12,"quote_preview":{"content":"q","sender_name":"Bob"}})", 12, true, false},
        {R"({"reply_preview":{"message_id":"4","text":"t"}})", std::nullopt, true, false},
        {R"({"quote":{"mid":8,"content":"o"}})", std::nullopt, true, false},
    };
    for (const auto &c : cases) {
        const ChatMessage m = server(c.json);
        EXPECT_EQ(m.quoteMid(), c.quoteMid) << c.json;
        // This must stop the test on a mismatch, since the next check dereferences the preview.
        ASSERT_EQ(m.quotePreview().has_value(), c.preview) << c.json;
        if (c.preview) {
            EXPECT_EQ(m.quotePreview()->isMissing, c.missing) << c.json;
        }
    }
    const ChatMessage q = server(R"({"quote":12,"quote_preview":{"content":"q","sender_name":"Bob","deleted_at":1}})");
    EXPECT_EQ(q.quotePreview()->mid, 12); // the quote's mid stands in for a preview without one
    EXPECT_EQ(q.quotePreview()->senderName, QStringLiteral("Bob"));
    EXPECT_TRUE(q.quotePreview()->isDeleted);
    // message_id serves as the preview's mid and may be text.
    EXPECT_EQ(server(R"({"reply_preview":{"message_id":"4"}})").quotePreview()->mid, 4);

    // The forwarded message has no mid of its own, so it takes 30 from "forwarded"; its sender is
    // read from "uid".
    const ChatMessage f = server(R"({"forwarded":"30","forwarded_message":{"content":"fw","uid":9}})");
    EXPECT_EQ(f.forwardedMid(), 30);
    ASSERT_TRUE(f.forwardPreview());
    EXPECT_EQ(f.forwardPreview()->senderUid, 9);
    EXPECT_EQ(f.forwardPreview()->mid, 30);
    EXPECT_FALSE(server(R"({"forwarded":-1})").forwardPreview());
}

TEST(ServerForm, FileMessagesTakeTypeAndMediaFromTheirMetadata)
{
    struct Case {
        const char *json;
        const char *mime;
        MessageType type;
    };
    // The metadata may stand under "file_metadata" or "file". A bare file_type is mapped to a MIME
    // type, such as "ogg" to audio/ogg, and the message type follows from that.
    // application/octet-stream says nothing about the content, so the ending of a.pdf decides
    // instead.
    const Case cases[] = {
        // The message's own content_type ("file") replaces the metadata's.
        {R"({"content_type":"file","content":"h1","file_metadata":{"content_type":"image/png","file_name":"a.png"}})",
         "file", MessageType::file},
        {R"({"content_type":"file","content":"h1","file":{"file_type":"TGS"}})", "image/webp", MessageType::image},
        {R"({"content_type":"file","content":"h1","file":{"mime_type":"application/octet-stream","file_name":"a.pdf"}})",
         "application/pdf", MessageType::file},
        {R"({"content_type":"file","content":"h1","file_metadata":{"mime_type":"video/mp4"}})", "video/mp4",
         MessageType::video},
        {R"({"content_type":"file","content":"h1","file_metadata":{"file_type":"ogg"}})", "audio/ogg",
         MessageType::audio},
    };
    for (const auto &c : cases) {
        const ChatMessage m = server(c.json);
        ASSERT_TRUE(m.media()) << c.json;
        EXPECT_EQ(m.media()->mimeType, QString::fromLatin1(c.mime)) << c.json;
        EXPECT_EQ(m.type(), c.type) << c.json;
        // The text is a fixed placeholder and the content type reads as plain, so only type() and
        // media() tell a file message from ordinary text.
        EXPECT_EQ(m.text(), QStringLiteral("[FILE]"));
        EXPECT_EQ(m.contentType(), QStringLiteral("plain"));
    }

    // file_hash outranks both the content and the metadata's own hash, for the path as well as for
    // fileHash. Size and duration are sent as text and still read as numbers. The duration is
    // taken from the message itself, and 400 by 200 gives the ratio 2.0.
    const ChatMessage m = server(R"({"mid":3,"content_type":"file","content":"ignored","file_hash":"h9",
        "duration":"4200","mentioned_uids":[6,7],
        "file_metadata":{"file_type":"png","file_name":"cat.png","size":"2048","width":400,"height":200,
                         "blurhash":"LK","has_thumb":true,"hash":"other"}})");
    const MessageMedia &media = *m.media();
    EXPECT_EQ(media.path, QStringLiteral("h9"));
    EXPECT_EQ(media.fileHash, QStringLiteral("h9"));
    EXPECT_EQ(media.fileName, QStringLiteral("cat.png"));
    EXPECT_EQ(media.fileSize, 2048);
    EXPECT_EQ(media.aspectRatio, 2.0);
    EXPECT_EQ(media.durationMs, 4200);
    EXPECT_TRUE(media.hasThumb);
    EXPECT_EQ(m.type(), MessageType::image);
    EXPECT_TRUE(m.mentionsMe());
    // Without a usable size no aspect ratio.
    EXPECT_FALSE(server(R"({"content_type":"file","content":"h","file":{"width":0,"height":5}})").media()->aspectRatio);
}

TEST(ServerForm, RedirectAndEventContents)
{
    // The bundle is JSON inside a JSON string, hence the escaped quotes, and is parsed in a second
    // step. text() stays empty so that the raw bundle isn't shown as a message. Mentions still
    // count here, unlike in events.
    const ChatMessage r = server(R"({"mid":1,"content_type":"redirect","mentioned_uids":[6],
        "content":"{\"source_room\":{\"id\":\"G5\",\"name\":\"Team\",\"type\":\"group\"},\"messages\":[{\"mid\":3,\"content\":\"a\"}]}"})");
    EXPECT_EQ(r.type(), MessageType::mergedForward);
    EXPECT_EQ(r.contentType(), QStringLiteral("redirect"));
    EXPECT_TRUE(r.text().isEmpty());
    EXPECT_TRUE(r.mentionsMe());
    ASSERT_TRUE(r.mergedForward());
    EXPECT_EQ(r.mergedForward()->sourceRoomId, QStringLiteral("G5"));
    EXPECT_TRUE(r.mergedForward()->sourceIsGroup);
    EXPECT_EQ(r.mergedForward()->messageCount, 1);
    // Undecodable bundles leave the type in place.
    const ChatMessage broken = server(R"({"content_type":"redirect","content":"{oops"})");
    EXPECT_EQ(broken.type(), MessageType::mergedForward);
    EXPECT_FALSE(broken.mergedForward());

    struct Case {
        // The quotes are already escaped because this text is put inside a JSON string below.
        const char *content;
        std::optional<QString> kind;
        std::optional<qint64> target;
    };
    // A numeric target is cut to a whole number, 12.7 to 12, and a missing one leaves the kind
    // readable. A target sent as text spoils the whole event, so the kind is lost as well. An
    // empty kind, a list and text that isn't JSON also give neither value.
    const Case cases[] = {
        {R"({\"kind\":\"pin\",\"target_mid\":12.7})", QStringLiteral("pin"), 12},
        {R"({\"kind\":\"pin\"})", QStringLiteral("pin"), std::nullopt},
        {R"({\"kind\":\"pin\",\"target_mid\":\"12\"})", std::nullopt, std::nullopt},
        {R"({\"kind\":\"\"})", std::nullopt, std::nullopt},
        {R"([1])", std::nullopt, std::nullopt},
        {R"(nope)", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        // The raw string ends with the opening quote of the content value; the closing quote is
        // added after c.content.
        const std::string json = std::string(R"({"content_type":"event","quote":4,"mentioned_uids":[6],"content":")")
            + c.content + "\"}";
        const ChatMessage e = server(json.c_str());
        EXPECT_EQ(e.eventKind(), c.kind) << json;
        EXPECT_EQ(e.eventTargetMid(), c.target) << json;
        // Even with undecodable content the message stays an event. Its quote and its mention of
        // uid 6 are dropped in every case.
        EXPECT_EQ(e.contentType(), QStringLiteral("event"));
        EXPECT_TRUE(e.text().isEmpty());
        EXPECT_FALSE(e.quoteMid());
        EXPECT_FALSE(e.mentionsMe());
    }
}

TEST(ServerForm, WrongTypesFailTheRead)
{
    // These fields are strict: mid, sender_uid, send_time and the mentioned uids must be numbers,
    // although quote, forwarded and deleted_by also accept text. A deleted_at of 1e20 has the
    // right type but lies beyond the time range, and it fails the read too.
    const char *bad[] = {
        R"({"content":5})",
        R"({"mid":"5"})",
        R"({"sender_uid":"7"})",
        R"({"send_time":"1.5"})",
        R"({"client_mid":1})",
        R"({"content_type":true})",
        R"({"mentioned_uids":["6"]})",
        R"({"deleted_at":1e20,"content":"x"})",
        R"("text")",
    };
    for (const char *text : bad)
        EXPECT_FALSE(ChatMessage::fromServerJson(J(text), kMe)) << text;
}

TEST(SocketForm, SenderTimeAndNames)
{
    struct SenderCase {
        const char *sender;
        std::optional<qint64> uid;
    };
    // The uid may be a number, digits as text, or digits after a U, which may have a prefix as in
    // "x-U42". "UU7" doesn't match. A sender without a readable uid leaves it unset but doesn't
    // refuse the packet.
    const SenderCase senders[] = {
        {R"("U42")", 42},
        {"42", 42},
        {R"("42")", 42},
        {R"("x-U42")", 42},
        {R"("UU7")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("bob")", std::nullopt},
    };
    for (const auto &c : senders) {
        const std::string json = std::string(R"({"sender":)") + c.sender + "}";
        EXPECT_EQ(socket(json.c_str()).senderUid(), c.uid) << json;
    }

    struct TimeCase {
        const char *json;
        qint64 ms;
    };
    // The title comes first, then send_time, then time_stamp. An empty title counts as missing, so
    // 9 s gives 9000. A title that is present but unreadable gives 0 and doesn't fall through to
    // the 5 in send_time.
    const TimeCase times[] = {
        {R"({"title":"100000000000"})", 100000000000LL * 1000},
        {R"({"title":"100000000001"})", 100000000001LL},
        {R"({"title":"2024-01-02T03:04:05Z"})", 1704164645000LL},
        {R"({"title":"x","send_time":5})", 0},
        {R"({"send_time":1.5,"time_stamp":9})", 1500},
        {R"({"time_stamp":9})", 9000},
        {R"({"title":"","time_stamp":9})", 9000},
        {R"({})", 0},
    };
    for (const auto &c : times)
        EXPECT_EQ(socket(c.json).timestampMs(), c.ms) << c.json;

    // No name was passed in, so one is built from the uid. The id has no client_mid, so it ends
    // with an empty part.
    const ChatMessage foreign = socket(R"({"sender":"U42","title":"2","content":"hi"})");
    EXPECT_EQ(foreign.senderName(), QStringLiteral("User 42"));
    EXPECT_EQ(foreign.senderAvatar(), QStringLiteral("http://h/a.png"));
    EXPECT_EQ(foreign.id(), QStringLiteral("2000-42-"));
    EXPECT_EQ(socket(R"({"sender":"U42"})", QStringLiteral("Bob")).senderName(), QStringLiteral("Bob"));
    // For the user's own message the name passed in is not kept. A mid sent as text is accepted
    // here, while the server form refuses it.
    const ChatMessage own = socket(R"({"sender":"U6","mid":"77"})", QStringLiteral("Me"));
    EXPECT_TRUE(own.isMe());
    EXPECT_FALSE(own.senderName());
    EXPECT_EQ(own.id(), QStringLiteral("77"));
    EXPECT_EQ(socket(R"({"title":"3","client_mid":"c5"})").id(), QStringLiteral("3000-0-c5"));
}

TEST(SocketForm, Branches)
{
    // Unlike in the server form, deleted_at marks the message as deleted but leaves its text and
    // quote in place. The time is in seconds, so 5 becomes 5000 ms.
    const ChatMessage plain = socket(R"({"content":"hi","quote":9,"mentioned_uids":[6],"mentions_me":false,
        "should_alert":true,"deleted_at":5,"deleted_by":2})");
    EXPECT_EQ(plain.text(), QStringLiteral("hi"));
    EXPECT_EQ(plain.quoteMid(), 9);
    ASSERT_TRUE(plain.quotePreview());
    EXPECT_TRUE(plain.quotePreview()->isMissing);
    EXPECT_FALSE(plain.mentionsMe()); // the packet's flag, not the list
    EXPECT_EQ(plain.shouldAlert(), true);
    EXPECT_TRUE(plain.isDeleted());
    EXPECT_EQ(plain.deletedAtMs(), 5000);
    EXPECT_EQ(plain.deletedBy(), 2);
    EXPECT_FALSE(socket(R"({"quote":-1})").quoteMid()); // no preview, no quote mid

    // The event name makes this a file message without a content_type beside it. The content
    // serves as the file hash, and video/mp4 in the metadata decides the type. Width and height
    // may be text: "16" and "9" give 16/9.
    const ChatMessage file = socket(R"({"event":"message.file","content":"h1","duration":3,
        "file":{"file_name":"v.mp4","content_type":"video/mp4","width":"16","height":"9"},"quote":4})");
    EXPECT_EQ(file.type(), MessageType::video);
    EXPECT_EQ(file.text(), QStringLiteral("[FILE]"));
    EXPECT_EQ(file.media()->fileHash, QStringLiteral("h1"));
    EXPECT_EQ(file.media()->durationMs, 3);
    EXPECT_DOUBLE_EQ(*file.media()->aspectRatio, 16.0 / 9.0);
    EXPECT_EQ(file.quoteMid(), 4);
    EXPECT_FALSE(file.isDeleted());

    // Either the event name or the content_type marks a redirect. The forwarded mid is kept, but
    // the quote is dropped along with its preview.
    for (const char *json : {R"({"event":"message.redirect","forwarded":8,"quote":4,"content":"{}"})",
                             R"({"content_type":"redirect","forwarded":8,"quote":4,"content":"{}"})"}) {
        const ChatMessage r = socket(json);
        EXPECT_EQ(r.type(), MessageType::mergedForward) << json;
        EXPECT_EQ(r.contentType(), QStringLiteral("redirect"));
        EXPECT_EQ(r.forwardedMid(), 8);
        EXPECT_FALSE(r.quoteMid());
        EXPECT_FALSE(r.quotePreview());
        EXPECT_FALSE(r.mergedForward()); // "{}" has no items
    }

    for (const char *bad :
         {R"({"content":5})", R"({"event":1})", R"({"mentions_me":"yes"})", R"({"mentioned_uids":[true]})"})
        EXPECT_FALSE(ChatMessage::fromSocketPacket(J(bad), kMe, std::nullopt, std::nullopt)) << bad;
}

TEST(MessagePacketEnvelope, ReadsWhatTheDispatcherNeeds)
{
    // The packet mixes numbers and text to show the conversions: the numeric title becomes text,
    // the gid 9.8 is cut to 9, "5" and "6" become integers, and the deletion time of 2 s becomes
    // 2000 ms.
    const auto n = ServerNotification::fromMessagePacket(J(R"({"event":"message.group","time_stamp":17.5,
        "title":1700000000,"sender":"U42","meta":{"gid":9.8},"mid":"5","group_id":9,"client_mid":"c1",
        "room_id":"G9","mentioned_uids":[6],"mentions_me":true,"quote":"3","reply_preview":{"content":"q"},
        "forwarded":4,"forwarded_message":{"content":"f"},"file":{"name":"a"},"deleted_at":2,"deleted_by":"6"})"));
    ASSERT_TRUE(n);
    // Message packets carry no id here, so -1 stands for none.
    EXPECT_EQ(n->id, -1);
    EXPECT_EQ(n->timeStamp, 17.5);
    EXPECT_EQ(n->title, QStringLiteral("1700000000"));
    EXPECT_TRUE(n->isMessage());
    EXPECT_EQ(n->senderUid(), 42);
    EXPECT_EQ(n->metaGroupId(), 9);
    EXPECT_EQ(n->groupId, 9);
    EXPECT_EQ(n->mid, 5);
    EXPECT_EQ(n->recalledMid, 5); // no recalled_mid: the mid
    EXPECT_EQ(n->quoteMid, 3);
    ASSERT_TRUE(n->quotePreview);
    EXPECT_EQ((*n->quotePreview)["content"], "q");
    EXPECT_EQ(n->forwardedMid, 4);
    EXPECT_FALSE(n->forwardPreview); // only "forward_preview" counts here
    EXPECT_TRUE(n->fileMetadata);
    EXPECT_EQ(n->deletedAtMs, 2000);
    EXPECT_EQ(n->deletedBy, 6);
    EXPECT_FALSE(n->locked);
    EXPECT_FALSE(n->readAt);

    // A recalled_mid of its own outranks the mid.
    EXPECT_EQ(ServerNotification::fromMessagePacket(J(R"({"recalled_mid":"8","mid":5})"))->recalledMid, 8);
    // Two U numbers in one sender give no uid at all, neither 7 nor 9.
    EXPECT_EQ(ServerNotification::fromMessagePacket(J(R"({"sender":"x-U7-U9"})"))->senderUid(), std::nullopt);
    EXPECT_EQ(ServerNotification::fromMessagePacket(J(R"({"sender":42})"))->senderUid(), 42);
    EXPECT_EQ(ServerNotification::fromMessagePacket(J(R"({"sender":"abc"})"))->senderUid(), std::nullopt);
    EXPECT_FALSE(ServerNotification::fromMessagePacket(J(R"({})"))->senderUid());
    // The loose reading doesn't extend to these fields: a wrong type in any of them refuses the
    // whole packet.
    for (const char *bad : {R"({"time_stamp":"1"})", R"({"event":3})", R"({"room_id":9})", R"({"mentions_me":1})"})
        EXPECT_FALSE(ServerNotification::fromMessagePacket(J(bad))) << bad;
}
