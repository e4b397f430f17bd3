// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace pm {

/// One pending friend request addressed to the signed-in user.
struct FriendRequest {
    qint64 uid = 0;
    QString username;
    QString sign;         // the requester's personal sign
    QString message;      // the greeting sent with the request
    double requestAt = 0; // seconds since the epoch; 0 when the server sent none

    /// nullopt for a value that is not a map or a member of another type (nothing is coerced).
    [[nodiscard]] static std::optional<FriendRequest> fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;

    bool operator==(const FriendRequest &) const = default;
};

/// How the signed-in user stands to one other user; each flag only when the server sent true.
struct FriendRelationship {
    bool isFriend = false;
    bool blockedByMe = false;
    bool blockedByPeer = false;

    /// nullopt for a value that is not a map, or a "relationship" member that is not text.
    [[nodiscard]] static std::optional<FriendRelationship> fromJson(const Json &value);

    bool operator==(const FriendRelationship &) const = default;
};

/// The outcome of sending a friend request; callers test ok first.
struct AddFriendResult {
    std::optional<QString> errorCode; // the server's code, e.g. "FRIEND_BLOCKED"
    bool ok = false;

    bool operator==(const AddFriendResult &) const = default;
};

} // namespace pm
