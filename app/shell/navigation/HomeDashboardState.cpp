// SPDX-License-Identifier: GPL-3.0-or-later
#include "HomeDashboardState.h"

#include "ShellState.h"

namespace pm::shell {

HomeDashboardState::HomeDashboardState(QObject *parent) : QObject(parent) {}

void HomeDashboardState::setRouter(router::AppRouter *r)
{
    if (m_router == r)
        return;
    m_router = r;
    emit changed();
}

void HomeDashboardState::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit changed();
}

QVariantList HomeDashboardState::tiles() const
{
    QVariantList out;
    for (const auto &t : dashboardTiles(ShellState::counts(), m_language))
        out.append(QVariantMap{{QStringLiteral("icon"), QString(t.icon)},
                               {QStringLiteral("label"), t.label},
                               {QStringLiteral("count"), t.count},
                               {QStringLiteral("countText"), badgeText(t.count)},
                               {QStringLiteral("route"), t.route}});
    return out;
}

void HomeDashboardState::openTile(const QString &route)
{
    if (m_router)
        m_router->go(route);
}

void HomeDashboardState::openAllNotifications()
{
    if (m_router)
        m_router->push(QStringLiteral("/notifications"));
}

} // namespace pm::shell
