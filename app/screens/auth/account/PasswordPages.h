// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

namespace password_pages {
// Gives QML the state behind the two password pages, together with the text and check helpers they
// share. QML writes the input fields through MEMBER properties, calls an invokable and reads the
// results back when changed fires. The invokables do the checks and start the matching run
// coroutine, which performs the request. Labels have a signal of their own, textsChanged, and are
// read afresh from password_pages::texts().
[[nodiscard]] QString text(const QString &key);
[[nodiscard]] QVariantMap texts();
/// The form's checks: each field's message key, or "" when it passes. Passwords are taken as typed.
[[nodiscard]] QVariantMap resetProblems(const QString &email, const QString &password, const QString &confirm);
// Has the same form as resetProblems, under the names "current", "password" and "confirm".
[[nodiscard]] QVariantMap changeProblems(const QString &current, const QString &password, const QString &confirm);
} // namespace password_pages

/// "/forgot-password": a code mailed to the registered address, then the new password with it.
class ForgotPasswordState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY changed)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY changed)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY changed)
    Q_PROPERTY(QString confirm MEMBER m_confirm NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    /// The field messages of the last "Reset Password": email, password, confirm.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    // In seconds; it holds true in real time because the constructor sets m_timer to 1000 ms.
    static constexpr int kResendSeconds = 60;

    explicit ForgotPasswordState(QObject *parent = nullptr);

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool codeSent() const { return m_codeSent; }
    [[nodiscard]] int countdown() const { return m_countdown; }
    [[nodiscard]] QString sendLabel() const;
    [[nodiscard]] bool canSend() const { return !m_busy && m_countdown < 1; }
    // Empty until the first reset() that gets past the busy test; after that it has an entry for
    // each checked field, blank where the field passed.
    [[nodiscard]] QVariantMap errors() const { return m_errors; }
    [[nodiscard]] QVariantMap texts() const { return password_pages::texts(); }
    // Asks the timer itself and not m_countdown, so it tells whether ticks are still to come.
    [[nodiscard]] bool countdownRunning() const { return m_timer.isActive(); }

    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void back();
    // Can be awaited to learn when the request is done. Calling it directly bypasses the canSend()
    // test in sendCode().
    QCoro::Task<void> runSendCode();
    // Checks the verification code alone; the email and password checks are made in reset(), so a
    // direct caller must have made them.
    QCoro::Task<void> runReset();

signals:
    void changed();
    void textsChanged();

private:
    void tickCountdown();

    // Not owned. It turns null when the router is destroyed, so it is tested before each
    // navigation.
    QPointer<router::AppRouter> m_router;
    QString m_email, m_code, m_password, m_confirm;
    // Shared by sending the code and resetting the password, so neither can start from its button
    // while the other runs.
    bool m_busy = false;
    bool m_codeSent = false;
    // Seconds left before another send, from kResendSeconds down to 0.
    int m_countdown = 0;
    Timer m_timer;
    QVariantMap m_errors;
};

/// "/change-password": the current password, then the new one twice.
class ChangePasswordState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString current MEMBER m_current NOTIFY changed)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY changed)
    Q_PROPERTY(QString confirm MEMBER m_confirm NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    /// The field messages of the last submit: current, password, confirm.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ChangePasswordState(QObject *parent = nullptr);

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QVariantMap errors() const { return m_errors; }
    [[nodiscard]] QVariantMap texts() const { return password_pages::texts(); }

    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();
    // Tests for a signed-in account but not the fields; submit() does that first.
    QCoro::Task<void> runSubmit();

signals:
    void changed();
    void textsChanged();

private:
    QPointer<router::AppRouter> m_router;
    QString m_current, m_password, m_confirm;
    // Set only while the change request is under way; submit() returns at once meanwhile.
    bool m_busy = false;
    QVariantMap m_errors;
};

} // namespace pm
