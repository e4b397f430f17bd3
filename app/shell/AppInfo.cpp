// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppInfo.h"

#include "AppMain.h"

namespace pm {
QString AppInfo::version() const { return appVersion(); }
} // namespace pm
