// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatteryOptimizationService.h"

namespace pm {

// Answers both calls without waiting: no battery answer, and true for the lock-screen switch,
// whose argument is ignored.
QCoro::Task<std::optional<bool>> BatteryOptimizationService::isIgnoringBatteryOptimizations()
{
    co_return std::nullopt;
}

QCoro::Task<bool> BatteryOptimizationService::setShowOnLockScreen(bool) { co_return true; }

} // namespace pm
