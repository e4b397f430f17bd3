// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm::fake {

/// A new group owned by owner, in the "groups" table that /group/group_info/ serves too;
/// settings holds any of "public_messages", "essence_enabled", "introduction", "enter_hint",
/// "allow_direct_join", "require_review". Returns its gid.
qint64 addGroup(FakeServer &server, qint64 owner, const QString &name, const Json &settings = Json::object());
/// Adds a member (or changes the role of one): "member", "admin" or "owner".
void addGroupMember(FakeServer &server, qint64 gid, qint64 uid, const QString &role = QStringLiteral("member"));
/// The member's role, empty when uid is not a member of the group.
[[nodiscard]] QString groupRole(FakeServer &server, qint64 gid, qint64 uid);
/// Sets a member's role, making the group first when it is not there; an empty role removes the member.
void setGroupRole(FakeServer &server, qint64 gid, qint64 uid, const QString &role);
/// The group's members in their stored order; empty for a group that is not there.
[[nodiscard]] QList<qint64> groupMemberUids(FakeServer &server, qint64 gid);
struct FakeGroupMember {
    qint64 uid = 0;
    std::optional<QString> role; // none: the member is served without a role
};
/// The group's members in the order /group/members lists them (the group is made when it is
/// not there yet); their usernames come from the accounts (a uid without an account is served
/// without one).
void setGroupMembers(FakeServer &server, qint64 gid, const QList<FakeGroupMember> &members);
void setGroupEnterHint(FakeServer &server, qint64 gid, const QString &hint);
/// The pending join requests and invitations, oldest first: {"rid", "gid", "uid", "inviter_uid", "message"}.
[[nodiscard]] Json &groupJoinRequests(FakeServer &server);
/// What /group/join does for uid, as another client of that user would ask it: a join request
/// (filed for the managers) where the group reviews, else a direct join. The reply map, or the
/// refusal's error map.
Json joinGroupAs(FakeServer &server, qint64 gid, qint64 uid, const QString &message = {});
/// Every account's chat list also holds the rooms of the groups it is a member of; every server
/// starts so (a test that sets its own chat-list source replaces it).
void serveGroupRoomsInChatLists(FakeServer &server);
/// How many pictures the group got (0: none yet); GET /avatar/get_avatar/group/<gid> serves the last.
[[nodiscard]] qint64 groupAvatarVersion(FakeServer &server, qint64 gid);
/// The group's settings as /group/members serves them; null for a group that is not there.
[[nodiscard]] Json groupSettings(FakeServer &server, qint64 gid);
/// Settings changes that the server refuses refusePercent of the time and answers after up to
/// maxDelayMs (real time), so that answers overtake each other; drawn from seed, the same run
/// each time. refusePercent 0 and maxDelayMs 0 turn it off.
void setGroupSettingsFaults(FakeServer &server, int refusePercent, int maxDelayMs, quint32 seed = 1);

} // namespace pm::fake
