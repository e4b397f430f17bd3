// SPDX-License-Identifier: GPL-3.0-or-later
#include "CallService.h"

#include "core/Log.h"

namespace pm {

bool CallService::startCall(qint64 uid)
{
    if (m_starter)
        return m_starter(uid);
    appLogger().info(QStringLiteral("CallService.startCall: calls are not built yet; the call page says so"),
                     QString::number(uid));
    return true;
}

} // namespace pm
