// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "models/NotificationContent.h"
#include "platform/NotificationChannels.h"
#include "services/api/session/SessionScoped.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

class Timer;

/// One queued in-app toast. Dismissing replaces it by a copy with `dismissed` set.
struct InAppToast {
    NotificationContent content;
    int position = 0;         // the queue length when it was queued
    qint64 lifetimeMs = 5000; // 5 s + position × 1 s
    bool dismissed = false;

    bool operator==(const InAppToast &) const = default;
};

/// The app router as the notifications use it; the root view hands one in.
class NotificationRouter {
public:
    virtual ~NotificationRouter() = default;
    [[nodiscard]] virtual QString location() const = 0;
    virtual void go(const QString &location) = 0;
    virtual void push(const QString &location) = 0;
};

/// The app's lifecycle as the notifications see it (the application state of the toolkit).
enum class AppLifecycle { resumed, inactive, hidden, paused };

/// Per-thread summary state of message toasts. Nothing fills it yet; what the rest of the app
/// sees of it is that a settings change or a dismissal empties it.
class MessageSummaryBuffer {
public:
    void clear();
    void removeThread(const QString &threadKey);
    /// Drops the threads last touched more than 30 s ago.
    void prune(qint64 nowMs);
    [[nodiscard]] QList<NotificationContent> contents() const;
    [[nodiscard]] bool isEmpty() const { return m_order.isEmpty(); }

private:
    QStringList m_order;
    QHash<QString, NotificationContent> m_content;
    QHash<QString, qint64> m_count;
    QHash<QString, qint64> m_touchedMs;
    QHash<QString, qint64> m_shown;
};

/// How a new notification reaches the user: a system notification while the window is in the
/// background, an in-app toast while it is in front, each only as the settings allow. Owns the
/// toast queue the toast views draw, and opens the route of a tapped notification.
class AppNotificationService : public QObject, public Service<AppNotificationService>, public SessionScoped {
    Q_OBJECT
    friend class Service<AppNotificationService>;
    AppNotificationService();

public:
    ~AppNotificationService() override;

    static constexpr qint64 kToastBaseLifetimeMs = 5000;
    static constexpr qint64 kToastLifetimeStepMs = 1000;
    static constexpr qint64 kRemoveAfterDismissMs = 600;
    static constexpr qint64 kSuppressMs = 10'000;
    static constexpr qint64 kAvatarTimeoutMs = 3000;
    static constexpr qint64 kAvatarMaxBytes = 2 * 1024 * 1024;

    // SessionScoped: notifications shown for the account are withdrawn when its session ends.
    [[nodiscard]] QString name() const override { return QStringLiteral("AppNotificationService"); }
    void attach(const SessionContext &context) override;
    void detach() override;

    // --- Setting up ------------------------------------------------------------------------
    /// Keeps the router, registers the observers once and initialises the notification facility;
    /// a failure is logged and a later call tries again. Never throws.
    QCoro::Task<void> initialize(std::shared_ptr<NotificationRouter> router);
    QCoro::Task<void> requestPermissionOnce();
    void didChangeAppLifecycleState(AppLifecycle state);
    void onSettingsChanged();
    /// The window manager's focus question: true or false, none when it cannot be answered.
    void setFocusSource(std::function<std::optional<bool>()> source) { m_focusSource = std::move(source); }

    // --- Deciding ----------------------------------------------------------------------------
    [[nodiscard]] bool kindEnabled(const NotificationContent &content) const;
    [[nodiscard]] bool canShowSystem(const NotificationContent &content) const;
    [[nodiscard]] bool canShowInApp(const NotificationContent &content) const;
    [[nodiscard]] static bool canReply(const NotificationContent &content);
    [[nodiscard]] bool isForeground() const;
    [[nodiscard]] bool isInitialized() const { return m_initialized; }
    /// The chat screen in front says which room it shows (none when it shows none): a message of
    /// that room alerts nobody while the window is in front, as the user reads it there.
    void setViewedRoom(const QString &roomKey) { m_viewedRoom = roomKey; }
    /// Only the screen that set the room ends it; another one may have taken over meanwhile.
    void clearViewedRoom(const QString &roomKey)
    {
        if (m_viewedRoom == roomKey)
            m_viewedRoom.clear();
    }
    [[nodiscard]] const QString &viewedRoom() const { return m_viewedRoom; }
    /// A chat message of the room the user is reading in the window in front.
    [[nodiscard]] bool isReadInFront(const NotificationContent &content) const;

