// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumPendingService.h"

#include "ForumSigner.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/ForumsApi.h"
#include "services/api/session/AuthState.h"
#include "services/notifications/NotificationService.h"

#include <QJSEngine>

#include <algorithm>

namespace pm {

namespace {

// Keeps the count of forum requests awaiting review current for a signed-in admin, with all
// outside input coming through the ports built here. Inbox changes and start() decide whether the
// poll timer runs; that timer and the single-shot debounce timer both end in refreshLater(), which
// runs refresh() detached. refresh() publishes its result through the members and changed(). The
// shared m_alive flag lets a refresh that is still waiting notice that the service has gone.
ForumPendingPorts livePorts()
{
    ForumPendingPorts p;
    p.isAdmin = [] { return AuthState::instance().isAdmin(); };
    p.signer = &currentForumSigner;
    p.fetchQueue = [](qint64 uid, QString password) { return api::getApprovingForumList(uid, std::move(password)); };
    return p;
}

} // namespace

ForumPendingService::ForumPendingService()
    : m_ports(livePorts()), m_pollTimer(new Timer(this)), m_debounceTimer(new Timer(this))
{
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &Timer::timeout, this, [this] { refreshLater(); });
    m_debounceTimer->setSingleShot(true);
    m_debounceTimer->setInterval(kDebounceMs);
    connect(m_debounceTimer, &Timer::timeout, this, [this] { refreshLater(); });
}

// A refresh() suspended in fetchQueue holds its own copy of m_alive, so it reads false after this
// and returns without touching the members.
ForumPendingService::~ForumPendingService()
{
    *m_alive = false;
    QObject::disconnect(m_listener);
}

ForumPendingService *ForumPendingService::create(QQmlEngine *, QJSEngine *)
{
    ForumPendingService *service = &instance();
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

void ForumPendingService::setPortsForTests(ForumPendingPorts ports) { m_ports = std::move(ports); }

bool ForumPendingService::isPolling() const { return m_pollTimer->isActive(); }

bool ForumPendingService::isDebouncing() const { return m_debounceTimer->isActive(); }

// The m_listener check keeps a second start() from connecting twice. Polling is decided here as
// well, because the inbox may not signal a change for a while.
void ForumPendingService::start()
{
    if (!m_listener) {
        m_listener = connect(&NotificationService::instance(), &NotificationService::changed, this,
                             &ForumPendingService::onNotificationsChanged);
    }
    updatePolling();
    refreshLater();
}

void ForumPendingService::stop()
{
    m_debounceTimer->stop();
    m_pollTimer->stop();
    if (m_listener) {
        QObject::disconnect(m_listener);
        // With the handle cleared, isListening() reports false and a later start() connects again.
        m_listener = {};
    }
}

void ForumPendingService::updatePolling()
{
    const NotificationService &inbox = NotificationService::instance();
    const bool fedBySocket = inbox.isSocketAttached() && inbox.isSocketAuthenticated();
    if (m_ports.isAdmin() && !fedBySocket) {
        // A timer already running is left alone, so frequent inbox changes can't push the next
        // poll back.
        if (!m_pollTimer->isActive())
            m_pollTimer->start();
        return;
    }
    m_pollTimer->stop();
}

void ForumPendingService::onNotificationsChanged()
{
    updatePolling();
    const QList<ServerNotification> forum = NotificationService::instance().forumNotifications();
    const bool reviewAsked = std::any_of(forum.begin(), forum.end(),
                                         [](const ServerNotification &n) { return n.event == kReviewEvent; });
    if (reviewAsked)
        m_debounceTimer->start();
}

void ForumPendingService::refreshLater() { runDetached(refresh(), QStringLiteral("ForumPendingService.refresh")); }

QCoro::Task<void> ForumPendingService::refresh()
{
    const std::optional<ForumSigner> signer = m_ports.signer();
    // Without a signer or admin rights nothing is fetched, and a count left from an earlier
    // session drops to 0.
    if (!signer || !m_ports.isAdmin()) {
        m_count = 0;
        m_error.reset();
        emit changed();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    emit changed();
    // Copied into the coroutine before it suspends, since m_alive itself can't be read once the
    // service is destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<int> counted;
    try {
        const QList<ForumReviewRequest> queue = co_await m_ports.fetchQueue(signer->first, signer->second);
        counted = int(queue.size());
    } catch (...) {
        if (*alive)
            appLogger().error(QStringLiteral("ForumPendingService.refresh failed"), currentFailureText());
    }
    if (!*alive)
        co_return;
    // After a failure the previous count stays and only the error is set: a count of 4 still reads
    // 4, with kLoadFailed beside it.
    if (counted)
        m_count = *counted;
    else
        m_error = kLoadFailed;
    m_loading = false;
    emit changed();
}

} // namespace pm
