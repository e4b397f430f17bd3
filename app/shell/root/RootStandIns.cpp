// SPDX-License-Identifier: GPL-3.0-or-later
#include "RootStandIns.h"

#include "core/Log.h"

namespace pm::root {

// The text before the first dot names the service: "a.b" logs "a not built yet; a.b skipped".
void LoggingSessionServices::run(const QString &step)
{
    appLogger().info(step.section(u'.', 0, 0) + QStringLiteral(" not built yet; ") + step + QStringLiteral(" skipped"));
}

} // namespace pm::root
