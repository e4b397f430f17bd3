// SPDX-License-Identifier: GPL-3.0-or-later
#include "AuthSessionPort.h"
#include "core/Detached.h"

#include "services/api/session/AuthState.h"
#include "services/api/session/RsaKeyTrustService.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

namespace pm::root {

// Adapts the AuthState singleton to the SessionPort interface the root view works with. Signals
// are passed on, enums are translated, and queries read AuthState at the moment of the call, so
// the port keeps no copy of the session. For a restore, verifyBeforeRestore() is awaited first and
// restoreSavedSession() follows only if it returns true. When the key check leaves a first key to
// confirm, a handler is armed that asks the user once sign-in has happened, and a refusal signs
// out again.
AuthSessionPort::AuthSessionPort(QObject *parent) : SessionPort(parent)
{
    auto &auth = AuthState::instance();
    connect(&auth.listenable(), &AuthStateListenable::changed, this, &SessionPort::sessionChanged);
    connect(&auth, &AuthState::changed, this, &SessionPort::changed);
    // The signal covers failures from now on. One that happened before this connection reached
    // nobody here, so the pending flag is read too, and the queued call shows the message only
    // after construction is over.
    connect(&auth, &AuthState::secretRemovalFailed, this, &AuthSessionPort::tellSecretsLeftBehind);
    // A removal that failed again at this start.
    if (auth.secretRemovalPending())
        QMetaObject::invokeMethod(this, &AuthSessionPort::tellSecretsLeftBehind, Qt::QueuedConnection);
}

QString AuthSessionPort::secretsLeftBehindText()
{
    static const LocalizedText rows[] = {
        {"secretsLeftBehind",
         "Signed out, but the keychain could not remove the saved sign-in. It will be removed at the next start.",
         "已退出登录，但钥匙串未能移除已保存的登录信息，将在下次启动时移除。",
         "已登出，然鑰匙串未能除所存之登入資訊，將於下次啟動時除之。"},
    };
    return lookupText(rows, QStringLiteral("secretsLeftBehind"));
}

void AuthSessionPort::tellSecretsLeftBehind()
{
    SnackbarService::instance().show(secretsLeftBehindText(), SnackbarService::Error);
}

bool AuthSessionPort::signedIn() const { return AuthState::instance().signedIn(); }

std::optional<SessionContext> AuthSessionPort::sessionContext() const { return AuthState::instance().sessionContext(); }

router::SessionFacts AuthSessionPort::routeFacts() const
{
    const auto &a = AuthState::instance();
    router::SessionFacts f;
    f.hasProfile = a.profile().has_value();
    f.hasUid = a.uid().has_value();
    f.hasSavedUid = a.savedUid().has_value();
    // An empty password or token counts as missing, although the optional holds a value.
    f.hasSavedPassword = a.savedPassword().has_value() && !a.savedPassword()->isEmpty();
    f.hasToken = a.token().has_value() && !a.token()->isEmpty();
    f.role = a.profile() ? a.profile()->stat : QString();
    return f;
}

bool AuthSessionPort::hasSavedUser() const { return AuthState::instance().savedUid().has_value(); }

SessionPort::RestoreStatus AuthSessionPort::restoreStatus() const
{
    switch (AuthState::instance().restoreStatus()) {
    case AuthState::RestoreStatus::restoring: return RestoreStatus::Restoring;
    case AuthState::RestoreStatus::succeeded: return RestoreStatus::Succeeded;
    case AuthState::RestoreStatus::failed: return RestoreStatus::Failed;
    // Idle shares the return after the switch. Without a default branch, the compiler can warn
    // when a new enumerator is left unmapped.
    case AuthState::RestoreStatus::idle: break;
    }
    return RestoreStatus::Idle;
}

SessionPort::RestoreFailure AuthSessionPort::restoreFailure() const
{
    switch (AuthState::instance().restoreFailure()) {
    case AuthState::RestoreFailure::credentials: return RestoreFailure::Credentials;
    case AuthState::RestoreFailure::duplicateSession: return RestoreFailure::DuplicateSession;
    case AuthState::RestoreFailure::network: return RestoreFailure::Network;
    case AuthState::RestoreFailure::tokenExpired: return RestoreFailure::TokenExpired;
    case AuthState::RestoreFailure::none: break;
    }
    return RestoreFailure::None;
}

bool AuthSessionPort::sessionExpired() const { return AuthState::instance().sessionExpired(); }
void AuthSessionPort::clearSessionExpired() { AuthState::instance().clearSessionExpired(); }
void AuthSessionPort::dismissRestoreFailure() { AuthState::instance().dismissRestoreFailure(); }
// No note becomes an empty string, which ClientAppState::onAuthNote() takes as the sign that the
// next note may be shown.
QString AuthSessionPort::serverNote() const { return AuthState::instance().serverNote().value_or(QString()); }

QCoro::Task<bool> AuthSessionPort::restoreSavedSession()
{
    const RestoreOutcome outcome = co_await AuthState::instance().restoreSavedSession();
    // Every outcome but a restored session becomes false; the cause is available through
    // restoreFailure().
    co_return outcome == RestoreOutcome::restored;
}

QCoro::Task<bool> AuthSessionPort::verifyBeforeRestore()
{
    QPointer<AuthSessionPort> self(this);
    const RestoreKeyVerdict verdict = co_await RsaKeyTrustService::instance().verifyBeforeRestore(m_context);
    if (!verdict.proceed)
        co_return false;
    if (verdict.pendingFirstKey) {
        // The first-connection prompt follows a restore that succeeded.
        const RsaKeyCheckResult pending = *verdict.pendingFirstKey;
        // The handler outlives this coroutine and its verdict, so it gets its own copies. The
        // QPointer turns null if the item is destroyed before the prompt opens.
        QPointer<QQuickItem> context = m_context;
        QObject::connect(
            &AuthState::instance().listenable(), &AuthStateListenable::changed, this,
            [self, pending, context]() {
                // The connection stays in place, so later changes arrive here as well. Those
                // without a sign-in are passed over, and the property, kept on the port and shared
                // by all handlers armed on it, stops a second prompt.
                if (!self || !AuthState::instance().signedIn() || self->property("pmFirstKeyAsked").toBool())
                    return;
                // Set before the prompt starts, because further changes can arrive while it is
                // waiting for the user.
                self->setProperty("pmFirstKeyAsked", true);
                // The result and the item are passed as parameters, not captured: parameters are
                // copied into the coroutine frame, while the lambda object is gone once the
                // coroutine first suspends.
                runDetached(
                    [](RsaKeyCheckResult result, QPointer<QQuickItem> ctx) -> QCoro::Task<void> {
                        const bool keep = co_await RsaKeyTrustService::instance().promptFirstConnect(ctx, result);
                        if (!keep)
                            co_await AuthState::instance().logout();
                    }(pending, context),
                    QStringLiteral("RsaKeyTrustService.promptFirstConnect"));
            },
            Qt::QueuedConnection);
    }
    co_return true;
}

QCoro::Task<void> AuthSessionPort::logout() { co_await AuthState::instance().logout(); }

} // namespace pm::root
