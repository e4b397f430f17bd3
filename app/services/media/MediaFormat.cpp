// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pm::media {

QString formatPlaybackTime(qint64 durationMs)
{
    // Whole seconds only, the remainder is dropped: 59,999 ms reads 00:59. Hours are not padded,
    // so 3,725,000 ms reads 1:02:05.
    const qint64 s = std::clamp<qint64>(durationMs / 1000, 0, 99'999);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(two(s / 60 % 60), two(s % 60));
    return two(s / 60) + QLatin1Char(':') + two(s % 60);
}

QList<double> computeWaveformBars(const QByteArray &bytes)
{
    constexpr double kLow = 0.12;
    const qint64 n = bytes.size();
    // Rounded up, so 1000 bytes give a step of 16 rather than 15; empty input gives 0 and leaves
    // every bar at kLow.
    const qint64 step = (n + kWaveformBars - 1) / kWaveformBars;
    QList<double> bars(kWaveformBars, kLow);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (int j = 0; j < kWaveformBars; ++j) {
        const qint64 start = std::min(step * j + 1024, n);
        const qint64 end = std::min(start + step, n);
        // The 1024-byte shift pushes late windows past the end: with 6400 bytes the step is 100
        // and bars 54 to 63 keep kLow. Skipping them also keeps count above zero for the division
        // below.
        if (start >= end)
            continue;
        double sum = 0;
        qint64 count = 0;
        for (qint64 i = start; i < end; i += 8, ++count)
            sum += std::abs(int(data[i]) - 128);
        // The root lifts quiet stretches: a mean distance of 32 from the midpoint 128 gives 0.5,
        // not 0.25.
        bars[j] = std::clamp(std::sqrt(sum / double(count) / 128.0), kLow, 1.0);
    }
    return bars;
}

std::optional<int> statusCodeOf(const QString &errorText)
{
    static const QRegularExpression pattern(QStringLiteral("Invalid statusCode: (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(errorText);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int code = match.captured(1).toInt(&ok);
    // Digits too large for an int yield no code instead of 0.
    return ok ? std::optional<int>(code) : std::nullopt;
}

QString withoutAccessTokens(const QString &errorText)
{
    // The value ends at "&", "#" or white space, so "?token=abc&x=1" becomes "?token=***&x=1".
    static const QRegularExpression token(QStringLiteral("([?&]token=)[^&#\\s]+"));
    QString out = errorText;
    return out.replace(token, QStringLiteral("\\1***"));
}

} // namespace pm::media
