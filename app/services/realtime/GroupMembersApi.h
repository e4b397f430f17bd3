// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace pm::api {

/// One entry of a group's member list.
struct GroupMemberRow {
    qint64 uid = 0;
    QString name;                // "username", or "User <uid>" when the server sent none
    std::optional<QString> role; // "role" as sent; none when absent

    friend bool operator==(const GroupMemberRow &, const GroupMemberRow &) = default;
};

/// What the chat screen reads of a /group/members reply.
struct GroupMembersReading {
    QList<GroupMemberRow> members; // the server's order; entries without a positive uid left out
    QString enterHint;             // "settings"."enter_hint", trimmed; empty when absent

    /// The role of that member, lower-cased; none when the uid is not listed or has no role.
    [[nodiscard]] std::optional<QString> roleOf(qint64 uid) const;
};

/// The reply text as the reply object; none when it is no JSON object or an error reply (logged).
[[nodiscard]] std::optional<Json> readGroupMembersReply(const QString &text);

/// The member list and enter hint of a reply object; none when it holds no "members" list.
[[nodiscard]] std::optional<GroupMembersReading> readGroupMembers(const Json &reply);

/// POST /group/members with {"gid"}, sealed and signed with uid and password. The reply object
/// ("members", "settings"), or none on any failure, a refusal included.
QCoro::Task<std::optional<Json>> getGroupMembers(qint64 uid, std::optional<QString> password, qint64 gid);

} // namespace pm::api
