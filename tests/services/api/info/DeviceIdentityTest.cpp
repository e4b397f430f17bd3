// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/DeviceIdentity.h"

#include "RefusingPreferences.h"
#include "TestApp.h"
#include "core/Service.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/SystemInfoChannels.h"
#include "services/api/EnvelopeCrypto.h"

#include <QHostInfo>
#include <QRegularExpression>
#include <QSysInfo>

using namespace pm;

namespace {

// Checks how the device identity (id, name and platform code) is built and how the install id is
// drawn, stored and reused. One fixture uses the real plug-ins, so an install id reaches the
// preferences on disk; the other registers preferences that refuse writes and, through
// useDeviceInfo, device information that counts its reads. useDeviceInfo must come before the
// first get() on the provider, which keeps its identity for the rest of the process.
platform::PreferencesChannel &prefs()
{
    return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

/// Device information that counts its reads; nullopt stands for a system that tells nothing.
class CountingDeviceInfo final : public platform::DeviceInfoChannel {
public:
    CountingDeviceInfo(std::optional<platform::DeviceInfo> info, int *reads)
        : DeviceInfoChannel(platform::names::kDeviceInfo), m_info(std::move(info)), m_reads(reads)
    {}
    // The read is const, so it counts through the pointer; the total stays readable in the fixture
    // after the registry has taken over the channel.
    std::optional<platform::DeviceInfo> read() const override
    {
        ++*m_reads;
        return m_info;
    }

private:
    std::optional<platform::DeviceInfo> m_info;
    // Not owned: it points at the fixture's counter, which must outlive the registered channel.
    int *m_reads;
};

class DeviceIdentityTest : public test::AppTest {};

/// No real plug-ins: preferences that refuse writes and device information of the test's choice.
class DeviceIdentityWithoutStorageTest : public test::AppTest {
protected:
    // Returning false keeps the real plug-ins out, so the channels registered by this fixture are
    // the ones found.
    bool registerPlugins() const override { return false; }
    void SetUp() override
    {
        AppTest::SetUp();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("PreferencesPlugin"))
            .registerChannel(std::make_unique<test::RefusingPreferences>());
    }
    void useDeviceInfo(std::optional<platform::DeviceInfo> info)
    {
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("DeviceInfoPlugin"))
            .registerChannel(std::make_unique<CountingDeviceInfo>(std::move(info), &reads));
    }
    int reads = 0;
};

// 22 characters of URL-safe Base64 and two of padding make 24, the length of 16 encoded bytes.
const QRegularExpression kInstallIdForm(QStringLiteral("^[A-Za-z0-9_-]{22}==$"));

} // namespace

TEST_F(DeviceIdentityTest, InstallIdIsDrawnOnceAndStored)
{
    const QString id = DeviceIdentityProvider::installId();
    EXPECT_TRUE(kInstallIdForm.match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(prefs().value(QStringLiteral("device_install_id")).toString(), id);
    EXPECT_EQ(DeviceIdentityProvider::installId(), id);
    // The drawing itself gives a new id each time; installId() repeats its answer only because it
    // stored the first one.
    EXPECT_NE(DeviceIdentityProvider::randomInstallId(), DeviceIdentityProvider::randomInstallId());

    // The next start reads the same id back from disk.
    ServiceRegistry::destroyAllForTests();
    prefs().reload();
    EXPECT_EQ(DeviceIdentityProvider::installId(), id);
}

TEST_F(DeviceIdentityTest, RealDeviceGivesThisPlatformsCode)
{
    const DeviceIdentity identity = DeviceIdentityProvider::instance().get();
    // A SHA-256 digest written in hex: 32 bytes, 64 digits.
    EXPECT_EQ(identity.deviceId.size(), 64);
    EXPECT_FALSE(identity.deviceName.isEmpty());
#if defined(Q_OS_LINUX)
    EXPECT_EQ(identity.platform, 3);
#elif defined(Q_OS_MACOS)
    EXPECT_EQ(identity.platform, 2);
#endif
    // Qt returns an empty id where the system offers none; then only the length check above
    // applies.
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!machine.isEmpty()) {
        EXPECT_EQ(identity.deviceId, sha256Hex(QString::fromUtf8(machine)));
    }
}

TEST_F(DeviceIdentityWithoutStorageTest, DeviceInformationIsReadOncePerProcess)
{
    platform::DeviceInfo info;
    info.computerName = QStringLiteral("studio");
    info.platform = platform::DevicePlatform::Linux;
    useDeviceInfo(info);
    const DeviceIdentity first = DeviceIdentityProvider::instance().get();
    // With only a computer name known, the id is the hash of that name, and Linux gives code 3.
    EXPECT_EQ(first, (DeviceIdentity{sha256Hex(QStringLiteral("studio")), QStringLiteral("studio"), 3}));
    EXPECT_EQ(DeviceIdentityProvider::instance().get(), first);
    EXPECT_EQ(reads, 1);
}

TEST_F(DeviceIdentityWithoutStorageTest, UnreadableDeviceFallsBackToTheInstallId)
{
    useDeviceInfo(std::nullopt);
    const DeviceIdentity identity = DeviceIdentityProvider::instance().get();
    // Without device information the platform code is 0 and the host name stands in for the device
    // name. Of the id only the length is checked, because an install id that cannot be stored
    // differs at each draw.
    EXPECT_EQ(identity.platform, 0);
    EXPECT_EQ(identity.deviceName, QHostInfo::localHostName());
    EXPECT_EQ(identity.deviceId.size(), 64);
}

TEST_F(DeviceIdentityWithoutStorageTest, UnstorableInstallIdServesThisProcessOnly)
{
    const QString a = DeviceIdentityProvider::installId();
    const QString b = DeviceIdentityProvider::installId();
    EXPECT_TRUE(kInstallIdForm.match(a).hasMatch());
    // Nothing was stored, so the second call draws again.
    EXPECT_NE(a, b);
    const DeviceIdentity identity = DeviceIdentityProvider::instance().get();
    // The provider keeps the identity it built first, so it stays the same within the process
    // although the install id would not.
    EXPECT_EQ(DeviceIdentityProvider::instance().get(), identity);
}
