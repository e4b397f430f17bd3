// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace pm {

/// The chat list row's time label of a time (ms) at nowMs: "HH:mm" the same 24 hours (and for a
/// time in the future), "Yesterday" one day back, the short weekday up to six days back, else
/// "MM/dd".
[[nodiscard]] QString formatChatListTime(qint64 timeMs, qint64 nowMs, const QString &language);
/// The same label worked out afresh (formatChatListTime keeps them for the current minute).
[[nodiscard]] QString formatChatListTimeUncached(qint64 timeMs, qint64 nowMs, const QString &language);
/// The chat list row's unread badge: the count, "999+" above 999.
[[nodiscard]] QString chatListBadgeText(qint64 count);
/// A compact badge (rail buttons, tabs): the count, "99+" from 100 on.
[[nodiscard]] QString compactBadgeText(qint64 count);

/// A text of decimal digits only, read as a number; none for anything else (signs, spaces, a
/// value too large).
[[nodiscard]] std::optional<qint64> wholeDecimal(QStringView text);
/// The uid of a direct room ("U" + a whole decimal uid); none for anything else, so that a key
/// that does not parse shows no online dot and asks nothing of presence.
[[nodiscard]] std::optional<qint64> directPeerUid(const QString &roomKey);

} // namespace pm
