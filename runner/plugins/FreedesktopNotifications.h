// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NotificationChannels.h"

#include <QDBusConnection>
#include <QHash>

namespace pm::runner {

/// System notifications over the freedesktop interface (org.freedesktop.Notifications on the
/// session bus). Calls never block; responses arrive as signals, and only for notifications this
/// channel showed.
class FreedesktopNotifications final : public platform::LocalNotificationsChannel {
    Q_OBJECT
public:
    static constexpr auto kService = "org.freedesktop.Notifications";
    static constexpr auto kPath = "/org/freedesktop/Notifications";

    explicit FreedesktopNotifications(QString name, QDBusConnection bus = QDBusConnection::sessionBus());

    bool isAvailable() const override { return m_unavailableReason.isEmpty(); }
    QString unavailableReason() const override { return m_unavailableReason; }

    QCoro::Task<bool> initialize() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<bool> show(platform::NotificationRequest request) override;
    QCoro::Task<void> cancel(int id) override;
    QCoro::Task<void> cancelAll() override;
    std::optional<platform::NotificationResponse> launchResponse() const override { return std::nullopt; }
    std::optional<platform::NotificationServerInfo> serverInfo() const override { return m_info; }
    bool supportsTextInput() const override;

private slots:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onReplied(uint serverId, const QString &text);
    void onClosed(uint serverId, uint reason);

private:
    struct Shown {
        int appId = 0;
        QString payload;
        QString textActionKey; // the app's key of the reply action, when one was offered
    };
    QDBusMessage call(const QString &method) const;
    void forget(uint serverId);
    void markMissing(const QString &why);

    QDBusConnection m_bus;
    QString m_unavailableReason;
    std::optional<platform::NotificationServerInfo> m_info;
    QHash<uint, Shown> m_byServerId;
    QHash<int, uint> m_serverIdByApp;
};

} // namespace pm::runner
