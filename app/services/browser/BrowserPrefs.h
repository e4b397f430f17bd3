// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/settings/PrefsKeys.h"

// The in-app browser's lists, each one JSON array text in the preferences file.
namespace pm::prefs {

inline constexpr Pref<QString> browserBookmarks{u"browserBookmarks"};
inline constexpr Pref<QString> browserHistory{u"browserHistory"};
inline constexpr Pref<QString> browserAlwaysExternalDomains{u"browserAlwaysExternalDomains"};

} // namespace pm::prefs
