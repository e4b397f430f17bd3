// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm::api {

/// The room settings one update changes; the others stay as they are.
struct RoomPreferenceChanges {
    std::optional<QString> alias = std::nullopt;
    std::optional<QString> description = std::nullopt;
    std::optional<bool> isPinned = std::nullopt;
    std::optional<qint64> notifyLevel = std::nullopt;
};

/// {"room_id", then only the given "is_pinned", "notify_level", "alias", "description"}.
[[nodiscard]] Json chatPreferencesBody(const QString &roomKey, const RoomPreferenceChanges &changes);

/// POST /chat/preferences/update: true when the server's reply ends with "True".
QCoro::Task<bool> updateChatPreferences(qint64 uid, QString password, QString roomKey, RoomPreferenceChanges changes);

} // namespace pm::api
