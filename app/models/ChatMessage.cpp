// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatMessage.h"

#include "RecordReaders.h"
#include "core/JsonType.h"

#include <cmath>

namespace pm {

using namespace rec;

namespace {

// Reads a chat message from its stored JSON form, writes it back, and derives changed copies. A
// message holds one shared pointer to constant data, so a change goes through copyWith, which
// copies the data, edits the copy and wraps it in a new message. A ReadError raised while reading
// ends in nullopt, so a record is taken whole or not at all. applyMediaReady builds on copyWith
// and equals to hand back a message only when something changed.
const std::shared_ptr<const ChatMessageData> &emptyData()
{
    // Built on first use and then shared, so default-constructed messages cost no allocation and
    // isSameRecord holds between them.
    static const auto empty = std::make_shared<const ChatMessageData>();
    return empty;
}

// A key that get does not find gives nullopt, just like a value parseLooseInt turns down, so
// callers cannot tell the two apart.
std::optional<qint64> loose(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    return v ? parseLooseInt(*v) : std::nullopt;
}

bool sameMedia(const std::optional<MessageMedia> &a, const std::optional<MessageMedia> &b)
{
    // Two absent values count as equal, and one absent value differs from any present one. This
    // must come before the dereferences below.
    if (!a || !b)
        return !a && !b;
    return a->matches(*b);
}

bool sameBundle(const std::optional<MergedForwardBundle> &a, const std::optional<MergedForwardBundle> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->matches(*b);
}

} // namespace

// Points at the shared empty block rather than null, because the accessors dereference d without a
// check.
ChatMessage::ChatMessage() : d(emptyData()) {}

ChatMessage::ChatMessage(Data data) : d(std::make_shared<const Data>(std::move(data))) {}

// With mid 42 the id is "42". Without a mid, time 1000, sender 7 and clientMid "c5" give
// "1000-7-c5", and roomSeq 9 without a clientMid gives "1000-7-9". A clientMid that is present but
// empty still wins over roomSeq, which leaves "1000-7-".
QString ChatMessage::composeId(std::optional<qint64> mid, qint64 timestampMs, qint64 senderUid,
                               const std::optional<QString> &clientMid, std::optional<qint64> roomSeq)
{
    if (mid)
        return QString::number(*mid);
    QString tail;
    if (clientMid)
        tail = *clientMid;
    else if (roomSeq)
        tail = QString::number(*roomSeq);
    return QString::number(timestampMs) + QLatin1Char('-') + QString::number(senderUid) + QLatin1Char('-') + tail;
}

// currentUid decides whose message this is at load time, so the same stored record can give a
// different isMe under another account.
std::optional<ChatMessage> ChatMessage::fromJson(const Json &json, qint64 currentUid)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        Data m;
        m.id = rec::text(json, "id").value_or(QString());
        m.mid = loose(json, "mid");
        m.clientMid = rec::text(json, "clientMid");
        m.senderUid = loose(json, "senderUid");
        m.status = messageStatusFromIndex(integer(json, "status").value_or(memberIndex(MessageStatus::sent)));
        m.text = rec::text(json, "text").value_or(QString());
        // An integer stays clear of double on its way in. Anything else goes through real and
        // loses its fraction, so 1500.9 becomes 1500, and a missing time becomes 0.
        if (const Json *ts = get(json, "timestamp"); ts && ts->is_number_integer())
            m.timestampMs = truncate(*ts, "timestamp"); // exact beyond 2^53
        else
            m.timestampMs = checkedMs(std::trunc(real(json, "timestamp").value_or(0.0)));
        // Applies to both branches above, so an out-of-range time rejects the record whichever way
        // it was read.
        if (m.timestampMs > kMaxTimeMs || m.timestampMs < -kMaxTimeMs)
            fail("timestamp", "time in range");
        // The stored flag matters only when senderUid is missing: with currentUid 7 and isMe true,
        // the sender becomes 7. When senderUid is 5, isMe ends up false whatever was stored. The
        // sender must be filled in before isMe is worked out.
        const bool storedIsMe = boolean(json, "isMe").value_or(false);
        if (!m.senderUid && storedIsMe)
            m.senderUid = currentUid;
        m.isMe = m.senderUid ? *m.senderUid == currentUid : storedIsMe;
        m.senderName = rec::text(json, "senderName");
        m.senderAvatar = rec::text(json, "senderAvatar");
        m.type = messageTypeFromIndex(integer(json, "type").value_or(memberIndex(MessageType::text)));
        if (const Json *media = object(json, "media")) {
            m.media = MessageMedia::fromJson(*media);
            // A media object that cannot be read rejects the whole message instead of loading it
            // without its attachment. The bundle and both previews follow the same rule.
            if (!m.media)
                fail("media", "media object");
        }
        m.contentType = rec::text(json, "contentType").value_or(QStringLiteral("plain"));
        if (const Json *bundle = object(json, "mergedForward")) {
            m.mergedForward = MergedForwardBundle::fromJson(*bundle);
            if (!m.mergedForward)
                fail("mergedForward", "bundle object");
        }
        m.ackError = rec::text(json, "ackError");
        m.mentionedUids = integerList(json, "mentionedUids");
        m.mentionsMe = boolean(json, "mentionsMe").value_or(false);
        m.shouldAlert = boolean(json, "shouldAlert");
        m.quoteMid = loose(json, "quoteMid");
        if (const Json *p = object(json, "quotePreview")) {
            m.quotePreview = MessagePreview::fromJson(*p);
            if (!m.quotePreview)
                fail("quotePreview", "preview object");
        }
        m.forwardedMid = loose(json, "forwardedMid");
        if (const Json *p = object(json, "forwardPreview")) {
            m.forwardPreview = MessagePreview::fromJson(*p);
            if (!m.forwardPreview)
                fail("forwardPreview", "preview object");
        }
        m.isDeleted = boolean(json, "isDeleted").value_or(false);
        // A value that loose cannot read leaves the time empty, while one that reads but lies out
        // of range rejects the record.
        if (auto at = loose(json, "deletedAt")) {
            if (*at > kMaxTimeMs || *at < -kMaxTimeMs)
                fail("deletedAt", "time in range");
            m.deletedAtMs = at;
        }
        m.deletedBy = loose(json, "deletedBy");
        m.roomSeq = loose(json, "roomSeq");
        return ChatMessage(std::move(m));
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

// Keys must match those in fromJson. Media, the bundle, the previews and deletedAt are left out
// when empty. The event fields and upload state are not written, so they do not survive a round
// trip.
Json ChatMessage::toJson() const
{
    const Data &m = *d;
    Json j = Json::object();
    j["id"] = str(m.id);
    j["mid"] = orNull(m.mid);
    j["clientMid"] = orNull(m.clientMid);
    j["senderUid"] = orNull(m.senderUid);
    j["status"] = memberIndex(m.status);
    j["text"] = str(m.text);
    // Written as an integer, which sends it down the exact branch of fromJson.
    j["timestamp"] = m.timestampMs;
    j["isMe"] = m.isMe;
    j["senderName"] = orNull(m.senderName);
    j["senderAvatar"] = orNull(m.senderAvatar);
    j["type"] = memberIndex(m.type);
    j["contentType"] = str(m.contentType);
    if (m.mergedForward)
        j["mergedForward"] = m.mergedForward->toJson();
    j["ackError"] = orNull(m.ackError);
    j["mentionedUids"] = intList(m.mentionedUids);
    j["mentionsMe"] = m.mentionsMe;
    j["shouldAlert"] = orNull(m.shouldAlert);
    j["quoteMid"] = orNull(m.quoteMid);
    if (m.quotePreview)
        j["quotePreview"] = m.quotePreview->toJson();
    j["forwardedMid"] = orNull(m.forwardedMid);
    if (m.forwardPreview)
        j["forwardPreview"] = m.forwardPreview->toJson();
    j["isDeleted"] = m.isDeleted;
    if (m.deletedAtMs)
        j["deletedAt"] = *m.deletedAtMs;
    j["deletedBy"] = orNull(m.deletedBy);
    j["roomSeq"] = orNull(m.roomSeq);
    if (m.media)
        j["media"] = m.media->toJson();
    return j;
}

// Fields without a slot in the changes, such as clientMid, senderUid and contentType, carry over
// as they are. A new mid does not recompute id, so a caller that wants both changed must give
// both.
ChatMessage ChatMessage::copyWith(const ChatMessageChanges &c) const
{
    Data m = *d;
    if (c.id)
        m.id = *c.id;
    if (c.mid)
        m.mid = c.mid;
    if (c.status)
        m.status = *c.status;
    if (c.text)
        m.text = *c.text;
    if (c.timestampMs)
        m.timestampMs = *c.timestampMs;
    if (c.senderName)
        m.senderName = c.senderName;
    if (c.senderAvatar)
        m.senderAvatar = c.senderAvatar;
    if (c.type)
        m.type = *c.type;
    if (c.media)
        m.media = c.media;
    if (c.ackError)
        m.ackError = c.ackError;
    if (c.quotePreview)
        m.quotePreview = c.quotePreview;
    if (c.forwardPreview)
        m.forwardPreview = c.forwardPreview;
    if (c.isDeleted)
        m.isDeleted = *c.isDeleted;
    if (c.deletedAtMs)
        m.deletedAtMs = c.deletedAtMs;
    if (c.deletedBy)
        m.deletedBy = c.deletedBy;
    if (c.roomSeq)
        m.roomSeq = c.roomSeq;
    // The resets must stay after the assignments, or a given value would overwrite them.
    if (c.clearMedia)
        m.media.reset();
    if (c.clearAckError)
        m.ackError.reset();
    return ChatMessage(std::move(m));
}

// With clientMid "c17" and id "42" the key is "client:c17", and it stays so when copyWith changes
// id or mid. The prefixes keep a clientMid and an id with the same text apart.
QString ChatMessage::cacheKey() const
{
    if (hasClientMid())
        return QStringLiteral("client:") + *d->clientMid;
    return QStringLiteral("id:") + d->id;
}

// isMe, ackError, shouldAlert, deletedAtMs, deletedBy, roomSeq and the event fields are not
// compared, so messages that differ only there count as equal. A new field that should trigger an
// update must be added here.
bool ChatMessage::equals(const ChatMessage &other) const
{
    // Copies share their block, so this skips the field-by-field comparison for them.
    if (d == other.d)
        return true;
    const Data &a = *d;
    const Data &b = *other.d;
    return a.id == b.id && a.mid == b.mid && a.clientMid == b.clientMid && a.status == b.status && a.text == b.text
        && a.isDeleted == b.isDeleted && a.type == b.type && a.contentType == b.contentType
        && sameBundle(a.mergedForward, b.mergedForward) && a.senderUid == b.senderUid && a.senderName == b.senderName
        && a.senderAvatar == b.senderAvatar && a.timestampMs == b.timestampMs && a.quoteMid == b.quoteMid
        && a.forwardedMid == b.forwardedMid && a.mentionsMe == b.mentionsMe
        && a.isUploadPlaceholder == b.isUploadPlaceholder && a.uploadProgress == b.uploadProgress
        && a.mentionedUids == b.mentionedUids && a.quotePreview == b.quotePreview
        && a.forwardPreview == b.forwardPreview && sameMedia(a.media, b.media);
}

// The message is matched by the file hash of its media, so one without media or without a hash
// never takes part.
std::optional<ChatMessage> ChatMessage::applyMediaReady(const ChatMessage &message,
                                                        const QHash<QString, Json> &itemsByHash)
{
    const auto &media = message.media();
    if (!media || !media->fileHash)
        return std::nullopt;
    auto it = itemsByHash.constFind(*media->fileHash);
    if (it == itemsByHash.constEnd() || !it->is_object())
        return std::nullopt;
    const Json &item = *it;

    // Takes JSON numbers only: 640 is used, while the string "640" is ignored.
    auto number = [&](std::string_view key) -> std::optional<qint64> {
        const Json *v = get(item, key);
        return v && v->is_number() ? parseLooseInt(*v) : std::nullopt;
    };
    const std::optional<qint64> width = number("width");
    const std::optional<qint64> height = number("height");
    const std::optional<QString> blurhash = looseText(item, "blurhash");
    // Set to true or left unset, so a notice without a thumbnail never asks for the flag to be
    // turned off.
    std::optional<bool> hasThumb;
    if (isTrue(item, "has_thumb") || isPresent(item, "thumb_url"))
        hasThumb = true;

    // The notice's size comes first and the known one fills gaps, so a ratio can be formed from
    // one side of each.
    const std::optional<qint64> w = width ? width : media->width;
    const std::optional<qint64> h = height ? height : media->height;
    // A ratio already known is kept even when a new size arrives. Otherwise 1920 by 1080 gives
    // about 1.78, and a zero height leaves it unset rather than dividing by zero.
    std::optional<double> aspect = media->aspectRatio;
    if (!aspect && w && h && *h > 0)
        aspect = static_cast<double>(*w) / static_cast<double>(*h);

    MessageMediaChanges changes;
    changes.width = width;
    changes.height = height;
    changes.blurhash = blurhash;
    changes.hasThumb = hasThumb;
    changes.aspectRatio = aspect;
    ChatMessageChanges mc;
    mc.media = media->copyWith(changes);
    ChatMessage updated = message.copyWith(mc);
    // A repeated notice ends here, so callers need not refresh for it.
    if (updated.equals(message))
        return std::nullopt;
    return updated;
}

} // namespace pm
