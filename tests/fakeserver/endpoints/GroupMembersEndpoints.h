// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The members, roles and enter hint of a group, kept in the "groups" table that
// /group/group_info/ also serves, so both endpoints see one group.

#include "FakeServer.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm::fake {

struct FakeGroupMember {
    qint64 uid = 0;
    std::optional<QString> role; // none: the member is served without a role
};

/// The group's members in the order /group/members lists them; their usernames come from
/// the accounts (a uid without an account is served without one).
void setGroupMembers(FakeServer &server, qint64 gid, const QList<FakeGroupMember> &members);
void setGroupEnterHint(FakeServer &server, qint64 gid, const QString &hint);

} // namespace pm::fake
