// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/ChatMessage.h"
#include "core/JsonType.h"

#include "ModelTestUtil.h"

#include <gtest/gtest.h>

using namespace pm;
using pm::test::J;

namespace {

// Checks how ChatMessage reads its stored JSON form and writes it back, and the rules built on the
// result: cache key, copying, equality and filling in media details. Nearly all the tests build
// their messages through local(), which parses a JSON literal as seen by user kMe, so a literal
// with sender 6 is the reader's own message. The fully populated literal kFullLocal serves the
// round trip and is also the base from which the copy and equality tests change one thing at a
// time. The tests share only constants and can run in any order.
constexpr qint64 kMe = 6;

// A failed parse is reported with its literal but does not stop the test: an empty message is
// returned instead, so a loop over several cases still reaches the later ones. Expect follow-on
// failures after the first report.
ChatMessage local(const char *text, qint64 currentUid = kMe)
{
    auto m = ChatMessage::fromJson(J(text), currentUid);
    EXPECT_TRUE(m) << text;
    return m.value_or(ChatMessage());
}

// A message that uses every stored member.
const char *kFullLocal = R"({
  "id":"9007199254740993","mid":9007199254740993,"clientMid":"c1700000000000001","senderUid":6,
  "status":3,"text":"hello 你好","timestamp":1700000000123,"isMe":true,"senderName":"Ann",
  "senderAvatar":"http://h/a.png","type":1,"contentType":"plain",
  "mergedForward":{"version":2,"kind":"history_segment","sourceRoomId":"G5","sourceRoomName":"Team",
    "sourceIsGroup":true,"messageCount":1,"redirectedBy":6,
    "messages":[{"mid":3,"sender_uid":7,"sender_name":"Bob","content":"hi","content_type":"plain",
                 "file_hash":null,"file_name":null,"send_time":1.5}]},
  "ackError":"send.timeout","mentionedUids":[7,8],"mentionsMe":false,"shouldAlert":true,"quoteMid":12,
  "quotePreview":{"mid":12,"senderUid":7,"senderName":"Bob","content":"q","contentType":"plain",
                  "fileHash":null,"fileName":null,"isDeleted":false,"isMissing":false},
  "forwardedMid":13,
  "forwardPreview":{"mid":13,"senderUid":null,"senderName":null,"content":"","contentType":"plain",
                    "fileHash":null,"fileName":null,"isDeleted":false,"isMissing":true},
  "isDeleted":true,"deletedAt":1700000000999,"deletedBy":6,"roomSeq":44,
  "media":{"path":"abc","fileName":"a.png","fileSize":10,"mimeType":"image/png","fileHash":"abc",
           "width":4,"height":2,"aspectRatio":2.0,"blurhash":"LK","durationMs":5,"hasThumb":true}
})";

} // namespace

TEST(ChatMessageLocalForm, EveryStoredMemberRoundTripsExactly)
{
    // The mid in this literal is 2^53 + 1, which a double cannot hold: it would round to
    // 9007199254740992. The exact comparison below therefore fails if the value passes through
    // floating point on the way in.
    const ChatMessage m = local(kFullLocal);
    EXPECT_EQ(m.mid(), 9007199254740993LL);
    EXPECT_EQ(m.status(), MessageStatus::failed);
    EXPECT_EQ(m.type(), MessageType::image);
    EXPECT_EQ(m.timestampMs(), 1700000000123LL);
    EXPECT_EQ(m.deletedAtMs(), 1700000000999LL);
    // ASSERT rather than EXPECT, because the next line dereferences the optional and must not run
    // when it is empty.
    ASSERT_TRUE(m.mergedForward());
    EXPECT_EQ(m.mergedForward()->messages.at(0).senderName, QStringLiteral("Bob"));
    ASSERT_TRUE(m.media());
    EXPECT_TRUE(m.media()->hasThumb);

    const Json written = m.toJson();
    EXPECT_EQ(written, J(kFullLocal)); // same members, same order
    const ChatMessage again = ChatMessage::fromJson(written, kMe).value();
    // equals() skips some members, so it cannot prove the round trip alone. The dumped texts are
    // compared too, and the skipped members are read one by one below.
    EXPECT_TRUE(again.equals(m));
    EXPECT_EQ(pm::test::dumped(again.toJson()), pm::test::dumped(written));
    // Members the equality ignores survive the trip too.
    EXPECT_EQ(again.ackError(), QStringLiteral("send.timeout"));
    EXPECT_EQ(again.roomSeq(), 44);
    EXPECT_EQ(again.deletedBy(), 6);
    EXPECT_EQ(again.shouldAlert(), true);
}

