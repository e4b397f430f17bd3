// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSystemInfo.h"

#include <QHostInfo>
#include <QSysInfo>

#ifndef PM_BUILD_NUMBER
#error "PM_BUILD_NUMBER comes from the build"
#endif

namespace pm::runner {

using namespace pm::platform;
using Reach = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

// Answers what the program can learn about its surroundings: the network connection, the machine
// and its own build. For connectivity the constructor loads a Qt backend once and either stores a
// reason for failure or connects the backend's signals; later readings pass through current() and
// kindsFor, and report() sends them on as changed. The device and package readers keep no state
// and build their answer anew at each call.
QtConnectivity::QtConnectivity(QString name) : ConnectivityChannel(std::move(name))
{
    // The tests run from cheapest to broadest and stop at the first success: an instance already
    // loaded, the default backend, then one chosen for reachability. The reason is set only when
    // all three fail.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        const QStringList backends = QNetworkInformation::availableBackends();
        m_reason = backends.isEmpty()
            ? QStringLiteral("no network information backend is installed")
            : QStringLiteral("no network information backend works here (tried %1)").arg(backends.join(u", "));
        // Leaving here skips the connects, which need an instance. The reason just set makes
        // isAvailable() false and current() empty.
        return;
    }
    auto *info = QNetworkInformation::instance();
    // Either property can change the answer, so both signals lead to the same report, which reads
    // the two afresh.
    connect(info, &QNetworkInformation::reachabilityChanged, this, &QtConnectivity::report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &QtConnectivity::report);
}

std::optional<QList<ConnectionKind>> QtConnectivity::kindsFor(Reach reachability, Medium medium)
{
    // Reachability is judged before the medium: Online with WiFi gives {Wifi}, while Local with
    // WiFi gives {None}.
    switch (reachability) {
    case Reach::Unknown: return std::nullopt;
    case Reach::Disconnected:
    // A link that reaches only this network (or site) is no way to the internet.
    case Reach::Local:
    case Reach::Site: return QList<ConnectionKind>{ConnectionKind::None};
    case Reach::Online: break;
    }
    switch (medium) {
    case Medium::Ethernet: return QList<ConnectionKind>{ConnectionKind::Ethernet};
    case Medium::WiFi: return QList<ConnectionKind>{ConnectionKind::Wifi};
    case Medium::Cellular: return QList<ConnectionKind>{ConnectionKind::Mobile};
    case Medium::Bluetooth: return QList<ConnectionKind>{ConnectionKind::Bluetooth};
    case Medium::Unknown: break;
    }
    // Online over a medium the backend does not name (the glib backend names none).
    return QList<ConnectionKind>{ConnectionKind::Other};
}

std::optional<QList<ConnectionKind>> QtConnectivity::current() const
{
    const auto *info = QNetworkInformation::instance();
    if (!info || !m_reason.isEmpty())
        return std::nullopt;
    return kindsFor(info->reachability(), info->transportMedium());
}

void QtConnectivity::report()
{
    // An unknown reading emits nothing, so listeners keep the last list they were given.
    if (const auto kinds = current())
        emit changed(*kinds);
}

DevicePlatform QtDeviceInfo::thisPlatform()
{
#if defined(Q_OS_MACOS)
    return DevicePlatform::MacOS;
#elif defined(Q_OS_WIN)
    return DevicePlatform::Windows;
#elif defined(Q_OS_LINUX)
    return DevicePlatform::Linux;
#else
    return DevicePlatform::Unknown;
#endif
}

std::optional<DeviceInfo> QtDeviceInfo::read() const
{
    DeviceInfo info;
    info.computerName = QSysInfo::machineHostName();
    info.hostName = QHostInfo::localHostName();
    info.machineId = QSysInfo::machineUniqueId();
    info.osName = QSysInfo::prettyProductName();
    info.osVersion = QSysInfo::productVersion();
    info.kernelVersion = QSysInfo::kernelVersion();
    info.cpuArchitecture = QSysInfo::currentCpuArchitecture();
    info.platform = thisPlatform();
    // At least one of these three must be known for an answer. A system name or version alone is
    // not enough, since it does not tell one machine from another.
    if (info.machineId.isEmpty() && info.computerName.isEmpty() && info.hostName.isEmpty())
        return std::nullopt;
    return info;
}

std::optional<PackageInfo> BuildPackageInfo::read() const
{
    // QStringLiteral needs string literals, so the build has to define both macros with their
    // quotes.
    return PackageInfo{QStringLiteral("Pellmar Client"), QStringLiteral("pellmar_client"), QStringLiteral(PM_VERSION),
                       QStringLiteral(PM_BUILD_NUMBER), QString()};
}

} // namespace pm::runner
