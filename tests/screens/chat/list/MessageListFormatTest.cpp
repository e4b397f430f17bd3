// SPDX-License-Identifier: GPL-3.0-or-later
// The rules a row of the message list is drawn by: the sender header, the read receipt, the
// texts of failures, times and uploads, the name hue and which body a message gets.
#include "screens/chat/list/MessageListFormat.h"
#include "screens/chat/composer/VoiceRecorderState.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace pm::test {
namespace {

using namespace messagelist;

// Feeds hand-made messages to the formatting functions of the message list and compares the texts,
// indexes and kinds that come back. No view, server or running clock takes part: times and
// languages are passed in, so results depend on the arguments alone. Most tests walk a table of
// cases placed around a limit, and several build one message from another by changing a single
// field, so a failing case points at the field that decides. The last test covers the voice
// recorder's time text and level bars in the same way.
constexpr qint64 kBase = 1'800'000'000'000;

// The id comes from the time, so two messages made with the same time share an id. No mid or room
// sequence is set.
ChatMessage message(qint64 at, qint64 sender = 7, bool me = false)
{
    ChatMessageData d;
    d.id = QStringLiteral("m%1").arg(at);
    d.timestampMs = at;
    d.senderUid = sender;
    d.isMe = me;
    return ChatMessage(std::move(d));
}

// The mid and the room sequence are given separately because read receipts use both: the direct
// chat compares sequences, the group looks counts up by mid.
ChatMessage own(qint64 mid, std::optional<qint64> seq, bool deleted = false)
{
    ChatMessageData d;
    d.id = QStringLiteral("o%1").arg(mid);
    d.mid = mid;
    d.roomSeq = seq;
    d.isMe = true;
    d.senderUid = 1;
    d.isDeleted = deleted;
    return ChatMessage(std::move(d));
}

TEST(MessageListFormatTest, TheSenderHeaderHidesUnderFiveWholeMinutesOfOneSender)
{
    struct Case {
        const char *what;
        qint64 gapMs;
        qint64 olderSender;
        bool shown;
    };
    // The gap counts in whole minutes: 299,000 ms is 4 and hides the header, 300,000 ms is 5 and
    // shows it. A negative gap, here -90,000 ms, stays under the limit and hides it too. Another
    // sender shows the header however short the gap is.
    const Case cases[] = {
        {"4:59 apart", 4 * 60'000 + 59'000, 7, false},
        {"5:00 apart", 5 * 60'000, 7, true},
        {"a skewed clock: the newer one is older", -90'000, 7, false},
        {"a different sender", 10'000, 8, true},
    };
    for (const Case &c : cases) {
        const ChatMessage older = message(kBase, c.olderSender);
        EXPECT_EQ(showsSenderHeader(message(kBase + c.gapMs), &older), c.shown) << c.what;
    }
    // Null stands for no older message, and then the header shows.
    EXPECT_TRUE(showsSenderHeader(message(kBase), nullptr)) << "the oldest loaded message";
}

TEST(MessageListFormatTest, TheReadReceiptMarksTheNewestReadOwnMessageOnly)
{
    // Direct chat: the peer read up to sequence 41.
    const QList<ChatMessage> direct{own(1, 40), own(2, 41), own(3, 42)};
    // With a peer sequence of 41, the messages at 40 and 41 are read and 42 is not. The newest
    // read one is at index 1, and the loop below checks that no other index gets a text.
    ReadFacts facts{.enabled = true, .group = false, .peerReadSeq = 41, .groupReadCounts = nullptr};
    const int at = readReceiptIndex(direct, facts);
    EXPECT_EQ(at, 1);
    for (int i = 0; i < direct.size(); ++i)
        EXPECT_EQ(readReceiptText(direct[i], i, at, facts, QStringLiteral("en")).has_value(), i == 1) << i;
    EXPECT_EQ(readReceiptText(direct[1], 1, at, facts, QStringLiteral("en")), QStringLiteral("Read"));
    // The language och has its own wording, in traditional characters.
    EXPECT_EQ(readReceiptText(direct[1], 1, at, facts, QStringLiteral("och")), QStringLiteral("已讀"));

    // Group: the newest has no reader yet, the one before three.
    const QHash<qint64, qint64> counts{{2, 3}, {3, 0}};
    // The counts are keyed by mid: mid 3 has 0 readers and is passed over, mid 2 has 3 and wins at
    // index 1. Mid 1 has no entry. The facts hold only a pointer, so the hash must outlive them.
    const ReadFacts group{.enabled = true, .group = true, .peerReadSeq = std::nullopt, .groupReadCounts = &counts};
    EXPECT_EQ(readReceiptIndex(direct, group), 1);
    EXPECT_EQ(readReceiptText(direct[1], 1, 1, group, QStringLiteral("en")), QStringLiteral("3 read"));
    EXPECT_EQ(readReceiptText(direct[1], 1, 1, group, QStringLiteral("zh")), QStringLiteral("3 人已读"));

    // Switched off: nowhere.
    facts.enabled = false;
    // -1 means that no message carries the receipt. The text is withheld as well, even when index
    // 1 is passed by hand.
    EXPECT_EQ(readReceiptIndex(direct, facts), -1);
    EXPECT_FALSE(readReceiptText(direct[1], 1, 1, facts, QStringLiteral("en")));

    // A recalled message never carries it, nor one the server has not acknowledged.
    ChatMessageData pending;
    pending.id = QStringLiteral("p");
    pending.isMe = true;
    // The pending message has a sequence but no mid, and the missing mid is what rules it out.
    pending.roomSeq = 43;
    const QList<ChatMessage> recalled{own(1, 40), own(2, 41, true), ChatMessage(std::move(pending))};
    // A peer sequence of 50 covers all three, so reading alone would pick index 2. That one has no
    // mid and index 1 is recalled, which leaves index 0.
    EXPECT_EQ(
        readReceiptIndex(recalled, {.enabled = true, .group = false, .peerReadSeq = 50, .groupReadCounts = nullptr}),
        0);
}

TEST(MessageListFormatTest, FailureCodesReadAsTheirTextsAndUnknownOnesVerbatim)
{
    // No code and an empty code share the general text. Codes match by exact case, so SEND.UPLOAD
    // is unknown and comes back unchanged, just like quota.
    const struct {
        std::optional<QString> code;
        const char *en;
    } cases[] = {
        {std::nullopt, "Send failed, tap to retry"},
        {QString(), "Send failed, tap to retry"},
        {QStringLiteral("send.timeout"), "Send timed out, check your network"},
        {QStringLiteral("send.network"), "Connection lost, this message was not sent"},
        {QStringLiteral("send.rejected"), "The server did not accept this message"},
        {QStringLiteral("send.upload"), "Attachment upload failed"},
        // The server's refusals read as its acknowledgement table words them.
        {QStringLiteral("message_too_long"), "Message is too long"},
        {QStringLiteral("rate_limited"), "You are sending messages too fast"},
        {QStringLiteral("banned"), "You have been banned and cannot send messages"},
        {QStringLiteral("quota"), "quota"},
        {QStringLiteral("SEND.UPLOAD"), "SEND.UPLOAD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sendFailureText(c.code, QStringLiteral("en")), QString::fromUtf8(c.en)) << c.en;
    EXPECT_EQ(sendFailureText(QStringLiteral("send.upload"), QStringLiteral("zh")), QStringLiteral("附件上传失败"));
}

TEST(MessageListFormatTest, TheNameHueFollowsTheUid)
{
    // The hue is the uid's magnitude times 137.508, wrapped at 360: uid 3 gives 412.524 - 360 =
    // 52.524. A missing uid counts as 0, and -5 gives the same hue as 5.
    EXPECT_DOUBLE_EQ(senderNameHue(0), 0);
    EXPECT_DOUBLE_EQ(senderNameHue(std::nullopt), 0);
    EXPECT_NEAR(senderNameHue(1), 137.508, 1e-9);
    EXPECT_NEAR(senderNameHue(3), std::fmod(3 * 137.508, 360), 1e-9);
    EXPECT_DOUBLE_EQ(senderNameHue(-5), senderNameHue(5));
    // The same uid and flag must give the same colour again, while the flag alone is enough to
    // change it.
    EXPECT_EQ(senderNameColor(42, true), senderNameColor(42, true));
    EXPECT_NE(senderNameColor(42, true), senderNameColor(42, false));
    // QColor stores its channels with limited precision, so lightness and saturation are compared
    // with a tolerance.
    EXPECT_NEAR(senderNameColor(42, false).lightnessF(), 0.34, 0.01);
    EXPECT_NEAR(senderNameColor(42, true).hslSaturationF(), 0.55, 0.01);
}

TEST(MessageListFormatTest, TimesReadTodayYesterdayWeekdayOrMonth)
{
    // A named zone keeps the labels independent of the machine's own setting, and this one has the
    // clock change needed further down. The check after it stops the test where the zone is not
    // available.
    const QTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(zone.isValid());
    const auto at = [&](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), zone); };
    // One minute past midnight puts today and yesterday two minutes apart, so a label based on
    // elapsed hours would get the second case wrong.
    const QDateTime now = at(2026, 6, 10, 0, 1); // a Wednesday
    // The weekday form goes by elapsed time. Six days and 23 hours before now is June 3, 01:01,
    // also a Wednesday, and still reads as a weekday; a full seven days back switches to the month
    // and day.
    const struct {
        QDateTime when;
        const char *en;
        const char *zh;
    } cases[] = {
        {at(2026, 6, 10, 0, 0), "00:00", "00:00"},
        {at(2026, 6, 9, 23, 59), "Yesterday 23:59", "昨天 23:59"},
        {now.addSecs(-(6 * 86'400 + 23 * 3600)), "Wed 01:01", "周三 01:01"},
        {now.addDays(-7), "Jun 3, 00:01", "6月3日 00:01"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(timeLabel(c.when, now, QStringLiteral("en")), QString::fromUtf8(c.en)) << c.en;
        EXPECT_EQ(timeLabel(c.when, now, QStringLiteral("zh")), QString::fromUtf8(c.zh)) << c.zh;
    }
    // Classical Chinese formats dates as Chinese does, its own word for yesterday aside.
    EXPECT_EQ(timeLabel(cases[2].when, now, QStringLiteral("och")), QString::fromUtf8(cases[2].zh));
    EXPECT_EQ(timeLabel(cases[1].when, now, QStringLiteral("och")), QStringLiteral("昨日 23:59"));

    // The day after the 23-hour day of the clock change is still "yesterday" by the calendar.
    const QDateTime afterShortDay = at(2026, 3, 30, 0, 30);
    EXPECT_EQ(timeLabel(at(2026, 3, 29, 0, 10), afterShortDay, QStringLiteral("en")),
              QStringLiteral("Yesterday 00:10"));
    // Only 23 hours 40 minutes have passed here, yet the date is two days back, so the label is
    // the weekday and not yesterday.
    EXPECT_EQ(timeLabel(at(2026, 3, 28, 23, 50), afterShortDay, QStringLiteral("en")), QStringLiteral("Sat 23:50"));
}

TEST(MessageListFormatTest, SenderLabelsFallBackByStyle)
{
    ChatMessageData named;
    named.id = QStringLiteral("a");
    named.senderUid = 9;
    // A name made of spaces counts as no name, so the label falls back to the uid.
    named.senderName = QStringLiteral("  ");
    const ChatMessage blank(named);
    EXPECT_EQ(bubbleSenderLabel(blank, QStringLiteral("en")), QStringLiteral("User 9"));
    EXPECT_EQ(bubbleSenderLabel(blank, QStringLiteral("zh")), QStringLiteral("用户 9"));
    // The compact label takes no language, and its second argument is our own name. This message
    // is not ours, so that name is not used.
    EXPECT_EQ(compactSenderLabel(blank, QStringLiteral("me")), QStringLiteral("User 9"));
    ChatMessageData nobody;
    nobody.id = QStringLiteral("b");
    EXPECT_EQ(bubbleSenderLabel(ChatMessage(nobody), QStringLiteral("och")), QStringLiteral("未知"));
    // With neither name nor uid, the label is the bare prefix, trailing space included.
    EXPECT_EQ(compactSenderLabel(ChatMessage(nobody), QString()), QStringLiteral("User "));
    // For our own message the given name comes first, and Me is used when that name is empty.
    nobody.isMe = true;
    EXPECT_EQ(compactSenderLabel(ChatMessage(nobody), QStringLiteral("alice")), QStringLiteral("alice"));
    EXPECT_EQ(compactSenderLabel(ChatMessage(nobody), QString()), QStringLiteral("Me"));
    // Style names match by exact case; anything unknown, the empty string included, falls back to
    // the bubble style.
    EXPECT_EQ(displayStyleOf(QStringLiteral("column")), DisplayStyle::column);
    EXPECT_EQ(displayStyleOf(QStringLiteral("Compact")), DisplayStyle::bubble);
    EXPECT_EQ(displayStyleOf(QStringLiteral("")), DisplayStyle::bubble);
}

TEST(MessageListFormatTest, TheBodyFollowsTheTypeAndWhatTheMessageCarries)
{
    // Each argument fills one field that can decide the body, and what is left out stays unset.
    const auto with = [](MessageType type, std::optional<MessageMedia> media,
                         std::optional<MergedForwardBundle> bundle = std::nullopt, bool deleted = false) {
        ChatMessageData d;
        d.id = QStringLiteral("x");
        d.type = type;
        d.media = std::move(media);
        d.mergedForward = std::move(bundle);
        d.isDeleted = deleted;
        return ChatMessage(std::move(d));
    };
    // The media build on one another: local has just a path, uploaded adds a hash, inMemory adds
    // bytes to that, and voice adds a duration to uploaded. Neighbouring cases therefore differ in
    // one field.
    MessageMedia local;
    local.path = QStringLiteral("/tmp/a.png");
    MessageMedia uploaded = local;
    uploaded.fileHash = QStringLiteral("abc");
    MessageMedia inMemory = uploaded;
    inMemory.bytes = QByteArray("png");
    MessageMedia voice = uploaded;
    voice.durationMs = 3000;
    MergedForwardBundle two;
    two.version = 1;
    two.messages = {MergedForwardItem{}, MergedForwardItem{}};
    // The bundle is copied and then cut to one message, so only the count tells the forwarded card
    // from the merged card.
    MergedForwardBundle one = two;
    one.messages.removeLast();

    // A hash turns an image, a video or audio into a file body even though the path is still set.
    // Bytes in memory bring the image back, and a duration makes audio a voice message despite the
    // hash. Types whose media or bundle is missing fall back to text, and a recalled message
    // ignores its type altogether.
    const struct {
        ChatMessage m;
        BodyKind kind;
        const char *what;
    } cases[] = {
        {with(MessageType::text, std::nullopt), BodyKind::text, "text"},
        {with(MessageType::image, std::nullopt), BodyKind::text, "image without media"},
        {with(MessageType::image, local), BodyKind::image, "a local image"},
        {with(MessageType::image, uploaded), BodyKind::file, "an uploaded image not in memory"},
        {with(MessageType::image, inMemory), BodyKind::image, "an uploaded image still in memory"},
        {with(MessageType::video, uploaded), BodyKind::file, "an uploaded video"},
        {with(MessageType::video, local), BodyKind::video, "a local video"},
        {with(MessageType::audio, voice), BodyKind::voice, "audio with a duration"},
        {with(MessageType::audio, uploaded), BodyKind::file, "audio without duration, uploaded"},
        {with(MessageType::audio, local), BodyKind::audio, "audio without duration, local"},
        {with(MessageType::file, std::nullopt), BodyKind::text, "file without media"},
        {with(MessageType::file, local), BodyKind::file, "file"},
        {with(MessageType::mergedForward, std::nullopt), BodyKind::text, "merged without bundle"},
        {with(MessageType::mergedForward, std::nullopt, one), BodyKind::forwardedCard, "version 1, one message"},
        {with(MessageType::mergedForward, std::nullopt, two), BodyKind::mergedCard, "version 1, two messages"},
        {with(MessageType::image, local, std::nullopt, true), BodyKind::recalled, "recalled"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bodyKindName(bodyKindOf(c.m)), bodyKindName(c.kind)) << c.what;

    // A complete sticker code wins over the bold marks in the same text. Without its closing colon
    // it is no sticker and the text is markdown; with the flag off, bold marks stay plain.
    EXPECT_EQ(textKindOf(QStringLiteral("**see** :cat+smile: here"), true), TextKind::stickers);
    EXPECT_EQ(textKindOf(QStringLiteral("**see** :cat+smile here"), true), TextKind::markdown);
    EXPECT_EQ(textKindOf(QStringLiteral("**see**"), false), TextKind::plain);
    EXPECT_TRUE(isHttpUrl(QStringLiteral("https://x/y")));
    // The scheme is matched by exact case, and a path without a scheme is no URL.
    EXPECT_FALSE(isHttpUrl(QStringLiteral("HTTP://x/y")));
    EXPECT_FALSE(isHttpUrl(QStringLiteral("/file/get_file/abc")));
}

TEST(MessageListFormatTest, TheUploadPlaceholderReadsAWholePercentage)
{
    // Progress is first limited to the range 0 to 1, with a missing value taken as 0, and the
    // percentage is then cut, not rounded: 0.999 reads 99%, so 100% shows only at a full 1.0.
    const struct {
        std::optional<double> progress;
        double shown;
        const char *text;
    } cases[] = {
        {0.004, 0.004, "Uploading 0%"},  {0.0, 0.0, "Uploading 0%"},   {std::nullopt, 0.0, "Uploading 0%"},
        {0.999, 0.999, "Uploading 99%"}, {1.7, 1.0, "Uploading 100%"}, {-2.0, 0.0, "Uploading 0%"},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(placeholderProgress(c.progress), c.shown) << c.text;
        EXPECT_EQ(uploadingText(placeholderProgress(c.progress), QStringLiteral("en")), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(uploadingText(0.5, QStringLiteral("zh")), QStringLiteral("正在上传 50%"));
}

TEST(MessageListFormatTest, QuoteHeadersSayWhatTheOriginalWas)
{
    // The flag decides which slot the preview goes into, forward or quote; the other stays empty.
    const auto quoting = [](MessagePreview p, bool forward) {
        ChatMessageData d;
        d.id = QStringLiteral("q");
        (forward ? d.forwardPreview : d.quotePreview) = std::move(p);
        return ChatMessage(std::move(d));
    };
    MessagePreview recalled;
    recalled.mid = 5;
    recalled.senderName = QStringLiteral("bob");
    recalled.content = QStringLiteral("secret");
    // The preview still holds its content and mid. The recalled mark must replace the first with a
    // fixed text and leave out the second as a jump target.
    recalled.isDeleted = true;
    const std::optional<QuoteHeader> a = quoteHeaderOf(quoting(recalled, false), QStringLiteral("en"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, QStringLiteral("Replying to bob"));
    EXPECT_EQ(a->body, QStringLiteral("Recalled message"));
    EXPECT_FALSE(a->tapMid) << "a recalled original cannot be jumped to";

    MessagePreview anonymous;
    anonymous.mid = 6;
    anonymous.content = QStringLiteral("hi");
    // A forward without a sender name gets the plain title, and its mid, 6, stays open as the jump
    // target.
    const std::optional<QuoteHeader> b = quoteHeaderOf(quoting(anonymous, true), QStringLiteral("en"));
    EXPECT_EQ(b->title, QStringLiteral("Forward"));
    EXPECT_TRUE(b->forward);
    EXPECT_EQ(b->tapMid, 6);

    // The copy still holds the content hi, but the file type replaces it with the file label. With
    // no sender name the title uses the uid, and with no file name the hash takes its place.
    MessagePreview file = anonymous;
    file.senderUid = 12;
    file.contentType = QStringLiteral("file");
    file.fileHash = QStringLiteral("h1");
    const std::optional<QuoteHeader> c = quoteHeaderOf(quoting(file, false), QStringLiteral("en"));
    EXPECT_EQ(c->title, QStringLiteral("Replying to UID:12"));
    EXPECT_EQ(c->body, QStringLiteral("[File]"));
    EXPECT_EQ(c->fileName, QStringLiteral("h1"));

    // The placeholder is made for mid 9, yet the header offers no jump, and title and body carry
    // the same text.
    const std::optional<QuoteHeader> d = quoteHeaderOf(quoting(MessagePreview::missingPlaceholder(9), false),
                                                       QStringLiteral("en"));
    EXPECT_EQ(d->title, QStringLiteral("Original message unavailable"));
    EXPECT_EQ(d->body, QStringLiteral("Original message unavailable"));
    EXPECT_FALSE(d->tapMid);
}

TEST(MessageListFormatTest, TheRecordingLineAndItsLevelBars)
{
    // Times are in microseconds and cut to whole seconds: 299,900,000 is 299.9 s and reads 04:59.
    // 6,000 s would be 100 minutes and stops at 99:59, while a negative time reads 00:00.
    const struct {
        qint64 us;
        const char *text;
    } times[] = {{299'900'000, "04:59"}, {300'000'000, "05:00"}, {6'000'000'000, "99:59"}, {-5'000'000, "00:00"}};
    for (const auto &t : times)
        EXPECT_EQ(VoiceRecorderState::formatRecordingTime(t.us), QString::fromUtf8(t.text)) << t.text;

    // The height is 4 plus 10 times the level share times the growth. The share is the level's
    // magnitude over 60, kept between 0.16 and 1, and the growth stops at 1. Level 30 at half
    // growth gives 0.5 * 10 * 0.5 + 4 = 6.5, and silence at full growth gives 5.6.
    EXPECT_DOUBLE_EQ(VoiceRecorderState::levelBarHeight(60, 0), 4) << "a new bar starts at 4";
    EXPECT_DOUBLE_EQ(VoiceRecorderState::levelBarHeight(60, 1), 14);
    EXPECT_DOUBLE_EQ(VoiceRecorderState::levelBarHeight(-600, 1), 14) << "the magnitude counts, capped";
    EXPECT_DOUBLE_EQ(VoiceRecorderState::levelBarHeight(0, 1), 0.16 * 10 + 4) << "a silent bar stays visible";
    EXPECT_DOUBLE_EQ(VoiceRecorderState::levelBarHeight(30, 0.5), 0.5 * 10 * 0.5 + 4);
    EXPECT_DOUBLE_EQ(VoiceRecorderState::levelBarHeight(60, 7), 14);
}

} // namespace
} // namespace pm::test
