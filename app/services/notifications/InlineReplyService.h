// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "platform/NotificationChannels.h"
#include "services/api/session/SessionScoped.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm {

/// The text typed into a chat notification's "reply" action: sent to the notification's room,
/// then the notification is withdrawn.
class InlineReplyService : public QObject, public Service<InlineReplyService> {
    Q_OBJECT
    friend class Service<InlineReplyService>;
    InlineReplyService() = default;

public:
    struct Payload {
        std::optional<QString> roomId;
        QString route;
    };
    struct Credentials {
        QString credential; // the password, empty while a token signs the requests
        qint64 uid = 0;
    };

    /// True when the reply was sent.
    QCoro::Task<bool> handleResponse(platform::NotificationResponse response);
    /// {"route", "room_id"} of a payload; anything else is a bare route without a room.
    [[nodiscard]] static Payload parsePayload(const QString &payload);
    /// "U" or "G" followed by digits only.
    [[nodiscard]] static bool isReplyRoom(const QString &roomId);
    QCoro::Task<std::optional<Credentials>> readCredentials();
    QCoro::Task<void> ensurePluginInitialized();
    QCoro::Task<void> cancelNotification(int id);

signals:
    /// A reply went to the server.
    void replySent(const QString &roomId, const QString &text);

private:
    bool m_pluginInitialized = false;
};

/// The host's way in on "pellmar/background_notification": "openNotificationRoute" opens a route
/// as a tapped notification would.
class BackgroundNotificationBridge : public QObject,
                                     public Service<BackgroundNotificationBridge>,
                                     public SessionScoped {
    Q_OBJECT
    friend class Service<BackgroundNotificationBridge>;
    BackgroundNotificationBridge() = default;

public:
    // SessionScoped: nothing to do at the start; its end is the last step of a sign-out.
    [[nodiscard]] QString name() const override { return QStringLiteral("BackgroundNotificationBridge"); }
    void attach(const SessionContext &) override {}
    void detach() override { clear(); }

    /// Installs the channel handler the first time; later calls do nothing.
    void registerHandler();
    [[nodiscard]] bool isRegistered() const { return m_registered; }
    void onCall(const QString &method, const QVariant &argument);
    /// A route that launched the program; none, as no host delivers one here.
    [[nodiscard]] std::optional<QString> takeLaunchRoute();
    /// At the end of a session: nothing of its own to drop.
    void clear() {}

private:
    bool m_registered = false;
};

} // namespace pm
