// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "FakeServer.h"
#include "SessionTestSupport.h"
#include "core/Json.h"
#include "services/api/PmApiClient.h"
#include "services/api/ServerEntry.h"
#include "services/api/info/SignInCalls.h"
#include "services/api/session/AuthState.h"

#include <memory>

namespace pm::test {

/// The fake server selected as the client's only server entry, with one account.
struct FakeServerSelection {
    std::unique_ptr<fake::FakeServer> server;
    qint64 uid = 0;

    // The assertion on the server start leaves only this method, not the calling test; uid then
    // stays 0 and no entry is selected.
    void start()
    {
        server = std::make_unique<fake::FakeServer>();
        ASSERT_TRUE(server->start());
        ServerEntry entry;
        entry.displayName = QStringLiteral("fake");
        entry.address = QStringLiteral("127.0.0.1");
        // The port is known only once the server runs, so the entry has to be built after start().
        entry.apiPort = QString::number(server->httpPort());
        prefs().setValue(serverkeys::kServersV2, QStringList{json::dumpString(entry.toJson())});
        prefs().setValue(serverkeys::kSelectedIndex, qint64(0));
        // Drops what the client remembered about a server, so the next lookup goes by the entry
        // and index just written.
        PmApiClient::instance().clearCachedServerState();
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    }

    /// A token sign-in up to the shared commit; none on success.
    std::optional<SignInError> signIn()
    {
        auto &auth = AuthState::instance();
        EXPECT_TRUE(awaitVoid(auth.init(), 20'000));
        // Both awaited results are dereferenced, so the login and the commit must each finish
        // within their 20 s.
        const LoginResult result = *awaitTask(api::login(uid, QStringLiteral("pw-alice"), false), 20'000);
        EXPECT_FALSE(result.error);
        UserProfile profile;
        profile.uid = QString::number(uid);
        profile.username = QStringLiteral("alice");
        return *awaitTask(auth.commitSignIn(selectedBaseUrl(), result, profile, uid, QStringLiteral("pw-alice")),
                          20'000);
    }

    /// What the next start of the program does: fresh services, then the saved session.
    bool restart()
    {
        // Only the services go; the preferences, the keychain and the fake server stay, and the
        // saved session is restored from them. The wiring has to be repeated for the new services,
        // and AuthState is fetched again afterwards because the earlier instance is gone.
        ServiceRegistry::destroyAllForTests();
        root::wireSession();
        PmApiClient::instance().clearCachedServerState();
        auto &auth = AuthState::instance();
        EXPECT_TRUE(awaitVoid(auth.init(), 20'000));
        // A restore that doesn't finish in time also gives false, since an empty optional is
        // unequal to any outcome.
        return awaitTask(auth.restoreSavedSession(), 20'000) == RestoreOutcome::restored;
    }
};

inline void expectNoSecretIn(const QByteArray &file, const QStringList &secrets)
{
    for (const QString &s : secrets) {
        // An empty string is contained in any file, so it would be reported as a leak; the
        // assertion names the real mistake and ends the check.
        ASSERT_FALSE(s.isEmpty());
        EXPECT_FALSE(file.contains(s.toUtf8())) << "secret in the preferences file: " << s.toStdString();
    }
    for (const char *key : {"\"auth_token\"", "\"auth_refresh_token\"", "\"auth_password\""})
        EXPECT_FALSE(file.contains(key)) << key;
}

} // namespace pm::test
