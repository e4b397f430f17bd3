// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A session signed in to the fake server, the socket service, a connectivity channel the test
// switches, and the test authority trusted (or not) for wss.

#include "FakeRealtime.h"
#include "core/Detached.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemInfoChannels.h"
#include "services/api/session/ServerFixture.h"
#include "services/realtime/ChatWsService.h"
#include "services/realtime/RealtimeFrames.h"

#include <QRegularExpression>
#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace pm::test {

/// The network as the test says it is; "cannot tell" unless a kind is set.
class TestConnectivity final : public platform::ConnectivityChannel {
public:
    TestConnectivity() : ConnectivityChannel(platform::names::kConnectivity) {}
    std::optional<QList<platform::ConnectionKind>> kinds = QList<platform::ConnectionKind>{};
    [[nodiscard]] std::optional<QList<platform::ConnectionKind>> current() const override { return kinds; }
    void set(const QList<platform::ConnectionKind> &now)
    {
        kinds = now;
        emit changed(now);
    }
};

class SocketTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        auto channel = std::make_unique<TestConnectivity>();
        channel->kinds = QList<platform::ConnectionKind>{platform::ConnectionKind::Ethernet};
        network = channel.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("ConnectivityPlugin"))
            .registerChannel(std::move(channel));
        trustTestAuthority(true);
        fake.start();
        // Tokens dated by the test's clock, so hours of fake time renew them as real ones would.
        fake.server->state().setClock([] { return nowMs() / 1000; });
        fake.server->state().setTokenLifetime(tokenLifetimeS());
        ASSERT_FALSE(fake.signIn());
        Logger::instance().clearRecent();
    }
    void TearDown() override
    {
        SessionTest::TearDown();
        trustTestAuthority(true);
        fake.server.reset();
    }

    /// How long the fake server's tokens live (runs of many fake hours keep one token).
    [[nodiscard]] virtual qint64 tokenLifetimeS() const { return 3600; }

    static void trustTestAuthority(bool on)
    {
        static const QSslConfiguration plain = QSslConfiguration::defaultConfiguration();
        QSslConfiguration config = plain;
        if (on)
            config.addCaCertificate(fake::TestPki::shared().caCertificate);
        QSslConfiguration::setDefaultConfiguration(config);
    }

    /// Changes the selected entry (the fake server's, found by its /info unless told otherwise).
    template <typename Edit>
    void editEntry(Edit edit)
    {
        editEntryTo(edit);
    }
    void editEntryTo(const std::function<void(ServerEntry &)> &edit)
    {
        ServerEntry entry;
        entry.displayName = QStringLiteral("fake");
        entry.address = QStringLiteral("127.0.0.1");
        entry.apiPort = QString::number(fake.server->httpPort());
        edit(entry);
        ASSERT_TRUE(serverstore::save(&prefs(), {entry}, 0));
    }

    fake::FakeRealtime &rt() { return fake.server->realtime(); }
    static ChatWsService &socket() { return ChatWsService::instance(); }
    static SessionContext session() { return *AuthState::instance().sessionContext(); }
    [[nodiscard]] qint64 uid() const { return fake.uid; }

    /// The session attached and the socket's connect awaited.
    static bool connectNow()
    {
        socket().attach(session());
        return waitUntil([] { return socket().isAuthenticated(); }, 20'000);
    }
    bool waitSignedInOnce()
    {
        return waitUntil([this] { return socket().isAuthenticated() && rt().signedInConnections(uid()) == 1; }, 20'000);
    }
    /// The newest live connection at the server.
    int newest() { return rt().connections().isEmpty() ? -1 : rt().connections().last(); }

    static QStringList logged(const QString &start)
    {
        QStringList out;
        for (const LogEntry &e : Logger::instance().recent()) {
            if (e.message.startsWith(start))
                out << e.message;
        }
        return out;
    }
    /// The delay of the newest "reconnecting in" line.
    static qint64 lastDelay()
    {
        static const QRegularExpression form(QStringLiteral("reconnecting in (\\d+)ms \\(attempt (\\d+)\\)"));
        const QStringList lines = logged(QStringLiteral("ChatWsService reconnecting in"));
        if (lines.isEmpty())
            return -1;
        return form.match(lines.last()).captured(1).toLongLong();
    }

    FakeServerSelection fake;
    TestConnectivity *network = nullptr;
};

} // namespace pm::test
