// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionRestore.h"

#include "AuthState.h"
#include "MultiInstanceGuard.h"
#include "RsaKeyTrustService.h"
#include "SessionSettings.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/AccountLookups.h"
#include "services/store/LocalMessageStore.h"

#include <QPointer>

namespace pm {

namespace {

// The restore must tell a server that said no from one that never answered (offline,
// time-out): only the first may cost the user the session.
struct ProfileAnswer {
    // Empty with reached still true means the server answered but gave no usable profile, which
    // run() treats as a refusal and not as being offline.
    std::optional<UserProfile> profile;
    bool reached = true;
};

// Turns failures into values so that run() can branch on them. The parameters are taken by value
// because the coroutine frame must own them across the wait.
QCoro::Task<ProfileAnswer> lookUpProfile(QString base, qint64 uid, qint64 avatarVersion)
{
    ProfileAnswer answer;
    std::exception_ptr failure;
    try {
        const HttpResponse response = co_await PmApiClient::instance().get(base + QStringLiteral("/auth/uid/")
                                                                           + QString::number(uid));
        // Any other status leaves the profile empty but reached true: a 404 ends the restore as
        // rejected or tokenExpired, not as unreachable.
        if (response.status == 200)
            answer.profile = api::readUidReply(response.body, base, uid, avatarVersion);
    } catch (const NetworkFailure &) {
        answer.reached = false;
        failure = std::current_exception();
    } catch (const std::exception &) {
        // An error other than a network failure, such as one thrown while reading the reply, still
        // counts as reached.
        failure = std::current_exception();
    }
    if (failure)
        appLogger().error(QStringLiteral("getUserByUid %1 failed").arg(uid), describeFailure(failure));
    co_return answer;
}

} // namespace

bool SessionRestore::claimAccount(const QString &baseUrl, qint64 uid, const QString &username)
{
    // The claim comes before any change: when it is refused, neither the store's scope nor the
    // session's base URL has been touched.
    if (!MultiInstanceGuard::instance().acquire(PmApiClient::authorityOf(baseUrl), uid, username)) {
        appLogger().info(QStringLiteral("AuthState.restoreSavedSession: (server, uid=") + QString::number(uid)
                         + QStringLiteral(") already held by another instance."));
        return false;
    }
    LocalMessageStore::instance().setScope(baseUrl, uid);
    m_auth.m_sessionBaseUrl = baseUrl;
    return true;
}

QCoro::Task<RestoreOutcome> SessionRestore::run()
{
    AuthState &a = m_auth;
    if (!a.m_savedUid)
        co_return RestoreOutcome::noSavedSession;
    // AuthState may be destroyed while this coroutine is suspended, which would leave the
    // reference a dangling; self turns null in that case.
    QPointer self(&a);
    // The generation at the start is compared after the waits that follow; a different value means
    // that the state belongs to someone else.
    const qint64 g = a.m_generation;
    const qint64 savedUid = *a.m_savedUid;

    // A sign-in or logout while this restore waited owns the state now.
    auto stale = [&] {
        // self is tested first, since reading m_generation through a is only valid while the
        // object lives.
        if (self && a.m_generation == g)
            return false;
        appLogger().info(QStringLiteral("AuthState.restoreSavedSession: session changed during restore, dropped."));
        return true;
    };

    // Secure storage is read again only when memory holds neither secret; one of the two is enough
    // to go on.
    if (!a.m_savedPassword && !a.m_credentials.token) {
        co_await a.reloadSecureCredentials();
        if (stale())
            co_return RestoreOutcome::superseded;
        if (!a.m_savedPassword && !a.m_credentials.token) {
            appLogger().warning(QStringLiteral("AuthState.restoreSavedSession: no readable credentials for uid=")
                                + QString::number(savedUid));
            co_return RestoreOutcome::noCredentials;
        }
    }

    std::exception_ptr failure;
    try {
        // One server for the whole restore: the one selected when it began.
        const QString base = co_await PmApiClient::instance().baseUrl();
        if (stale())
            co_return RestoreOutcome::superseded;
        // No credential leaves before the key that seals it has been checked.
        const SealingKey sealing = co_await RsaKeyTrustService::instance().ensureCheckedSealingKey(base);
        if (sealing != SealingKey::ready) {
            // A restore that was overtaken reports superseded, even if the key check failed as
            // well.
            if (stale())
                co_return RestoreOutcome::superseded;
            if (sealing == SealingKey::rejected) {
                appLogger().warning(QStringLiteral(
                    "AuthState.restoreSavedSession: the server key is refused (no RSA key of at least 2048 bits)."));
                co_return RestoreOutcome::serverKeyRejected;
            }
            appLogger().warning(QStringLiteral("AuthState.restoreSavedSession: the server key could not be checked."));
            co_return RestoreOutcome::unreachable;
        }
        if (stale())
            co_return RestoreOutcome::superseded;

        const bool legacyForced = session_settings::get(settings::legacyAuthMode);
        const ProfileAnswer looked = co_await lookUpProfile(base, savedUid, a.m_profileRevision);
        if (stale())
            co_return RestoreOutcome::superseded;
        if (!looked.reached) {
            appLogger().warning(
                QStringLiteral("AuthState.restoreSavedSession: network failure while loading the profile."));
            co_return RestoreOutcome::unreachable;
        }
        const std::optional<UserProfile> &profile = looked.profile;

        // The password path serves two cases: no token is held, or the setting forces the legacy
        // mode. With the setting on, a saved token is passed over, and without a saved password
        // the restore ends here.
        if (!a.m_credentials.token || legacyForced) {
            if (!a.m_savedPassword)
                co_return RestoreOutcome::noPassword;
            const LoginResult result = co_await api::login(savedUid, *a.m_savedPassword, true);
            if (stale())
                co_return RestoreOutcome::superseded;
            if (result.error == SignInError::network) {
                appLogger().warning(QStringLiteral("AuthState.restoreSavedSession: network failure during sign-in."));
                co_return RestoreOutcome::unreachable;
            }
            // An accepted password is not enough: without a profile there is no username to claim
            // the account with, so this also ends as rejected.
            if (result.error || !profile) {
                appLogger().warning(
                    QStringLiteral("AuthState.restoreSavedSession: saved session was rejected by the server."));
                co_return RestoreOutcome::rejected;
            }
            // There is no suspension between the stale check above and the last assignment below,
            // so no other coroutine on this thread sees a half-built session.
            if (!claimAccount(base, savedUid, profile->username))
                co_return RestoreOutcome::duplicateSession;
            a.m_uid = savedUid;
            a.m_password = a.m_savedPassword;
            // Replaces the whole value, so tokens and expiries left from an earlier JWT session go
            // too.
            a.m_credentials = SessionCredentials::legacy();
            a.m_profile = profile;
            // A name that was already saved wins over the one in the profile.
            if (!a.m_savedUsername)
                a.m_savedUsername = profile->username;
            a.m_restoreStatus = AuthState::RestoreStatus::succeeded;
            a.m_restoreFailure = AuthState::RestoreFailure::none;
            co_await a.persistCredentials(a.m_savedPassword, savedUid, a.m_savedUsername.value_or(QString()));
            // The session was already set up before this wait, so the outcome stays restored; only
            // the calls on a are skipped when the object is gone.
            if (!self)
                co_return RestoreOutcome::restored;
            a.notifyAll();
            runDetached(a.refreshProfile(), QStringLiteral("AuthState.refreshProfile"));
            co_return RestoreOutcome::restored;
        }

        // Set before the token is used, because SessionCredentials::requestToken() yields none in
        // the legacy mode.
        a.m_credentials.mode = PmAuthMode::jwt;
        // Three answers: empty means that the server could not be asked, false that it refused the
        // token, true that the token holds.
        const std::optional<bool> valid = co_await api::validateToken();
        if (stale())
            co_return RestoreOutcome::superseded;
        if (!valid) {
            appLogger().warning(
                QStringLiteral("AuthState.restoreSavedSession: network failure during JWT validation."));
            co_return RestoreOutcome::unreachable;
        }
        bool ok = *valid;
        // Renewal is tried only after a refusal and with a non-empty refresh token. Otherwise ok
        // stays false and the restore ends as tokenExpired.
        const bool refreshedHere = !ok && a.m_credentials.refreshToken && !a.m_credentials.refreshToken->isEmpty();
        if (refreshedHere) {
            if (!a.m_savedUsername && profile)
                a.m_savedUsername = profile->username;
            const RefreshOutcome outcome = co_await a.refreshAccessTokenDetailed(savedUid);
            if (stale())
                co_return RestoreOutcome::superseded;
            if (outcome == RefreshOutcome::unreachable) {
                appLogger().warning(
                    QStringLiteral("AuthState.restoreSavedSession: network failure during token refresh."));
                co_return RestoreOutcome::unreachable;
            }
            // An outcome other than renewed or unreachable leaves ok false, so the saved token
            // counts as refused.
            ok = outcome == RefreshOutcome::renewed;
        }
        // Both are needed: a valid token with no profile falls through to tokenExpired.
        if (ok && profile) {
            if (!claimAccount(base, savedUid, profile->username))
                co_return RestoreOutcome::duplicateSession;
            a.m_uid = savedUid;
            // A token session keeps no password in m_password; m_savedPassword is left as it was.
            a.m_password.reset();
            a.m_profile = profile;
            a.m_credentials.mode = PmAuthMode::jwt;
            if (!a.m_savedUsername)
                a.m_savedUsername = profile->username;
            a.m_restoreStatus = AuthState::RestoreStatus::succeeded;
            a.m_restoreFailure = AuthState::RestoreFailure::none;
            // The expiry is read after a possible renewal, so it is that of the token now held. A
            // token obtained just now is scheduled through a separate call from one that was saved
            // earlier.
            if (refreshedHere)
                TokenRefreshManager::instance().scheduleFreshToken(a.m_credentials.tokenExpiresAt);
            else
                TokenRefreshManager::instance().schedule(a.m_credentials.tokenExpiresAt);
            a.notifyAll();
            runDetached(a.refreshProfile(), QStringLiteral("AuthState.refreshProfile"));
            co_return RestoreOutcome::restored;
        }
        appLogger().warning(QStringLiteral("AuthState.restoreSavedSession: saved JWT was rejected by the server."));
        co_return RestoreOutcome::tokenExpired;
    } catch (...) {
        // Catches whatever the steps above threw, so run() ends with an outcome instead of passing
        // the exception to its caller.
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("AuthState.restoreSavedSession failed"), describeFailure(failure));
    if (stale())
        co_return RestoreOutcome::superseded;
    // An unexpected error is no refusal by the server, so it is reported like a failed connection
    // and not as rejected.
    co_return RestoreOutcome::unreachable;
}

} // namespace pm
