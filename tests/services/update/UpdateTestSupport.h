// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "FakeServer.h"
#include "TestApp.h"
#include "UpdateEndpoints.h"
#include "services/settings/SettingsStore.h"
#include "services/update/UpdateSettings.h"

#include <QSslConfiguration>

namespace pm::test {

/// A fake update server over https, trusted by this test, with the update settings pointed at it.
class UpdateServerTest : public AppTest {
protected:
    // Tests change this copy and call apply(); SetUp fills it only after the server has started,
    // because the addresses come from the running server.
    fake::FakeServer server;
    update::UpdateSettings settings;

    void SetUp() override
    {
        AppTest::SetUp();
        // Taken before anything is changed, so that TearDown puts back the settings in force
        // before this test.
        before = update::UpdateSettings::current();
        ASSERT_TRUE(server.start());
        // defaultConfiguration() returns a copy, so the added certificate counts only once the
        // copy is set as the default again.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(server.caCertificate());
        QSslConfiguration::setDefaultConfiguration(tls);
        settings.serverBaseUrl = server.httpsUrl();
        settings.releases.repository = server.httpsUrl() + fake::updates::kRepository;
        settings.releases.downloadPrefix.clear();
        settings.signingKeyPem.clear();
        settings.host = update::UpdateHost::macOS;
        apply();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    }
    void TearDown() override
    {
        update::UpdateSettings::setForTests(before);
        AppTest::TearDown();
    }
    void apply() { update::UpdateSettings::setForTests(settings); }
    update::UpdateSettings before; // the process's settings (the tests' offline ones), put back after
    // With tag "v2" and the default file this gives the repository address followed by
    // "/releases/download/v2/pellmar-macos.dmg".
    [[nodiscard]] QString assetUrl(const QString &tag, const QString &file = QStringLiteral("pellmar-macos.dmg")) const
    {
        return settings.releases.repository + QStringLiteral("/releases/download/") + tag + u'/' + file;
    }
};

} // namespace pm::test
