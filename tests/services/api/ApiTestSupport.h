// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "FakeServer.h"
#include "TestApp.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/IpOverride.h"
#include "services/api/PmApiClient.h"
#include "services/api/ServerEntry.h"

#include <QSslConfiguration>

#include <gtest/gtest.h>

#include <memory>

namespace pm::test {

/// A fresh app home, a running fake server whose test authority the client trusts, and a
/// clean API client per test.
class ApiTest : public AppTest {
protected:
    // Order matters here: the app home exists before the server starts, and the server runs before
    // its certificate is read. Fixtures that derive from this one call it first, then add routes
    // or select a server.
    void SetUp() override
    {
        AppTest::SetUp();
        server = std::make_unique<fake::FakeServer>();
        if (qEnvironmentVariableIsSet("PM_FAKE_SERVER_LOG"))
            QObject::connect(server.get(), &fake::FakeServer::logLine,
                             [](const QString &line) { fprintf(stderr, "fake-server: %s\n", qPrintable(line)); });
        ASSERT_TRUE(server->start());
        // A function-local static runs its initializer once per process, so only the first test's
        // server adds its authority. Servers of later tests must be signed by the same one to be
        // trusted over HTTPS.
        static const bool trusted = [this] {
            auto config = QSslConfiguration::defaultConfiguration();
            config.addCaCertificate(server->caCertificate());
            QSslConfiguration::setDefaultConfiguration(config);
            return true;
        }();
        (void)trusted;
        // Entries logged while the fixture starts up are dropped, so logged() answers for the test
        // body alone.
        Logger::instance().clearRecent();
    }

    // The address override is process-wide state and is cleared here, so that it cannot redirect
    // the next test's requests. The server goes last and is still running while AppTest tears
    // down.
    void TearDown() override
    {
        AppTest::TearDown();
        AppHttpOverrides::install(std::nullopt);
        server.reset();
    }

    static platform::PreferencesChannel *prefs()
    {
        return platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }

    static ServerEntry entry(const QString &address, quint16 port, bool https = false)
    {
        ServerEntry e;
        e.displayName = address;
        e.address = address;
        e.apiPort = QString::number(port);
        e.useHttps = https;
        return e;
    }

    /// Saves a one-entry server list pointing at the fake server's plain HTTP listener.
    void selectFakeServer() { select(entry(QStringLiteral("127.0.0.1"), server->httpPort())); }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this function:
    // the failure is recorded, but the calling test goes on.
    static void select(const ServerEntry &e) { ASSERT_TRUE(serverstore::save(prefs(), {e}, 0)); }

    static PmApiClient &api() { return PmApiClient::instance(); }

    // Gives the task's result, moved out, or throws std::runtime_error when the deadline (10
    // seconds by default) passes first.
    template <typename T>
    static T await(QCoro::Task<T> task, int deadlineMs = 10'000)
    {
        auto result = awaitTask(std::move(task), deadlineMs);
        if (!result)
            throw std::runtime_error("task did not finish in time");
        return std::move(*result);
    }

    // The level must match exactly, while the text may stand anywhere in the message.
    static bool logged(LogLevel level, const QString &text)
    {
        const auto entries = Logger::instance().recent();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const LogEntry &e) { return e.level == level && e.message.contains(text); });
    }

    std::unique_ptr<fake::FakeServer> server;
};

} // namespace pm::test
