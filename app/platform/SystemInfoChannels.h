// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QList>

#include <optional>

namespace pm::platform {

/// Kinds of network connection a connectivity monitor reports.
enum class ConnectionKind { None, Wifi, Ethernet, Mobile, Vpn, Bluetooth, Other };

/// Network connectivity now and on change.
class ConnectivityChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// The current connections ({None} when offline); nullopt when this system cannot tell.
    [[nodiscard]] virtual std::optional<QList<ConnectionKind>> current() const = 0;

signals:
    void changed(const QList<pm::platform::ConnectionKind> &kinds);
};

/// Device platform codes shared with the server.
enum class DevicePlatform { Unknown = 0, Windows = 1, MacOS = 2, Linux = 3, Android = 4, IOS = 5, Web = 6 };

struct DeviceInfo {
    QString computerName;
    QString hostName;
    QByteArray machineId; // the system's stable machine GUID; empty when it has none
    QString osName;
    QString osVersion;
    QString kernelVersion;
    QString cpuArchitecture;
    DevicePlatform platform = DevicePlatform::Unknown;
};

/// Facts about this machine.
class DeviceInfoChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// nullopt when the system tells neither a machine id nor a name.
    [[nodiscard]] virtual std::optional<DeviceInfo> read() const = 0;
};

struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    QString buildSignature;
};

/// Facts about the installed program.
class PackageInfoChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    [[nodiscard]] virtual std::optional<PackageInfo> read() const = 0;
};

} // namespace pm::platform
