// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two sides of a test call send tones of 440 Hz and 660 Hz: which one a side hears.

#include <QVector>

#include <cmath>

namespace pm::test {

inline constexpr int kToneRate = 48'000;

/// Power of one frequency in the samples (Goertzel).
inline double powerAt(const QVector<qint16> &samples, double hz)
{
    const double w = 2.0 * M_PI * hz / kToneRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (qint16 x : samples) {
        const double s = double(x) + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

/// 440 or 660, whichever is louder; 0 for less than a quarter second of sound.
inline int loudestTestPitch(const QVector<qint16> &samples)
{
    if (samples.size() < kToneRate / 4)
        return 0;
    return powerAt(samples, 440) > powerAt(samples, 660) ? 440 : 660;
}

} // namespace pm::test