TEST(ChatMessageLocalForm, KeysAreWrittenInOrderWithNullsForAbsentValues)
{
    // Only id and timestamp are given. Plain members that are absent come out as null or their
    // default, while mergedForward, quotePreview, forwardPreview, deletedAt and media are left out
    // altogether. The comparison is on text, so moving a key or writing null for one of those five
    // breaks it.
    const ChatMessage m = local(R"({"id":"15","timestamp":1500})");
    EXPECT_EQ(pm::test::dumped(m.toJson()),
              R"({"id":"15","mid":null,"clientMid":null,"senderUid":null,"status":1,"text":"",)"
              R"("timestamp":1500,"isMe":false,"senderName":null,"senderAvatar":null,"type":0,)"
              R"("contentType":"plain","ackError":null,"mentionedUids":[],"mentionsMe":false,)"
              R"("shouldAlert":null,"quoteMid":null,"forwardedMid":null,"isDeleted":false,)"
              R"("deletedBy":null,"roomSeq":null})");
}

TEST(ChatMessageLocalForm, StoredIndexesOutsideTheMembersTakeTheDefaults)
{
    struct Case {
        const char *json;
        MessageStatus status;
        MessageType type;
    };
    // Both members are stored as indexes. One that is too high or negative becomes sent or text
    // instead of failing the read; note that sent is index 1, so the status fallback is not simply
    // the first value, pending at 0.
    const Case cases[] = {
        {R"({})", MessageStatus::sent, MessageType::text},
        {R"({"status":7,"type":9})", MessageStatus::sent, MessageType::text},
        {R"({"status":-1,"type":-1})", MessageStatus::sent, MessageType::text},
        {R"({"status":2,"type":5})", MessageStatus::delivered, MessageType::mergedForward},
        {R"({"status":0,"type":4})", MessageStatus::pending, MessageType::file},
    };
    for (const auto &c : cases) {
        const ChatMessage m = local(c.json);
        EXPECT_EQ(m.status(), c.status) << c.json;
        EXPECT_EQ(m.type(), c.type) << c.json;
    }
}

TEST(ChatMessageLocalForm, OwnFlagFollowsTheSenderWhenItIsKnown)
{
    struct Case {
        const char *json;
        std::optional<qint64> sender;
        bool isMe;
    };
    // A known sender decides: uid 5 is not the reader 6, so a stored true turns false, and "6" is
    // read as a number and turns a stored false true. Without a sender, a true flag fills in the
    // reader's uid, while a false one leaves the sender unknown.
    const Case cases[] = {
        {R"({"isMe":true})", kMe, true}, // no sender: the stored flag names the reader
        {R"({"isMe":false})", std::nullopt, false},
        {R"({"senderUid":5,"isMe":true})", 5, false}, // the stored flag is ignored
        {R"({"senderUid":"6","isMe":false})", kMe, true},
    };
    for (const auto &c : cases) {
        const ChatMessage m = local(c.json);
        EXPECT_EQ(m.senderUid(), c.sender) << c.json;
        EXPECT_EQ(m.isMe(), c.isMe) << c.json;
    }
}

TEST(ChatMessageLocalForm, WrongTypesFailTheWholeRead)
{
    // One bad member rejects the whole message, even when it sits inside media, a preview or a
    // forwarded bundle. The two dates are proper integers and are refused for their size, one on
    // each side of zero.
    const char *bad[] = {
        R"({"timestamp":"1500"})",
        R"({"text":5})",
        R"({"id":7})",
        R"({"status":"1"})",
        R"({"isMe":"yes"})",
        R"({"mentionedUids":[1,"2"]})",
        R"({"mentionedUids":"1"})",
        R"({"media":{"aspectRatio":"1.5"}})",
        R"({"media":{"path":3}})",
        R"({"quotePreview":{"content":3}})",
        R"({"mergedForward":{"messages":[1]}})",
        R"({"timestamp":8640000000000001})",
        R"({"deletedAt":-8640000000000001})",
        R"([1,2])",
    };
    for (const char *text : bad)
        EXPECT_FALSE(ChatMessage::fromJson(J(text), kMe)) << text;
}

TEST(ChatMessageLocalForm, LooseNumbersNeverFail)
{
    // These members are lenient, unlike timestamp or status, where a quoted number fails the read.
    // "12" becomes 12 and 3.9 is cut to 3, while "x", "w" and true give no value; true is not
    // taken as 1.
    const ChatMessage m = local(R"({"mid":"12","quoteMid":"x","roomSeq":3.9,"deletedBy":true,
                                    "media":{"fileSize":"2048","width":"w"},"quotePreview":7})");
    EXPECT_EQ(m.mid(), 12);
    EXPECT_EQ(m.quoteMid(), std::nullopt);
    EXPECT_EQ(m.roomSeq(), 3);
    EXPECT_EQ(m.deletedBy(), std::nullopt);
    ASSERT_TRUE(m.media());
    EXPECT_EQ(m.media()->fileSize, 2048);
    EXPECT_EQ(m.media()->width, std::nullopt);
    EXPECT_FALSE(m.quotePreview()); // not an object: ignored
}

TEST(ChatMessage, CacheKeyPrefersANonEmptyClientId)
{
    // An empty clientMid counts as absent; otherwise every such message would share the key
    // "client:".
    EXPECT_EQ(local(R"({"id":"15","clientMid":""})").cacheKey(), QStringLiteral("id:15"));
    EXPECT_EQ(local(R"({"id":"15"})").cacheKey(), QStringLiteral("id:15"));
    EXPECT_EQ(local(R"({"id":"15","clientMid":"c9"})").cacheKey(), QStringLiteral("client:c9"));
}

