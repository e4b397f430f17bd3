// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "models/ServerNotification.h"
#include "services/api/session/SessionScoped.h"
#include "services/realtime/ChatWsPacket.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace pm {

class Timer;

/// The number of entries of a list that have no read time.
[[nodiscard]] qsizetype countUnreadNotifications(const QList<ServerNotification> &entries);

/// The signed-in user's notification inbox, newest first, in step with the server: socket
/// pushes while the socket is signed in, a poll every 30 s while it is not, and the screens'
/// own fetches. The one source of the notification badges and lists.
class NotificationService : public QObject, public Service<NotificationService>, public SessionScoped {
    Q_OBJECT
    friend class Service<NotificationService>;
    NotificationService();

public:
    ~NotificationService() override;

    static constexpr qint64 kPollIntervalMs = 30'000;
    static constexpr qint64 kSaveDelayMs = 500;
    static constexpr qsizetype kFullPageHint = 500; // a full reply this long may have more behind it
    static constexpr qsizetype kIncrementalCap = 300;

    // SessionScoped: a session starts it, its end stops it.
    [[nodiscard]] QString name() const override { return QStringLiteral("NotificationService"); }
    void attach(const SessionContext &context) override;
    void detach() override;

    // --- Lifecycle and loading -----------------------------------------------------------------
    void start();
    void stop();
    QCoro::Task<void> fetchNotifications();
    QCoro::Task<void> refresh();
    QCoro::Task<bool> loadOlder();
    QCoro::Task<void> refreshUnreadCount();
    /// Which locations the app has: a server link is followed only to one of them.
    void setRouteKnown(RouteKnown known) { m_routeKnown = std::move(known); }

    // --- State --------------------------------------------------------------------------------
    [[nodiscard]] const QList<ServerNotification> &notifications() const { return m_notifications; }
    [[nodiscard]] qint64 unreadCount() const { return m_unreadCount; }
    [[nodiscard]] bool hasMore() const { return m_hasMore; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isLoadingOlder() const { return m_isLoadingOlder; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] double lastFetchTime() const { return m_lastFetchTime; }
    [[nodiscard]] bool isSocketAttached() const { return static_cast<bool>(m_packets); }
    [[nodiscard]] bool isSocketAuthenticated() const { return m_socketAuthenticated; }
    [[nodiscard]] bool isPolling() const;

    // --- Selectors (new lists in inbox order) ----------------------------------------------------
    [[nodiscard]] QList<ServerNotification> visibleNotifications() const { return m_notifications; }
    [[nodiscard]] QList<ServerNotification> forumNotifications() const;
    [[nodiscard]] QList<ServerNotification> announcementNotifications() const;
    [[nodiscard]] QList<ServerNotification> friendNotifications() const;
    [[nodiscard]] QList<ServerNotification> inviteNotifications() const;
    [[nodiscard]] QList<ServerNotification> systemNotifications() const;
    [[nodiscard]] qsizetype unreadForumCount() const { return countUnreadNotifications(forumNotifications()); }
    [[nodiscard]] qsizetype unreadAnnouncementCount() const
    {
        return countUnreadNotifications(announcementNotifications());
    }
    [[nodiscard]] qsizetype unreadFriendCount() const { return countUnreadNotifications(friendNotifications()); }
    [[nodiscard]] qsizetype unreadInviteCount() const { return countUnreadNotifications(inviteNotifications()); }

    // --- Actions (true when the server accepted) ----------------------------------------------
    QCoro::Task<bool> markRead(QList<ServerNotification> entries);
    QCoro::Task<bool> markOneRead(ServerNotification entry);
    QCoro::Task<bool> markForumNotificationsRead();
    QCoro::Task<bool> markAnnouncementNotificationsRead();
    QCoro::Task<bool> markFriendNotificationsRead();
    QCoro::Task<bool> markInviteNotificationsRead();
    QCoro::Task<bool> markSystemNotificationsRead();
    QCoro::Task<bool> deleteNotification(ServerNotification entry);
    QCoro::Task<bool> acceptFriendRequest(ServerNotification entry);
    QCoro::Task<bool> rejectFriendRequest(ServerNotification entry);
    QCoro::Task<bool> handleGroupJoinRequest(ServerNotification entry, bool approve);

    /// One socket packet; only NOTIFICATION.NEW is read.
    void onPacket(const pm::ChatWsPacket &packet);
    /// An incremental reply taken in: new entries with their side effects, newest 300 kept (what
    /// a fetch does, and what the benchmark drives).
    void mergeIncremental(const QList<ServerNotification> &result);
    /// The socket's state as it is now: polling follows it.
    void onSocketStateChanged();

signals:
    /// After every change of the inbox, the counts or the loading flags.
    void changed();
    /// A group's essence (featured) messages changed.
    void essenceChanges(qint64 gid);

private:
    struct Signer {
        qint64 uid = 0;
        QString credential;
        QString baseUrl;
        bool operator==(const Signer &) const = default;
    };
    [[nodiscard]] std::optional<Signer> signer() const;
    [[nodiscard]] bool inScope(const Signer &s) const;
    void switchScope(const Signer &s);
    void updatePolling();
    void setInbox(QList<ServerNotification> entries);
    void insertSorted(ServerNotification entry, QString key);
    void appendUnsorted(ServerNotification entry);
    void sortInbox();
    void rebuildKeys();
    void removeWhere(const std::function<bool(const ServerNotification &)> &match);
    [[nodiscard]] bool sameSnapshot(const QList<ServerNotification> &result) const;
    void presentPunishments(const QList<ServerNotification> &received);
    void handToAppNotifications(const ServerNotification &entry);
    void readSavedLastFetchTime();
    void saveLastFetchTime(double newest, quint64 scopeGeneration);
    void scheduleCacheSave();
    QCoro::Task<bool> handleFriendResponse(ServerNotification entry, QString answer);

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<SessionContext> m_session;
    RouteKnown m_routeKnown;

    QList<ServerNotification> m_notifications;
    QSet<QString> m_keys; // dedupe keys of the inbox
    qint64 m_unreadCount = 0;
    bool m_hasMore = true;
    bool m_isLoading = false;
    bool m_isLoadingOlder = false;
    std::optional<QString> m_error;
    double m_lastFetchTime = 0;
    std::optional<qint64> m_scopeUid;
    std::optional<QString> m_scopeBase;
    quint64 m_scopeGeneration = 0;
    bool m_needFull = true;
    bool m_forceFull = true;
    bool m_initialLoad = true;
    QSet<qint64> m_handledFriendUids;
    QSet<QString> m_dismissedInviteKeys;
    QSet<QString> m_presentedPunishmentKeys;

    Timer *m_pollTimer;
    Timer *m_saveTimer;
    std::optional<std::pair<QString, qint64>> m_saveScope;
    QMetaObject::Connection m_packets;
    QMetaObject::Connection m_socketState;
    bool m_socketAuthenticated = false;
};

} // namespace pm
