// SPDX-License-Identifier: GPL-3.0-or-later
#include "HomeDashboardState.h"

#include "services/l10n/L10n.h"

namespace pm::shell {

// Fills the dashboard's tile list from badge counts and turns taps into router calls. The state
// reads its counts port, dashboardTiles() leaves out what is not pending, and the tile model
// exposes the remaining rows to QML by role. A language change or a badge signal runs the same
// path again through refresh(). Until a router is set, taps do nothing.
DashboardTileModel::DashboardTileModel(QObject *parent)
    : RecordListModel(
        {
            {IconRole, "icon", [](const HomeDashboardTile &t) { return QVariant(QString(t.icon)); }},
            {LabelRole, "label", [](const HomeDashboardTile &t) { return QVariant(t.label); }},
            {CountRole, "count", [](const HomeDashboardTile &t) { return QVariant(t.count); }},
            {CountTextRole, "countText", [](const HomeDashboardTile &t) { return QVariant(badgeText(t.count)); }},
            {RouteRole, "route", [](const HomeDashboardTile &t) { return QVariant(t.route); }},
        },
        [](const HomeDashboardTile &t) { return t.route; }, parent)
{}

HomeDashboardState::HomeDashboardState(QObject *parent) : HomeDashboardState(HomeDashboardPorts{}, parent) {}

HomeDashboardState::HomeDashboardState(HomeDashboardPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_tiles(this)
{
    // The tiles' labels and the card's texts follow the window's language.
    connect(&L10n::instance(), &L10n::languageChanged, this, &HomeDashboardState::refresh);
    // The inbox's, the rooms' and the review queue's counts feed the tiles.
    connectBadgeSources(this, [this] { refresh(); });
    // Fills the model once here, as the connections above react only to later signals.
    syncTiles();
}

void HomeDashboardState::setRouter(router::AppRouter *r)
{
    if (m_router == r)
        return;
    m_router = r;
    emit changed();
}

void HomeDashboardState::refresh()
{
    // The rows are set before changed() goes out, so a listener that reads tiles() finds the new
    // ones.
    syncTiles();
    emit changed();
}

void HomeDashboardState::syncTiles() { m_tiles.setRows(dashboardTiles(m_ports.counts())); }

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
