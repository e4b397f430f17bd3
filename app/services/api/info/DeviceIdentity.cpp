// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceIdentity.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/SystemInfoChannels.h"
#include "services/api/EnvelopeCrypto.h"
#include "services/settings/PrefsKeys.h"

#include <QHostInfo>

namespace pm {

// Identifies this device by hashing a stable machine value, or a random install id when the
// platform gives no device information. get() builds the identity on the first call and then
// returns the kept copy, so id and name stay the same for the process. installId() goes through
// the preferences and draws from randomInstallId() when nothing usable is stored. Exceptions from
// the platform channels are logged and lead to the fallback instead of reaching the caller.
const DeviceIdentity &DeviceIdentityProvider::get()
{
    if (m_identity)
        return *m_identity;
    std::optional<platform::DeviceInfo> info;
    try {
        auto *device = platform::channel<platform::DeviceInfoChannel>(platform::names::kDeviceInfo);
        if (device && device->isAvailable())
            info = device->read();
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("DeviceIdentityProvider: device information unreadable"),
                            QString::fromUtf8(e.what()));
    }
    if (info) {
        const QString name = info->computerName.isEmpty() ? info->hostName : info->computerName;
        // With no machine id the name takes its place: an empty computerName, hostName "desk" and
        // an empty machineId give the name "desk" and the hash of "desk" as id.
        const QString stable = info->machineId.isEmpty() ? name : QString::fromUtf8(info->machineId);
        // Only the hash of the stable value goes into deviceId. The cast relies on the platform
        // enum using the numbers listed at DeviceIdentity::platform.
        m_identity = DeviceIdentity{sha256Hex(stable), name, static_cast<int>(info->platform)};
    } else {
        // Without device information the identity rests on this installation alone.
        m_identity = DeviceIdentity{sha256Hex(installId()), QHostInfo::localHostName(), 0};
    }
    return *m_identity;
}

QString DeviceIdentityProvider::randomInstallId()
{
    // 16 bytes make five groups of three (20 characters), and the byte left over gives two
    // characters and "==", 24 in all.
    return QString::fromLatin1(randomBytes(16).toBase64(QByteArray::Base64UrlEncoding));
}

QString DeviceIdentityProvider::installId()
{
    try {
        auto *store = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
        if (!store || !store->isAvailable())
            return randomInstallId();
        if (const auto stored = prefs::get(*store, prefs::deviceInstallId); stored && !stored->isEmpty())
            return *stored;
        const QString fresh = randomInstallId();
        // A refused write does not stop the sign-in: the id is still returned, and get() keeps the
        // identity built from it for this run.
        if (!prefs::set(*store, prefs::deviceInstallId, fresh))
            appLogger().warning(QStringLiteral("DeviceIdentityProvider: install id not stored"));
        return fresh;
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("DeviceIdentityProvider: install id not stored"),
                            QString::fromUtf8(e.what()));
        return randomInstallId();
    }
}

} // namespace pm
