// SPDX-License-Identifier: GPL-3.0-or-later
// The server and socket forms of ChatMessage.
#include "ChatMessage.h"
#include "core/Json.h"

#include "FileAttachmentInfo.h"
#include "RecordReaders.h"

namespace pm {

using namespace rec;

namespace {

// Builds messages from server replies and from live socket packets. Both readers fill a data block
// with ids, sender and time first, then choose a branch by kind of content, which decides how the
// content is read and which quote, forward and mention values are kept. They share the helpers for
// quotes and file attachments but differ in how they read the sender, the time and the mentions. A
// ReadError on the way gives nullopt instead of a half-filled message.
const QString kFileText = QStringLiteral("[FILE]");
const QString kPlain = QStringLiteral("plain");

std::optional<qint64> loose(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    return v ? parseLooseInt(*v) : std::nullopt;
}

// The quoted message's preview: the first preview member, else "quote" itself when it is an object.
const Json *quoteValue(const Json &json)
{
    // The "quote" key has two uses: an object there serves as the preview, while the callers also
    // read the same key as a mid.
    if (const Json *v = first(json, {"quote_preview", "reply_preview", "quoted_message"}))
        return v;
    return object(json, "quote");
}

// The type starts as file and stays so unless the MIME type names an image, video or audio.
struct FileParts {
    MessageType type = MessageType::file;
    MessageMedia media;
};

// Everything but the duration comes from metadata, which the caller must have merged beforehand.
// The hash also goes into fileHash, the key by which applyMediaReady later finds this message.
FileParts fileParts(const Json &metadata, const QString &hash, const Json &message)
{
    const FileAttachmentInfo info = FileAttachmentInfo::fromJson(metadata);
    FileParts out;
    // A missing MIME type becomes an empty string, which matches no prefix below and leaves the
    // type as file.
    const QString mime = info.mimeType.value_or(QString());
    if (mime.startsWith(QLatin1String("image/")))
        out.type = MessageType::image;
    else if (mime.startsWith(QLatin1String("video/")))
        out.type = MessageType::video;
    else if (mime.startsWith(QLatin1String("audio/")))
        out.type = MessageType::audio;
    MessageMedia &m = out.media;
    m.path = hash;
    m.fileHash = hash;
    m.fileName = info.fileName;
    m.fileSize = info.fileSize;
    m.mimeType = info.mimeType;
    m.width = info.width;
    m.height = info.height;
    m.blurhash = info.blurhash;
    m.hasThumb = info.hasThumb;
    // Both sides must be at least 1, which rules out dividing by zero. 800 by 600 gives about
    // 1.33; otherwise the ratio stays empty, and applyMediaReady can still fill it in.
    if (info.width && info.height && *info.width >= 1 && *info.height >= 1)
        m.aspectRatio = static_cast<double>(*info.width) / static_cast<double>(*info.height);
    // Read from the message itself, so a duration found only in the nested file object is not
    // used.
    m.durationMs = loose(message, "duration");
    return out;
}

// "kind" and "target_mid" of an event message's content; nothing when it does not decode.
void readEvent(const QString &content, ChatMessageData &m)
{
    auto decoded = json::parse(content);
    if (!decoded || !decoded->is_object())
        return;
    const Json *kind = get(*decoded, "kind");
    // An event needs a non-empty string as its kind; without one neither event field is set.
    if (!kind || !kind->is_string() || kind->get_ref<const std::string &>().empty())
        return;
    std::optional<qint64> target;
    if (const Json *t = get(*decoded, "target_mid")) {
        // A target that is present but not a number discards the whole event, its kind included.
        if (!t->is_number())
            return;
        target = parseLooseInt(*t);
    }
    // Both fields are written only after all checks have passed, so a target never appears without
    // a kind.
    m.eventKind = looseText(*kind);
    m.eventTargetMid = target;
}

// Reads "U42" and "42" as 42, and "G7U42" as 42 too, from the text after the last U. An empty or
// unreadable sender returns 0 with known false, so callers must look at known before treating 0 as
// a uid.
qint64 senderFromSocket(const QString &sender, bool *known)
{
    *known = false;
    if (sender.isEmpty())
        return 0;
    std::optional<qint64> uid;
    if (sender.startsWith(QLatin1Char('U')))
        uid = parseLooseInt(sender.mid(1));
    else if (const qsizetype u = sender.lastIndexOf(QLatin1Char('U')); u >= 0)
        uid = parseLooseInt(sender.mid(u + 1));
    else
        uid = parseLooseInt(sender);
    *known = uid.has_value();
    return uid.value_or(0);
}

} // namespace

// The values are read before the branches, so a malformed member can reject the message even where
// the chosen branch would not keep it.
std::optional<ChatMessage> ChatMessage::fromServerJson(const Json &json, qint64 currentUid)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        Data m;
        m.mid = integer(json, "mid");
        m.clientMid = rec::text(json, "client_mid");
        // A missing sender becomes uid 0 and senderUid is still set, whereas fromSocketPacket
        // leaves it empty.
        const qint64 sender = integer(json, "sender_uid").value_or(0);
        m.senderUid = sender;
        m.isMe = sender == currentUid;
        const QString content = rec::text(json, "content").value_or(QString());
        const QString contentType = rec::text(json, "content_type").value_or(kPlain);
        // Seconds become milliseconds, so 1700000000.5 gives 1700000000500. A missing time gives
        // 0, and a whole number is read again below through truncate.
        m.timestampMs = checkedMs(real(json, "send_time").value_or(0.0) * 1000.0);
        if (const Json *t = get(json, "send_time"); t && t->is_number_integer())
            m.timestampMs = checkedMs(static_cast<double>(truncate(*t, "send_time")) * 1000.0);
        // Either sign is enough, so a message can be recalled without a known deletion time.
        const bool recalled = isTrue(json, "deleted") || isPresent(json, "deleted_at");
        const Json *deletedAt = get(json, "deleted_at");
        const std::optional<qint64> deletedAtMs = deletedAt ? serverTime(*deletedAt) : std::nullopt;
        const std::optional<qint64> deletedBy = loose(json, "deleted_by");
        // Read before the preview, which is built with this mid as its second argument.
        m.quoteMid = loose(json, "quote");
        std::optional<MessagePreview> quotePreview = MessagePreview::fromServerValue(quoteValue(json), m.quoteMid);
        m.forwardedMid = loose(json, "forwarded");
        std::optional<MessagePreview> forwardPreview = MessagePreview::fromServerValue(
            first(json, {"forward_preview", "forwarded_message"}), m.forwardedMid);
        const QList<qint64> mentioned = integerList(json, "mentioned_uids");
        m.roomSeq = loose(json, "room_seq");
        m.status = MessageStatus::sent;
        // Must follow the mid, time, clientMid and roomSeq, since without a mid the id is put
        // together from them.
        m.id = composeId(m.mid, m.timestampMs, sender, m.clientMid, m.roomSeq);

