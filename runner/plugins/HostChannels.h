// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NotificationChannels.h"

namespace pm::platform {
class PlatformRegistry;
}

namespace pm::runner {

/// The host's side of "pellmar/background_notification": whoever handles a notification tap
/// outside the app (the runner, a future background entry point) hands the route over here.
class HostNotificationBridge final : public platform::BackgroundNotificationChannel {
    Q_OBJECT
public:
    explicit HostNotificationBridge(QString name);

    void invokeMethod(const QString &method, const QVariant &argument) override;
    std::optional<QString> takeLaunchRoute() override;
    /// The host sets the route that launched the program, if it knows one.
    void setLaunchRoute(const QString &route) { m_launchRoute = route; }

private:
    std::optional<QString> m_launchRoute;
};

/// Channels the runner itself serves (not plug-in kinds): registered once, after the plug-ins.
void registerHostChannels(platform::PlatformRegistry &registry);

} // namespace pm::runner