    // --- Presenting (callers do not wait) -------------------------------------------------------
    void present(const NotificationContent &content);
    void presentNow(const NotificationContent &content);
    void presentPunishment(const NotificationContent &content);
    QCoro::Task<bool> showIfAllowed(NotificationContent content);
    void previewInApp(const NotificationContent &content);
    /// Shows it now: true once the notification facility has taken it.
    QCoro::Task<bool> showSystemNotification(NotificationContent content);
    void playAlert();

    // --- Toast queue ---------------------------------------------------------------------------
    [[nodiscard]] const QList<InAppToast> &toasts() const { return m_toasts; }
    void enqueueToast(const NotificationContent &content);
    void dismissToast(const QString &id);
    void removeToast(const QString &id);
    void rebuildQueue();
    void suppressToasts();
    [[nodiscard]] bool toastsSuppressed() const { return m_suppressed; }
    void resetToasts();
    void clearAll();
    [[nodiscard]] bool hasToastTimer(const QString &id) const { return m_toastTimers.contains(id); }

    // --- Taps ------------------------------------------------------------------------------------
    void onResponse(const platform::NotificationResponse &response);
    void openRoute(const QString &route, bool replace = false);
    /// Whether this process showed the notification under the account signed in now.
    [[nodiscard]] bool isCurrentAccountNotification(int notificationId) const;

    // --- Utilities -----------------------------------------------------------------------------
    /// h = (h × 31 + c) mod 2^31 over the UTF-16 code units of the id.
    [[nodiscard]] static int notificationIdFor(const QString &contentId);
    /// {"route", "room_id"} as compact JSON; room_id only when the content has one.
    [[nodiscard]] static QString systemPayload(const NotificationContent &content);
    /// The avatar as a local file: only from the session server's origin, at most 2 MiB, kept only
    /// when it decodes as an image. None on any failure.
    QCoro::Task<std::optional<QString>> downloadAvatar(QString url);
    /// The private folder the avatars are written to.
    [[nodiscard]] static QString avatarFolder();

signals:
    /// The toast queue changed.
    void toastsChanged();
    /// A content was handed to present(), before any setting is asked.
    void presented(const pm::NotificationContent &content);
    /// The alert sound was asked for.
    void alertPlayed();
    /// A system notification was taken by the facility.
    void systemShown(int notificationId, const pm::NotificationContent &content);

private:
    void startToastTimer(const QString &id, qint64 ms);
    void stopToastTimer(const QString &id);
    void cancelAllTimers();
    void playSound();
    void playHaptic();
    [[nodiscard]] platform::LocalNotificationsChannel *facility() const;
    [[nodiscard]] QString accountKey() const;
    QCoro::Task<void> withdrawShown(QList<int> ids);

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QList<InAppToast> m_toasts;
    QHash<QString, Timer *> m_toastTimers;
    MessageSummaryBuffer m_summary;
    std::shared_ptr<NotificationRouter> m_router;
    AppLifecycle m_lifecycle = AppLifecycle::resumed;
    bool m_initStarted = false;
    bool m_observersRegistered = false;
    bool m_initialized = false;
    bool m_permissionChecked = false;
    bool m_suppressed = false;
    Timer *m_suppressTimer;
    std::function<std::optional<bool>()> m_focusSource;
    std::optional<SessionContext> m_session;
    QString m_viewedRoom;
    QHash<int, QString> m_shownBy; // notification id -> the account it was shown under
    bool m_hapticNoted = false;
};

} // namespace pm
