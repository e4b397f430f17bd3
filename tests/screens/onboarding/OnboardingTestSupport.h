// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/SettingsStore.h"
#include "shell/router/AppRouter.h"

#include <memory>

namespace pm::test {

/// A fresh home with the settings store open and a router that started on a first launch.
class OnboardingTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the store and the router are built on the home it
        // prepares.
        AppTest::SetUp();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        // Lines logged while the store opened are dropped, so logged() counts just what the test
        // itself causes.
        appLogger().clearRecent();
        router = std::make_unique<router::AppRouter>(true, false, [] { return router::RouteEnvironment{}; });
    }
    void TearDown() override
    {
        // The router goes before the base fixture takes that home down again.
        router.reset();
        AppTest::TearDown();
    }
    static platform::PreferencesChannel &prefs()
    {
        return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    static void setSetting(const QString &key, bool value)
    {
        // A failed assertion here returns from this helper alone; the calling test runs on with
        // the failure recorded.
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(key, value)));
    }
    // Reads the preferences channel itself, not SettingsStore, so a test checks what arrived
    // there.
    static QVariant stored(const QString &key) { return prefs().value(key); }
    static int logged(LogLevel level, const QString &prefix) { return countLoggedStartingWith(level, prefix); }

    std::unique_ptr<router::AppRouter> router;
};

} // namespace pm::test
