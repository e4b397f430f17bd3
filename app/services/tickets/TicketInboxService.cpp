// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketInboxService.h"

#include "TicketApi.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/session/AuthState.h"
#include "services/notifications/NotificationService.h"

#include <QJSEngine>

#include <climits>

namespace pm {

namespace {

// Keeps the two ticket counters and decides when to ask for them again. Role, signer and counts
// come through the ports built here, while the inbox itself is read straight from
// NotificationService. After start, inbox changes go through the delay timer and polling through
// the repeating one; both end in refreshLater, which launches refresh detached. Since stop or
// destruction can happen while refresh waits for its answers, refresh compares a generation number
// and a shared alive flag before it stores anything.
TicketInboxPorts livePorts()
{
    TicketInboxPorts p;
    p.isStaff = [] { return AuthState::instance().isAdmin(); };
    p.signer = []() -> std::optional<std::pair<qint64, QString>> {
        const std::optional<api::TicketSigner> who = api::currentTicketSigner();
        if (!who)
            return std::nullopt;
        return std::make_pair(who->uid, who->password);
    };
    p.unreadCount = [](qint64 uid, QString password) { return api::getTicketUnreadCount(uid, std::move(password)); };
    p.pendingCount = [](qint64 uid, QString password) { return api::getTicketPendingCount(uid, std::move(password)); };
    return p;
}

// Stands in for the pending count of a user who is not staff, so refresh awaits two tasks in
// either case and m_pending becomes 0.
QCoro::Task<qint64> zero() { co_return 0; }

} // namespace

TicketInboxService::TicketInboxService()
    : m_ports(livePorts()), m_pollTimer(new Timer(this)), m_delayTimer(new Timer(this))
{
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &Timer::timeout, this, [this] { refreshLater(); });
    m_delayTimer->setSingleShot(true);
    m_delayTimer->setInterval(kRefreshDelayMs);
    connect(m_delayTimer, &Timer::timeout, this, [this] { refreshLater(); });
}

// A suspended refresh holds its own reference to the flag, so it can still read false here after
// the members are gone.
TicketInboxService::~TicketInboxService()
{
    *m_alive = false;
    QObject::disconnect(m_listener);
}

TicketInboxService *TicketInboxService::create(QQmlEngine *, QJSEngine *)
{
    // The instance belongs to C++; without this ownership mark the QML engine could delete it.
    TicketInboxService *service = &instance();
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

void TicketInboxService::setPortsForTests(TicketInboxPorts ports) { m_ports = std::move(ports); }

bool TicketInboxService::isPolling() const { return m_pollTimer->isActive(); }

bool TicketInboxService::isRefreshPending() const { return m_delayTimer->isActive(); }

void TicketInboxService::start()
{
    // A second start without a stop between neither connects again nor seeds again, but still
    // updates polling and refreshes.
    if (!m_listener) {
        m_listener = connect(&NotificationService::instance(), &NotificationService::changed, this,
                             &TicketInboxService::onNotificationsChanged);
        // What the inbox already holds is not news to this session.
        for (const ServerNotification &n : NotificationService::instance().notifications()) {
            if (n.event.startsWith(QLatin1String("ticket.")))
                m_seenTicketEntries.insert(n.dedupeKey());
        }
    }
    updatePolling();
    refreshLater();
}

void TicketInboxService::stop()
{
    // Makes a refresh that is still waiting drop its answers, which would otherwise refill the
    // counters after the reset.
    ++m_generation;
    m_delayTimer->stop();
    m_pollTimer->stop();
    if (m_listener) {
        QObject::disconnect(m_listener);
        m_listener = {};
    }
    m_seenTicketEntries.clear();
    const bool hadCounts = m_unread != 0 || m_pending != 0;
    m_unread = 0;
    m_pending = 0;
    if (hadCounts)
        emit changed();
}

void TicketInboxService::updatePolling()
{
    const NotificationService &inbox = NotificationService::instance();
    const bool fedBySocket = inbox.isSocketAttached() && inbox.isSocketAuthenticated();
    if (m_ports.isStaff() && !fedBySocket) {
        // A running timer is left alone, so frequent inbox changes don't keep beginning the poll
        // interval anew.
        if (!m_pollTimer->isActive())
            m_pollTimer->start();
        return;
    }
    m_pollTimer->stop();
}

void TicketInboxService::onNotificationsChanged()
{
    updatePolling();
    bool news = false;
    // The loop runs to the end even once news is found, so that each ticket entry's key gets
    // recorded. An entry already seen and read is no news; an unread one is news at each change.
    for (const ServerNotification &n : NotificationService::instance().notifications()) {
        if (!n.event.startsWith(QLatin1String("ticket.")))
            continue;
        const QString key = n.dedupeKey();
        const bool unseen = !m_seenTicketEntries.contains(key);
        if (unseen)
            m_seenTicketEntries.insert(key);
        news = news || unseen || !n.readAt;
    }
    if (news)
        m_delayTimer->start(); // a burst gives one refresh, 3 s after its last change
}

void TicketInboxService::refreshLater() { runDetached(refresh(), QStringLiteral("TicketInboxService.refresh")); }

QCoro::Task<void> TicketInboxService::refresh()
{
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    if (!signer) {
        m_unread = 0;
        m_pending = 0;
        emit changed();
        co_return;
    }
    const bool staff = m_ports.isStaff();
    emit changed();
    // Local copies, because after an await the service may have been stopped or destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 generation = m_generation;
    try {
        // Both asked together; neither counter changes before both are in.
        QCoro::Task<qint64> pending = staff ? m_ports.pendingCount(signer->first, signer->second) : zero();
        QCoro::Task<qint64> unread = m_ports.unreadCount(signer->first, signer->second);
        const qint64 pendingValue = co_await std::move(pending);
        const qint64 unreadValue = co_await std::move(unread);
        // The flag comes first: m_generation is a member and may be read only while the service
        // lives.
        if (!*alive || generation != m_generation)
            co_return;
        m_pending = std::max<qint64>(0, pendingValue);
        m_unread = std::max<qint64>(0, unreadValue);
    } catch (...) {
        // A failure of either request leaves both counters at their previous values.
        if (*alive)
            appLogger().error(QStringLiteral("TicketInboxService.refresh failed"), currentFailureText());
    }
    if (*alive && generation == m_generation)
        emit changed();
}

} // namespace pm
