// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SystemInfoChannels.h"

#include <QNetworkInformation>

namespace pm::runner {

/// Connectivity from QNetworkInformation; "cannot tell" when no backend serves this system.
class QtConnectivity final : public platform::ConnectivityChannel {
    Q_OBJECT
public:
    explicit QtConnectivity(QString name);

    bool isAvailable() const override { return m_reason.isEmpty(); }
    QString unavailableReason() const override { return m_reason; }
    std::optional<QList<platform::ConnectionKind>> current() const override;

    /// The connection list for one reading of the backend; nullopt when reachability is unknown.
    /// Only an online reading names a medium: local or site reachability reads as {None}.
    static std::optional<QList<platform::ConnectionKind>> kindsFor(QNetworkInformation::Reachability reachability,
                                                                   QNetworkInformation::TransportMedium medium);

private:
    void report();
    QString m_reason;
};

/// Machine facts from QSysInfo.
class QtDeviceInfo final : public platform::DeviceInfoChannel {
    Q_OBJECT
public:
    using DeviceInfoChannel::DeviceInfoChannel;
    std::optional<platform::DeviceInfo> read() const override;
    static platform::DevicePlatform thisPlatform();
};

/// The program's own name, version and build number, fixed at build time.
class BuildPackageInfo final : public platform::PackageInfoChannel {
    Q_OBJECT
public:
    using PackageInfoChannel::PackageInfoChannel;
    std::optional<platform::PackageInfo> read() const override;
};

} // namespace pm::runner
