// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace pm::api {

/// The group-info reply (one positional row) as one map with the keys "gid", "creater",
/// "groupname", "members", "enter_hint", "introduction", "allow_direct_join" and
/// "require_review"; an empty list when the body is not an array of at least nine positions.
/// Throws when the body is not JSON.
[[nodiscard]] QList<Json> readGroupInfo(const QByteArray &body);

/// GET /group/group_info/<gid> at baseUrl, a plain request. Throws "Group search failed" on a
/// status outside 200 to 299.
QCoro::Task<QList<Json>> getGroupInfo(QString baseUrl, QString gid);

} // namespace pm::api