        // mentionsMe is worked out from the uid list here, while fromSocketPacket reads a flag
        // from the packet.
        auto takeMentions = [&] {
            m.mentionedUids = mentioned;
            m.mentionsMe = mentioned.contains(currentUid);
        };
        // Moves the previews out of the locals, so a branch may call this once at most.
        auto takeQuoteAndForward = [&] {
            m.quotePreview = std::move(quotePreview);
            m.forwardPreview = std::move(forwardPreview);
        };

        // Tested before the content type, so a recalled file or bundle gets neither media nor
        // bundle and its type stays text. The quote and forward data are kept, but the mentions
        // are not.
        if (recalled) {
            // A recalled message keeps nothing of its content.
            m.contentType = kPlain;
            takeQuoteAndForward();
            m.isDeleted = true;
            m.deletedAtMs = deletedAtMs;
            m.deletedBy = deletedBy;
        } else if (contentType == QLatin1String("redirect")) {
            m.mergedForward = MergedForwardBundle::tryParse(content);
            // Set whatever tryParse returned, so code that handles this type should check the
            // bundle before using it.
            m.type = MessageType::mergedForward;
            m.contentType = contentType;
            takeMentions();
            takeQuoteAndForward();
        } else if (contentType == QLatin1String("file")) {
            const auto hashText = looseText(json, "file_hash");
            // Without a "file_hash" the content itself is taken as the hash.
            const QString hash = hashText ? *hashText : content;
            Json metadata = Json::object();
            // "file_metadata" is preferred, and "file" is looked at only when it is absent.
            if (const Json *fm = object(json, "file_metadata"))
                metadata = *fm;
            else if (const Json *f = object(json, "file"))
                metadata = *f;
            // The message's own members win, its "content_type" among them.
            for (auto it = json.begin(); it != json.end(); ++it)
                metadata[it.key()] = it.value();
            // Must come after the loop, which may have copied the message's own "file_hash" over
            // it.
            metadata["file_hash"] = str(hash);
            FileParts parts = fileParts(metadata, hash, json);
            m.type = parts.type;
            m.media = std::move(parts.media);
            m.text = kFileText;
            // The wire's "file" is not kept as content type; the message type and media mark it as
            // an attachment.
            m.contentType = kPlain;
            takeMentions();
            takeQuoteAndForward();
        } else if (contentType == QLatin1String("event")) {
            // Content that does not decode still yields an event message, only with eventKind
            // empty. The raw content is not put into text.
            readEvent(content, m);
            m.contentType = contentType;
            // Both mids were set before the branches, so an event has to drop them explicitly.
            m.quoteMid.reset();
            m.forwardedMid.reset();
        } else {
            // Content types not matched above also land here and show their content as plain text.
            m.text = content;
            m.contentType = kPlain;
            takeMentions();
            takeQuoteAndForward();
        }
        return ChatMessage(std::move(m));
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

// The name and avatar come from the caller, not the packet.
std::optional<ChatMessage> ChatMessage::fromSocketPacket(const Json &json, qint64 currentUid,
                                                         const std::optional<QString> &senderAvatar,
                                                         const std::optional<QString> &senderName)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        Data m;
        // A packet without an event name is handled as a plain message.
        const QString event = rec::text(json, "event").value_or(QStringLiteral("message.plain"));
        const QString content = rec::text(json, "content").value_or(QString());
        m.clientMid = rec::text(json, "client_mid");
        m.mid = loose(json, "mid");
        m.roomSeq = loose(json, "room_seq");

