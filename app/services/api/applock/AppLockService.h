// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

class QQmlEngine;
class QJSEngine;

namespace pm {

/// Refusal of an app-lock operation; code is one of "biometricNotEnabled", "biometricUnavailable",
/// "biometricCancelled", "incorrectPassword", "passwordRequired", and "retryLater" for a password
/// unlock tried while the wait after repeated wrong passwords runs.
class AppLockException : public std::runtime_error {
public:
    explicit AppLockException(QString code) : std::runtime_error(code.toStdString()), m_code(std::move(code)) {}
    [[nodiscard]] const QString &code() const { return m_code; }

private:
    QString m_code;
};

/// The local master password that locks the running client. Only a salted PBKDF2 verifier is kept.
class AppLockService : public QObject, public Service<AppLockService> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY changed)
    Q_PROPERTY(bool biometricEnabled READ biometricEnabled NOTIFY changed)
    Q_PROPERTY(int failedAttempts READ failedAttempts NOTIFY changed)
    friend class Service<AppLockService>;

public:
    static constexpr int kIterations = 120000;
    static constexpr int kSaltBytes = 16;
    static constexpr int kKeyBytes = 32;
    /// Wrong passwords in a row before the first wait; each further one doubles it, up to the cap.
    static constexpr int kFreeAttempts = 3;
    static constexpr qint64 kFirstDelayMs = 1000;
    static constexpr qint64 kMaxDelayMs = 5 * 60 * 1000;

    static AppLockService *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool locked() const { return m_locked; }
    [[nodiscard]] bool hasPassword() const { return m_hash.has_value(); }
    [[nodiscard]] bool biometricEnabled() const { return m_biometricEnabled; }
    [[nodiscard]] int failedAttempts() const { return m_failedAttempts; }
    /// How long a password unlock must still wait; 0 when it may run now.
    [[nodiscard]] qint64 remainingWaitMs() const;
    /// The wait that follows the given number of wrong passwords in a row.
    [[nodiscard]] static qint64 delayAfterFailures(int failures);

    /// Reads the verifier; a client with a master password starts locked.
    void load();
    Q_INVOKABLE void lockNow();
    /// Throws AppLockException("retryLater") while the wait after wrong passwords runs.
    QCoro::Task<bool> unlockWithPassword(QString password);
    QCoro::Task<bool> verifyPassword(QString password);
    QCoro::Task<void> setPassword(QString password);
    /// Throws AppLockException("incorrectPassword") when the old password is wrong.
    QCoro::Task<void> changePassword(QString oldPassword, QString newPassword);
    QCoro::Task<void> removePassword(QString password);

    [[nodiscard]] bool canUseBiometrics() const;
    QCoro::Task<bool> authenticateBiometric(QString reason);
    QCoro::Task<void> enableBiometrics();
    void disableBiometrics();
    QCoro::Task<bool> unlockWithBiometrics();

    /// PBKDF2-HMAC-SHA-256 on a worker thread.
    static QCoro::Task<QByteArray> derive(QString password, QByteArray salt, int iterations = kIterations);
    /// Equal-length buffers compared without an early exit.
    [[nodiscard]] static bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

signals:
    void changed();

private:
    AppLockService() = default;
    void recordFailure();
    void clearFailures();
    std::optional<QString> m_salt;
    std::optional<QString> m_hash;
    bool m_biometricEnabled = false;
    bool m_locked = false;
    int m_failedAttempts = 0;
    qint64 m_retryAtMs = 0; // wall-clock time from which the next password unlock may run
};

} // namespace pm
