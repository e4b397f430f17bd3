// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QString>

#include <optional>

namespace pm {

/// What a token sign-in tells the server about this device.
struct DeviceIdentity {
    QString deviceId;
    QString deviceName;
    int platform = 0; // shared codes: 0 unknown, 1 Windows, 2 macOS, 3 Linux, 4 Android, 5 iOS, 6 Web

    friend bool operator==(const DeviceIdentity &, const DeviceIdentity &) = default;
};

/// Builds the device identity once per process and keeps it.
class DeviceIdentityProvider : public Service<DeviceIdentityProvider> {
    friend class Service<DeviceIdentityProvider>;
    DeviceIdentityProvider() = default;

public:
    [[nodiscard]] const DeviceIdentity &get();

    /// 16 secure random bytes as URL-safe base64 with padding (24 characters).
    [[nodiscard]] static QString randomInstallId();
    /// The stored id of this installation; drawn and stored on first use. When it cannot be
    /// stored, a fresh id serves this process only.
    [[nodiscard]] static QString installId();

private:
    std::optional<DeviceIdentity> m_identity;
};

} // namespace pm
