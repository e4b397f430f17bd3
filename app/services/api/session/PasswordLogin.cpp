// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordLogin.h"

#include "AuthState.h"
#include "RsaKeyTrustService.h"
#include "SessionSettings.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/info/SignInCalls.h"

#include <QUrl>

#include <stdexcept>

namespace pm {

namespace api {

// Signs a user in by name and password, as a chain in which each step must succeed before the next
// one runs. lookUpUsername turns the name into a profile and sorts failures into outcomes instead
// of throwing; passwordLogin takes the uid from that profile, has the server key checked and if
// need be confirmed, and only then lets the password go to api::login. The session is committed
// last, so an earlier exit leaves nothing to roll back here.
QCoro::Task<UsernameLookup> lookUpUsername(QString base, QString username)
{
    using Outcome = UsernameLookup::Outcome;
    UsernameLookup lookup;
    std::exception_ptr failure;
    try {
        auto &client = PmApiClient::instance();
        // One path component: blanks, slashes and the rest stay inside it.
        const QString url = base + QStringLiteral("/auth/username/")
            + QString::fromLatin1(QUrl::toPercentEncoding(username));
        const HttpResponse response = co_await client.get(url);
        // Tested ahead of the general status check, which would turn an unknown name into a server
        // error.
        if (response.status == 404) {
            lookup.outcome = Outcome::notFound;
            co_return lookup;
        }
        // This and the throws below end in the catch-all handler as serverError, so a 503 and an
        // unreadable body look the same to the caller and differ only in the log.
        if (response.status != 200)
            throw std::runtime_error("status " + std::to_string(response.status));
        QString why;
        const auto value = json::parse(QByteArrayView(response.body), &why);
        if (!value)
            throw std::runtime_error("reply is not JSON: " + why.toStdString());
        if (!value->is_object())
            throw std::runtime_error("reply is not a JSON object");
        // An empty object is the other way the server says that the name is unknown; it must not
        // get as far as fromJson, where it would be judged as a profile.
        if (value->empty()) {
            lookup.outcome = Outcome::notFound;
            co_return lookup;
        }
        auto profile = UserProfile::fromJson(*value);
        if (!profile)
            throw std::runtime_error("profile cannot be read");
        // Replaces whatever avatar the reply named with the address derived from base and uid.
        profile->avatar = avatarAddress(base, profile->uid);
        lookup.outcome = Outcome::found;
        // Filled only together with Outcome::found; passwordLogin relies on this when it
        // dereferences the profile.
        lookup.profile = std::move(profile);
        co_return lookup;
    } catch (const NetworkFailure &) {
        // Kept apart from other exceptions because passwordLogin reports this as network and the
        // rest as server.
        lookup.outcome = Outcome::unreachable;
        failure = std::current_exception();
    } catch (...) {
        lookup.outcome = Outcome::serverError;
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("getUserByUsername %1 failed").arg(username), describeFailure(failure));
    co_return lookup;
}

QCoro::Task<std::optional<UserProfile>> getUserByUsername(QString baseUrl, QString username)
{
    UsernameLookup lookup = co_await lookUpUsername(std::move(baseUrl), std::move(username));
    // co_return does not move a member of a local by itself; without std::move the profile would
    // be copied.
    co_return std::move(lookup.profile);
}

} // namespace api

QCoro::Task<std::optional<SignInError>> passwordLogin(QString baseUrl, QString username, QString password,
                                                      FirstKeyConfirm confirmFirstKey)
{
    using Outcome = api::UsernameLookup::Outcome;
    std::exception_ptr failure;
    try {
        const api::UsernameLookup lookup = co_await api::lookUpUsername(baseUrl, username);
        switch (lookup.outcome) {
        case Outcome::found: break;
        case Outcome::notFound: co_return SignInError::userNotFound;
        case Outcome::unreachable: co_return SignInError::network;
        case Outcome::serverError: co_return SignInError::server;
        }
        const UserProfile &profile = *lookup.profile;
        // The uid arrives as text: "123" gives 123, while "12a" or an empty text clears isNumber
        // and ends the sign-in before any key or password is involved.
        bool isNumber = false;
        const qint64 uid = profile.uid.toLongLong(&isNumber, 10);
        if (!isNumber)
            co_return SignInError::server;

        // The password is sealed only with a key that went through the trust check.
        auto &trust = RsaKeyTrustService::instance();
        const SealingKey sealing = co_await trust.ensureCheckedSealingKey(baseUrl);
        if (sealing == SealingKey::rejected) {
            appLogger().warning(QStringLiteral("AuthState.login: the server key is refused"));
            co_return SignInError::serverKeyRejected;
        }
        // Anything but ready stops here too. A refused key is a verdict on the key, whereas this
        // means that no verdict was reached, hence the network error.
        if (sealing != SealingKey::ready) {
            appLogger().warning(QStringLiteral("AuthState.login: the server key could not be checked"));
            co_return SignInError::network;
        }
        // A key first met right now is put to the user before it seals the password.
        if (confirmFirstKey) {
            // Without a confirmFirstKey callback this block is skipped and the pending key is not
            // taken from the trust service.
            std::optional<RsaKeyCheckResult> first = trust.takePendingFirstKey();
            if (first && first->wantsFirstConnectPrompt()) {
                // The sign-in stays suspended until the user answers; a no returns before
                // api::login has seen the password.
                const bool keep = co_await confirmFirstKey(*first);
                if (!keep)
                    co_return SignInError::keyDeclined;
            }
        }

        const bool forceLegacy = session_settings::get(settings::legacyAuthMode);
        const LoginResult result = co_await api::login(uid, password, forceLegacy);
        // Passed on unchanged, unlike in loginWithExternalSession, which folds some errors into
        // network.
        if (result.error)
            co_return result.error;

        const std::optional<SignInError> committed = co_await AuthState::instance().commitSignIn(
            baseUrl, result, profile, uid, password);
        // An empty optional never equals an enum value, so a successful commit skips this. The
        // branch only logs; the result is returned either way.
        if (committed == SignInError::duplicateSession) {
            appLogger().info(QStringLiteral("AuthState.login: (server, uid=") + QString::number(uid)
                             + QStringLiteral(") already held by another instance; rejecting."));
        }
        co_return committed;
    } catch (...) {
        failure = std::current_exception();
    }
    // lookUpUsername handles its own exceptions, so what arrives here comes mostly from the key
    // check, the callback, the login or the commit.
    appLogger().error(QStringLiteral("AuthState.login failed"), describeFailure(failure));
    co_return SignInError::network;
}

} // namespace pm
