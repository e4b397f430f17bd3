// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/FeatureFlags.h"
#include "core/Json.h"

#include "TestApp.h"
#include "TestLog.h"
#include "core/Log.h"
#include "core/Service.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QSignalSpy>

using namespace pm;

namespace {

// Checks that the server's feature switches are announced and cached only when they change, and
// that the cached copy is applied at the next start. update() takes new switches, signals and
// writes them to the preferences; loadCached() reads them back. Destroying all services stands for
// a restart, since the instance reads its cache only once.
platform::PreferencesChannel &prefs()
{
    return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

class FeatureFlagsTest : public test::AppTest {};

} // namespace

TEST_F(FeatureFlagsTest, SameSwitchesTwiceNotifyAndWriteOnce)
{
    auto &flags = FeatureFlags::instance();
    QSignalSpy changed(&flags, &FeatureFlags::changed);
    int writes = 0;
    // The comparison adds 1 for the flags' own key and 0 for other preferences.
    QObject::connect(&prefs(), &platform::PreferencesChannel::valueChanged,
                     [&](const QString &key) { writes += key == QStringLiteral("cached_feature_flags"); });

    ServerFeatures off;
    off.forum = false;
    off.presence = false;
    flags.update(off);
    flags.update(off);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(flags.forum());
    EXPECT_FALSE(flags.presenceEnabled());

    // Default features have the switches on, so this differs from the stored state and counts as a
    // second change.
    flags.update(ServerFeatures{});
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(writes, 2);
}

TEST_F(FeatureFlagsTest, CachedSwitchesApplyAtTheNextStartOnce)
{
    ServerFeatures f;
    f.groupCreate = false;
    f.sticker = false;
    FeatureFlags::instance().update(f);

    // A new process: fresh services, preferences read back from disk.
    ServiceRegistry::destroyAllForTests();
    prefs().reload();
    auto &flags = FeatureFlags::instance();
    // Until loadCached() runs, a fresh instance holds the defaults, whatever is on disk.
    EXPECT_EQ(flags.features(), ServerFeatures{});
    QSignalSpy changed(&flags, &FeatureFlags::changed);
    flags.loadCached();
    EXPECT_TRUE(flags.cacheLoaded());
    EXPECT_EQ(flags.features(), f);
    EXPECT_EQ(changed.count(), 1);

    // The stored switches now differ from f, so a second load that read them would show.
    prefs().setValue(QStringLiteral("cached_feature_flags"), json::dumpString(ServerFeatures{}.toJson()));
    flags.loadCached();
    EXPECT_EQ(flags.features(), f);
}

TEST_F(FeatureFlagsTest, DamagedCacheIsLoggedAndLeavesSwitchesOn)
{
    struct Case {
        QVariant stored;
        bool logsError;
    };
    // Broken JSON and a value that is no string log an error; a JSON array and an empty string are
    // passed over in silence.
    const Case cases[] = {{QStringLiteral("{not json"), true},
                          {QStringLiteral("[false]"), false},
                          {QStringLiteral(""), false},
                          {QVariant(qint64(3)), true}};
    for (const Case &c : cases) {
        // A fresh instance for each case, because one that has loaded its cache ignores a second
        // load.
        ServiceRegistry::destroyAllForTests();
        appLogger().clearRecent();
        prefs().setValue(QStringLiteral("cached_feature_flags"), c.stored);
        auto &flags = FeatureFlags::instance();
        flags.loadCached();
        EXPECT_EQ(flags.features(), ServerFeatures{}) << c.stored.toString().toStdString();
        EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("FeatureFlags: load cache failed")),
                  c.logsError ? 1 : 0)
            << c.stored.toString().toStdString();
    }
}
