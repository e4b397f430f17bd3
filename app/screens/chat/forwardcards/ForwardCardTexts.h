// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/MessageParts.h"

#include <QString>

#include <functional>
#include <optional>

namespace pm {

/// The forwarded chat's name: the source name trimmed, else "Group chat" or "Chat".
[[nodiscard]] QString forwardSourceName(const MergedForwardBundle &bundle, const QString &language);
/// The name a profile gives a uid, empty when none is known.
using ProfileNameLookup = std::function<QString(qint64 uid)>;
/// The sender's name as sent, else "Unknown" for no or a negative uid, else the cached
/// profile's name, else "UID:" and the uid.
[[nodiscard]] QString senderDisplayName(std::optional<qint64> uid, const std::optional<QString> &senderName,
                                        const QString &language, const ProfileNameLookup &profileName);
/// "1 message", "n messages"; Chinese without a singular.
[[nodiscard]] QString forwardedCountText(qint64 count, const QString &language);
/// The bundle shows inline: version 1 with at most one message.
[[nodiscard]] bool showsInline(const MergedForwardBundle &bundle);

} // namespace pm
