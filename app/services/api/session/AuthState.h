// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SessionCredentials.h"
#include "SessionRestore.h"
#include "SessionScoped.h"
#include "SignInError.h"
#include "SingleFlight.h"
#include "TokenRefreshManager.h"
#include "core/Service.h"
#include "models/UserProfile.h"
#include "services/api/info/PmAuthMode.h"
#include "services/api/info/SignInCalls.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>

#include <optional>

namespace pm {

/// Second change notifier of the session: hears sign-ins, sign-outs and restore changes, but
/// not the profile refreshes, which notify AuthState alone.
class AuthStateListenable : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AuthState")
public:
    using QObject::QObject;
signals:
    void changed();
};

/// The one record of who is signed in to the selected server and with which credentials.
/// Restores the saved session at start, renews the access token, signs in again when the
/// server reports an expired token, keeps the secrets in the keychain (never in a clear file)
/// and ends the session.
class AuthState : public QObject, public Service<AuthState>, public TokenRefreshTarget {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(RestoreStatus restoreStatus READ restoreStatus NOTIFY changed)
    Q_PROPERTY(RestoreFailure restoreFailure READ restoreFailure NOTIFY changed)
    Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY changed)
    Q_PROPERTY(QString serverNote READ serverNoteText NOTIFY changed)
    Q_PROPERTY(QString savedUsername READ savedUsernameText NOTIFY changed)
    Q_PROPERTY(bool admin READ isAdmin NOTIFY changed)
    friend class Service<AuthState>;
    friend class SessionRestore; // stands the restored session up in these fields
    AuthState();

public:
    ~AuthState() override;

    enum class RestoreStatus { idle, restoring, succeeded, failed };
    Q_ENUM(RestoreStatus)
    enum class RestoreFailure { none, credentials, duplicateSession, network, tokenExpired };
    Q_ENUM(RestoreFailure)

    static AuthState *create(QQmlEngine *, QJSEngine *);

    /// How long the start waits for the keychain before it goes on without it (a locked keyring
    /// may sit on its password prompt for ever).
    static constexpr qint64 kKeychainStartTimeoutMs = 5'000;

    /// Start-up: reads the saved session fields and, when they name an account, its secrets;
    /// moves secrets an older version left in the preferences into the keychain (or memory).
    QCoro::Task<void> init();
    /// Turns the saved session into a standing one (SessionRestore) and sets the restore status
    /// from how that ended.
    QCoro::Task<RestoreOutcome> restoreSavedSession();
    /// Single-flight renewal after the server reported an expired token.
    QCoro::Task<bool> relogin();
    /// Single-flight access-token refresh.
    QCoro::Task<bool> refreshAccessToken(std::optional<qint64> uid = std::nullopt);
    /// The same refresh, telling a refusal from a server that could not be reached.
    QCoro::Task<RefreshOutcome> refreshAccessTokenDetailed(std::optional<qint64> uid = std::nullopt);
    /// Installs a token result; false without a token or uid. Does not notify.
    QCoro::Task<bool> applyLoginResult(LoginResult result, std::optional<qint64> uid = std::nullopt);
    QCoro::Task<void> persistCredentials(std::optional<QString> password, qint64 uid, QString username);

    /// The shared last steps of a password or external sign-in at baseUrl, once the server
    /// accepted the credentials and the profile is known. duplicateSession when another process
    /// holds this account on this server, none on success.
    QCoro::Task<std::optional<SignInError>> commitSignIn(QString baseUrl, LoginResult result, UserProfile profile,
                                                         qint64 uid, std::optional<QString> password);

    /// What an external sign-in captures before it starts, to undo itself on failure.
    struct ExternalSignInSnapshot {
        SessionCredentials credentials;
        bool jwtDowngraded = false;
    };
    [[nodiscard]] ExternalSignInSnapshot captureForExternalSignIn() const;
    /// An external sign-in that holds a token before the profile is known signs its requests with it.
    void useSignInToken(const QString &token);
    void rollbackExternalSignIn(const ExternalSignInSnapshot &before, const std::optional<QString> &newToken,
                                bool completed);

    QCoro::Task<void> logout();
    /// The server took a new password: a password session signs with it from now on and keeps it
    /// in the secure store; a token session is left as it is.
    QCoro::Task<void> adoptChangedPassword(QString newPassword);
    void expireSession() override;
    Q_INVOKABLE void clearSessionExpired();
    /// The root view's "OK" on a failed restore: back to idle.
    Q_INVOKABLE void dismissRestoreFailure();

    QCoro::Task<void> refreshProfile();
    void bumpProfileRevision() { ++m_profileRevision; }
    [[nodiscard]] bool isAdmin() const;
    [[nodiscard]] bool isBanned() const;

    /// The password credential for requests: the typed one, an empty text in token mode, else none.
    [[nodiscard]] std::optional<QString> password() const;
    void setServerNote(const QString &text);
    void notifyAll();

    // --- Reads ----------------------------------------------------------------------------
    [[nodiscard]] bool signedIn() const { return m_uid.has_value() && m_profile.has_value(); }
    [[nodiscard]] const std::optional<UserProfile> &profile() const { return m_profile; }
    [[nodiscard]] std::optional<qint64> uid() const { return m_uid; }
    /// What the session-scoped services are handed: none while signed out.
    [[nodiscard]] std::optional<SessionContext> sessionContext() const;
    /// The one copy of the session's credentials; the API client reads them from here.
    [[nodiscard]] const SessionCredentials &credentials() const { return m_credentials; }
    [[nodiscard]] const std::optional<QString> &token() const { return m_credentials.token; }
    [[nodiscard]] std::optional<qint64> tokenExpiresAt() const { return m_credentials.tokenExpiresAt; }
    [[nodiscard]] const std::optional<QString> &refreshToken() const { return m_credentials.refreshToken; }
    [[nodiscard]] std::optional<qint64> refreshExpiresAt() const { return m_credentials.refreshExpiresAt; }
    [[nodiscard]] PmAuthMode mode() const { return m_credentials.mode; }
    [[nodiscard]] qint64 generation() const { return m_generation; }
    [[nodiscard]] bool jwtDowngraded() const { return m_jwtDowngraded; }
    [[nodiscard]] const std::optional<QString> &serverNote() const { return m_serverNote; }
    [[nodiscard]] std::optional<qint64> savedUid() const { return m_savedUid; }
    [[nodiscard]] const std::optional<QString> &savedUsername() const { return m_savedUsername; }
    [[nodiscard]] const std::optional<QString> &savedPassword() const { return m_savedPassword; }
    [[nodiscard]] RestoreStatus restoreStatus() const { return m_restoreStatus; }
    [[nodiscard]] RestoreFailure restoreFailure() const { return m_restoreFailure; }
    [[nodiscard]] bool sessionExpired() const { return m_sessionExpired; }
    [[nodiscard]] qint64 profileRevision() const { return m_profileRevision; }
    [[nodiscard]] AuthStateListenable &listenable() { return *m_listenable; }
    /// Secrets of a signed-out session are still in the keychain (its removal failed).
    [[nodiscard]] bool secretRemovalPending() const { return m_secretRemovalPending; }

    // TokenRefreshTarget
    [[nodiscard]] std::optional<QString> currentRefreshToken() const override { return m_credentials.refreshToken; }
    [[nodiscard]] std::optional<qint64> currentTokenExpiresAt() const override { return m_credentials.tokenExpiresAt; }
    QCoro::Task<RefreshOutcome> renewAccessToken() override { return refreshAccessTokenDetailed(); }

