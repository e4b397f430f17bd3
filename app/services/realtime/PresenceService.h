// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatWsPacket.h"
#include "PresenceQuery.h"
#include "core/Service.h"
#include "services/api/session/SessionScoped.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace pm {

/// Which users are online, from the socket's "presence.update" packets and from explicit
/// queries of the friends' presence. A uid it knows nothing about reads as offline.
class PresenceService : public QObject, public Service<PresenceService>, public SessionScoped {
    Q_OBJECT
    friend class Service<PresenceService>;
    PresenceService() = default;

public:
    ~PresenceService() override;

    // SessionScoped: a session subscribes it, its end forgets everything.
    [[nodiscard]] QString name() const override { return QStringLiteral("PresenceService"); }
    void attach(const SessionContext &context) override;
    void detach() override;

    /// Listens to the socket's packets unless it does already.
    void start();
    [[nodiscard]] bool isOnline(qint64 uid) const { return m_onlineByUid.value(uid, false); }
    [[nodiscard]] bool hasEntry(qint64 uid) const { return m_onlineByUid.contains(uid); }
    /// Asks the server about the listed uids, or every friend, and applies the answer.
    QCoro::Task<void> refreshFriends(std::optional<QList<qint64>> uids = std::nullopt);
    void clear();
    void dispose();

    void onPacket(const pm::ChatWsPacket &packet);

signals:
    /// After every change of what is known, and only then.
    void changed();

private:
    QCoro::Task<void> runRefresh(std::optional<QList<qint64>> uids);
    void applyPresence(const api::PresenceMap &result, const std::optional<QList<qint64>> &uids);
    void setOnline(qint64 uid, bool online);
    void forget(qint64 uid);

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<SessionContext> m_session;
    QHash<qint64, bool> m_onlineByUid;
    QMetaObject::Connection m_packets;
    quint64 m_generation = 0;     // moves on every clear and session change
    quint64 m_refreshStarted = 0; // number of the newest refresh started
    quint64 m_refreshApplied = 0; // number of the newest refresh whose answer was applied
};

} // namespace pm
