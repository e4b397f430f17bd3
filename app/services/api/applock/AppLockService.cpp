// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLockService.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/PrefsKeys.h"

#include <QJSEngine>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

namespace pm {

namespace {
// Guards the client with a master password: it derives a key from the typed text, compares it with
// the stored one and slows down repeated wrong tries. load copies the stored salt, hash, biometric
// flag and failure count into members, so it has to run before the other calls can know about a
// saved password. Later operations work on those members and write changes back to the preferences
// channel, skipping the write when there is no channel. Unlocking goes through verifyPassword and
// derive, then either clears or extends the failure record. Changes that the QML properties show
// are announced with changed.
platform::PreferencesChannel *preferences()
{
    return platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

// One worker thread means that derivations run one after another and leave the global thread pool
// free. The pool is created on first use and never deleted, so no static destructor has to wait
// for a running derivation at exit.
QThreadPool &derivationPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool();
        p->setObjectName(QStringLiteral("Pellmar password derivation"));
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// Without a channel the value reads as absent, so callers apply the same default as for a key that
// was never saved.
template <typename T>
std::optional<T> readPref(platform::PreferencesChannel *p, const prefs::Pref<T> &pref)
{
    return p ? prefs::get(*p, pref) : std::nullopt;
}

// An absent or negative stored number becomes 0, which the callers take as no failures or no wait.
qint64 positivePref(platform::PreferencesChannel *p, const prefs::Pref<qint64> &pref)
{
    return std::max<qint64>(readPref(p, pref).value_or(0), 0);
}
} // namespace

AppLockService *AppLockService::create(QQmlEngine *, QJSEngine *)
{
    auto *self = &instance();
    // The QML engine may delete a singleton it owns; C++ ownership keeps the instance alive for
    // the C++ callers that share it.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    return self;
}

// The count is cut to 1000 while still 64 bits wide, so the cast to int can't overflow on a huge
// stored number.
void AppLockService::load()
{
    auto *p = preferences();
    m_salt = readPref(p, prefs::lockSalt);
    m_hash = readPref(p, prefs::lockHash);
    m_biometricEnabled = readPref(p, prefs::lockBiometricEnabled).value_or(false);
    m_locked = m_hash.has_value();
    // A restart does not start the count again.
    m_failedAttempts = static_cast<int>(std::min<qint64>(positivePref(p, prefs::lockFailedAttempts), 1000));
    m_retryAtMs = positivePref(p, prefs::lockRetryAt);
    emit changed();
}

// Up to two failures cost nothing. The third gives 1000 ms, the fourth 2000 ms and the eleventh
// 256000 ms; the twelfth would give 512000 ms and is cut to the cap of 300000 ms. The check for 20
// doublings keeps the shift small enough for qint64 at high counts.
qint64 AppLockService::delayAfterFailures(int failures)
{
    if (failures < kFreeAttempts)
        return 0;
    const int doublings = failures - kFreeAttempts;
    if (doublings >= 20)
        return kMaxDelayMs;
    return std::min(kFirstDelayMs << doublings, kMaxDelayMs);
}

qint64 AppLockService::remainingWaitMs() const
{
    if (m_retryAtMs <= 0)
        return 0;
    // A clock set back never stretches the wait past the cap.
    return std::clamp<qint64>(m_retryAtMs - nowMs(), 0, kMaxDelayMs);
}

void AppLockService::recordFailure()
{
    // The same limit of 1000 applies as in load; the delay has long reached its cap by then.
    m_failedAttempts = std::min(m_failedAttempts + 1, 1000);
    const qint64 delay = delayAfterFailures(m_failedAttempts);
    // Zero stands for no wait, which is what remainingWaitMs tests first. The wall-clock time is
    // stored rather than a duration, so the wait goes on across a restart.
    m_retryAtMs = delay > 0 ? nowMs() + delay : 0;
    if (auto *p = preferences()) {
        prefs::set(*p, prefs::lockFailedAttempts, qint64(m_failedAttempts));
        prefs::set(*p, prefs::lockRetryAt, m_retryAtMs);
    }
}

void AppLockService::clearFailures()
{
    // With nothing recorded there is nothing to remove, so an ordinary unlock leaves the
    // preferences untouched.
    if (m_failedAttempts == 0 && m_retryAtMs == 0)
        return;
    m_failedAttempts = 0;
    m_retryAtMs = 0;
    if (auto *p = preferences()) {
        prefs::remove(*p, prefs::lockFailedAttempts);
        prefs::remove(*p, prefs::lockRetryAt);
    }
}

void AppLockService::lockNow()
{
    // Without a password there would be no way to unlock again, so the call does nothing.
    if (!m_hash)
        return;
    m_locked = true;
    emit changed();
}

QCoro::Task<QByteArray> AppLockService::derive(QString password, QByteArray salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    // The lambda copies its inputs, so the worker thread doesn't depend on the coroutine's own
    // variables.
    QFuture<QByteArray> future = QtConcurrent::run(&derivationPool(), [pw, salt, iterations] {
        QByteArray out(kKeyBytes, '\0');
        // OpenSSL returns 1 on success. Any other result gives an empty array, which callers must
        // check before they use the key.
        if (PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                              reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()),
                              iterations, EVP_sha256(), kKeyBytes, reinterpret_cast<unsigned char *>(out.data()))
            != 1)
            return QByteArray();
        return out;
    });
    co_return co_await future;
}

// Differences are collected with OR over the full length, so the time taken doesn't show where the
// first differing byte is. Only a length mismatch returns early.
bool AppLockService::constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char acc = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        acc |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return acc == 0;
}

