// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ServerNotification.h"

#include <QDateTime>
#include <QString>

namespace pm {

/// How long ago a moment was, in a language ("en", "zh", "och"): "just now" below a minute (and
/// for a moment still to come), minutes, hours, "yesterday", days, then the date "yyyy-MM-dd".
[[nodiscard]] QString relativeTimeLabel(qint64 thenMs, qint64 nowMs, const QString &language);

/// "<year>-MM-dd HH:mm" of a local date-time, the year as a plain number.
[[nodiscard]] QString formatCompactDateTime(const QDateTime &local);

/// The milliseconds of an entry's time stamp (seconds), truncated.
[[nodiscard]] qint64 notificationTimeMs(const ServerNotification &entry);

/// What the card shows of an entry's kind, by the prefix of its event.
struct NotificationCategory {
    QString labelKey; // a key of notificationTexts()
    QString accent;   // a colour role of the theme: "primary", "secondary", "tertiary", "error"
    QString icon;     // a glyph of the icon font
};
[[nodiscard]] NotificationCategory notificationCategory(const ServerNotification &entry);

/// The texts of the notifications page, the invites inbox and their rows, in the window's language.
[[nodiscard]] QVariantMap notificationTexts();
[[nodiscard]] QString notificationText(const QString &key);

} // namespace pm
