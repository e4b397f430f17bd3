// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

namespace pm::fake {

/// A new group owned by owner, in the "groups" table that /group/group_info/ serves too;
/// settings holds any of "public_messages", "essence_enabled", "introduction", "enter_hint",
/// "allow_direct_join", "require_review". Returns its gid.
qint64 addGroup(FakeServer &server, qint64 owner, const QString &name, const Json &settings = Json::object());
/// Adds a member (or changes the role of one): "member", "admin" or "owner".
void addGroupMember(FakeServer &server, qint64 gid, qint64 uid, const QString &role = QStringLiteral("member"));
/// The member's role, empty when uid is not a member of the group.
[[nodiscard]] QString groupRole(FakeServer &server, qint64 gid, qint64 uid);
/// The pending join requests and invitations, oldest first: {"rid", "gid", "uid", "inviter_uid", "message"}.
[[nodiscard]] Json &groupJoinRequests(FakeServer &server);

} // namespace pm::fake
