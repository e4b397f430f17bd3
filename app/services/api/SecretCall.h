// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// What the request families (groups, friends, notifications) share.
namespace pm::api {

/// PmApiClient::secretPost of path with the body, signed with uid and password.
QCoro::Task<std::optional<QString>> postSecret(const char *path, Json body, qint64 uid, QString password);
/// The reply text as JSON; throws when it is none.
[[nodiscard]] Json decodeReply(const QString &text);

} // namespace pm::api
