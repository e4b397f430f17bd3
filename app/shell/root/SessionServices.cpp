// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionServices.h"

#include "core/Log.h"

namespace pm::root {

// Each session event walks one fixed list from front to back. The lists hold plain pointers, so
// the services must outlive this object. A service in both closeOrder and detachOrder can be
// detached twice, so its detach() must bear repetition.
void SessionServices::attachAll(const SessionContext &context)
{
    for (SessionScoped *service : m_order.attachOrder)
        service->attach(context);
}

void SessionServices::detachAll()
{
    for (SessionScoped *service : m_order.detachOrder)
        service->detach();
}

void SessionServices::windowClosing()
{
    for (SessionScoped *service : m_order.closeOrder)
        service->detach();
}

void NotBuiltSessionService::attach(const SessionContext &) { skipped(m_attachStep); }

void NotBuiltSessionService::detach() { skipped(m_detachStep); }

void NotBuiltSessionService::skipped(const QString &step) const
{
    if (step.isEmpty())
        return;
    // Name "X" with step "start" logs "X not built yet; X.start skipped".
    appLogger().info(m_name + QStringLiteral(" not built yet; ") + m_name + u'.' + step + QStringLiteral(" skipped"));
}

} // namespace pm::root
