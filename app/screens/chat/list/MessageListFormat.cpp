// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageListFormat.h"

#include "screens/chat/SendFailure.h"

#include "services/l10n/LocalizedText.h"
#include "services/stickers/StickerCodes.h"
#include "views/common/MotionSupport.h"

#include <QLocale>

#include <cmath>

namespace pm::messagelist {

namespace {

// Turns messages, settings and times into what a chat list shows, such as labels, colours, body
// kinds and quote headers. The functions keep no state between calls except two locale objects, so
// the caller passes in the language, the current time and the read facts. The file's own
// translated words come from kTexts. A read receipt takes two calls in order: readReceiptIndex()
// finds the one row that carries it, then readReceiptText() words it for that row.
const LocalizedText kTexts[] = {
    {"read", "Read", "已读", "已讀"},
    {"groupRead", " read", " 人已读", " 人已讀"},
    {"userPrefix", "User ", "用户 ", "用戶 "},
    {"unknown", "Unknown", "未知", "未知"},
    {"yesterday", "Yesterday", "昨天", "昨日"},
    {"send.default", "Send failed, tap to retry", "发送失败，点击重发", "送信失敗，點擊重發"},
    {"send.timeout", "Send timed out, check your network", "发送超时，请检查网络后重试", "發送逾時，請檢查網路後重試"},
    {"send.network", "Connection lost, this message was not sent", "网络中断，这条没能发出去", "網路中斷，此訊未送出"},
    {"send.rejected", "The server did not accept this message", "服务器未接受这条消息", "伺服器未接受此訊"},
    {"send.upload", "Attachment upload failed", "附件上传失败", "附件上傳未成"},
    {"quoteRecalled", "Recalled message", "已撤回的消息", "已撤之消息"},
    {"quoteFile", "[File]", "[文件]", "［案］"},
    {"quoteUnavailable", "Original message unavailable", "原消息不可用", "原消息不可得"},
    {"replyingTo", "Replying to ", "回复 ", "回覆 "},
    {"forward", "Forward", "转发", "轉發"},
    {"uploading", "Uploading ", "正在上传 ", "正上載 "},
};

QString text(const char *key, const QString &language)
{
    return lookupText(kTexts, QString::fromLatin1(key), language);
}

/// The date patterns of the CLDR forms we show ("Hm", "MMMd" with "Hm", "E"), for the two
/// families of date data our languages use.
struct DatePatterns {
    const char *locale;
    const char *time;
    // Holds Chinese characters in kChinese, so it is read with fromUtf8; the time pattern is plain
    // ASCII.
    const char *monthDayTime;
};
constexpr DatePatterns kEnglish{"en", "HH:mm", "MMM d, HH:mm"};
constexpr DatePatterns kChinese{"zh_CN", "HH:mm", "M月d日 HH:mm"};

const DatePatterns &patternsFor(const QString &language)
{
    return dateFormatLocaleFor(language).startsWith(QLatin1String("zh")) ? kChinese : kEnglish;
}

// Tells the two tables apart by address, so it must get the reference patternsFor() returns; a
// copy of kChinese would be given the English locale.
const QLocale &localeOf(const DatePatterns &patterns)
{
    static const QLocale english(QString::fromLatin1(kEnglish.locale));
    static const QLocale chinese(QString::fromLatin1(kChinese.locale));
    return &patterns == &kChinese ? chinese : english;
}

} // namespace

// Anything but the exact words "compact" and "column", an empty setting included, becomes bubble.
// displayStyleName() maps the three styles back.
DisplayStyle displayStyleOf(const QString &setting)
{
    if (setting == QLatin1String("compact"))
        return DisplayStyle::compact;
    if (setting == QLatin1String("column"))
        return DisplayStyle::column;
    return DisplayStyle::bubble;
}

QString displayStyleName(DisplayStyle style)
{
    switch (style) {
    case DisplayStyle::compact: return QStringLiteral("compact");
    case DisplayStyle::column: return QStringLiteral("column");
    case DisplayStyle::bubble: break;
    }
    return QStringLiteral("bubble");
}

// A header marks the first message, a change of sender, or a gap of at least five minutes. The
// division drops the remainder: 299,000 ms gives 4 and no header, 300,000 ms gives 5 and shows
// one.
bool showsSenderHeader(const ChatMessage &message, const ChatMessage *older)
{
    if (!older || older->senderUid() != message.senderUid())
        return true;
    const qint64 wholeMinutes = (message.timestampMs() - older->timestampMs()) / 60'000;
    return wholeMinutes >= 5;
}

namespace {
// Call only after mayCarryReceipt(), since the group branch dereferences mid unchecked. In a group
// one counted reader is enough. In a direct chat the peer's read position covers all earlier
// messages, so position 40 marks sequence 38 as read.
bool isRead(const ChatMessage &m, const ReadFacts &facts)
{
    if (facts.group)
        return facts.groupReadCounts && facts.groupReadCounts->value(*m.mid(), 0) > 0;
    return m.roomSeq() && facts.peerReadSeq && *facts.peerReadSeq >= *m.roomSeq();
}
bool mayCarryReceipt(const ChatMessage &m) { return m.isMe() && !m.isDeleted() && m.mid().has_value(); }
} // namespace

// Walks back from the newest row and stops at the first hit, so at most one row carries a receipt.
// The -1 for none matches no row in readReceiptText().
int readReceiptIndex(const QList<ChatMessage> &oldestFirst, const ReadFacts &facts)
{
    if (!facts.enabled)
        return -1;
    for (int i = int(oldestFirst.size()) - 1; i >= 0; --i) {
        const ChatMessage &m = oldestFirst.at(i);
        if (mayCarryReceipt(m) && isRead(m, facts))
            return i;
    }
    return -1;
}

// Does not test a direct chat's read position again, so receiptIndex must come from
// readReceiptIndex() with the same list and facts. In a group the count leads the text: 3 readers
// give "3 read" in English.
std::optional<QString> readReceiptText(const ChatMessage &message, int index, int receiptIndex, const ReadFacts &facts,
                                       const QString &language)
{
    if (!facts.enabled || index != receiptIndex || !mayCarryReceipt(message))
        return std::nullopt;
    if (!facts.group)
        return text("read", language);
    const qint64 count = facts.groupReadCounts ? facts.groupReadCounts->value(*message.mid(), 0) : 0;
    if (count <= 0)
        return std::nullopt;
    return QString::number(count) + text("groupRead", language);
}

// Tried in order: no code gives the general text, the four listed codes their own, then the
// acknowledgement table is asked. A code none of them knows is shown as it is.
QString sendFailureText(const std::optional<QString> &code, const QString &language)
{
    if (!code || code->isEmpty())
        return text("send.default", language);
    static const QStringList known{QStringLiteral("send.timeout"), QStringLiteral("send.network"),
                                   QStringLiteral("send.rejected"), QStringLiteral("send.upload")};
    if (known.contains(*code))
        return lookupText(kTexts, *code, language);
    // The server's refusals read as the acknowledgement table words them.
    if (const std::optional<QString> ack = ackCodeText(*code, language))
        return *ack;
    return *code;
}

// Gives a uid the same hue each time: 1 gives 137.508, and 3 gives 412.524 - 360 = 52.524, so
// neighbouring ids land far apart. fabs is needed because fmod takes the sign of its first
// argument; no uid gives 0.
double senderNameHue(std::optional<qint64> uid)
{
    const double magnitude = std::fabs(double(uid.value_or(0)));
    return std::fmod(magnitude * 137.508, 360.0);
}

QColor senderNameColor(std::optional<qint64> uid, bool dark)
{
    // fromHslF expects the hue between 0 and 1, not in degrees. The dark theme gets the lighter
    // text.
    return QColor::fromHslF(float(senderNameHue(uid) / 360.0), dark ? 0.55f : 0.6f, dark ? 0.78f : 0.34f, 1.0f);
}

// Goes from near to far: time alone, yesterday, weekday, then month and day. The first two compare
// calendar dates, so at and now must be in the same time zone.
QString timeLabel(const QDateTime &at, const QDateTime &now, const QString &language)
{
    const DatePatterns &patterns = patternsFor(language);
    const QLocale &locale = localeOf(patterns);
    const QString time = locale.toString(at, QString::fromLatin1(patterns.time));
    const QDate day = at.date();
    const QDate today = now.date();
    if (day == today)
        return time;
    // A calendar day back, not 24 hours: the day after a 23-hour day is "yesterday" too.
    if (day == today.addDays(-1))
        return text("yesterday", language) + u' ' + time;
    // Counts elapsed 24-hour spans, not dates. On a Wednesday at 10:00, the Wednesday before at
    // 11:00 is 6 whole days away and shows its weekday, while 10:00 makes 7 and shows the date.
    const qint64 wholeDays = (now.toMSecsSinceEpoch() - at.toMSecsSinceEpoch()) / 86'400'000;
    if (wholeDays >= 7)
        return locale.toString(at, QString::fromUtf8(patterns.monthDayTime));
    return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat) + u' ' + time;
}

