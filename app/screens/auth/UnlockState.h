// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace pm {

/// State of the unlock screen: one unlock attempt at a time, its error as text.
class UnlockState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool biometricEnabled READ biometricEnabled NOTIFY changed)
    /// Whole seconds, rounded up, before a password unlock may run again; 0 when it may now.
    Q_PROPERTY(int waitSeconds READ waitSeconds NOTIFY changed)
    Q_PROPERTY(QString waitText READ waitText NOTIFY changed)
    /// The screen's labels by key in the window's language.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    explicit UnlockState(QObject *parent = nullptr);

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] bool biometricEnabled() const;
    [[nodiscard]] int waitSeconds() const { return m_waitSeconds; }
    /// "Too many attempts, try again in …" in the active language; empty without a wait.
    [[nodiscard]] QString waitText() const;

    /// "title", "subtitle", "fieldLabel", "biometricTooltip", "button" and the error texts.
    [[nodiscard]] QString text(const QString &key) const;
    [[nodiscard]] QVariantMap texts() const;
    Q_INVOKABLE void clearError();
    Q_INVOKABLE void unlockWithPassword(const QString &password);
    Q_INVOKABLE void unlockWithBiometrics();

    QCoro::Task<void> runPasswordUnlock(QString password);
    QCoro::Task<void> runBiometricUnlock();

signals:
    void changed();

private:
    void setError(const QString &key);
    /// Follows the service's wait, ticking each second while one runs.
    void refreshWait();
    int m_waitSeconds = 0;
    Timer m_tick;
    bool m_busy = false;
    QString m_errorText;
};

} // namespace pm
