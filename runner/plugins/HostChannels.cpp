// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostChannels.h"

#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"

namespace pm::runner {

// Relays the host's method calls as Qt signals, keeps a launch route until someone takes it, and
// registers one such bridge.
HostNotificationBridge::HostNotificationBridge(QString name) : BackgroundNotificationChannel(std::move(name)) {}

void HostNotificationBridge::invokeMethod(const QString &method, const QVariant &argument)
{
    // The general signal goes out first, whatever the method or argument; a route whose argument
    // is not a string stops there.
    emit methodCalled(method, argument);
    if (method == QLatin1String(kOpenNotificationRoute) && argument.typeId() == QMetaType::QString)
        emit openNotificationRoute(argument.toString());
}

// Taking the route empties it, so a second call gives nullopt until the host sets another.
std::optional<QString> HostNotificationBridge::takeLaunchRoute() { return std::exchange(m_launchRoute, std::nullopt); }

void registerHostChannels(platform::PlatformRegistry &registry)
{
    // Not a plug-in kind: registered without asking for a plug-in registrar.
    platform::PluginRegistrar host(registry, QStringLiteral("PellmarHost"));
    host.registerChannel(std::make_unique<HostNotificationBridge>(platform::names::kBackgroundNotification));
}

} // namespace pm::runner