namespace {
// A blank name counts as none, so callers move on to their fallback; a usable one is returned
// untrimmed.
std::optional<QString> nameOf(const ChatMessage &m)
{
    if (m.senderName() && !m.senderName()->trimmed().isEmpty())
        return *m.senderName();
    return std::nullopt;
}
} // namespace

QString bubbleSenderLabel(const ChatMessage &message, const QString &language)
{
    if (const auto name = nameOf(message))
        return *name;
    if (message.senderUid())
        return text("userPrefix", language) + QString::number(*message.senderUid());
    return text("unknown", language);
}

// Takes no language: unlike in bubbleSenderLabel(), the fallback words are fixed English.
QString compactSenderLabel(const ChatMessage &message, const QString &ownUsername)
{
    if (const auto name = nameOf(message))
        return *name;
    if (message.isMe())
        return ownUsername.trimmed().isEmpty() ? QStringLiteral("Me") : ownUsername;
    return QStringLiteral("User ") + (message.senderUid() ? QString::number(*message.senderUid()) : QString());
}

QString bodyKindName(BodyKind kind)
{
    switch (kind) {
    case BodyKind::recalled: return QStringLiteral("recalled");
    case BodyKind::text: return QStringLiteral("text");
    case BodyKind::image: return QStringLiteral("image");
    case BodyKind::video: return QStringLiteral("video");
    case BodyKind::voice: return QStringLiteral("voice");
    case BodyKind::audio: return QStringLiteral("audio");
    case BodyKind::file: return QStringLiteral("file");
    case BodyKind::forwardedCard: return QStringLiteral("forwardedCard");
    case BodyKind::mergedCard: return QStringLiteral("mergedCard");
    }
    return QStringLiteral("text");
}

