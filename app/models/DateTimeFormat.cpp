// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateTimeFormat.h"

#include "RecordReaders.h"

#include <QLocale>

#include <cmath>

namespace pm {

namespace {
// U+2014, the em dash, stands for any time that cannot be shown; formatEpochSeconds returns it
// from each of its guards.
const QString kNoTime = QStringLiteral("\u2014");
}

QString formatDateTime(const QDateTime &local, const std::optional<QString> &pattern)
{
    // The C locale: the texts are data (lists, logs), not prose, and read the same everywhere.
    return QLocale::c().toString(local, pattern.value_or(kDefaultDateTimePattern));
}

// Drops the fraction of a second, rules out what cannot be a date, and leaves the text itself to
// formatDateTime.
QString formatEpochSeconds(std::optional<double> seconds, const std::optional<QString> &pattern)
{
    if (!seconds || !std::isfinite(*seconds))
        return kNoTime;
    const double whole = std::trunc(*seconds);
    // Tested after truncation, so 0.9 s counts as 0 and gives the dash.
    if (whole <= 0)
        return kNoTime;
    // Compared as reals first: the product could not be held by an integer.
    if (whole * 1000.0 > static_cast<double>(kMaxTimeMs))
        return kNoTime;
    // The cast comes before the multiplication, so the product is computed exactly in 64 bits; the
    // range check above keeps it from overflowing.
    const QDateTime local = localDateTime(static_cast<qint64>(whole) * 1000);
    if (!local.isValid())
        return kNoTime;
    return formatDateTime(local, pattern);
}

QString formatRelativeTime(const QString &language, qint64 seconds, qint64 nowUs)
{
    if (seconds < 1)
        return QStringLiteral("—");
    struct Words {
        const char *justNow, *minutes, *hours, *days, *weeks, *months, *years;
    };
    static constexpr Words en{"Just now", "m ago", "h ago", "d ago", "w ago", "mo ago", "y ago"};
    static constexpr Words zh{"刚刚", "分钟前", "小时前", "天前", "周前", "个月前", "年前"};
    static constexpr Words och{"方纔", " 分前", " 小時前", " 日前", " 週前", " 月前", " 年前"};
    // Any language other than "zh" and "och" gets the English words.
    const Words &w = language == QLatin1String("zh") ? zh : language == QLatin1String("och") ? och : en;
    const qint64 diffUs = nowUs - seconds * 1'000'000;
    // The suffix carries its own leading space where the language wants one, so number and suffix
    // are joined as they are.
    const auto with = [](qint64 n, const char *suffix) { return QString::number(n) + QString::fromUtf8(suffix); };
    if (diffUs < 0)
        return QString::fromUtf8(w.justNow);
    const qint64 secs = diffUs / 1'000'000;
    if (secs <= 59)
        return QString::fromUtf8(w.justNow);
    if (secs / 60 < 60)
        return with(secs / 60, w.minutes);
    if (secs / 3600 < 24)
        return with(secs / 3600, w.hours);
    const qint64 days = secs / 86'400;
    if (days < 7)
        return with(days, w.days);
    // Years are tested before months, otherwise 400 days would read "13mo ago" instead of "1y
    // ago". Below that, 364 days give 364 / 30 = "12mo ago" and 29 days give 29 / 7 = "4w ago".
    if (days > 364)
        return with(days / 365, w.years);
    if (days > 29)
        return with(days / 30, w.months);
    return with(days / 7, w.weeks);
}

} // namespace pm
