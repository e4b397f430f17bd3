// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerNotification.h"

#include "RecordReaders.h"
#include "RoomRecords.h"
#include "core/Json.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace pm {

using namespace rec;

namespace {

// Brings notifications from three JSON shapes into one ServerNotification and works out what the
// app shows and opens for it. fromMessagePacket reads a flat packet, fromServerJson a nested form,
// and fromJson the flat form that toJson writes. Each answers nullopt when a strict read throws
// ReadError, while fields read through loose or looseReal become none without failing the record.
// From the finished record, toContent joins dedupeKey, roomKeyFor and routeFor, and roomKeyFor
// falls back on senderUid. A member added to the record needs both toJson and fromJson to survive
// a round trip.
std::optional<qint64> loose(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    return v ? parseLooseInt(*v) : std::nullopt;
}

// A value of another type counts as absent here instead of failing the record.
std::optional<Json> objectCopy(const Json *v) { return v && v->is_object() ? std::optional<Json>(*v) : std::nullopt; }

// A number as it is; any other value read as the text of a real. Never fails.
std::optional<double> looseReal(const Json *v)
{
    if (!v)
        return std::nullopt;
    if (v->is_number())
        return v->get<double>();
    bool ok = false;
    const double d = looseText(*v).trimmed().toDouble(&ok);
    // "nan" and "inf" read as numbers, but no JSON can carry them back.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The real's shortest text that reads back as the same value, with ".0" on whole numbers.
QString realText(double d)
{
    char buffer[64];
    const double magnitude = std::fabs(d);
    // Fixed notation covers 1e-6 up to just below 1e21, which keeps the text well inside the
    // buffer. Zero is tested apart, since it is below 1e-6 but must come out as "0.0".
    const bool scientific = magnitude >= 1e21 || (magnitude != 0 && magnitude < 1e-6);
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, d,
                                    scientific ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, done.ptr - buffer);
    // 1700000000 comes out as "1700000000" and gets ".0", while 1e21 comes out as "1e+21" and is
    // left alone because of its exponent.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

// The cache keeps deletion times as ISO-8601 text; years no ISO text can hold go as milliseconds.
QString deletedAtText(qint64 ms)
{
    const QString iso = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
    // The text is kept only if it reads back as the very same millisecond. For 253402300800000,
    // the start of the year 10000, it does not, and the plain number is written instead.
    if (tryParseDateTime(iso) == ms)
        return iso;
    return QString::number(ms);
}

// Reads both forms deletedAtText writes. The number is taken as milliseconds as it stands, without
// the seconds rule of serverTime, so a small value is not multiplied by 1000.
std::optional<qint64> readDeletedAt(const QString &text)
{
    if (const std::optional<qint64> ms = tryParseDateTime(text))
        return ms;
    const std::optional<qint64> ms = parseLooseInt(text);
    // Holds the number to the same limits that tryParseDateTime applies to date text.
    if (!ms || *ms > kMaxTimeMs || *ms < -kMaxTimeMs)
        return std::nullopt;
    return ms;
}

// Shared ending of the readers that report a reason. why may be null, and it is written only on
// failure, so a caller must not read an old text in it as a new error.
std::optional<ServerNotification> failed(const ReadError &e, QString *why)
{
    if (why)
        *why = QString::fromUtf8(e.what());
    return std::nullopt;
}

} // namespace

std::optional<ServerNotification> ServerNotification::fromMessagePacket(const Json &data)
{
    if (!data.is_object())
        return std::nullopt;
    try {
        ServerNotification n;
        // A packet brings no id of its own into the record; -1 is also what the other readers use
        // when an id is absent or unreadable.
        n.id = -1;
        n.timeStamp = real(data, "time_stamp").value_or(0.0);
        n.event = rec::text(data, "event").value_or(QString());
        // Some servers put the send time into the title.
        n.title = looseText(data, "title").value_or(QString());
        n.content = rec::text(data, "content").value_or(QString());
        n.sender = looseText(data, "sender");
        if (const Json *meta = object(data, "meta"))
            n.meta = *meta;
        // loose accepts 17, 17.0 and "17" alike and turns unreadable values into none. The reads
        // through rec::text, integerList and boolean are strict, and one wrong type there drops
        // the whole packet.
        n.mid = loose(data, "mid");
        n.duration = loose(data, "duration");
        n.groupId = loose(data, "group_id");
        n.clientMid = rec::text(data, "client_mid");
        n.roomId = rec::text(data, "room_id");
        n.fileHash = rec::text(data, "file_hash");
        n.mentionedUids = integerList(data, "mentioned_uids");
        n.mentionsMe = boolean(data, "mentions_me").value_or(false);
        n.shouldAlert = boolean(data, "should_alert");
        // "quote" can play two parts: a number or numeric text gives the quoted id here, while a
        // map gives none here and may serve as the preview below.
        n.quoteMid = loose(data, "quote");
        // "quote" is tried for the preview only when all three keys are absent or null. If the
        // first one found is not a map, the preview stays none.
        if (const Json *p = first(data, {"quote_preview", "reply_preview", "quoted_message"}))
            n.quotePreview = objectCopy(p);
        else
            n.quotePreview = objectCopy(get(data, "quote"));
        n.forwardedMid = loose(data, "forwarded");
        n.forwardPreview = objectCopy(get(data, "forward_preview"));
        n.fileMetadata = objectCopy(get(data, "file"));
        // An ordinary message with mid 17 also ends up with recalledMid 17, so a filled
        // recalledMid alone does not mark a recall. A recalled_mid that is present but unreadable
        // gives none and does not fall back to mid.
        n.recalledMid = isPresent(data, "recalled_mid") ? loose(data, "recalled_mid") : loose(data, "mid");
        n.deletedBy = loose(data, "deleted_by");
        // serverTime throws for a number out of range, which rejects the packet; unreadable date
        // text only leaves the time none.
        if (const Json *at = get(data, "deleted_at"))
            n.deletedAtMs = serverTime(*at);
        return n;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

namespace {

// consume: the caller hands the value over, so its maps move into the record instead of being copied.
std::optional<ServerNotification> readServerForm(const Json &data, bool consume, QString *why)
{
    // Taking may empty the source value, so code after it must not depend on the contents of what
    // was taken. It is meant for maps about to be stored, and with consume false it makes plain
    // copies.
    const auto take = [consume](const Json &v) -> Json { return consume ? std::move(const_cast<Json &>(v)) : v; };
    const auto takeObject = [&take](const Json *v) {
        return v && v->is_object() ? std::optional<Json>(take(*v)) : std::nullopt;
    };
    try {
        if (!data.is_object())
            fail("notification", "a map");
        // Stands in for an absent "info", so the reads below need no null checks. It has to live
        // as long as the references info and e, which may point to it.
        const Json empty = Json::object();
        const Json *outer = get(data, "info");
        if (outer && !outer->is_object())
            fail("info", "a map");
        const Json &info = outer ? *outer : empty;
        const Json *inner = object(info, "info");
        // The event's fields may sit one level deeper, in info.info. The inner map is used if
        // there is one, else the outer one; an inner "info" of another type is ignored, whereas an
        // outer one of another type fails.
        const Json &e = inner ? *inner : info;

        ServerNotification n;
        n.id = loose(data, "id").value_or(-1);
        // The time is looked for at the top level, then in the outer info, but not in the inner
        // one. isPresent guarantees that real holds a value to dereference.
        if (isPresent(data, "time_stamp"))
            n.timeStamp = *real(data, "time_stamp");
        else
            n.timeStamp = real(info, "time_stamp").value_or(0.0);
        n.readAt = looseReal(get(data, "read_at"));
        n.event = rec::text(e, "event").value_or(QString());
        n.title = rec::text(e, "title").value_or(QString());
        n.content = rec::text(e, "content").value_or(QString());
        // With a nested info, a sender missing from the inner map is still found in the outer one.
        if (const Json *sender = get(e, "sender"))
            n.sender = looseText(*sender);
        else
            n.sender = looseText(info, "sender");
        const Json *meta = get(e, "meta");
        // Only a map is taken, so a numeric meta is still intact for the quote check further down.
        if (meta && meta->is_object())
            n.meta = take(*meta);
        // mid and group_id are read strictly here: the text "17" fails the record, though
        // fromMessagePacket would accept it.
        n.mid = rec::integer(e, "mid");
        n.groupId = rec::integer(e, "group_id");
        n.duration = loose(e, "duration");
        n.clientMid = rec::text(e, "client_mid");
        n.roomId = rec::text(e, "room_id");
        n.fileHash = rec::text(e, "file_hash");
        n.mentionedUids = integerList(e, "mentioned_uids");
        n.mentionsMe = boolean(e, "mentions_me").value_or(false);
        n.shouldAlert = boolean(e, "should_alert");
        n.locked = boolean(data, "locked").value_or(false);

        // A bare number in meta is an older server's quoted message id.
        const Json *quote = get(e, "quote");
        // An explicit quote has precedence. With no quote and meta 17, quote points at that number
        // and quoteMid becomes 17, while the record's meta keeps its default.
        if (!quote && meta && meta->is_number())
            quote = meta;
        if (quote && (quote->is_number() || quote->is_string()))
            n.quoteMid = parseLooseInt(*quote);
        // Unlike in fromMessagePacket, a preview that is not a map still lets a quote map take its
        // place.
        if (const Json *p = first(e, {"quote_preview", "reply_preview", "quoted_message"}); p && p->is_object())
            n.quotePreview = take(*p);
        else
            n.quotePreview = takeObject(quote);
        if (const Json *f = first(e, {"forwarded", "forwarded_message_id"}))
            n.forwardedMid = parseLooseInt(*f);
        n.forwardPreview = takeObject(first(e, {"forward_preview", "forwarded_message"}));
        n.fileMetadata = takeObject(get(e, "file"));
        // The order matters: mid is the notification's own message and serves only when neither
        // other key names one. As in the packet form, ordinary messages therefore get a
        // recalledMid too.
        if (const Json *r = first(e, {"recalled_mid", "message_mid", "mid"}))
            n.recalledMid = parseLooseInt(*r);
        n.deletedBy = loose(e, "deleted_by");
        // Here a time out of range leaves deletedAtMs none and keeps the record, since
        // parseServerTime catches the error itself.
        if (const Json *at = get(e, "deleted_at"))
            n.deletedAtMs = parseServerTime(*at);
        return n;
    } catch (const ReadError &e) {
        return failed(e, why);
    }
}

} // namespace

std::optional<ServerNotification> ServerNotification::fromServerJson(const Json &data, QString *why)
{
    return readServerForm(data, false, why);
}

std::optional<ServerNotification> ServerNotification::fromServerJson(Json &&data, QString *why)
{
    // data has a name and so binds as a const reference; the true flag alone tells readServerForm
    // that its maps may be taken.
    return readServerForm(data, true, why);
}

std::optional<ServerNotification> ServerNotification::fromJson(const Json &data, QString *why)
{
    // One pass over the members: the cache reads hundreds of these at every start.
    enum Key {
        kId,
        kTimeStamp,
        kReadAt,
        kEvent,
        kTitle,
        kContent,
        kSender,
        kMeta,
        kMid,
        kClientMid,
        kRoomId,
        kFileHash,
        kDuration,
        kGroupId,
        kMentionedUids,
        kMentionsMe,
        kShouldAlert,
        kQuoteMid,
        kQuotePreview,
        kForwardedMid,
        kForwardPreview,
        kFileMetadata,
        kRecalledMid,
        kDeletedBy,
        kDeletedAt,
        kLocked
    };
    // Built once, on the first call. The string_view keys point at literals, which live as long as
    // the program. A new member needs an enum value, a row here, a case in the switch and a put in
    // toJson under the same name.
    static const std::unordered_map<std::string_view, Key> keys = {{"id", kId},
                                                                   {"time_stamp", kTimeStamp},
                                                                   {"read_at", kReadAt},
                                                                   {"event", kEvent},
                                                                   {"title", kTitle},
                                                                   {"content", kContent},
                                                                   {"sender", kSender},
                                                                   {"meta", kMeta},
                                                                   {"mid", kMid},
                                                                   {"client_mid", kClientMid},
                                                                   {"room_id", kRoomId},
                                                                   {"file_hash", kFileHash},
                                                                   {"duration", kDuration},
                                                                   {"group_id", kGroupId},
                                                                   {"mentioned_uids", kMentionedUids},
                                                                   {"mentions_me", kMentionsMe},
                                                                   {"should_alert", kShouldAlert},
                                                                   {"quote_mid", kQuoteMid},
                                                                   {"quote_preview", kQuotePreview},
                                                                   {"forwarded_mid", kForwardedMid},
                                                                   {"forward_preview", kForwardPreview},
                                                                   {"file_metadata", kFileMetadata},
                                                                   {"recalled_mid", kRecalledMid},
                                                                   {"deleted_by", kDeletedBy},
                                                                   {"deleted_at", kDeletedAt},
                                                                   {"locked", kLocked}};
    const auto text = [](const Json &v, std::string_view key) {
        if (!v.is_string())
            fail(key, "text");
        return json::toQt(v.get_ref<const std::string &>());
    };
    const auto flag = [](const Json &v, std::string_view key) {
        if (!v.is_boolean())
            fail(key, "bool");
        return v.get<bool>();
    };
    // Previews and file data of another type become none, in contrast to text and flag, which
    // throw.
    const auto map = [](const Json &v) { return v.is_object() ? std::optional<Json>(v) : std::nullopt; };
    try {
        if (!data.is_object())
            fail("notification", "a map");
        // Members that never turn up in the loop keep the defaults of a new record.
        ServerNotification n;
        for (auto it = data.begin(); it != data.end(); ++it) {
            const Json &v = it.value();
            const auto found = keys.find(it.key());
            // Unknown keys are skipped too, so extra members do not make an entry unreadable.
            // Skipping null here spares each case below its own check.
            if (v.is_null() || found == keys.end())
                continue; // null counts as absent
            const std::string_view key = found->first;
            switch (found->second) {
            case kId: n.id = parseLooseInt(v).value_or(-1); break;
            case kTimeStamp:
                if (!v.is_number())
                    fail(key, "number");
                n.timeStamp = v.get<double>();
                break;
            case kReadAt: n.readAt = looseReal(&v); break;
            case kEvent: n.event = text(v, key); break;
            case kTitle: n.title = text(v, key); break;
            case kContent: n.content = text(v, key); break;
            case kSender: n.sender = looseText(v); break;
            case kMeta:
                if (v.is_object())
                    n.meta = v;
                break;
            case kMid: n.mid = parseLooseInt(v); break;
            case kClientMid: n.clientMid = text(v, key); break;
            case kRoomId: n.roomId = text(v, key); break;
            case kFileHash: n.fileHash = text(v, key); break;
            case kDuration: n.duration = parseLooseInt(v); break;
            case kGroupId: n.groupId = parseLooseInt(v); break;
            case kMentionedUids:
                // A value that is not a list is ignored, but an item in the list that is not a
                // number fails the record.
                if (v.is_array()) {
                    for (const Json &uid : v)
                        n.mentionedUids.append(truncate(uid, key));
                }
                break;
            case kMentionsMe: n.mentionsMe = flag(v, key); break;
            case kShouldAlert: n.shouldAlert = flag(v, key); break;
            case kQuoteMid: n.quoteMid = parseLooseInt(v); break;
            case kQuotePreview: n.quotePreview = map(v); break;
            case kForwardedMid: n.forwardedMid = parseLooseInt(v); break;
            case kForwardPreview: n.forwardPreview = map(v); break;
            case kFileMetadata: n.fileMetadata = map(v); break;
            case kRecalledMid: n.recalledMid = parseLooseInt(v); break;
            case kDeletedBy: n.deletedBy = parseLooseInt(v); break;
            // Must be text, as toJson writes it, even when that text is a plain number of
            // milliseconds. A JSON number fails the record, while unreadable text only gives none.
            case kDeletedAt: n.deletedAtMs = readDeletedAt(text(v, key)); break;
            case kLocked: n.locked = flag(v, key); break;
            }
        }
        return n;
    } catch (const ReadError &e) {
        return failed(e, why);
    }
}

// Writes absent members as null instead of leaving them out; fromJson skips those nulls, so they
// come back as none.
Json ServerNotification::toJson() const
{
    Json j = Json::object();
    // Appended in their fixed order without a look-up each: the keys are known to be distinct.
    auto &members = j.get_ref<Json::object_t &>();
    // Matches the 26 put calls below, which avoids regrowth while they run.
    members.reserve(26);
    // emplace_back does not look for an existing key, so putting one name twice would leave it in
    // the object twice.
    const auto put = [&members](const char *key, Json value) { members.emplace_back(key, std::move(value)); };
    put("id", id);
    put("time_stamp", timeStamp);
    put("read_at", orNull(readAt));
    put("event", str(event));
    put("title", str(title));
    put("content", str(content));
    put("sender", orNull(sender));
    put("meta", meta);
    put("mid", orNull(mid));
    put("client_mid", orNull(clientMid));
    put("room_id", orNull(roomId));
    put("file_hash", orNull(fileHash));
    put("duration", orNull(duration));
    put("group_id", orNull(groupId));
    put("mentioned_uids", intList(mentionedUids));
    put("mentions_me", mentionsMe);
    put("should_alert", orNull(shouldAlert));
    put("quote_mid", orNull(quoteMid));
    put("quote_preview", orNull(quotePreview));
    put("forwarded_mid", orNull(forwardedMid));
    put("forward_preview", orNull(forwardPreview));
    put("file_metadata", orNull(fileMetadata));
    put("recalled_mid", orNull(recalledMid));
    put("deleted_by", orNull(deletedBy));
    // Both branches are wrapped in Json because a conditional needs one common type.
    put("deleted_at", deletedAtMs ? Json(str(deletedAtText(*deletedAtMs))) : Json(nullptr));
    put("locked", locked);
    return j;
}

// Joins the fields that identify a notification, for example
// "1700000000.0|friend.request|U42|||Hi", where mid and client id are missing. Empty parts keep
// their bars so that a value cannot slide into its neighbour's place. The id is left out, so a
// packet with id -1 and a stored copy with a real id get the same key when these fields agree.
QString ServerNotification::dedupeKey() const
{
    const QString stamp = realText(timeStamp);
    const QString midText = mid ? QString::number(*mid) : QString();
    const QString senderText = sender.value_or(QString());
    const QString clientText = clientMid.value_or(QString());
    QString key;
    // The 5 is for the five bars between six parts.
    key.reserve(stamp.size() + event.size() + senderText.size() + midText.size() + clientText.size() + content.size()
                + 5);
    const QChar bar(u'|');
    key.append(stamp).append(bar).append(event).append(bar).append(senderText).append(bar).append(midText);
    key.append(bar).append(clientText).append(bar).append(content);
    return key;
}

std::optional<qint64> ServerNotification::requestId() const
{
    const Json *rid = get(meta, "rid");
    // Tested first because parseLooseInt would also accept numeric text; here only a JSON number
    // counts.
    if (!rid || !rid->is_number())
        return std::nullopt;
    return parseLooseInt(*rid);
}

QDateTime ServerNotification::time() const
{
    // Seconds to milliseconds, cut toward zero: 1700000000.25 gives 1700000000250. A product too
    // large becomes infinite and is caught by the check below, before a cast that could not hold
    // it.
    const double ms = std::trunc(timeStamp * 1000.0);
    // Gives an invalid QDateTime, so callers should test isValid before showing it.
    if (!std::isfinite(ms) || std::fabs(ms) > static_cast<double>(kMaxTimeMs))
        return {};
    return localDateTime(static_cast<qint64>(ms));
}

// Picks the room from the most direct source to the least: the room id, then the group, then the
// sender. The group must come before the sender, or a group message that lacks a room id would
// lead to a direct chat with its author. An empty room id counts as missing.
std::optional<QString> ServerNotification::roomKeyFor() const
{
    if (!isMessage())
        return std::nullopt;
    if (roomId && !roomId->isEmpty())
        return roomId;
    if (groupId)
        return QStringLiteral("G") + QString::number(*groupId);
    if (const std::optional<qint64> uid = senderUid())
        return userRoomKey(*uid);
    return std::nullopt;
}

QString ServerNotification::routeFor(const RouteKnown &routeKnown) const
{
    // A link the server put in is followed only to a page the app has: "//host/x" or an unknown
    // path would otherwise leave the user on the not-found page or somewhere else entirely.
    if (const Json *uri = get(meta, "action_uri"); uri && uri->is_string()) {
        static const QLatin1String scheme("pellmar://");
        const QString text = json::toQt(uri->get_ref<const std::string &>());
        std::optional<QString> location;
        // Both link forms become a path with a leading slash: the scheme followed by "forum/3"
        // gives "/forum/3", and text that already starts with a slash stays as it is. Any other
        // link leaves location none.
        if (text.startsWith(scheme)) {
            location = text.mid(scheme.size());
            if (!location->startsWith(QLatin1Char('/')))
                location->prepend(QLatin1Char('/'));
        } else if (text.startsWith(QLatin1Char('/'))) {
            location = text;
        }
        // Without a routeKnown callback no link is followed. A refused link is not an error; the
        // route is then chosen from the event below.
        if (location && !location->startsWith(QLatin1String("//")) && routeKnown && routeKnown(*location))
            return *location;
    }
    // A message whose room cannot be worked out falls through to the checks below.
    if (isMessage()) {
        if (const std::optional<QString> key = roomKeyFor())
            return QStringLiteral("/chat/") + *key;
    }
    if (isAnnouncement())
        return QStringLiteral("/announcement");
    // From here on only forum events remain, and they need their ids from meta.
    if (!event.startsWith(QLatin1String("forum.")))
        return QStringLiteral("/account");
    if (event == QLatin1String("forum.review.pending"))
        return QStringLiteral("/admin/pending-forums");
    auto number = [this](std::string_view key) -> std::optional<qint64> {
        const Json *v = get(meta, key);
        // Numeric text is not accepted as an id; it counts as missing.
        return v && v->is_number() ? parseLooseInt(*v) : std::nullopt;
    };
    const std::optional<qint64> fid = number("fid");
    const std::optional<qint64> pid = number("pid");
    // The post path needs the forum id as well, so a pid alone is of no use.
    if (!fid)
        return QStringLiteral("/forum");
    // With fid 3 and pid 9 this gives "/forum/3/post/9". For a deleted post there is no post to
    // open, so the route stops at "/forum/3".
    if (pid && event != QLatin1String("forum.post.deleted"))
        return QStringLiteral("/forum/%1/post/%2").arg(*fid).arg(*pid);
    return QStringLiteral("/forum/") + QString::number(*fid);
}

NotificationContent ServerNotification::toContent(const RouteKnown &routeKnown) const
{
    auto metaText = [this](std::string_view key) -> std::optional<QString> {
        const Json *v = get(meta, key);
        if (!v || !v->is_string())
            return std::nullopt;
        return json::toQt(v->get_ref<const std::string &>());
    };
    NotificationContent c;
    // Two arrivals of one notification get the same id when their key fields agree, which lets a
    // toast or system notification be matched with the earlier one.
    c.id = dedupeKey();
    c.title = title;
    c.body = content;
    c.subtitle = metaText("subtitle");
    c.avatarUrl = metaText("avatar_url");
    // The fallback depends on presence, not content: an empty avatar_url still keeps "avatar" from
    // being read.
    if (!c.avatarUrl)
        c.avatarUrl = metaText("avatar");
    c.route = routeFor(routeKnown);
    c.kind = event;
    c.roomId = roomKeyFor();
    // Messages group by room; other notifications have no room key and group by sender, or have no
    // thread key when the sender is missing as well.
    c.threadKey = c.roomId ? c.roomId : sender;
    return c;
}

std::optional<qint64> ServerNotification::senderUid() const
{
    if (!sender)
        return std::nullopt;
    if (sender->startsWith(QLatin1Char('U')))
        return parseLooseInt(sender->mid(1));
    // Accepts a prefix before the id: "x:U42" gives 42, as do "U42" above and a bare "42" below.
    // All the text after the first U must be a number, otherwise the result is none.
    if (const qsizetype u = sender->indexOf(QLatin1Char('U')); u >= 0)
        return parseLooseInt(sender->mid(u + 1));
    return parseLooseInt(*sender);
}

// Reads the group id from meta only and does not look at the groupId field; like requestId, it
// takes a JSON number and no text.
std::optional<qint64> ServerNotification::metaGroupId() const
{
    const Json *gid = get(meta, "gid");
    if (!gid || !gid->is_number())
        return std::nullopt;
    return parseLooseInt(*gid);
}

} // namespace pm