// Deletion is tested first, so a recalled message hides its content whatever its type. A media
// type without media, or a merged forward without a bundle, falls back to text.
BodyKind bodyKindOf(const ChatMessage &message)
{
    if (message.isDeleted())
        return BodyKind::recalled;
    const std::optional<MessageMedia> &media = message.media();
    // Uploaded and not held in memory: the file card fetches it on demand.
    const bool remoteOnly = media && media->fileHash && !media->hasBytes();
    switch (message.type()) {
    case MessageType::text: return BodyKind::text;
    case MessageType::image:
        if (!media)
            return BodyKind::text;
        return remoteOnly ? BodyKind::file : BodyKind::image;
    case MessageType::video:
        if (!media)
            return BodyKind::text;
        return remoteOnly ? BodyKind::file : BodyKind::video;
    case MessageType::audio:
        if (!media)
            return BodyKind::text;
        // Tested before remoteOnly: a clip with a duration stays a voice message even when its
        // bytes are not in memory.
        if (media->durationMs)
            return BodyKind::voice;
        return remoteOnly ? BodyKind::file : BodyKind::audio;
    case MessageType::file: return media ? BodyKind::file : BodyKind::text;
    case MessageType::mergedForward: {
        const std::optional<MergedForwardBundle> &bundle = message.mergedForward();
        if (!bundle)
            return BodyKind::text;
        // Version 1 with one message or none is a single card; version 1 with two messages and
        // version 2 with one are both merged cards.
        return bundle->version == 1 && bundle->messages.size() <= 1 ? BodyKind::forwardedCard : BodyKind::mergedCard;
    }
    }
    return BodyKind::text;
}

