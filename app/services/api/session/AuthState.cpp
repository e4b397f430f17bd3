// SPDX-License-Identifier: GPL-3.0-or-later
#include "AuthState.h"

#include "AnswerWithin.h"
#include "MultiInstanceGuard.h"
#include "SecureCredentials.h"
#include "SessionRestore.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/AccountLookups.h"
#include "services/settings/PrefsKeys.h"
#include "services/store/LocalMessageStore.h"

#include <QCryptographicHash>
#include <QJSEngine>
#include <QPointer>

namespace pm {

namespace {

// The clear copies an older version kept, in the order of SecureCredentials::keys().
constexpr prefs::Pref<QString> kClearCopies[] = {prefs::legacyAuthToken, prefs::legacyAuthRefreshToken,
                                                 prefs::legacyAuthPassword};

// Gives null both when the channel is not registered and when it is not available. The helpers
// below ask again on each use and cope with null: reads give none, hasPref gives false, removals
// do nothing and writes log a warning.
platform::PreferencesChannel *preferences()
{
    auto *p = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    return p && p->isAvailable() ? p : nullptr;
}

template <typename T>
std::optional<T> readPref(const prefs::Pref<T> &pref)
{
    auto *p = preferences();
    return p ? prefs::get(*p, pref) : std::nullopt;
}

template <typename T>
bool hasPref(const prefs::Pref<T> &pref)
{
    auto *p = preferences();
    return p && prefs::contains(*p, pref);
}

template <typename T>
void setPref(const prefs::Pref<T> &pref, const T &value)
{
    // A failed write is logged and not reported back, so callers go on with what they hold in
    // memory.
    if (auto *p = preferences(); !p || !prefs::set(*p, pref, value))
        appLogger().warning(QStringLiteral("AuthState: writing preference ") + pref.key.toString()
                            + QStringLiteral(" failed"));
}

template <typename T>
void removePref(const prefs::Pref<T> &pref)
{
    if (auto *p = preferences(); p && prefs::contains(*p, pref))
        prefs::remove(*p, pref);
}

// An absent value removes the stored one. If it were left, the next start would pair a new token
// with the expiry of an older one.
void setOrRemovePref(const prefs::Pref<qint64> &pref, const std::optional<qint64> &value)
{
    if (value)
        setPref(pref, *value);
    else
        removePref(pref);
}

// A clear copy carries the same key as its keychain entry, so one key finds both. A key without a
// copy is passed over.
void removeClearCopy(const QString &key)
{
    for (const auto &copy : kClearCopies)
        if (copy.key == key)
            removePref(copy);
}

/// The non-empty copies by keychain key.
QMap<QString, QString> clearCopies()
{
    QMap<QString, QString> copies;
    for (const auto &copy : kClearCopies) {
        if (const auto v = readPref(copy); v && !v->isEmpty())
            copies.insert(copy.key.toString(), *v);
    }
    return copies;
}

/// Removes the three secrets from the keychain; false when one may still be there. Stops once
/// late is set: a session signed in since then may own those keys.
QCoro::Task<bool> removeKeychainSecrets(std::shared_ptr<const bool> late = {})
{
    // One failed removal does not stop the others: with the results true, false, true all three
    // keys are tried and the answer is false.
    bool all = true;
    for (const QString &key : SecureCredentials::keys()) {
        const bool removed = co_await SecureCredentials::instance().remove(key);
        // late can change only while the coroutine is suspended, so it is looked at after each
        // wait and before the next key is touched.
        if (late && *late)
            co_return false;
        all = all && removed;
    }
    co_return all;
}

// What the keychain answered at start. Built apart from the session, so that an answer that
// comes after the time-out has nothing to write into.
struct KeychainAtStart {
    std::optional<bool> removed; // the pending removal, when one was due
    bool available = false;
    QMap<QString, QString> stored;
};

// Works in three stages: finish a removal that is due, read the secrets, then move the clear
// copies into the keychain. It writes only to its own result, never to the session. Because the
// caller may give up during a wait, late is checked after each one, and a late run stops before it
// can touch keys that a newer session may own.
QCoro::Task<KeychainAtStart> askKeychainAtStart(bool removalDue, bool readSecrets, QMap<QString, QString> copies,
                                                std::shared_ptr<const bool> late)
{
    auto &secure = SecureCredentials::instance();
    KeychainAtStart out;
    if (removalDue) {
        const bool removed = co_await removeKeychainSecrets(late);
        if (*late)
            co_return out;
        // Left empty when time ran out, so init can tell a finished removal from one that was cut
        // short.
        out.removed = removed;
        // Secrets a sign-out could not remove belong to no session: they are never read back.
        if (!removed)
            co_return out;
    }
    if (!readSecrets)
        co_return out;
    // A key counts as held if it has a clear copy or a non-empty keychain entry.
    auto holds = [&](const QString &key) { return copies.contains(key) || !out.stored.value(key).isEmpty(); };
    bool available = false;
    // With nothing to restore with, a keychain that failed a moment ago is asked once more (forced).
    for (int round = 0; round < 2; ++round) {
        available = co_await secure.probe(round > 0);
        if (*late)
            co_return out;
        if (available) {
            out.stored = co_await secure.readAll();
            if (*late)
                co_return out;
        }
        // A token or a password is enough to restore with; a refresh token alone is not and leads
        // to the second round. That round also runs when the keychain answered but held neither.
        if (holds(SecureCredentials::kToken) || holds(SecureCredentials::kPassword))
            break;
    }
    // The last round decides. If the first answered and the second did not, stored may be filled,
    // but init ignores it because available is false.
    out.available = available;
    if (!available)
        co_return out;
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        // A copy that the keychain already holds with the same value is not written again. stored
        // is not updated after a move, and need not be, because init prefers the copy over the
        // keychain entry.
        bool moved = out.stored.value(it.key()) == it.value();
        if (!moved) {
            moved = co_await secure.write(it.key(), it.value());
            if (*late)
                co_return out;
        }
        if (!moved) {
            // A failed move is only logged. init removes the clear copy all the same, so the
            // secret then lives in memory until the program ends.
            appLogger().warning(QStringLiteral("AuthState: ") + it.key()
                                + QStringLiteral(" could not be moved into the secure storage; it is kept in memory "
                                                 "for this run only"));
        }
    }
    co_return out;
}

/// askKeychainAtStart, given up after the start's time-out: the keychain then counts as unavailable.
QCoro::Task<std::optional<KeychainAtStart>> askKeychainWithin(bool removalDue, bool readSecrets,
                                                              QMap<QString, QString> copies)
{
    // Every argument is a named local: GCC 12 destroys a temporary of the co_await expression twice.
    auto late = std::make_shared<bool>(false);
    // The same flag, seen as const by the keychain work: only giveUp below may set it.
    const std::shared_ptr<const bool> seenLate = late;
    const qint64 ms = AuthState::kKeychainStartTimeoutMs;
    // late is set before SecureCredentials is told to give up, so any work resumed by that call
    // already finds the flag set and stops.
    std::function<void()> giveUp = [late, ms] {
        *late = true;
        SecureCredentials::instance().giveUp(QStringLiteral("no answer within %1 ms").arg(ms));
    };
    QCoro::Task<KeychainAtStart> asking = askKeychainAtStart(removalDue, readSecrets, std::move(copies), seenLate);
    // None means a time-out or an exception. init treats both as an unavailable keychain, and as a
    // failed removal if one was due.
    std::optional<KeychainAtStart> answer = co_await answerWithin(
        std::move(asking), ms, QStringLiteral("AuthState keychain"), std::move(giveUp));
    co_return answer;
}

// The renewal must tell a server that said no from one that never answered (offline,
// time-out): only the first may cost the user the session.
struct RenewalAnswer {
    // Empty when the server answered without a usable token, which runRefresh takes as a refusal
    // as long as reached is true.
    std::optional<LoginResult> result;
    bool reached = true;
    bool sent = true; // false: the request never left, the refresh token is still unused
};

// Turns what postEncrypted does into the flags of RenewalAnswer. A reply leaves reached and sent
// true, with or without a token in it. RequestNotSent clears both, and NetworkFailure clears only
// reached, since the server may have read the token before the connection failed. Any other
// exception leaves both true with no result, which counts as a refusal.
QCoro::Task<RenewalAnswer> requestRenewal(QString refreshToken)
{
    RenewalAnswer answer;
    QString error;
    try {
        Json fields = Json::object();
        fields["refresh_token"] = json::toStd(refreshToken);
        // Forced password form without uid or password: the body carries no other credential.
        // Sent at most once: the server rotates the token on the first copy it reads.
        const QString reply = co_await PmApiClient::instance().postEncrypted(
            QStringLiteral("/auth/refresh"), std::move(fields), std::nullopt, std::nullopt, true, std::nullopt, {},
            false);
        if (const auto map = PmApiClient::decodeJsonMap(reply))
            answer.result = LoginResult::fromTokenReply(*map);
    } catch (const RequestNotSent &e) {
        answer.reached = false;
        // The only case in which runRefresh may take the token off its list of spent ones and use
        // it again.
        answer.sent = false;
        error = QString::fromUtf8(e.what());
    } catch (const NetworkFailure &e) {
        answer.reached = false;
        error = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // isNull rather than isEmpty: an exception with an empty message still gives a non-null text
    // and is logged.
    if (!error.isNull())
        appLogger().error(QStringLiteral("refreshToken failed"), error);
    co_return answer;
}

} // namespace

// Makes this object the target of the token renewal and the source of the client's credentials.
// The client asks through the callback, so a change to m_credentials shows in what the callback
// returns next. m_generation, raised by commitSignIn and logout, is what lets suspended work
// notice that the session it began under is over.
AuthState::AuthState() : m_listenable(new AuthStateListenable(this))
{
    TokenRefreshManager::instance().setTarget(this);
    PmApiClient::instance().setCredentialSource([this] { return m_credentials; });
}

// Undoes both registrations, since each refers to this object. exists() is asked first, because at
// shutdown either singleton may already be gone.
AuthState::~AuthState()
{
    if (TokenRefreshManager::exists())
        TokenRefreshManager::instance().setTarget(nullptr);
    if (PmApiClient::exists())
        PmApiClient::instance().setCredentialSource({});
}

AuthState *AuthState::create(QQmlEngine *, QJSEngine *)
{
    auto *s = &instance();
    // Without this the QML engine would take ownership of the object the factory returns and could
    // delete the singleton along with itself.
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

// Tells the listeners of the listenable first and those of the object's own signal second. Smaller
// changes, such as a refreshed profile, emit changed alone.
void AuthState::notifyAll()
{
    emit m_listenable->changed();
    emit changed();
}

std::optional<SessionContext> AuthState::sessionContext() const
{
    // m_uid is dereferenced below, which relies on signedIn() being true only while a uid is set.
    if (!signedIn())
        return std::nullopt;
    return SessionContext{m_sessionBaseUrl, *m_uid, m_credentials};
}

// --- Start-up ------------------------------------------------------------------------------

QCoro::Task<void> AuthState::init()
{
    // The object may be destroyed during a wait, so self is checked after it and before any member
    // is touched.
    QPointer self(this);
    m_savedUid = readPref(prefs::authUid);
    m_savedUsername = readPref(prefs::authUsername);
    m_credentials.tokenExpiresAt = readPref(prefs::authTokenExpiresAt);
    m_credentials.refreshExpiresAt = readPref(prefs::authRefreshExpiresAt);
    // A saved account means an earlier run may have stored secrets. logout looks at this flag to
    // decide whether a failed removal is worth telling the user about.
    m_keychainMayHoldSecrets = m_savedUid.has_value();
    // Read before the keychain is asked, because the copies are both what gets moved there and
    // what the session falls back on.
    const QMap<QString, QString> copies = clearCopies();
    const bool removalDue = hasPref(prefs::authSecretsPendingRemoval);

    // Only a named account's data takes the start to the keychain: on a fresh profile, asking a
    // locked keyring opens its password prompt, and the start would wait on it.
    std::optional<KeychainAtStart> answer;
    if (removalDue || m_savedUid) {
        answer = co_await askKeychainWithin(removalDue, m_savedUid.has_value(), copies);
        if (!self)
            co_return;
    }

    if (removalDue) {
        // removed is optional, so an empty value, a false one and a missing answer all take the
        // other branch, and the removal stays due.
        if (answer && answer->removed == true) {
            removePref(prefs::authSecretsPendingRemoval);
            m_keychainMayHoldSecrets = false;
            m_secretRemovalPending = false;
            appLogger().info(
                QStringLiteral("AuthState: the secrets of a signed-out session were removed from the keychain"));
        } else {
            m_keychainMayHoldSecrets = true;
            m_secretRemovalPending = true;
            appLogger().warning(
                QStringLiteral("AuthState: the secrets of a signed-out session are still in the keychain; "
                               "their removal is tried again later"));
        }
    }
    // While a removal is pending no secret is taken, neither from the keychain nor from a clear
    // copy: what is there belongs to a session that was signed out.
    if (!m_secretRemovalPending) {
        const bool fromKeychain = m_savedUid && answer && answer->available;
        const QMap<QString, QString> stored = fromKeychain ? answer->stored : QMap<QString, QString>();
        if (!stored.isEmpty())
            m_keychainMayHoldSecrets = true;
        // A clear copy wins over the keychain entry for the same key: with copy A and entry B the
        // session gets A. Empty entries count as absent.
        auto pick = [&](const QString &key) -> std::optional<QString> {
            if (copies.contains(key))
                return copies[key];
            const QString v = stored.value(key);
            return v.isEmpty() ? std::nullopt : std::optional(v);
        };
        m_credentials.token = pick(SecureCredentials::kToken);
        m_credentials.refreshToken = pick(SecureCredentials::kRefreshToken);
        m_savedPassword = pick(SecureCredentials::kPassword);
        if (!fromKeychain && !copies.isEmpty() && (m_credentials.token || m_savedPassword)) {
            appLogger().warning(
                QStringLiteral("AuthState: secure storage unavailable; the saved credentials were taken "
                               "out of the preferences and are kept in memory for this run only"));
        }
    }
    // A clear copy is never left behind, whatever the keychain said.
    for (const auto &copy : kClearCopies)
        removePref(copy);
    // The token alone decides the mode. A saved password without a token gives a legacy session.
    m_credentials.mode = m_credentials.token ? PmAuthMode::jwt : PmAuthMode::legacy;
    m_restoreStatus = RestoreStatus::idle;
    m_restoreFailure = RestoreFailure::none;
}

// Asks the keychain again without a removal and without clear copies. A time-out or an unavailable
// keychain changes nothing. An available one replaces all three secrets, so a key it does not hold
// becomes empty in memory too.
QCoro::Task<void> AuthState::reloadSecureCredentials()
{
    QPointer self(this);
    const QMap<QString, QString> noCopies;
    const std::optional<KeychainAtStart> answer = co_await askKeychainWithin(false, true, noCopies);
    if (!self || !answer || !answer->available)
        co_return;
    auto stored = [&](const QString &key) -> std::optional<QString> {
        const QString v = answer->stored.value(key);
        return v.isEmpty() ? std::nullopt : std::optional(v);
    };
    if (!answer->stored.isEmpty())
        m_keychainMayHoldSecrets = true;
    m_credentials.token = stored(SecureCredentials::kToken);
    m_credentials.refreshToken = stored(SecureCredentials::kRefreshToken);
    m_savedPassword = stored(SecureCredentials::kPassword);
    m_credentials.mode = m_credentials.token ? PmAuthMode::jwt : PmAuthMode::legacy;
}

// --- Restore -------------------------------------------------------------------------------

bool AuthState::restoreFailed(RestoreFailure reason, bool reject)
{
    // A rejected restore drops the session's fields, tokens included. Otherwise the tokens stay in
    // memory, so that a later attempt can use them.
    if (reject)
        clearSessionFields();
    m_restoreStatus = RestoreStatus::failed;
    m_restoreFailure = reason;
    notifyAll();
    return false;
}

// Clears the running session only. The saved uid, name and password and everything in storage
// stay, which is what separates a rejected restore from a logout.
void AuthState::clearSessionFields()
{
    m_uid.reset();
    m_password.reset();
    m_credentials.dropTokens();
    m_profile.reset();
    m_sessionBaseUrl.clear();
}

QCoro::Task<RestoreOutcome> AuthState::restoreSavedSession()
{
    if (!m_savedUid)
        co_return RestoreOutcome::noSavedSession;
    QPointer self(this);
    m_restoreStatus = RestoreStatus::restoring;
    // Announced before the wait, so that listeners can show the restore while it runs.
    notifyAll();
    SessionRestore restore(*this);
    const RestoreOutcome outcome = co_await restore.run();
    if (!self)
        co_return outcome;
    switch (outcome) {
    // These outcomes leave the status alone. After superseded, for example, it belongs to the
    // sign-in that took over, and commitSignIn has its own reset to idle.
    case RestoreOutcome::restored:
    case RestoreOutcome::noSavedSession:
    case RestoreOutcome::superseded: break;
    case RestoreOutcome::noCredentials: restoreFailed(RestoreFailure::credentials, false); break;
    case RestoreOutcome::serverKeyRejected:
    // Says nothing about the credentials, so they are kept for another attempt.
    case RestoreOutcome::unreachable: restoreFailed(RestoreFailure::network, false); break;
    // Hands back the reason that already stands and adds only the failed status and the clearing
    // of the session.
    case RestoreOutcome::noPassword: restoreFailed(m_restoreFailure, true); break;
    case RestoreOutcome::rejected: restoreFailed(RestoreFailure::credentials, true); break;
    case RestoreOutcome::tokenExpired: restoreFailed(RestoreFailure::tokenExpired, true); break;
    case RestoreOutcome::duplicateSession: restoreFailed(RestoreFailure::duplicateSession, false); break;
    }
    co_return outcome;
}

void AuthState::dismissRestoreFailure()
{
    // A restore that is still running is left alone; only a failed one can be dismissed.
    if (m_restoreStatus != RestoreStatus::failed)
        return;
    m_restoreStatus = RestoreStatus::idle;
    m_restoreFailure = RestoreFailure::none;
    emit changed();
}

// --- Sign-in -------------------------------------------------------------------------------

QCoro::Task<std::optional<SignInError>> AuthState::commitSignIn(QString baseUrl, LoginResult result,
                                                                UserProfile profile, qint64 uid,
                                                                std::optional<QString> password)
{
    QPointer self(this);
    // Comes before any change to the session, so a refusal leaves the state as it was. The token
    // just handed out will not be used then and is revoked in the background.
    if (!MultiInstanceGuard::instance().acquire(PmApiClient::authorityOf(baseUrl), uid, profile.username)) {
        if (result.credentials.token)
            runDetached(api::logoutCurrentToken(*result.credentials.token), QStringLiteral("logoutCurrentToken"));
        co_return SignInError::duplicateSession;
    }
    m_jwtDowngraded = result.jwtUnsupported;
    // Token mode needs both the mode and a token. Anything else becomes a fresh legacy set, so no
    // token of an earlier session is carried over.
    if (result.credentials.mode == PmAuthMode::jwt && result.credentials.token)
        m_credentials = result.credentials;
    else
        m_credentials = SessionCredentials::legacy();
    m_password = password;

    // Makes work still waiting for the previous session stale. It has to happen before
    // persistCredentials, which remembers the new number and stops if it changes again.
    ++m_generation;
    LocalMessageStore::instance().setScope(baseUrl, uid);
    m_sessionBaseUrl = baseUrl;
    m_uid = uid;
    m_profile = profile;
    m_savedUid = uid;
    m_savedUsername = profile.username;
    // Only a legacy session saves its password. With a token it stays in m_password alone, where
    // attemptRelogin can still use it.
    m_savedPassword = m_credentials.mode == PmAuthMode::legacy ? password : std::nullopt;
    m_restoreStatus = RestoreStatus::idle;
    m_restoreFailure = RestoreFailure::none;
    co_await persistCredentials(m_savedPassword, uid, profile.username);
    if (!self)
        co_return std::nullopt;
    // The sign-in has just brought this token: no renewal before its life is mostly spent.
    if (m_credentials.mode == PmAuthMode::jwt)
        TokenRefreshManager::instance().scheduleFreshToken(m_credentials.tokenExpiresAt);
    // Listeners hear of the session only after the credentials have been dealt with. nullopt below
    // means that there was no error.
    notifyAll();
    co_return std::nullopt;
}

// Taken before useSignInToken changes the credentials, and handed to rollbackExternalSignIn if the
// sign-in does not complete.
AuthState::ExternalSignInSnapshot AuthState::captureForExternalSignIn() const
{
    return ExternalSignInSnapshot{m_credentials, m_jwtDowngraded};
}

// Lets the client's requests carry the new token before the sign-in is committed. Expiry and
// refresh token are not touched here; the snapshot puts the whole set back if needed.
void AuthState::useSignInToken(const QString &token)
{
    m_credentials.mode = PmAuthMode::jwt;
    m_credentials.token = token;
}

void AuthState::rollbackExternalSignIn(const ExternalSignInSnapshot &before, const std::optional<QString> &newToken,
                                       bool completed)
{
    // A completed sign-in owns the new credentials, so putting the old ones back would undo it.
    if (completed)
        return;
    m_credentials = before.credentials;
    m_jwtDowngraded = before.jwtDowngraded;
    // The token is passed by value, because m_credentials already holds the earlier session's
    // again.
    if (newToken)
        runDetached(api::logoutCurrentToken(*newToken), QStringLiteral("logoutCurrentToken"));
}

// --- Credentials in storage ----------------------------------------------------------------

QCoro::Task<void> AuthState::retryPendingRemoval()
{
    // The mark lives in the preferences, so a removal that failed in one run is still known in the
    // next.
    if (!hasPref(prefs::authSecretsPendingRemoval))
        co_return;
    QPointer self(this);
    // Set before the wait and cleared only after a full removal, so a logout that falls in between
    // still reports a failure of its own.
    m_keychainMayHoldSecrets = true;
    const bool removed = co_await removeKeychainSecrets();
    if (!self)
        co_return;
    if (!removed) {
        m_secretRemovalPending = true;
        appLogger().warning(QStringLiteral("AuthState: the secrets of a signed-out session are still in the keychain; "
                                           "their removal is tried again later"));
        co_return;
    }
    removePref(prefs::authSecretsPendingRemoval);
    m_keychainMayHoldSecrets = false;
    m_secretRemovalPending = false;
    appLogger().info(QStringLiteral("AuthState: the secrets of a signed-out session were removed from the keychain"));
}

QCoro::Task<void> AuthState::adoptChangedPassword(QString newPassword)
{
    // A token session saves no password, so there is nothing to adopt.
    if (!m_uid || m_credentials.mode != PmAuthMode::legacy)
        co_return;
    QPointer self(this);
    const qint64 g = m_generation;
    m_password = newPassword;
    if (!m_savedPassword)
        co_return; // never saved: nothing to rewrite
    // Memory is updated before the keychain is asked, so the new password is in use even if
    // storing it fails or the session changes meanwhile.
    m_savedPassword = newPassword;
    const bool secure = co_await SecureCredentials::instance().probe();
    if (!self || m_generation != g)
        co_return;
    co_await storeSecret(SecureCredentials::kPassword, newPassword, secure);
}

QCoro::Task<void> AuthState::storeSecret(QString key, QString value, bool secure)
{
    // Ends with the clear copy gone whether or not the write worked: a failed write falls back to
    // memory, never to the preferences. An unavailable keychain is not even tried.
    bool written = false;
    if (secure)
        written = co_await SecureCredentials::instance().write(key, value);
    if (written) {
        m_keychainMayHoldSecrets = true;
        removeClearCopy(key);
        co_return;
    }
    appLogger().warning(
        QStringLiteral("AuthState: ") + key + QStringLiteral(" not saved (")
        + (secure ? QStringLiteral("secure storage write failed") : QStringLiteral("secure storage unavailable"))
        + QStringLiteral("); it is kept in memory for this run only"));
    removeClearCopy(key);
}

QCoro::Task<void> AuthState::deleteSecret(QString key, bool secure)
{
    // The result is not looked at, and an unavailable keychain is skipped; the clear copy goes in
    // either case.
    if (secure)
        co_await SecureCredentials::instance().remove(key);
    removeClearCopy(key);
}

// Stores what the current mode needs and deletes what belongs to the other: token, refresh token
// and expiries on one side, the password on the other. Each wait is a point where a logout or a
// new sign-in can step in, so stale() is asked before the next write. When it is true the
// coroutine leaves the rest to whoever changed the session.
QCoro::Task<void> AuthState::persistCredentials(std::optional<QString> password, qint64 uid, QString username)
{
    QPointer self(this);
    const qint64 g = m_generation;
    // A logout while this waits has removed everything; nothing may be written back after it.
    auto stale = [&] { return !self || m_generation != g; };

    // What a failed sign-out left behind goes before the new session is written.
    co_await retryPendingRemoval();
    if (stale())
        co_return;
    // The uid goes in before the secrets, because init reads secrets only for a saved uid.
    setPref(prefs::authUid, uid);
    setPref(prefs::authUsername, username);
    const bool secure = co_await SecureCredentials::instance().probe();
    if (stale())
        co_return;
    if (m_credentials.mode == PmAuthMode::jwt && m_credentials.token) {
        // Copied before the first wait: a renewal can replace m_credentials without raising the
        // generation, and token and expiry must be written as one matching set.
        const QString token = *m_credentials.token;
        const std::optional<QString> refresh = m_credentials.refreshToken;
        const std::optional<qint64> tokenExpires = m_credentials.tokenExpiresAt;
        const std::optional<qint64> refreshExpires = m_credentials.refreshExpiresAt;
        co_await storeSecret(SecureCredentials::kToken, token, secure);
        if (stale())
            co_return;
        setOrRemovePref(prefs::authTokenExpiresAt, tokenExpires);
        if (!refresh || refresh->isEmpty()) {
            // An older refresh token must not stay beside the new access token, or the next start
            // would load the two as a pair.
            co_await deleteSecret(SecureCredentials::kRefreshToken, secure);
            if (stale())
                co_return;
            removePref(prefs::authRefreshExpiresAt);
        } else {
            co_await storeSecret(SecureCredentials::kRefreshToken, *refresh, secure);
            if (stale())
                co_return;
            setOrRemovePref(prefs::authRefreshExpiresAt, refreshExpires);
        }
        co_await deleteSecret(SecureCredentials::kPassword, secure);
        co_return;
    }
    if (password)
        co_await storeSecret(SecureCredentials::kPassword, *password, secure);
    else
        co_await deleteSecret(SecureCredentials::kPassword, secure);
    if (stale())
        co_return;
    co_await deleteSecret(SecureCredentials::kToken, secure);
    if (stale())
        co_return;
    // Each expiry is removed after the token it belongs to, with a check in between, so a newer
    // session's value is not erased.
    removePref(prefs::authTokenExpiresAt);
    co_await deleteSecret(SecureCredentials::kRefreshToken, secure);
    if (stale())
        co_return;
    removePref(prefs::authRefreshExpiresAt);
}

// --- Renewal -------------------------------------------------------------------------------

QCoro::Task<bool> AuthState::refreshAccessToken(std::optional<qint64> uid)
{
    // Folds refused and unreachable into false. Callers that must tell them apart use the detailed
    // form.
    const RefreshOutcome outcome = co_await refreshAccessTokenDetailed(uid);
    co_return outcome == RefreshOutcome::renewed;
}

QCoro::Task<RefreshOutcome> AuthState::refreshAccessTokenDetailed(std::optional<qint64> uid)
{
    const std::optional<qint64> who = uid ? uid : m_uid;
    if (!who || m_credentials.mode != PmAuthMode::jwt)
        co_return RefreshOutcome::refused;
    QPointer self(this);
    // Calls that overlap share one run. A second request with the same refresh token would be
    // turned down as already spent.
    if (!m_pendingRefresh.isSet() || m_pendingRefresh.isSettled()) {
        const qint64 u = *who;
        m_pendingRefresh = SharedResult<RefreshOutcome>::start([this, u] { return runRefresh(u); },
                                                               RefreshOutcome::unreachable);
    }
    // A local handle, because the member may hold another run by the time this caller resumes. If
    // callers A and B share run 1, A clears it and a run 2 starts, then sameAs keeps B from
    // clearing run 2.
    const SharedResult<RefreshOutcome> pending = m_pendingRefresh;
    const RefreshOutcome outcome = co_await pending.wait();
    if (self && m_pendingRefresh.sameAs(pending))
        m_pendingRefresh = {};
    co_return outcome;
}

QCoro::Task<RefreshOutcome> AuthState::runRefresh(std::optional<qint64> uid)
{
    if (!m_credentials.refreshToken || m_credentials.refreshToken->isEmpty())
        co_return RefreshOutcome::refused;
    // The expiry is in seconds and the clock in milliseconds. With an expiry of 1000, a clock of
    // 999999 divides to 999 and goes on, while 1000000 gives 1000 and is refused.
    if (m_credentials.refreshExpiresAt && nowMs() / 1000 >= *m_credentials.refreshExpiresAt)
        co_return RefreshOutcome::refused;
    // A refresh token that may have reached the server once is never sent again: the server
    // has rotated it, and a second copy reads as a stolen token.
    const QByteArray spent = QCryptographicHash::hash(m_credentials.refreshToken->toUtf8(), QCryptographicHash::Sha256);
    if (m_spentRefreshTokens.contains(spent)) {
        appLogger().warning(
            QStringLiteral("AuthState.refreshAccessToken: this refresh token was sent before; not sending it again."));
        co_return RefreshOutcome::refused;
    }
    // Marked before the request goes out, so the token counts as spent even if the wait ends in a
    // time-out or an exception.
    m_spentRefreshTokens.insert(spent);
    QPointer self(this);
    const qint64 g = m_generation;
    std::exception_ptr failure;
    try {
        const RenewalAnswer answer = co_await requestRenewal(*m_credentials.refreshToken);
        if (self && !answer.sent)
            m_spentRefreshTokens.remove(spent);
        // An answer for a session that has since ended is dropped; applying it would put an old
        // account's token into the new session.
        if (!self || m_generation != g) {
            appLogger().info(QStringLiteral("AuthState.refreshAccessToken: session changed, dropped."));
            co_return RefreshOutcome::refused;
        }
        // The token stays marked as spent unless the request never left. A later attempt with the
        // same token is then refused without being sent.
        if (!answer.reached)
            co_return RefreshOutcome::unreachable;
        const std::optional<LoginResult> &result = answer.result;
        if (!result || result->error || !result->credentials.token)
            co_return RefreshOutcome::refused;
        const bool applied = co_await applyLoginResult(*result, uid);
        co_return applied ? RefreshOutcome::renewed : RefreshOutcome::refused;
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("AuthState.refreshAccessToken failed"), describeFailure(failure));
    co_return RefreshOutcome::unreachable;
}

// Takes new tokens into the running session without raising the generation, since the account
// stays the same. Without a token or a uid it changes nothing and answers false. The expiry always
// follows the new token, even when empty, while an absent refresh expiry leaves the old one in
// place.
QCoro::Task<bool> AuthState::applyLoginResult(LoginResult result, std::optional<qint64> uid)
{
    const std::optional<qint64> who = uid ? uid : m_uid;
    const SessionCredentials &got = result.credentials;
    if (!got.token || !who)
        co_return false;
    m_credentials.token = got.token;
    m_credentials.tokenExpiresAt = got.tokenExpiresAt;
    // A renewal that hands out no new refresh token keeps the one that stands.
    if (got.refreshToken)
        m_credentials.refreshToken = got.refreshToken;
    if (got.refreshExpiresAt)
        m_credentials.refreshExpiresAt = got.refreshExpiresAt;
    m_credentials.mode = PmAuthMode::jwt;
    m_jwtDowngraded = false;
    const QString username = m_savedUsername ? *m_savedUsername : m_profile ? m_profile->username : QString();
    // No password is passed, because in token mode persistCredentials deletes the saved one
    // anyway.
    co_await persistCredentials(std::nullopt, *who, username);
    co_return true;
}

QCoro::Task<bool> AuthState::relogin()
{
    if (!m_uid || m_credentials.mode != PmAuthMode::jwt)
        co_return false;
    QPointer self(this);
    const qint64 g = m_generation;
    // Requests that fail at the same time share one attempt, just as renewals do.
    if (!m_pendingRelogin.isSet() || m_pendingRelogin.isSettled())
        m_pendingRelogin = SharedResult<RefreshOutcome>::start([this] { return attemptRelogin(); },
                                                               RefreshOutcome::refused);
    const SharedResult<RefreshOutcome> pending = m_pendingRelogin;
    const RefreshOutcome outcome = co_await pending.wait();
    if (!self)
        co_return false;
    if (m_pendingRelogin.sameAs(pending))
        m_pendingRelogin = {};
    // Only a refusal ends the session; a server out of reach or a session that already changed does not.
    if (outcome == RefreshOutcome::refused && m_generation == g)
        expireSession();
    co_return outcome == RefreshOutcome::renewed;
}

// Tries the refresh token first and then, if a password is in memory, a full sign-in. relogin ends
// the session on refused and keeps it on unreachable, so the choice between the two decides
// whether the user is signed out.
QCoro::Task<RefreshOutcome> AuthState::attemptRelogin()
{
    QPointer self(this);
    std::exception_ptr failure;
    try {
        const RefreshOutcome refreshed = co_await refreshAccessTokenDetailed();
        if (!self)
            co_return RefreshOutcome::refused;
        if (refreshed == RefreshOutcome::renewed) {
            TokenRefreshManager::instance().scheduleFreshToken(m_credentials.tokenExpiresAt);
            co_return RefreshOutcome::renewed;
        }
        // Without a password the outcome of the renewal stands, so an unreachable server keeps the
        // session and a refusal ends it.
        if (!m_password || !m_uid)
            co_return refreshed;
        const LoginResult result = co_await api::login(*m_uid, *m_password, false);
        if (!self)
            co_return RefreshOutcome::refused;
        // Replaces even a refused renewal: if the token was turned down and the sign-in then finds
        // no network, the session stays.
        if (result.error == SignInError::network)
            co_return RefreshOutcome::unreachable;
        if (result.error || !result.credentials.token)
            co_return RefreshOutcome::refused;
        const bool awaited3 = co_await applyLoginResult(result);
        if (!awaited3)
            co_return RefreshOutcome::refused;
        if (self)
            TokenRefreshManager::instance().scheduleFreshToken(m_credentials.tokenExpiresAt);
        co_return RefreshOutcome::renewed;
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("AuthState.relogin failed"), describeFailure(failure));
    co_return RefreshOutcome::refused;
}

// --- End of the session --------------------------------------------------------------------

void AuthState::expireSession()
{
    // Several failing requests can arrive here together; only the first starts a logout.
    if (m_sessionExpired)
        return;
    // Set before logout, whose notification then already shows listeners an expired session.
    m_sessionExpired = true;
    runDetached(logout(), QStringLiteral("AuthState.logout"));
}

void AuthState::clearSessionExpired()
{
    if (!m_sessionExpired)
        return;
    m_sessionExpired = false;
    notifyAll();
}

QCoro::Task<void> AuthState::logout()
{
    // Stops the scheduled renewal first, then raises the generation so that requests already under
    // way drop their answers.
    TokenRefreshManager::instance().stop();
    ++m_generation;
    // The token is copied into the call before the fields below are cleared.
    if (m_credentials.mode == PmAuthMode::jwt && m_credentials.token)
        runDetached(api::logoutCurrentToken(*m_credentials.token), QStringLiteral("logoutCurrentToken"));
    // The sign-in screen offers the same name again; only the session's own keys go.
    if (const QString name = m_savedUsername ? *m_savedUsername
            : m_profile                      ? m_profile->username
                                             : QString();
        !name.isEmpty())
        setPref(prefs::lastSignInName, name);
    clearSessionFields();
    m_credentials = {};
    m_jwtDowngraded = false;
    m_serverNote.reset();
    m_serverNoteNotified = false;
    m_savedUid.reset();
    m_savedUsername.reset();
    m_savedPassword.reset();
    m_restoreStatus = RestoreStatus::idle;
    m_restoreFailure = RestoreFailure::none;
    m_spentRefreshTokens.clear();
    // The user counts as signed out from here on, without waiting for the keychain, which may be
    // slow or fail.
    notifyAll();
    LocalMessageStore::instance().clearScope();
    MultiInstanceGuard::instance().release();

    // A sign-in that lands while the keychain is being cleared owns the keys it writes.
    QPointer self(this);
    // Taken after the increment above, so only a later sign-in or logout makes it differ.
    const qint64 g = m_generation;
    bool removed = true;
    for (const QString &key : SecureCredentials::keys()) {
        const bool gone = co_await SecureCredentials::instance().remove(key);
        // Leaves the preferences alone too, since by now they may carry the new session's uid and
        // name.
        if (!self || m_generation != g)
            co_return;
        removed = removed && gone;
    }
    removePref(prefs::authUid);
    removePref(prefs::authUsername);
    removePref(prefs::authTokenExpiresAt);
    removePref(prefs::authRefreshExpiresAt);
    for (const auto &copy : kClearCopies)
        removePref(copy);
    if (removed) {
        // All keys are gone, so a removal left over from an earlier session is settled as well.
        removePref(prefs::authSecretsPendingRemoval);
        m_keychainMayHoldSecrets = false;
        m_secretRemovalPending = false;
        co_return;
    }
    if (!m_keychainMayHoldSecrets)
        co_return; // nothing of this session ever reached the keychain
    // Signed out all the same; the secrets go at the next start, and the user knows.
    setPref(prefs::authSecretsPendingRemoval, true);
    // The mark just written makes init and the next persistCredentials try the removal again. The
    // flag is set before the signal, so its receivers already find it true.
    m_secretRemovalPending = true;
    appLogger().warning(QStringLiteral("AuthState.logout: the keychain could not remove the session's secrets; "
                                       "their removal is tried again at the next start"));
    emit secretRemovalFailed();
}

// --- Profile, notes, credentials -----------------------------------------------------------

QCoro::Task<void> AuthState::refreshProfile()
{
    if (!m_uid)
        co_return;
    QPointer self(this);
    const qint64 g = m_generation;
    const qint64 uid = *m_uid;
    const QString base = m_sessionBaseUrl;
    // Numbers the calls so that an older answer cannot replace a newer one. If call 2 answers
    // first, the applied number becomes 2, and call 1 is dropped because 1 is less than 2. In the
    // other order both are applied.
    const qint64 ticket = ++m_profileRefreshesStarted;
    try {
        std::optional<UserProfile> p = co_await api::getSelfProfile(base, uid, password(), m_profileRevision);
        if (!self || m_generation != g)
            co_return;
        // The lookup by uid is the second choice when the own profile gives nothing. If both give
        // nothing, the profile already held stays.
        if (!p)
            p = co_await api::getUserByUid(base, uid, m_profileRevision);
        if (!self || m_generation != g || !p || ticket < m_profileRefreshApplied)
            co_return;
        m_profileRefreshApplied = ticket;
        m_profile = p;
        emit changed();
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("AuthState.refreshProfile failed"), QString::fromUtf8(e.what()));
    }
}

bool AuthState::isAdmin() const { return m_profile && m_profile->isAdminRole(); }

// Like isAdmin, this is false while no profile is loaded, so false may also mean that the answer
// is not known yet.
bool AuthState::isBanned() const { return m_profile && m_profile->stat == QLatin1String("banned"); }

// Distinguishes three cases: the password itself when it is in memory, an empty text when a token
// stands in for it, and none when there is neither.
std::optional<QString> AuthState::password() const
{
    if (m_password)
        return m_password;
    if (m_credentials.mode == PmAuthMode::jwt && m_credentials.token)
        return QString();
    return std::nullopt;
}

void AuthState::setServerNote(const QString &text)
{
    m_serverNote = text;
    // The text is replaced on every call, but listeners are notified only for the first note of a
    // session. logout resets the flag.
    if (!m_serverNoteNotified) {
        m_serverNoteNotified = true;
        notifyAll();
    }
}

} // namespace pm
