// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/DeviceIdentity.h"

#include "TestApp.h"
#include "core/Service.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/EnvelopeCrypto.h"

#include <QRegularExpression>

using namespace pm;

namespace {

platform::PreferencesChannel &prefs()
{
    return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

/// A preferences store that reads nothing and refuses every write.
class RefusingPreferences final : public platform::PreferencesChannel {
public:
    RefusingPreferences() : PreferencesChannel(platform::names::kPreferences) {}
    QVariant value(const QString &) const override { return {}; }
    bool contains(const QString &) const override { return false; }
    QStringList keys() const override { return {}; }
    bool setValue(const QString &, const QVariant &) override { return false; }
    bool remove(const QString &) override { return false; }
    bool clear() override { return false; }
    QString filePath() const override { return {}; }
    void reload() override {}
};

class DeviceIdentityTest : public test::AppTest {};

class DeviceIdentityWithoutStorageTest : public test::AppTest {
protected:
    bool registerPlugins() const override { return false; }
    void SetUp() override
    {
        AppTest::SetUp();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("PreferencesPlugin"))
            .registerChannel(std::make_unique<RefusingPreferences>());
    }
};

const QRegularExpression kInstallIdForm(QStringLiteral("^[A-Za-z0-9_-]{22}==$"));

} // namespace

TEST_F(DeviceIdentityTest, InstallIdIsDrawnOnceAndStored)
{
    const QString id = DeviceIdentityProvider::installId();
    EXPECT_TRUE(kInstallIdForm.match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(prefs().value(QLatin1String(DeviceIdentityProvider::kInstallIdKey)).toString(), id);
    EXPECT_EQ(DeviceIdentityProvider::installId(), id);
    EXPECT_NE(DeviceIdentityProvider::randomInstallId(), DeviceIdentityProvider::randomInstallId());

    // The next start reads the same id back from disk.
    ServiceRegistry::destroyAllForTests();
    prefs().reload();
    EXPECT_EQ(DeviceIdentityProvider::installId(), id);
}

TEST_F(DeviceIdentityTest, IdentityIsBuiltOncePerProcess)
{
    const DeviceIdentity first = DeviceIdentityProvider::instance().get();
    EXPECT_EQ(first.deviceId.size(), 64);
    EXPECT_FALSE(first.deviceName.isEmpty());
    // A changed install id no longer matters within this process.
    prefs().setValue(QLatin1String(DeviceIdentityProvider::kInstallIdKey), QStringLiteral("other"));
    EXPECT_EQ(DeviceIdentityProvider::instance().get(), first);
}

TEST_F(DeviceIdentityWithoutStorageTest, UnstorableInstallIdServesThisProcessOnly)
{
    const QString a = DeviceIdentityProvider::installId();
    const QString b = DeviceIdentityProvider::installId();
    EXPECT_TRUE(kInstallIdForm.match(a).hasMatch());
    EXPECT_NE(a, b);
    const DeviceIdentity identity = DeviceIdentityProvider::instance().get();
    EXPECT_EQ(DeviceIdentityProvider::instance().get(), identity);
}