// A sticker code wins even when Markdown is enabled.
TextKind textKindOf(const QString &text, bool markdownEnabled)
{
    if (containsStickerCode(text))
        return TextKind::stickers;
    return markdownEnabled ? TextKind::markdown : TextKind::plain;
}

QString textKindName(TextKind kind)
{
    switch (kind) {
    case TextKind::stickers: return QStringLiteral("stickers");
    case TextKind::markdown: return QStringLiteral("markdown");
    case TextKind::plain: break;
    }
    return QStringLiteral("plain");
}

bool isHttpUrl(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

double placeholderProgress(const std::optional<double> &progress)
{
    const double p = progress.value_or(0);
    // std::clamp would pass NaN through, as its comparisons with NaN are false.
    if (std::isnan(p))
        return 0;
    return std::clamp(p, 0.0, 1.0);
}

QString uploadingText(double progress, const QString &language)
{
    // Truncated, not rounded: 0.999 shows 99%, and 100% appears only at full progress.
    const int percent = int(std::trunc(100 * std::clamp(progress, 0.0, 1.0)));
    return text("uploading", language) + QString::number(percent) + u'%';
}

QString placeholderSenderLabel(const ChatMessage &message)
{
    if (const auto name = nameOf(message))
        return *name;
    return QStringLiteral("User ") + (message.senderUid() ? QString::number(*message.senderUid()) : QString());
}

std::optional<QuoteHeader> quoteHeaderOf(const ChatMessage &message, const QString &language)
{
    if (message.isDeleted() || message.type() == MessageType::mergedForward)
        return std::nullopt;
    const std::optional<MessagePreview> &shown = message.quotePreview() ? message.quotePreview()
                                                                        : message.forwardPreview();
    if (!shown)
        return std::nullopt;
    const MessagePreview &p = *shown;
    QuoteHeader header;
    header.forward = message.forwardPreview().has_value();
    const bool missing = p.isMissing;
    const bool isFile = p.contentType == QLatin1String("file");
    if (p.isDeleted)
        header.body = text("quoteRecalled", language);
    else if (!missing)
        header.body = isFile ? text("quoteFile", language) : p.content;
    // Covers both a missing original and one whose content is empty.
    if (header.body.isEmpty())
        header.body = text("quoteUnavailable", language);

    QString label;
    if (p.senderName && !p.senderName->trimmed().isEmpty())
        label = *p.senderName;
    else if (p.senderUid)
        label = QStringLiteral("UID:") + QString::number(*p.senderUid);
    if (header.forward)
        header.title = label.isEmpty() ? text("forward", language) : text("forward", language) + u' ' + label;
    else if (!missing)
        header.title = text("replyingTo", language) + label;
    else
        header.title = text("quoteUnavailable", language);

    // The tap target stays unset for a recalled or missing original, which leaves nothing to jump
    // to.
    if (!p.isDeleted && !missing && p.mid)
        header.tapMid = p.mid;
    // Needs a non-empty hash; without a file name the hash serves as the name.
    if (isFile && p.fileHash && !p.fileHash->isEmpty()) {
        header.fileHash = *p.fileHash;
        header.fileName = p.fileName && !p.fileName->isEmpty() ? *p.fileName : *p.fileHash;
    }
    return header;
}

} // namespace pm::messagelist