QCoro::Task<bool> AppLockService::verifyPassword(QString password)
{
    if (!m_hash || !m_salt)
        co_return false;
    const QByteArray salt = QByteArray::fromBase64(m_salt->toLatin1());
    const QByteArray expected = QByteArray::fromBase64(m_hash->toLatin1());
    const QByteArray key = co_await derive(password, salt);
    // A failed derivation yields an empty key. Testing for it first keeps it from matching a
    // stored hash that decodes to nothing.
    co_return !key.isEmpty() && constantTimeEquals(key, expected);
}

QCoro::Task<bool> AppLockService::unlockWithPassword(QString password)
{
    // Refused before any derivation: the wait holds whoever calls, not only the unlock screen.
    if (remainingWaitMs() > 0)
        throw AppLockException(QStringLiteral("retryLater"));
    // The service may be destroyed while the derivation runs; members are touched afterwards only
    // if this pointer is still set.
    QPointer self(this);
    const bool ok = co_await verifyPassword(password);
    if (!self)
        co_return ok;
    if (ok) {
        clearFailures();
        m_locked = false;
    } else {
        recordFailure();
    }
    emit changed();
    co_return ok;
}

QCoro::Task<void> AppLockService::setPassword(QString password)
{
    // A fresh random salt is drawn each time, so setting the same password twice stores different
    // hashes.
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("secure random source failed");
    const QByteArray key = co_await derive(password, salt);
    if (key.isEmpty())
        throw std::runtime_error("password derivation failed");
    const QString newSalt = QString::fromLatin1(salt.toBase64());
    const QString newHash = QString::fromLatin1(key.toBase64());
    if (auto *p = preferences()) {
        // Salt and hash are one record: a half-written pair would refuse every password.
        if (!prefs::set(*p, prefs::lockSalt, newSalt) || !prefs::set(*p, prefs::lockHash, newHash)) {
            // The members still hold the previous pair at this point, so they serve as the backup.
            // A value that was absent before is removed rather than written.
            const auto restore = [p](const auto &pref, const std::optional<QString> &old) {
                if (old)
                    prefs::set(*p, pref, *old);
                else
                    prefs::remove(*p, pref);
            };
            restore(prefs::lockSalt, m_salt);
            restore(prefs::lockHash, m_hash);
            throw std::runtime_error("the master password could not be stored");
        }
    }
    // The members change only after both writes have succeeded, so a storage failure leaves the
    // previous password in force in memory too.
    m_salt = newSalt;
    m_hash = newHash;
    clearFailures();
    m_locked = false;
    emit changed();
}

// The old password is checked before anything is written. A failure inside setPassword passes on
// to the caller as a std::runtime_error, not as an AppLockException.
QCoro::Task<void> AppLockService::changePassword(QString oldPassword, QString newPassword)
{
    const bool ok = co_await verifyPassword(oldPassword);
    if (!ok)
        throw AppLockException(QStringLiteral("incorrectPassword"));
    co_await setPassword(newPassword);
}

QCoro::Task<void> AppLockService::removePassword(QString password)
{
    const bool ok = co_await verifyPassword(password);
    if (!ok)
        throw AppLockException(QStringLiteral("incorrectPassword"));
    m_salt.reset();
    m_hash.reset();
    // Biometric unlock depends on a master password, as enableBiometrics requires one, so it goes
    // together with the verifier.
    m_biometricEnabled = false;
    if (auto *p = preferences()) {
        prefs::remove(*p, prefs::lockSalt);
        prefs::remove(*p, prefs::lockHash);
        prefs::remove(*p, prefs::lockBiometricEnabled);
    }
    clearFailures();
    m_locked = false;
    emit changed();
}

bool AppLockService::canUseBiometrics() const
{
    // This desktop build has no biometric service; the channel reports itself unavailable.
    auto *ch = platform::PlatformRegistry::instance().channel(platform::names::kLocalAuth);
    return ch && ch->isAvailable();
}

QCoro::Task<bool> AppLockService::authenticateBiometric(QString reason)
{
    Q_UNUSED(reason);
    if (!canUseBiometrics())
        co_return false;
    appLogger().warning(QStringLiteral("AppLockService.authenticateBiometric: no biometric prompt on this platform"));
    co_return false;
}

QCoro::Task<void> AppLockService::enableBiometrics()
{
    // The checks run from cheapest to the prompt itself, and the flag is set and saved only after
    // a confirmed prompt.
    if (!m_hash)
        throw AppLockException(QStringLiteral("passwordRequired"));
    if (!canUseBiometrics())
        throw AppLockException(QStringLiteral("biometricUnavailable"));
    const bool confirmed = co_await authenticateBiometric(QStringLiteral("Enable biometric unlock for Pellmar"));
    if (!confirmed)
        throw AppLockException(QStringLiteral("biometricCancelled"));
    m_biometricEnabled = true;
    if (auto *p = preferences())
        prefs::set(*p, prefs::lockBiometricEnabled, true);
    emit changed();
}

void AppLockService::disableBiometrics()
{
    m_biometricEnabled = false;
    if (auto *p = preferences())
        prefs::set(*p, prefs::lockBiometricEnabled, false);
    emit changed();
}

// Each refusal is thrown with its own code, so the result is true whenever the call returns
// normally.
QCoro::Task<bool> AppLockService::unlockWithBiometrics()
{
    if (!m_biometricEnabled)
        throw AppLockException(QStringLiteral("biometricNotEnabled"));
    if (!canUseBiometrics())
        throw AppLockException(QStringLiteral("biometricUnavailable"));
    const bool confirmed = co_await authenticateBiometric(QStringLiteral("Unlock your Pellmar app"));
    if (!confirmed)
        throw AppLockException(QStringLiteral("biometricCancelled"));
    m_locked = false;
    emit changed();
    co_return true;
}

} // namespace pm