signals:
    void changed();
    /// A sign-out left the secrets in the keychain; the user is told.
    void secretRemovalFailed();

private:
    QCoro::Task<void> retryPendingRemoval();
    /// The keychain asked again when the restore holds no secret (within the start's time-out).
    QCoro::Task<void> reloadSecureCredentials();
    enum class Relogin { renewed, refused, unreachable };

    [[nodiscard]] QString serverNoteText() const { return m_serverNote.value_or(QString()); }
    [[nodiscard]] QString savedUsernameText() const { return m_savedUsername.value_or(QString()); }

    QCoro::Task<RefreshOutcome> runRefresh(std::optional<qint64> uid);
    QCoro::Task<RefreshOutcome> attemptRelogin();
    QCoro::Task<void> storeSecret(QString key, QString value, bool secure);
    QCoro::Task<void> deleteSecret(QString key, bool secure);
    void clearSessionFields();
    bool restoreFailed(RestoreFailure reason, bool reject);

    std::optional<UserProfile> m_profile;
    std::optional<qint64> m_uid;
    std::optional<QString> m_password;
    SessionCredentials m_credentials;
    QString m_sessionBaseUrl; // the server the standing session was scoped to
    qint64 m_generation = 0;
    bool m_jwtDowngraded = false;
    std::optional<QString> m_serverNote;
    bool m_serverNoteNotified = false;
    SharedResult<RefreshOutcome> m_pendingRelogin;
    std::optional<qint64> m_savedUid;
    std::optional<QString> m_savedUsername;
    std::optional<QString> m_savedPassword;
    RestoreStatus m_restoreStatus = RestoreStatus::idle;
    RestoreFailure m_restoreFailure = RestoreFailure::none;
    bool m_sessionExpired = false;
    qint64 m_profileRevision = 0;
    // Refreshes in the order they started: an older one that ends last never wins.
    qint64 m_profileRefreshesStarted = 0;
    qint64 m_profileRefreshApplied = 0;
    AuthStateListenable *m_listenable = nullptr;
    SharedResult<RefreshOutcome> m_pendingRefresh;
    QSet<QByteArray> m_spentRefreshTokens; // SHA-256 of every refresh token that went out
    bool m_keychainMayHoldSecrets = false; // a saved session or a write this run put secrets there
    bool m_secretRemovalPending = false;
};

} // namespace pm
