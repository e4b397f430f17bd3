// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks share: percentiles of timings and the "--name=N" options.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace pm::bench {

struct Stats {
    double p50 = 0, p95 = 0;
};

inline Stats stats(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    return {at(0.50), at(0.95)};
}

/// The value of "--name=N", else fallback.
inline qint64 option(const QStringList &args, const QString &name, qint64 fallback)
{
    for (const QString &a : args)
        if (a.startsWith(QStringLiteral("--") + name + QLatin1Char('=')))
            return a.mid(name.size() + 3).toLongLong();
    return fallback;
}

} // namespace pm::bench
