// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateTimeFormat.h"

#include "RecordReaders.h"

#include <QLocale>

#include <cmath>

namespace pm {

namespace {
const QString kNoTime = QStringLiteral("\u2014");
}

QString formatDateTime(const QDateTime &local, const std::optional<QString> &pattern)
{
    // The C locale: the texts are data (lists, logs), not prose, and read the same everywhere.
    return QLocale::c().toString(local, pattern.value_or(kDefaultDateTimePattern));
}

QString formatEpochSeconds(std::optional<double> seconds, const std::optional<QString> &pattern)
{
    if (!seconds || !std::isfinite(*seconds))
        return kNoTime;
    const double whole = std::trunc(*seconds);
    if (whole <= 0)
        return kNoTime;
    // Compared as reals first: the product could not be held by an integer.
    if (whole * 1000.0 > static_cast<double>(kMaxTimeMs))
        return kNoTime;
    const QDateTime local = localDateTime(static_cast<qint64>(whole) * 1000);
    if (!local.isValid())
        return kNoTime;
    return formatDateTime(local, pattern);
}

} // namespace pm
