// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerNotification.h"

#include "RecordReaders.h"
#include "core/Json.h"

namespace pm {

using namespace rec;

namespace {

std::optional<qint64> loose(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    return v ? parseLooseInt(*v) : std::nullopt;
}

std::optional<Json> objectCopy(const Json *v) { return v && v->is_object() ? std::optional<Json>(*v) : std::nullopt; }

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
