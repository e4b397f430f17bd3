// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppInfo.h"

namespace pm {
QString AppInfo::version() const { return QStringLiteral(PM_VERSION); }
} // namespace pm
