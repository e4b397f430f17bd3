// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace pm {

/// Whether the system exempts the app from battery optimisation, and the lock-screen switch that
/// goes with background delivery. This desktop build has no such system setting.
class BatteryOptimizationService : public QObject, public Service<BatteryOptimizationService> {
    Q_OBJECT
    friend class Service<BatteryOptimizationService>;

public:
    /// True or false when the system tells; none on this build.
    QCoro::Task<std::optional<bool>> isIgnoringBatteryOptimizations();
    /// Whether the platform took the new value of `showOnLockScreen`; on this build always, to no effect.
    QCoro::Task<bool> setShowOnLockScreen(bool show);

private:
    BatteryOptimizationService() = default;
};

} // namespace pm
