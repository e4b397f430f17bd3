// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace pm::platform {

/// A button on a system notification; a text-input action asks the user for a reply.
struct NotificationAction {
    QString key;
    QString label;
    bool textInput = false;
};

enum class NotificationUrgency { Low, Normal, Critical };

/// One system notification. `id` is the app's own (0 .. 2^31-1); showing the same id again replaces it.
struct NotificationRequest {
    int id = 0;
    QString title;
    QString body;
    QString payload; // handed back with every response
    QList<NotificationAction> actions;
    QString openLabel = QStringLiteral("Open"); // label of the tap on the notification itself
    bool sound = true;
    QString imagePath; // local image shown with the notification
    QString threadId;  // groups notifications of one conversation where the server can
    QString category;  // e.g. "im.received"
    NotificationUrgency urgency = NotificationUrgency::Normal;
    bool publicOnLockScreen = true;
    int timeoutMs = -1; // -1: the server's default
};

/// The user acted on a notification: an empty actionId is a tap on the notification itself.
struct NotificationResponse {
    QString actionId;
    QString input; // the typed reply of a text-input action
    QString payload;
    std::optional<int> notificationId;
};

enum class NotificationCloseReason { Expired = 1, Dismissed = 2, ClosedByApp = 3, Undefined = 4 };

/// What the notification server says about itself.
struct NotificationServerInfo {
    QString name;
    QString vendor;
    QString version;
    QString specVersion;
    QStringList capabilities;
};

/// System notifications with actions. Every call says whether it worked; nothing is faked when no
/// notification server runs (isAvailable() then turns false with the reason).
class LocalNotificationsChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;

    /// Finds the notification server and reads its capabilities; false when none answers.
    virtual QCoro::Task<bool> initialize() = 0;
    /// Whether the user lets the program notify (asks where the platform has such a question).
    virtual QCoro::Task<bool> requestPermission() = 0;
    /// True once the server has taken the notification.
    virtual QCoro::Task<bool> show(NotificationRequest request) = 0;
    virtual QCoro::Task<void> cancel(int id) = 0;
    virtual QCoro::Task<void> cancelAll() = 0;
    /// The response whose tap started the program, where the platform delivers one.
    [[nodiscard]] virtual std::optional<NotificationResponse> launchResponse() const = 0;
    /// Known after a successful initialize().
    [[nodiscard]] virtual std::optional<NotificationServerInfo> serverInfo() const = 0;
    /// Whether text-input actions can be offered (else they are left out of shown notifications).
    [[nodiscard]] virtual bool supportsTextInput() const = 0;

signals:
    void responded(const pm::platform::NotificationResponse &response);
    void closed(int id, pm::platform::NotificationCloseReason reason);
};

/// The host side's way into the app for notification taps it handles itself:
/// method "openNotificationRoute" with a route text.
class BackgroundNotificationChannel : public PlatformChannel {
    Q_OBJECT
public:
    static constexpr auto kOpenNotificationRoute = "openNotificationRoute";
    using PlatformChannel::PlatformChannel;

    /// Called by the host; the app answers through the signals below.
    virtual void invokeMethod(const QString &method, const QVariant &argument) = 0;
    /// A route that launched the program; none when the host delivered none.
    virtual std::optional<QString> takeLaunchRoute() = 0;

signals:
    void methodCalled(const QString &method, const QVariant &argument);
    void openNotificationRoute(const QString &route);
};

} // namespace pm::platform

Q_DECLARE_METATYPE(pm::platform::NotificationResponse)
Q_DECLARE_METATYPE(pm::platform::NotificationCloseReason)