TEST(ChatMessage, CopyWithReplacesGivenValuesAndClearFlagsWin)
{
    const ChatMessage m = local(kFullLocal);
    MessageMedia other;
    other.path = QStringLiteral("x");
    // Media and ackError are each given a new value and a clear flag in the same call, to show
    // that the flag wins. Designated initializers must follow the declaration order of the
    // struct's members.
    const ChatMessage c = m.copyWith({.mid = 99,
                                      .status = MessageStatus::sent,
                                      .media = other,
                                      .ackError = QStringLiteral("send.network"),
                                      .clearMedia = true,
                                      .clearAckError = true});
    EXPECT_EQ(c.mid(), 99);
    EXPECT_EQ(c.status(), MessageStatus::sent);
    EXPECT_FALSE(c.media());
    EXPECT_FALSE(c.ackError());
    EXPECT_EQ(c.text(), m.text());
    EXPECT_EQ(c.clientMid(), m.clientMid());
    // The original is untouched.
    EXPECT_EQ(m.mid(), 9007199254740993LL);
    EXPECT_TRUE(m.media());
}

TEST(ChatMessage, EqualityIgnoresBookkeepingButNotWhatIsShown)
{
    const ChatMessage m = local(kFullLocal);
    EXPECT_TRUE(m.equals(m.copyWith({.ackError = QStringLiteral("other"), .roomSeq = 1})));
    EXPECT_FALSE(m.equals(m.copyWith({.text = QStringLiteral("edited")})));
    EXPECT_FALSE(m.equals(m.copyWith({.clearMedia = true})));

    ChatMessageData a = m.data();
    ChatMessageData b = a;
    a.uploadProgress = 0.25;
    b.uploadProgress = 0.5;
    EXPECT_FALSE(ChatMessage(a).equals(ChatMessage(b)));
    // Progress is made equal again first, so that eventKind is the only difference left for the
    // next check.
    b.uploadProgress = 0.25;
    b.eventKind = QStringLiteral("pin");
    EXPECT_TRUE(ChatMessage(a).equals(ChatMessage(b)));

    // Bundles compare by source, count and item content, not by sender names or times.
    ChatMessageData c = m.data();
    c.mergedForward->messages[0].senderName = QStringLiteral("Other");
    c.mergedForward->messages[0].sendTime = 99;
    EXPECT_TRUE(m.equals(ChatMessage(c)));
    // The changed name and time stay in place, so the content alone tips the result to unequal.
    c.mergedForward->messages[0].content = QStringLiteral("changed");
    EXPECT_FALSE(m.equals(ChatMessage(c)));
}

TEST(ChatMessage, MediaWithTheSameBytesIgnoresPathAndHash)
{
    MessageMedia a;
    a.path = QStringLiteral("/tmp/a.png");
    a.bytes = QByteArray("png-bytes");
    MessageMedia b = a;
    b.path = QStringLiteral("hash1");
    b.fileHash = QStringLiteral("hash1");
    b.bytes = QByteArray("png-bytes"); // equal, not shared
    EXPECT_TRUE(a.matches(b));
    b.bytes = QByteArray("other");
    EXPECT_FALSE(a.matches(b));
    // Now only one side has bytes, and the paths and hashes differ as well, so nothing is left to
    // match on.
    b.bytes.reset();
    EXPECT_FALSE(a.matches(b));
}

TEST(ChatMessage, MediaReadyFillsDimensionsOnce)
{
    const ChatMessage m = local(R"({"id":"1","type":1,"media":{"path":"h1","fileHash":"h1"}})");
    // Items are keyed by file hash. This one carries no aspect ratio, so the expected 2.0 must
    // come from 40 / 20, and hasThumb follows from the presence of thumb_url.
    const QHash<QString, Json> items{
        {QStringLiteral("h1"), J(R"({"width":40,"height":20,"blurhash":"LK","thumb_url":"/t"})")}};
    // The result is empty when there is nothing to change, which lets a repeated notice be told
    // from a new one.
    const auto updated = ChatMessage::applyMediaReady(m, items);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->media()->width, 40);
    EXPECT_EQ(updated->media()->height, 20);
    EXPECT_EQ(updated->media()->aspectRatio, 2.0);
    EXPECT_EQ(updated->media()->blurhash, QStringLiteral("LK"));
    EXPECT_TRUE(updated->media()->hasThumb);
    // The same notice again changes nothing.
    EXPECT_FALSE(ChatMessage::applyMediaReady(*updated, items));
    // No item for the hash, or no media at all.
    EXPECT_FALSE(ChatMessage::applyMediaReady(m, {{QStringLiteral("h2"), J("{}")}}));
    EXPECT_FALSE(ChatMessage::applyMediaReady(local(R"({"id":"2"})"), items));
}
