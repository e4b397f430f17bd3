// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowChannels.h"

#include <QCoro/QCoroTask>
#include <QSizeF>

#include <optional>

namespace pm::platform {
class PreferencesChannel;
}

namespace pm {

/// Whether start-up rewrote a damaged preferences file (the root view then tells the user once).
struct PrefsRepairResult {
    bool repaired = false;
};

/// With repair on: repairs the preferences file, opens the store and forgets a window
/// position far off the current screen. With repair off it only opens the store.
QCoro::Task<PrefsRepairResult> checkPrefsIntegrity(bool repair);

/// Rewrites a preferences file whose content is not a JSON object as "{}", after keeping
/// the damaged file beside it as "<name>.corrupt-<UTC time>". Never fails outward.
QCoro::Task<bool> repairPrefsFile();

/// Forgets window_x and window_y when the saved frame lies far outside the first display.
QCoro::Task<bool> recoverWindowPosition(platform::PreferencesChannel &prefs);
bool recoverWindowPosition(platform::PreferencesChannel &prefs,
                           const QList<platform::DisplayInfoChannel::Display> &displays);

/// Physical size over the pixel ratio (a ratio of 0 counts as 1); none while the display
/// reports no size yet.
std::optional<QSizeF> displayLogicalSize(const platform::DisplayInfoChannel::Display &display);

} // namespace pm
