// SPDX-License-Identifier: GPL-3.0-or-later
#include "FriendRecords.h"

#include "RecordReaders.h"
#include "core/JsonType.h"

namespace pm {

using namespace rec;

// A value that is not a map is turned away first; after that, any one member of the wrong type
// discards the whole request.
std::optional<FriendRequest> FriendRequest::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    try {
        FriendRequest r;
        // A missing uid becomes 0 instead of a failure, unlike a group member, which is rejected
        // without one.
        r.uid = rec::integer(value, "uid").value_or(0);
        r.username = rec::text(value, "username").value_or(QString());
        r.sign = rec::text(value, "sign").value_or(QString());
        r.message = rec::text(value, "message").value_or(QString());
        r.requestAt = rec::real(value, "request_at").value_or(0.0);
        return r;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

Json FriendRequest::toJson() const
{
    // Uses the keys that fromJson reads. Defaults are written like sent values, so an absent
    // request_at goes out as 0.
    return Json{{"uid", uid},
                {"username", str(username)},
                {"sign", str(sign)},
                {"message", str(message)},
                {"request_at", requestAt}};
}

std::optional<FriendRelationship> FriendRelationship::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    try {
        (void)rec::text(value, "relationship"); // unused, but of another type the reply is broken
        FriendRelationship r;
        // Absent flags stay false, so an empty map still gives a relationship, with all three
        // flags off.
        r.isFriend = isTrue(value, "is_friend");
        r.blockedByMe = isTrue(value, "blocked_by_me");
        r.blockedByPeer = isTrue(value, "blocked_by_peer");
        return r;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

} // namespace pm
