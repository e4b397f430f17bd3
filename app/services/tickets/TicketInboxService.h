// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "services/api/session/SessionScoped.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

class Timer;

/// What the ticket counters ask of the rest of the app; the defaults are the live services.
struct TicketInboxPorts {
    /// The signed-in profile's own role is admin or root.
    std::function<bool()> isStaff;
    /// The signed-in uid and password credential; none while no one is signed in.
    std::function<std::optional<std::pair<qint64, QString>>()> signer;
    std::function<QCoro::Task<qint64>(qint64 uid, QString password)> unreadCount;
    std::function<QCoro::Task<qint64>(qint64 uid, QString password)> pendingCount;
};

/// The signed-in user's ticket counters: staff replies not yet read on the user's own tickets,
/// and, for staff, the tickets waiting in the queue. Refreshed 3 s after the last change of the
/// inbox that brings a new or unread "ticket." entry, every 300 s for staff while the socket
/// does not feed the inbox, and on request. Stops and resets when the session ends.
class TicketInboxService : public QObject, public Service<TicketInboxService>, public SessionScoped {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    friend class Service<TicketInboxService>;
    TicketInboxService();

public:
    ~TicketInboxService() override;
    static TicketInboxService *create(QQmlEngine *, QJSEngine *);

    static constexpr qint64 kPollIntervalMs = 300'000;
    static constexpr qint64 kRefreshDelayMs = 3'000;

    [[nodiscard]] QString name() const override { return QStringLiteral("TicketInboxService"); }
    void attach(const SessionContext &) override { start(); }
    void detach() override { stop(); }

    void setPortsForTests(TicketInboxPorts ports);

    /// Listens to the inbox (once), decides on polling and refreshes.
    void start();
    /// Stops listening and polling and sets both counters to 0.
    void stop();
    QCoro::Task<void> refresh();
    Q_INVOKABLE void refreshLater();
    void updatePolling();

    [[nodiscard]] int unreadCount() const { return int(std::min<qint64>(m_unread, INT_MAX)); }
    [[nodiscard]] int pendingCount() const { return int(std::min<qint64>(m_pending, INT_MAX)); }
    [[nodiscard]] bool isListening() const { return static_cast<bool>(m_listener); }
    [[nodiscard]] bool isPolling() const;
    [[nodiscard]] bool isRefreshPending() const;

signals:
    /// At the start and at the end of every refresh, and when the counters reset.
    void changed();

private:
    void onNotificationsChanged();

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TicketInboxPorts m_ports;
    qint64 m_unread = 0;
    qint64 m_pending = 0;
    quint64 m_generation = 0; // bumped by stop: a refresh under way then changes nothing
    QSet<QString> m_seenTicketEntries;
    QMetaObject::Connection m_listener;
    Timer *m_pollTimer;
    Timer *m_delayTimer;
};

} // namespace pm
