// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppNotificationService.h"

#include "core/Log.h"

namespace pm {

void AppNotificationService::present(const NotificationContent &content)
{
    m_presented.append(content);
    appLogger().info(QStringLiteral("AppNotificationService.present not built yet; notification ") + content.id
                     + QStringLiteral(" not shown"));
}

} // namespace pm
