// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// One member of a group as the members and preview replies list it.
struct GroupMember {
    qint64 uid = 0;
    QString username; // "User <uid>" when the server sent none
    QString role;     // "owner", "admin" or "member"

    /// nullopt for a value that is not a map, a map without a uid, or a member of the wrong type.
    [[nodiscard]] static std::optional<GroupMember> fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;

    bool operator==(const GroupMember &) const = default;
};

/// What a non-member may see of a group before joining it.
struct GroupPreview {
    QString groupname;
    QString introduction;
    QString enterHint;
    qint64 memberCount = 0;
    bool isMember = false;
    bool allowDirectJoin = false;
    bool requireReview = false;
    bool publicMessages = false;
    QList<GroupMember> members;

    /// nullopt when the value is not a map or a member has the wrong type; member entries that
    /// are not maps or lack a uid are left out.
    [[nodiscard]] static std::optional<GroupPreview> fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;

    bool operator==(const GroupPreview &) const = default;
};

/// A group flag as servers write it: true, a non-zero number, "1" or "true" in any case.
/// A null value counts as missing (false).
[[nodiscard]] bool parseGroupFlag(const Json &value);
/// The same, but a missing value and one that is no boolean, number or text stay undecided.
[[nodiscard]] std::optional<bool> parseGroupFlagOrNull(const Json &value);

/// 2 for "owner", 1 for "admin", 0 for anything else.
[[nodiscard]] int groupRoleRank(const QString &role);
/// The rank of a member map by its "role" member; a missing or non-text role ranks 0.
[[nodiscard]] int groupRoleRank(const Json &member);

} // namespace pm
