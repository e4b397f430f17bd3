// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresenceService.h"

#include "ChatWsService.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/session/AuthState.h"

#include <cmath>

namespace pm {

// Keeps an online flag per uid, fed by two paths: socket packets through onPacket, and server
// queries through refreshFriends, runRefresh and applyPresence. Both write m_onlineByUid and emit
// changed() only when an entry really changed. A query can outlive the session or the object that
// began it, so runRefresh checks the shared alive flag, the generation and the refresh number
// before it applies an answer. The destructor clears that flag for refreshes still waiting.
PresenceService::~PresenceService() { *m_alive = false; }

void PresenceService::attach(const SessionContext &context)
{
    m_session = context;
    ++m_generation;
    start();
}

void PresenceService::detach()
{
    // clear() also moves the generation, so an answer still on its way for the ended session is
    // dropped.
    clear();
    m_session.reset();
}

void PresenceService::start()
{
    // A second connection would deliver each packet twice, so repeated calls, as from attach, do
    // nothing.
    if (m_packets)
        return;
    m_packets = QObject::connect(&ChatWsService::instance(), &ChatWsService::packetReceived, this,
                                 &PresenceService::onPacket);
}

void PresenceService::onPacket(const ChatWsPacket &packet)
{
    if (packet.type != QLatin1String("presence.update"))
        return;
    const Json *uid = json::member(packet.data, "uid");
    const std::optional<QString> status = json::string(packet.data, "status");
    if (!uid || !uid->is_number() || !status)
        return;
    qint64 id = 0;
    if (uid->is_number_float()) {
        // Fractions are cut toward zero, so 12.0 and 12.7 both give 12. The bound below also keeps
        // the cast to qint64 defined.
        const double value = std::trunc(uid->get<double>());
        // Beyond the range of a uid it is no uid at all.
        if (!std::isfinite(value) || std::fabs(value) > 9.0e15)
            return;
        id = static_cast<qint64>(value);
    } else if (uid->is_number_unsigned()) {
        // Values above the signed maximum would turn negative in the cast, so they are refused
        // first.
        const auto value = uid->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return;
        id = static_cast<qint64>(value);
    } else {
        id = uid->get<qint64>();
    }
    if (*status == QLatin1String("online"))
        setOnline(id, true);
    else if (*status == QLatin1String("offline"))
        setOnline(id, false);
    else if (*status == QLatin1String("hidden"))
        forget(id);
}

void PresenceService::setOnline(qint64 uid, bool online)
{
    const auto it = m_onlineByUid.constFind(uid);
    if (it != m_onlineByUid.constEnd() && *it == online)
        return;
    m_onlineByUid.insert(uid, online);
    emit changed();
}

void PresenceService::forget(qint64 uid)
{
    if (m_onlineByUid.remove(uid) > 0)
        emit changed();
}

QCoro::Task<void> PresenceService::refreshFriends(std::optional<QList<qint64>> uids)
{
    try {
        co_await runRefresh(std::move(uids));
    } catch (...) {
        appLogger().error(QStringLiteral("PresenceService.refreshFriends failed"), currentFailureText());
    }
}

QCoro::Task<void> PresenceService::runRefresh(std::optional<QList<qint64>> uids)
{
    // This copy lives in the coroutine frame, so the flag can still be read after the service is
    // gone.
    auto alive = m_alive;
    if (!FeatureFlags::instance().presenceEnabled() || !m_session)
        co_return;
    const AuthState &auth = AuthState::instance();
    if (auth.uid() != m_session->uid)
        co_return;
    const quint64 generation = m_generation;
    const quint64 number = ++m_refreshStarted;
    const std::optional<api::PresenceMap> result = co_await api::queryFriendPresence(m_session->baseUrl, m_session->uid,
                                                                                     auth.password(), uids);
    // *alive must be tested first: the later operands and everything below touch members.
    if (!*alive || !result || generation != m_generation)
        co_return;
    // An answer older than one already applied would put back what that one corrected.
    if (number < m_refreshApplied)
        co_return;
    m_refreshApplied = number;
    applyPresence(*result, uids);
}

void PresenceService::applyPresence(const api::PresenceMap &result, const std::optional<QList<qint64>> &uids)
{
    bool changedAny = false;
    for (auto it = result.constBegin(); it != result.constEnd(); ++it) {
        const bool online = it.value() == QLatin1String("online");
        const auto stored = m_onlineByUid.constFind(it.key());
        if (stored == m_onlineByUid.constEnd() || *stored != online) {
            m_onlineByUid.insert(it.key(), online);
            changedAny = true;
        }
    }
    // A uid that was asked about but is absent from the answer loses its entry: asking for 5 and 7
    // and getting only 5 forgets 7. keys() returns a copy, so removing inside the loop is fine.
    const QList<qint64> asked = uids ? *uids : m_onlineByUid.keys();
    for (qint64 uid : asked) {
        if (!result.contains(uid) && m_onlineByUid.remove(uid) > 0)
            changedAny = true;
    }
    if (changedAny)
        emit changed();
}

void PresenceService::clear()
{
    // Moves even when the map is empty, since a refresh may be waiting all the same.
    ++m_generation;
    if (m_onlineByUid.isEmpty())
        return;
    m_onlineByUid.clear();
    emit changed();
}

void PresenceService::dispose()
{
    QObject::disconnect(m_packets);
    m_packets = {};
}

} // namespace pm
