// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerNotification.h"

#include "RecordReaders.h"
#include "RoomRecords.h"
#include "core/Json.h"

#include <charconv>
#include <cmath>

namespace pm {

using namespace rec;

namespace {

std::optional<qint64> loose(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    return v ? parseLooseInt(*v) : std::nullopt;
}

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

QList<qint64> integerListIfList(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    return v && v->is_array() ? integerList(object, key) : QList<qint64>{};
}

// The real's shortest text that reads back as the same value, with ".0" on whole numbers.
QString realText(double d)
{
    char buffer[64];
    const double magnitude = std::fabs(d);
    const bool scientific = magnitude >= 1e21 || (magnitude != 0 && magnitude < 1e-6);
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, d,
                                    scientific ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, done.ptr - buffer);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

// The cache keeps deletion times as ISO-8601 text; years no ISO text can hold go as milliseconds.
QString deletedAtText(qint64 ms)
{
    const QString iso = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
    if (tryParseDateTime(iso) == ms)
        return iso;
    return QString::number(ms);
}

std::optional<qint64> readDeletedAt(const QString &text)
{
    if (const std::optional<qint64> ms = tryParseDateTime(text))
        return ms;
    const std::optional<qint64> ms = parseLooseInt(text);
    if (!ms || *ms > kMaxTimeMs || *ms < -kMaxTimeMs)
        return std::nullopt;
    return ms;
}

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
        n.id = -1;
        n.timeStamp = real(data, "time_stamp").value_or(0.0);
        n.event = rec::text(data, "event").value_or(QString());
        // Some servers put the send time into the title.
        n.title = looseText(data, "title").value_or(QString());
        n.content = rec::text(data, "content").value_or(QString());
        n.sender = looseText(data, "sender");
        if (const Json *meta = object(data, "meta"))
            n.meta = *meta;
        n.mid = loose(data, "mid");
        n.duration = loose(data, "duration");
        n.groupId = loose(data, "group_id");
        n.clientMid = rec::text(data, "client_mid");
        n.roomId = rec::text(data, "room_id");
        n.fileHash = rec::text(data, "file_hash");
        n.mentionedUids = integerList(data, "mentioned_uids");
        n.mentionsMe = boolean(data, "mentions_me").value_or(false);
        n.shouldAlert = boolean(data, "should_alert");
        n.quoteMid = loose(data, "quote");
        if (const Json *p = first(data, {"quote_preview", "reply_preview", "quoted_message"}))
            n.quotePreview = objectCopy(p);
        else
            n.quotePreview = objectCopy(get(data, "quote"));
        n.forwardedMid = loose(data, "forwarded");
        n.forwardPreview = objectCopy(get(data, "forward_preview"));
        n.fileMetadata = objectCopy(get(data, "file"));
        n.recalledMid = isPresent(data, "recalled_mid") ? loose(data, "recalled_mid") : loose(data, "mid");
        n.deletedBy = loose(data, "deleted_by");
        if (const Json *at = get(data, "deleted_at"))
            n.deletedAtMs = serverTime(*at);
        return n;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

std::optional<ServerNotification> ServerNotification::fromServerJson(const Json &data, QString *why)
{
    try {
        if (!data.is_object())
            fail("notification", "a map");
        const Json empty = Json::object();
        const Json *outer = get(data, "info");
        if (outer && !outer->is_object())
            fail("info", "a map");
        const Json &info = outer ? *outer : empty;
        const Json *inner = object(info, "info");
        const Json &e = inner ? *inner : info;

        ServerNotification n;
        n.id = loose(data, "id").value_or(-1);
        if (isPresent(data, "time_stamp"))
            n.timeStamp = *real(data, "time_stamp");
        else
            n.timeStamp = real(info, "time_stamp").value_or(0.0);
        n.readAt = looseReal(get(data, "read_at"));
        n.event = rec::text(e, "event").value_or(QString());
        n.title = rec::text(e, "title").value_or(QString());
        n.content = rec::text(e, "content").value_or(QString());
        if (const Json *sender = get(e, "sender"))
            n.sender = looseText(*sender);
        else
            n.sender = looseText(info, "sender");
        const Json *meta = get(e, "meta");
        if (meta && meta->is_object())
            n.meta = *meta;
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
        if (!quote && meta && meta->is_number())
            quote = meta;
        if (quote && (quote->is_number() || quote->is_string()))
            n.quoteMid = parseLooseInt(*quote);
        if (const Json *p = first(e, {"quote_preview", "reply_preview", "quoted_message"}); p && p->is_object())
            n.quotePreview = *p;
        else
            n.quotePreview = objectCopy(quote);
        if (const Json *f = first(e, {"forwarded", "forwarded_message_id"}))
            n.forwardedMid = parseLooseInt(*f);
        n.forwardPreview = objectCopy(first(e, {"forward_preview", "forwarded_message"}));
        n.fileMetadata = objectCopy(get(e, "file"));
        if (const Json *r = first(e, {"recalled_mid", "message_mid", "mid"}))
            n.recalledMid = parseLooseInt(*r);
        n.deletedBy = loose(e, "deleted_by");
        if (const Json *at = get(e, "deleted_at"))
            n.deletedAtMs = parseServerTime(*at);
        return n;
    } catch (const ReadError &e) {
        return failed(e, why);
    }
}

std::optional<ServerNotification> ServerNotification::fromJson(const Json &data, QString *why)
{
    try {
        if (!data.is_object())
            fail("notification", "a map");
        ServerNotification n;
        n.id = loose(data, "id").value_or(-1);
        n.timeStamp = real(data, "time_stamp").value_or(0.0);
        n.readAt = looseReal(get(data, "read_at"));
        n.event = rec::text(data, "event").value_or(QString());
        n.title = rec::text(data, "title").value_or(QString());
        n.content = rec::text(data, "content").value_or(QString());
        n.sender = looseText(data, "sender");
        if (const Json *meta = object(data, "meta"))
            n.meta = *meta;
        n.mid = loose(data, "mid");
        n.clientMid = rec::text(data, "client_mid");
        n.roomId = rec::text(data, "room_id");
        n.fileHash = rec::text(data, "file_hash");
        n.duration = loose(data, "duration");
        n.groupId = loose(data, "group_id");
        n.mentionedUids = integerListIfList(data, "mentioned_uids");
        n.mentionsMe = boolean(data, "mentions_me").value_or(false);
        n.shouldAlert = boolean(data, "should_alert");
        n.quoteMid = loose(data, "quote_mid");
        n.quotePreview = objectCopy(get(data, "quote_preview"));
        n.forwardedMid = loose(data, "forwarded_mid");
        n.forwardPreview = objectCopy(get(data, "forward_preview"));
        n.fileMetadata = objectCopy(get(data, "file_metadata"));
        n.recalledMid = loose(data, "recalled_mid");
        n.deletedBy = loose(data, "deleted_by");
        if (const std::optional<QString> at = rec::text(data, "deleted_at"))
            n.deletedAtMs = readDeletedAt(*at);
        n.locked = boolean(data, "locked").value_or(false);
        return n;
    } catch (const ReadError &e) {
        return failed(e, why);
    }
}

Json ServerNotification::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["time_stamp"] = timeStamp;
    j["read_at"] = orNull(readAt);
    j["event"] = str(event);
    j["title"] = str(title);
    j["content"] = str(content);
    j["sender"] = orNull(sender);
    j["meta"] = meta;
    j["mid"] = orNull(mid);
    j["client_mid"] = orNull(clientMid);
    j["room_id"] = orNull(roomId);
    j["file_hash"] = orNull(fileHash);
    j["duration"] = orNull(duration);
    j["group_id"] = orNull(groupId);
    j["mentioned_uids"] = intList(mentionedUids);
    j["mentions_me"] = mentionsMe;
    j["should_alert"] = orNull(shouldAlert);
    j["quote_mid"] = orNull(quoteMid);
    j["quote_preview"] = orNull(quotePreview);
    j["forwarded_mid"] = orNull(forwardedMid);
    j["forward_preview"] = orNull(forwardPreview);
    j["file_metadata"] = orNull(fileMetadata);
    j["recalled_mid"] = orNull(recalledMid);
    j["deleted_by"] = orNull(deletedBy);
    j["deleted_at"] = deletedAtMs ? Json(str(deletedAtText(*deletedAtMs))) : Json(nullptr);
    j["locked"] = locked;
    return j;
}

QString ServerNotification::dedupeKey() const
{
    const QChar bar(u'|');
    return realText(timeStamp) + bar + event + bar + sender.value_or(QString()) + bar
        + (mid ? QString::number(*mid) : QString()) + bar + clientMid.value_or(QString()) + bar + content;
}

std::optional<qint64> ServerNotification::requestId() const
{
    const Json *rid = get(meta, "rid");
    if (!rid || !rid->is_number())
        return std::nullopt;
    return parseLooseInt(*rid);
}

QDateTime ServerNotification::time() const
{
    const double ms = std::trunc(timeStamp * 1000.0);
    if (!std::isfinite(ms) || std::fabs(ms) > static_cast<double>(kMaxTimeMs))
        return {};
    return localDateTime(static_cast<qint64>(ms));
}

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
        if (text.startsWith(scheme)) {
            location = text.mid(scheme.size());
            if (!location->startsWith(QLatin1Char('/')))
                location->prepend(QLatin1Char('/'));
        } else if (text.startsWith(QLatin1Char('/'))) {
            location = text;
        }
        if (location && !location->startsWith(QLatin1String("//")) && routeKnown && routeKnown(*location))
            return *location;
    }
    if (isMessage()) {
        if (const std::optional<QString> key = roomKeyFor())
            return QStringLiteral("/chat/") + *key;
    }
    if (isAnnouncement())
        return QStringLiteral("/announcement");
    if (!event.startsWith(QLatin1String("forum.")))
        return QStringLiteral("/account");
    if (event == QLatin1String("forum.review.pending"))
        return QStringLiteral("/admin/pending-forums");
    auto number = [this](std::string_view key) -> std::optional<qint64> {
        const Json *v = get(meta, key);
        return v && v->is_number() ? parseLooseInt(*v) : std::nullopt;
    };
    const std::optional<qint64> fid = number("fid");
    const std::optional<qint64> pid = number("pid");
    if (!fid)
        return QStringLiteral("/forum");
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
    c.id = dedupeKey();
    c.title = title;
    c.body = content;
    c.subtitle = metaText("subtitle");
    c.avatarUrl = metaText("avatar_url");
    if (!c.avatarUrl)
        c.avatarUrl = metaText("avatar");
    c.route = routeFor(routeKnown);
    c.kind = event;
    c.roomId = roomKeyFor();
    c.threadKey = c.roomId ? c.roomId : sender;
    return c;
}

std::optional<qint64> ServerNotification::senderUid() const
{
    if (!sender)
        return std::nullopt;
    if (sender->startsWith(QLatin1Char('U')))
        return parseLooseInt(sender->mid(1));
    if (const qsizetype u = sender->indexOf(QLatin1Char('U')); u >= 0)
        return parseLooseInt(sender->mid(u + 1));
    return parseLooseInt(*sender);
}

std::optional<qint64> ServerNotification::metaGroupId() const
{
    const Json *gid = get(meta, "gid");
    if (!gid || !gid->is_number())
        return std::nullopt;
    return parseLooseInt(*gid);
}

} // namespace pm
