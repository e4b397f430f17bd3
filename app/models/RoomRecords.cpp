// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomRecords.h"

#include "RecordReaders.h"
#include "core/JsonType.h"

#include <limits>

namespace pm {

using namespace rec;

// Reads room records from JSON and builds and takes apart room keys. Each fromJson follows one
// pattern: a value that is not an object gives nullopt, and a ReadError from the strict readers
// discards the whole record, so a caller never gets a half-read one. Absent or null members mostly
// take defaults, but PinnedMessage insists on its ids and its time. Among the key functions,
// roomKeyId and roomKeyTargetId parse whatever they are given, while isValidRoomKey checks the
// full form.
std::optional<RoomMeta> RoomMeta::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        RoomMeta m;
        m.isPinned = boolean(json, "isPinned").value_or(false);
        m.notifyLevel = integer(json, "notifyLevel").value_or(0);
        m.alias = text(json, "alias").value_or(QString());
        m.description = text(json, "description").value_or(QString());
        return m;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

Json RoomMeta::toJson() const
{
    Json j = Json::object();
    j["isPinned"] = isPinned;
    j["notifyLevel"] = notifyLevel;
    j["alias"] = str(alias);
    j["description"] = str(description);
    return j;
}

RoomMeta RoomMeta::copyWith(std::optional<QString> newAlias, std::optional<QString> newDescription,
                            std::optional<bool> newIsPinned, std::optional<qint64> newNotifyLevel) const
{
    // An argument left out keeps the old value. An empty text is still a value, so passing one
    // clears the alias or description.
    RoomMeta m = *this;
    if (newAlias)
        m.alias = *newAlias;
    if (newDescription)
        m.description = *newDescription;
    if (newIsPinned)
        m.isPinned = *newIsPinned;
    if (newNotifyLevel)
        m.notifyLevel = *newNotifyLevel;
    return m;
}

ChatRoomSummary ChatRoomSummary::copyWith(const ChatRoomSummaryChanges &c) const
{
    ChatRoomSummary s = *this;
    if (c.name)
        s.name = *c.name;
    // The change is assigned as a whole optional, but only when it holds something: a copy can
    // replace an avatar, last text, time or message id, yet cannot set one back to none.
    if (c.avatarUrl)
        s.avatarUrl = c.avatarUrl;
    if (c.lastText)
        s.lastText = c.lastText;
    if (c.lastTimeMs)
        s.lastTimeMs = c.lastTimeMs;
    if (c.lastMid)
        s.lastMid = c.lastMid;
    if (c.unreadCount)
        s.unreadCount = *c.unreadCount;
    if (c.isPinned)
        s.isPinned = *c.isPinned;
    return s;
}

std::optional<ChatListEntry> ChatListEntry::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        ChatListEntry e;
        e.roomId = text(json, "room_id").value_or(QString());
        e.roomType = text(json, "room_type").value_or(QStringLiteral("direct"));
        e.partnerUid = integer(json, "partner_uid").value_or(0);
        e.username = text(json, "username").value_or(QString());
        e.avatar = text(json, "avatar");
        e.lastContent = text(json, "last_content");
        e.lastTime = real(json, "last_time");
        e.lastMid = integer(json, "last_mid");
        e.lastSeq = integer(json, "last_seq");
        e.lastDeleted = boolean(json, "last_deleted").value_or(false);
        e.isFriend = boolean(json, "is_friend").value_or(false);
        // Stays none when absent, unlike the flags above, because a missing pin means something
        // other than false.
        e.isPinned = boolean(json, "is_pinned");
        e.notifyLevel = integer(json, "notify_level");
        e.alias = text(json, "alias");
        e.description = text(json, "description");
        e.unreadCount = integer(json, "unread_count").value_or(0);
        // Checked for their type only.
        (void)text(json, "last_content_type");
        (void)real(json, "last_sender_uid");
        return e;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

std::optional<ReadReceipt> ReadReceipt::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        ReadReceipt r;
        // Lenient on purpose of its reader: isTrue gives false for a value that is not a boolean,
        // whereas a wrong type in the two counts below rejects the receipt.
        r.hidden = isTrue(json, "hidden");
        r.readCount = integer(json, "read_count").value_or(0);
        r.readerLastSeq = integer(json, "reader_last_seq").value_or(0);
        return r;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

std::optional<PinnedMessage> PinnedMessage::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        // Unlike integer, this treats an absent or null member as an error. fail does not return,
        // so v is never null at truncate.
        auto required = [&](std::string_view key) {
            const Json *v = get(json, key);
            if (!v)
                fail(key, "number");
            return truncate(*v, key);
        };
        PinnedMessage p;
        p.pinId = required("pin_id");
        p.messageId = required("message_id");
        p.pinnedByUid = required("pinned_by_uid");
        (void)real(json, "group_id");
        const auto created = real(json, "created_at");
        if (!created)
            fail("created_at", "number");
        p.createdAt = *created;
        return p;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

bool isGroupRoomKey(const QString &key) { return key.startsWith(QLatin1Char('G')); }

QString userRoomKey(qint64 uid) { return QLatin1Char('U') + QString::number(uid); }

// "U42" gives 42, "G7" gives 7 and a bare "7" gives 7. The prefix is lost, so a user and a group
// can share a result.
std::optional<qint64> roomKeyId(const QString &key)
{
    if (key.startsWith(QLatin1Char('U')) || key.startsWith(QLatin1Char('G')))
        return parseLooseInt(key.mid(1));
    return parseLooseInt(key);
}

qint64 roomKeyTargetId(const QString &key)
{
    if (key.startsWith(QLatin1Char('G'))) {
        const auto gid = parseLooseInt(key.mid(1));
        // "G7" gives -7, which keeps groups apart from users in one number. The smallest qint64
        // has no positive counterpart, so negating it would overflow; it gives 0, as unreadable
        // digits do.
        return gid && *gid != std::numeric_limits<qint64>::min() ? -*gid : 0;
    }
    if (key.startsWith(QLatin1Char('U')))
        return parseLooseInt(key.mid(1)).value_or(0);
    return parseLooseInt(key).value_or(0);
}

bool isValidRoomKey(const QString &key)
{
    // At least one digit must follow the letter. The limit of 18 digits below is what guarantees
    // the fit, since the largest such number, 999999999999999999, is under 2^63.
    if (key.size() < 2 || (key[0] != QLatin1Char('U') && key[0] != QLatin1Char('G')))
        return false;
    // Ids are positive and fit in 64 bits; a sign or a longer number is not one of ours.
    if (key.size() - 1 > 18)
        return false;
    for (qsizetype i = 1; i < key.size(); ++i) {
        // Compared with '0' and '9' directly, so digits of other scripts do not pass.
        if (key[i] < QLatin1Char('0') || key[i] > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace pm
