// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"
#include "TestApp.h"
#include "core/Json.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/ServerEntry.h"
#include "shell/root/ServiceWiring.h"

#include <QTcpServer>

#include <memory>

namespace pm::test {

/// A fake server on loopback, selected as the client's only server entry, with the client's
/// banner and notice hooks installed.
class InfoServerTest : public AppTest {
protected:
    // The order matters: the server must listen before its port can be written into the entry. If
    // it does not start, the assertion leaves SetUp before a server is selected.
    void SetUp() override
    {
        AppTest::SetUp();
        server = std::make_unique<fake::FakeServer>();
        ASSERT_TRUE(server->start());
        selectServer(QString::number(server->httpPort()));
        root::wireConnectionNotices();
    }
    // The base is torn down while the fake server still exists; the server goes last.
    void TearDown() override
    {
        AppTest::TearDown();
        server.reset();
    }

    // Replaces the whole server list with one entry, so index 0 fits. A test may call it again to
    // switch to another port or to HTTPS.
    static void selectServer(const QString &port, bool useHttps = false)
    {
        ServerEntry entry;
        entry.displayName = QStringLiteral("fake");
        entry.address = QStringLiteral("127.0.0.1");
        entry.apiPort = port;
        entry.useHttps = useHttps;
        auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
        prefs->setValue(serverkeys::kServersV2, QStringList{json::dumpString(entry.toJson())});
        prefs->setValue(serverkeys::kSelectedIndex, qint64(0));
    }

    /// A loopback port on which nothing listens.
    static QString closedPort()
    {
        // Port 0 lets the system pick a free port, which is closed again before its number is
        // returned.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString port = QString::number(probe.serverPort());
        probe.close();
        return port;
    }

    std::unique_ptr<fake::FakeServer> server;
};

} // namespace pm::test
