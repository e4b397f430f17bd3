// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShellState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm::shell {

/// Where the dashboard's counts come from; the default is the live badge services.
struct HomeDashboardPorts {
    std::function<BadgeCounts()> counts = &liveBadgeCounts;
};

class DashboardTileModel : public RecordListModel<HomeDashboardTile> {
public:
    enum Role { IconRole = Qt::UserRole + 1, LabelRole, CountRole, CountTextRole, RouteRole };
    explicit DashboardTileModel(QObject *parent = nullptr);
};

/// The account page's "what needs attention" card: one tile per pending thing, or the empty state.
class HomeDashboardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *tiles READ tiles CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString viewAllText READ viewAllText NOTIFY changed)
public:
    explicit HomeDashboardState(QObject *parent = nullptr);
    explicit HomeDashboardState(HomeDashboardPorts ports, QObject *parent = nullptr);

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *r);
    [[nodiscard]] DashboardTileModel *tiles() { return &m_tiles; }
    [[nodiscard]] QString emptyTitle() const { return shellText(QStringLiteral("nothingPending")); }
    [[nodiscard]] QString viewAllText() const { return shellText(QStringLiteral("viewAllNotifications")); }

    /// A tile goes to its place; the empty card pushes the notifications page.
    Q_INVOKABLE void openTile(const QString &route);
    Q_INVOKABLE void openAllNotifications();
    /// A badge service changed.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    void syncTiles();

    HomeDashboardPorts m_ports;
    DashboardTileModel m_tiles;
    QPointer<router::AppRouter> m_router;
};

} // namespace pm::shell
