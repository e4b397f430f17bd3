// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../../services/api/session/SessionTestSupport.h"
#include "AwaitTask.h"
#include "FakeServer.h"
#include "core/Json.h"
#include "services/api/PmApiClient.h"
#include "services/api/ServerEntry.h"
#include "services/api/authconfig/AuthConfigService.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/AuthState.h"
#include "shell/router/AppRouter.h"

#include <QTcpServer>

#include <memory>

namespace pm::test {

// Helpers that set up a sign-in against a fake server on this machine: they write a server list
// into the preferences, drop what the API client has cached, and give the router its picture of
// the session. The LoginTest fixture joins them into a ready start with one selected server and
// one account. Tests call saveServerList again to move to another server.
inline ServerEntry loopbackEntry(const fake::FakeServer &server, const QString &name = QStringLiteral("fake"))
{
    ServerEntry e;
    e.displayName = name;
    e.address = QStringLiteral("127.0.0.1");
    e.apiPort = QString::number(server.httpPort());
    return e;
}

// Each entry is stored as one JSON text. The cache is cleared after both values are written, so
// the client picks up the new selection and not the old one.
inline void saveServerList(const QList<ServerEntry> &entries, int selected = 0)
{
    QStringList texts;
    for (const ServerEntry &e : entries)
        texts.append(json::dumpString(e.toJson()));
    prefs().setValue(serverkeys::kServersV2, texts);
    prefs().setValue(serverkeys::kSelectedIndex, qint64(selected));
    PmApiClient::instance().clearCachedServerState();
}

inline QStringList savedServerTexts() { return prefs().value(serverkeys::kServersV2).toStringList(); }

/// The router's view of the session, as the root view provides it.
inline router::RouteEnvironment sessionEnvironment()
{
    // A snapshot: later changes in AuthState don't reach it, so the router must call again.
    // Without a profile the role is empty.
    router::RouteEnvironment env;
    const AuthState &a = AuthState::instance();
    env.session.hasUid = a.uid().has_value();
    env.session.hasProfile = a.profile().has_value();
    env.session.hasToken = a.token().has_value();
    env.session.hasSavedUid = a.savedUid().has_value();
    env.session.hasSavedPassword = a.savedPassword().has_value();
    env.session.role = a.profile() ? a.profile()->stat : QString();
    return env;
}

/// A fresh home with the JSON preferences and an in-memory keychain, and the fake server with
/// the account alice selected as the only server.
class LoginTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        server = std::make_unique<fake::FakeServer>();
        // The server must be listening first, because the list entry below takes its port.
        ASSERT_TRUE(server->start());
        saveServerList({loopbackEntry(*server)});
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("pw-alice"));
        ASSERT_TRUE(awaitVoid(AuthState::instance().init(), 10'000));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        server.reset();
    }
    static QString closedPort()
    {
        // Port 0 lets the system choose a free port. The probe closes on return, so the number
        // belongs to a port where nothing listens.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return QString::number(probe.serverPort());
    }
    [[nodiscard]] QString authority() const
    {
        // Must match the address and port in loopbackEntry, as key decisions are looked up by this
        // text.
        return QStringLiteral("127.0.0.1:") + QString::number(server->httpPort());
    }

    std::unique_ptr<fake::FakeServer> server;
    qint64 uid = 0;
};

} // namespace pm::test