        bool senderKnown = false;
        // When the sender cannot be read, 0 still goes into the composed id and the fallback name,
        // but senderUid stays empty.
        const qint64 sender = senderFromSocket(looseText(json, "sender").value_or(QString()), &senderKnown);
        if (senderKnown)
            m.senderUid = sender;
        // The known flag keeps an unreadable sender from matching a currentUid of 0.
        m.isMe = senderKnown && sender == currentUid;

        // The first time member that holds any text; an empty one would date the message to 1970.
        std::optional<QString> timeText;
        // The order is the priority, and the search stops at the first non-empty text without
        // checking that it is a valid time.
        for (auto key : {"title", "send_time", "time_stamp"}) {
            if (auto t = looseText(json, key); t && !t->isEmpty()) {
                timeText = t;
                break;
            }
        }
        m.timestampMs = socketTime(timeText);
        m.id = composeId(m.mid, m.timestampMs, sender, m.clientMid, m.roomSeq);

        // Own messages get no sender name. For others a missing name falls back to the uid, as in
        // "User 42".
        if (!m.isMe)
            m.senderName = senderName ? *senderName : QStringLiteral("User ") + QString::number(sender);
        m.senderAvatar = senderAvatar;

        std::optional<MessagePreview> quotePreview = MessagePreview::fromServerValue(quoteValue(json),
                                                                                     loose(json, "quote"));
        // The mid is taken from the preview, so a quote for which no preview could be built leaves
        // quoteMid empty.
        const std::optional<qint64> quoteMid = quotePreview ? quotePreview->mid : std::nullopt;
        m.forwardedMid = loose(json, "forwarded");
        std::optional<MessagePreview> forwardPreview = MessagePreview::fromServerValue(
            first(json, {"forward_preview", "forwarded_message"}), m.forwardedMid);
        m.mentionedUids = integerList(json, "mentioned_uids");
        m.mentionsMe = boolean(json, "mentions_me").value_or(false);
        m.shouldAlert = boolean(json, "should_alert");
        m.status = MessageStatus::sent;

        const auto contentType = rec::text(json, "content_type");
        // Either sign marks a bundle, and this is tested first, so a "message.file" event with
        // content type "redirect" is read as a bundle. The quote and both previews are not kept
        // here, though forwardedMid is.
        if (event == QLatin1String("message.redirect") || contentType == QStringLiteral("redirect")) {
            m.mergedForward = MergedForwardBundle::tryParse(content);
            m.type = MessageType::mergedForward;
            m.contentType = QStringLiteral("redirect");
        } else if (event == QLatin1String("message.file")) {
            const auto hashText = looseText(json, "file_hash");
            const QString hash = hashText ? *hashText : content;
            // Only the "file" object is used, and the packet's own members are not merged in as
            // fromServerJson does, so the MIME type and size must be inside it.
            Json metadata = Json::object();
            if (const Json *f = object(json, "file"))
                metadata = *f;
            metadata["file_hash"] = str(hash);
            FileParts parts = fileParts(metadata, hash, json);
            m.type = parts.type;
            m.media = std::move(parts.media);
            m.text = kFileText;
            m.contentType = kPlain;
            m.quoteMid = quoteMid;
            m.quotePreview = std::move(quotePreview);
            m.forwardPreview = std::move(forwardPreview);
        } else {
            m.text = content;
            m.contentType = kPlain;
            m.quoteMid = quoteMid;
            m.quotePreview = std::move(quotePreview);
            m.forwardPreview = std::move(forwardPreview);
            // A true "deleted" is enough, so isDeleted can hold while deletedAtMs stays empty.
            m.isDeleted = isTrue(json, "deleted") || isPresent(json, "deleted_at");
            if (const Json *at = get(json, "deleted_at"))
                m.deletedAtMs = serverTime(*at);
            m.deletedBy = loose(json, "deleted_by");
        }
        return ChatMessage(std::move(m));
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

} // namespace pm
