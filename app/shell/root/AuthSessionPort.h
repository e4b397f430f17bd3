// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RootPorts.h"

#include <QPointer>
#include <QQuickItem>

namespace pm::root {

/// The root view's view of AuthState and of the server key check before a restore.
class AuthSessionPort final : public SessionPort {
    Q_OBJECT
public:
    explicit AuthSessionPort(QObject *parent = nullptr);

    /// Where the key prompts open (the root view's item).
    void setDialogContext(QQuickItem *context) { m_context = context; }

    bool signedIn() const override;
    std::optional<SessionContext> sessionContext() const override;
    router::SessionFacts routeFacts() const override;
    bool hasSavedUser() const override;
    RestoreStatus restoreStatus() const override;
    RestoreFailure restoreFailure() const override;
    bool sessionExpired() const override;
    void clearSessionExpired() override;
    void dismissRestoreFailure() override;
    QString serverNote() const override;
    QCoro::Task<bool> restoreSavedSession() override;
    QCoro::Task<bool> verifyBeforeRestore() override;
    QCoro::Task<void> logout() override;

    /// What the user is told when a sign-out left the saved secrets in the keychain.
    [[nodiscard]] static QString secretsLeftBehindText();

private:
    void tellSecretsLeftBehind();
    QPointer<QQuickItem> m_context;
};

} // namespace pm::root
