// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace pm {

class AuthState;

/// How an attempt to stand the saved session up again ended.
enum class RestoreOutcome {
    restored,
    noSavedSession,    // nothing to restore; nothing changed
    superseded,        // a sign-in or sign-out took over while it waited; nothing changed
    noCredentials,     // the keychain gave no secret for the saved account
    noPassword,        // only the legacy form is left and no password was saved
    serverKeyRejected, // the server's key may not seal the credentials
    unreachable,       // the server could not be asked (or its key not checked)
    rejected,          // the server refused the saved password
    tokenExpired,      // the server refused the saved token and no renewal stood
    duplicateSession,  // another copy of the client holds this account on this server
};

/// The start-up restore of the saved session: checks the sealing key, looks the profile up,
/// signs in with the saved password or validates (and if need be renews) the saved token, and
/// claims the account for this process. On restored the session stands in AuthState; any
/// other outcome leaves the status for AuthState to set.
class SessionRestore {
public:
    explicit SessionRestore(AuthState &auth) : m_auth(auth) {}
    QCoro::Task<RestoreOutcome> run();

private:
    /// Holds (server, uid) for this process and scopes the local store to it; false when
    /// another process holds it.
    bool claimAccount(const QString &baseUrl, qint64 uid, const QString &username);

    AuthState &m_auth;
};

} // namespace pm
