// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

// What the admin pages read of the session before they call the server.
namespace pm::admin {

/// The signed-in uid and password credential (the empty text in token mode); none without both.
[[nodiscard]] std::optional<std::pair<qint64, QString>> signedInCredentials();
/// An admin or root profile with both credentials.
[[nodiscard]] bool canUseAdminFeatures();
/// A root profile with both credentials: the server's configuration is root's alone.
[[nodiscard]] bool canManageServer();

/// showAdminConfirm without a content view: title, message, confirm label, icon, destructive;
/// true only when the confirm button was pressed.
using Confirm = std::function<QCoro::Task<bool>(QString, QString, QString, QString, bool)>;
/// The live confirmation through the alert service.
[[nodiscard]] Confirm liveConfirm();

} // namespace pm::admin
