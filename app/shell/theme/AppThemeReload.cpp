// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTheme.h"

namespace pm {

// Until the appearance settings are read from the store, the theme uses the settings' defaults.
void AppTheme::reload() { apply(AppearanceSnapshot{}); }

} // namespace pm
