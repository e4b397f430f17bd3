// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionRecords.h"

#include "RecordReaders.h"
#include "core/JsonType.h"

namespace pm {

namespace {

// Counted in UTF-16 units, as QString::size() and left() count them. The ellipsis is added on top,
// so the longest text shown has 61 units.
constexpr qsizetype kUserAgentShown = 60;

// Whole part of a number member; absent or null is 0, another type throws.
qint64 wholeNumber(const Json &o, std::string_view key)
{
    const Json *v = rec::get(o, key);
    if (!v)
        return 0;
    if (!v->is_number())
        rec::fail(key, "a number");
    return rec::truncate(*v, key);
}

qint64 firstNumber(const Json &o, std::string_view key, std::string_view fallback)
{
    // Presence decides, not the value: with "last_seen" 0 and "last_seen_at" 50, a device keeps 0.
    const qint64 a = wholeNumber(o, key);
    const qint64 b = wholeNumber(o, fallback); // read for its type even when the first one is set
    return rec::isPresent(o, key) ? a : b;
}

QString textOr(const Json &o, std::string_view key) { return rec::text(o, key).value_or(QString()); }

// The elements of a list member, each an object; absent or not a list gives none.
template <typename Fn>
void eachObject(const Json *list, Fn &&fn)
{
    // A "devices" member holding 5 therefore still gives a valid, empty list, while a single
    // non-object element inside an array throws and costs the whole reply.
    if (!list || !list->is_array())
        return;
    for (const Json &item : *list) {
        if (!item.is_object())
            rec::fail("list", "objects");
        fn(item);
    }
}

DeviceEntry readDevice(const Json &o)
{
    DeviceEntry d;
    d.deviceId = textOr(o, "device_id");
    d.deviceName = textOr(o, "device_name");
    d.label = textOr(o, "label");
    d.platform = wholeNumber(o, "platform");
    d.lastSeen = firstNumber(o, "last_seen", "last_seen_at");
    return d;
}

SessionEntry readSession(const Json &o)
{
    SessionEntry s;
    const QString jti = textOr(o, "jti"); // typed even when session_id is set
    s.sessionId = textOr(o, "session_id");
    // Here emptiness decides, unlike in firstNumber: a "session_id" of "" also gives way to "jti".
    if (s.sessionId.isEmpty())
        s.sessionId = jti;
    s.issuedAt = firstNumber(o, "issued_at", "created_at");
    // The preferred key is the reverse of the one in readDevice, which takes "last_seen" first.
    // When a reply carries both with different values, swapping them changes the result.
    s.lastSeen = firstNumber(o, "last_seen_at", "last_seen");
    s.ip = textOr(o, "ip");
    s.userAgent = textOr(o, "ua");
    s.isCurrent = rec::isTrue(o, "is_current");
    s.deviceId = textOr(o, "device_id");
    s.deviceName = textOr(o, "device_name");
    s.label = textOr(o, "label");
    s.platform = wholeNumber(o, "platform");
    (void)wholeNumber(o, "expires_at"); // not kept, but a mistyped one spoils the reply
    return s;
}

} // namespace

QString DeviceEntry::displayName() const
{
    if (!label.isEmpty())
        return label;
    return deviceName.isEmpty() ? deviceId : deviceName;
}

QString SessionEntry::displayName() const
{
    // The label is tested untrimmed, so one made of blanks still wins over the device name.
    if (!label.isEmpty())
        return label;
    if (!deviceName.isEmpty())
        return deviceName;
    const QString ua = userAgent.trimmed();
    // Trimming comes first, so outer blanks don't use up the limit. A text of exactly 60 units
    // stays whole; one of 61 is cut to 60 plus the ellipsis.
    if (ua.size() > kUserAgentShown)
        return ua.left(kUserAgentShown) + QStringLiteral("…");
    return ua;
}

std::optional<DeviceList> DeviceList::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    // The readers report a mistyped member by throwing, from any depth of the callbacks. The list
    // is local to the try block, so if the third device is bad, the two already appended are
    // dropped with it and the caller never gets a partial list.
    try {
        DeviceList list;
        eachObject(rec::get(object, "devices"), [&](const Json &o) { list.devices.append(readDevice(o)); });
        return list;
    } catch (const rec::ReadError &) {
        return std::nullopt;
    }
}

std::optional<SessionList> SessionList::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    try {
        SessionList list;
        const Json *items = rec::get(object, "sessions");
        // An empty "sessions" array still counts as found, so "tokens" is not consulted and the
        // result has no sessions.
        if (!items)
            items = rec::get(object, "tokens");
        eachObject(items, [&](const Json &o) { list.sessions.append(readSession(o)); });
        // Read after the entries but just as strict: a text here discards the sessions already
        // collected.
        list.maxPerUser = wholeNumber(object, "max_per_user");
        return list;
    } catch (const rec::ReadError &) {
        return std::nullopt;
    }
}

} // namespace pm
