// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace pm {

inline const QString kDefaultDateTimePattern = QStringLiteral("yyyy-MM-dd HH:mm");

/// A local date-time in a date pattern ("yyyy", "MM", "dd", "HH", "mm" ...), by default
/// "yyyy-MM-dd HH:mm". Digits are always Latin, whatever the system locale.
[[nodiscard]] QString formatDateTime(const QDateTime &local, const std::optional<QString> &pattern = std::nullopt);

/// Seconds since the epoch as a local date-time text; "—" for none, for 0 or less, and for a
/// time no date-time can hold (beyond 8.64e15 ms either side of the epoch).
[[nodiscard]] QString formatEpochSeconds(std::optional<double> seconds,
                                         const std::optional<QString> &pattern = std::nullopt);

/// The age of a moment as a short text in a language ("en", "zh" or "och"): "—" below 1 s since
/// the epoch, then "Just now", "5m ago", "3h ago", "2d ago", "2w ago", "4mo ago", "1y ago".
/// Units are whole, truncated; a time in the future is "Just now".
[[nodiscard]] QString formatRelativeTime(const QString &language, qint64 seconds, qint64 nowUs);

} // namespace pm
