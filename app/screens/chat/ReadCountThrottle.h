// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>

namespace pm {

/// Keeps a chat screen's group read-count refreshes apart: the same message at most once per
/// 3 s, and one refresh running at a time, a refresh older than 15 s counting as ended.
struct ReadCountThrottle {
    static constexpr qint64 kSameMidMs = 3'000;
    static constexpr qint64 kInFlightMs = 15'000;

    std::optional<qint64> lastMid;
    std::optional<qint64> lastAtMs;
    bool inFlight = false;
    std::optional<qint64> inFlightSinceMs;

    /// Whether a refresh of mid may start now; when it may, it counts as running from now.
    bool shouldRefresh(qint64 mid, qint64 nowMs);
    /// The running refresh ended, in success or failure.
    void finished()
    {
        inFlight = false;
        inFlightSinceMs.reset();
    }
};

} // namespace pm
