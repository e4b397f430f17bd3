// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadCountThrottle.h"

namespace pm {

// Grants or refuses a refresh, testing the running one first and then the repeat window. Refusals
// leave lastMid and lastAtMs alone, so they don't lengthen the 3 s.
bool ReadCountThrottle::shouldRefresh(qint64 mid, qint64 nowMs)
{
    if (inFlight) {
        if (inFlightSinceMs && nowMs - *inFlightSinceMs < kInFlightMs)
            return false;
        inFlight = false;
    }
    // Granted at 10000 and finished at 10500, the same message passes again from 13000.
    if (lastMid == mid && lastAtMs && nowMs - *lastAtMs < kSameMidMs)
        return false;
    lastMid = mid;
    lastAtMs = nowMs;
    inFlightSinceMs = nowMs;
    inFlight = true;
    return true;
}

} // namespace pm
