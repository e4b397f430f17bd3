// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pm {

/// What the console refreshes when the user comes back from one of its areas.
enum class AdminReturnRefresh { none, pendingForums, tickets };

/// What the console reaches outside itself; the defaults are the live services.
struct AdminConsolePorts {
    std::function<QCoro::Task<void>()> refreshPendingForums;
    std::function<QCoro::Task<void>()> refreshTickets;
    /// The pending-forum service's error after its last refresh.
    std::function<bool()> pendingForumsFailed;
    std::function<void(QString)> notify;
    static AdminConsolePorts live();
};

/// The admin console home: the tiles for the signed-in role, the two counts, the refresh button
/// and what each area refreshes on the way back.
class AdminConsoleState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool admin READ admin NOTIFY roleChanged)
    Q_PROPERTY(bool root READ root NOTIFY roleChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)

public:
    explicit AdminConsoleState(QObject *parent = nullptr);
    explicit AdminConsoleState(AdminConsolePorts ports, QObject *parent = nullptr);
    ~AdminConsoleState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool admin() const;
    [[nodiscard]] bool root() const;
    /// key, title, subtitle, icon, badge ("forums", "tickets" or ""), in display order.
    [[nodiscard]] QVariantList tiles() const;
    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);

    /// Right after the first frame: both counts, or only what the area left asks for.
    Q_INVOKABLE void start();
    /// The console's refresh button: the pending-forum count, with a message when it fails.
    Q_INVOKABLE void refreshWithMessage();
    /// A tile: pushes or goes to its area and remembers what to refresh on return. False for the
    /// file page, which the view opens itself.
    Q_INVOKABLE bool open(const QString &key);
    Q_INVOKABLE bool useWideLayout(double width) const;
    Q_INVOKABLE void close();

    /// What a console built on the way back runs; kept across the page being built again.
    [[nodiscard]] static std::optional<AdminReturnRefresh> pendingReturn();
    static void resetForTests();

    QCoro::Task<void> refreshWithMessageNow();

signals:
    void textsChanged();
    void roleChanged();
    void tilesChanged();
    void routerChanged();

private:
    void runReturn(AdminReturnRefresh what);
    void onLocationChanged();

    AdminConsolePorts m_ports;
    QPointer<router::AppRouter> m_router;
    QMetaObject::Connection m_routeWatch;
    bool m_closed = false;
};

} // namespace pm
