// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestApp.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/SqliteChannel.h"
#include "platform/SystemInfoChannels.h"
#include "plugins/QtSystemInfo.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <sqlite3.h>

using namespace pm;
using namespace pm::platform;

// Compares what the connectivity, device, package and SQLite channels report with what the test
// process reads for itself from Qt, the system and the linked library. Many expected values are
// taken at run time, so they follow the machine the tests run on. The mapping from network
// readings to connection kinds is tested first as a static function with a table, and the channel
// test then uses that same function as its yardstick.
class SystemInfoTest : public test::AppTest {};

TEST(ConnectivityKinds, MapEachBackendReading)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    using K = ConnectionKind;
    struct Row {
        R reach;
        M medium;
        std::optional<QList<K>> expected;
    };
    // Reachability outranks the medium: WiFi gives Wifi when Online but None when Disconnected or
    // Local. An empty optional means not known, while a list holding None is a definite answer.
    const QList<Row> rows{
        {R::Unknown, M::Ethernet, std::nullopt}, // the backend cannot tell: say so, not "offline"
        {R::Disconnected, M::WiFi, QList<K>{K::None}},
        {R::Online, M::Ethernet, QList<K>{K::Ethernet}},
        {R::Online, M::WiFi, QList<K>{K::Wifi}},
        {R::Online, M::Cellular, QList<K>{K::Mobile}},
        {R::Online, M::Bluetooth, QList<K>{K::Bluetooth}},
        {R::Online, M::Unknown, QList<K>{K::Other}}, // online, medium not named
        {R::Site, M::Cellular, QList<K>{K::None}},   // local-only reachability is no internet
        {R::Local, M::WiFi, QList<K>{K::None}},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(runner::QtConnectivity::kindsFor(row.reach, row.medium), row.expected)
            << int(row.reach) << "/" << int(row.medium);
    }
}

TEST_F(SystemInfoTest, ConnectivityIsUnknownUnlessTheBackendKnows)
{
    auto *connectivity = channel<ConnectivityChannel>(names::kConnectivity);
    ASSERT_NE(connectivity, nullptr);
    // instance() is null as long as no backend is loaded, so the machine decides which branch
    // runs. Without a backend the channel must give a reason and no reading.
    const auto *info = QNetworkInformation::instance();
    if (!info) {
        EXPECT_FALSE(connectivity->isAvailable());
        EXPECT_FALSE(connectivity->unavailableReason().isEmpty());
        EXPECT_FALSE(connectivity->current().has_value());
    } else {
        EXPECT_EQ(connectivity->current(),
                  runner::QtConnectivity::kindsFor(info->reachability(), info->transportMedium()));
    }
}

TEST_F(SystemInfoTest, DeviceInfoIsThisLinuxMachine)
{
    auto *device = channel<DeviceInfoChannel>(names::kDeviceInfo);
    ASSERT_NE(device, nullptr);
    const auto info = device->read();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->platform, DevicePlatform::Linux);
    // Pins the number as well as the name: an enumerator inserted before Linux would shift it
    // while the check above still passed.
    EXPECT_EQ(int(info->platform), 3);
    EXPECT_EQ(info->computerName, QSysInfo::machineHostName());
    QFile machineId(QStringLiteral("/etc/machine-id"));
    // Skipped where the file cannot be opened. trimmed() drops the line end that the file carries
    // after the id.
    if (machineId.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(info->machineId, machineId.readAll().trimmed());
    }
}

TEST_F(SystemInfoTest, PackageInfoCarriesTheBuildsVersion)
{
    auto *package = channel<PackageInfoChannel>(names::kPackageInfo);
    ASSERT_NE(package, nullptr);
    const auto info = package->read();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->appName, QStringLiteral("Pellmar Client"));
    EXPECT_EQ(info->packageName, QStringLiteral("pellmar_client"));
    EXPECT_EQ(info->version, QStringLiteral(PM_VERSION));
    EXPECT_EQ(info->buildNumber, QStringLiteral("51"));
}

TEST_F(SystemInfoTest, SqliteFolderLivesInTheProfileAndVersionIsTheLinkedLibrary)
{
    auto *sqlite = channel<SqliteChannel>(names::kSqlite);
    ASSERT_NE(sqlite, nullptr);
    const QString path = sqlite->databasesPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QDir(path).exists());
    // The first prefix keeps the databases inside the test's home, the second narrows the place to
    // the app's support folder.
    EXPECT_TRUE(path.startsWith(homePath())) << path.toStdString();
    EXPECT_TRUE(path.startsWith(paths::appSupportDir()));
    // sqlite3_libversion() asks the library in use at run time, whereas the header's macro would
    // only tell what was compiled against.
    EXPECT_EQ(sqlite->libraryVersion(), QString::fromLatin1(sqlite3_libversion()));
    EXPECT_TRUE(sqlite->libraryVersion().startsWith(u'3'));
}
