// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecureCredentials.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/SecureStorageChannel.h"

#include <QJSEngine>
#include <QPointer>

namespace pm {

// Reads and writes the session's secrets through the platform's secure storage, guarded by a probe
// that shows whether the storage works. Each read, write or remove awaits probe() first and gives
// up quietly when it says no. The outcome is kept in m_available, which is unset until the first
// result, and the time of a failure decides when the next attempt is due. giveUp() can overrule a
// probe still running by raising m_probeRound.
SecureCredentials *SecureCredentials::create(QQmlEngine *, QJSEngine *)
{
    auto *s = &instance();
    // The object is the application's own singleton; without this the QML engine could take
    // ownership and delete it.
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

const QStringList &SecureCredentials::keys()
{
    static const QStringList k{kToken, kRefreshToken, kPassword};
    return k;
}

platform::SecureStorageChannel *SecureCredentials::channel()
{
    return platform::channel<platform::SecureStorageChannel>(platform::names::kSecureStorage);
}

void SecureCredentials::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void SecureCredentials::probeFailed()
{
    m_available = false;
    m_lastFailureAtMs = nowMs();
    setStatus(Status::unavailable);
}

void SecureCredentials::giveUp(const QString &why)
{
    appLogger().warning(QStringLiteral("SecureCredentials unavailable, falling back: ") + why);
    // A probe that began in round 0 finds round 1 when it resumes and returns without touching the
    // state set here.
    ++m_probeRound;
    probeFailed();
}

QCoro::Task<bool> SecureCredentials::probe(bool force)
{
    if (m_available == true)
        co_return true;
    // After a failure at 100000 ms, a call at 120000 returns false at once and one at 130000
    // probes again, as 30000 is not below the limit.
    if (!force && m_available == false && m_lastFailureAtMs && nowMs() - *m_lastFailureAtMs < kRetryAfterFailureMs)
        co_return false;

    QPointer self(this);
    auto *store = channel();
    if (!store || !store->isAvailable()) {
        const QString why = store ? store->unavailableReason() : QStringLiteral("no secure storage is registered");
        appLogger().warning(QStringLiteral("SecureCredentials unavailable, falling back: ") + why);
        probeFailed();
        co_return false;
    }
    // The storage object can vanish during any of the awaits, so guard is tested before each
    // further call on it.
    QPointer guard(store);
    const quint64 round = m_probeRound;
    const auto written = co_await store->write(kProbeKey, QStringLiteral("1"));
    std::optional<platform::SecureStoreResult> readBack;
    std::optional<platform::SecureStoreResult> removed;
    if (written.ok() && guard)
        readBack = co_await store->read(kProbeKey);
    // Runs even if reading back failed, so that the probe value is not left behind in the storage.
    if (guard && written.ok())
        removed = co_await store->remove(kProbeKey);
    // self must be tested first, since m_probeRound is a member.
    if (!self || round != m_probeRound)
        co_return false;

    QString failure;
    // The order of these tests matters: readBack and removed are filled only if the write
    // succeeded and the storage lived on, so they may be dereferenced only after the first two
    // branches.
    if (!guard)
        failure = QStringLiteral("secure storage went away");
    else if (!written.ok())
        failure = written.message;
    else if (!readBack->ok())
        failure = readBack->message;
    else if (!removed->ok())
        failure = removed->message;
    if (!failure.isNull()) {
        appLogger().warning(QStringLiteral("SecureCredentials unavailable, falling back: ") + failure);
        probeFailed();
        co_return false;
    }
    // A storage that reports success but hands back something else is treated as a failed one.
    if (readBack->value != QLatin1String("1")) {
        appLogger().warning(QStringLiteral("SecureCredentials: probe returned unexpected value"));
        probeFailed();
        co_return false;
    }
    m_available = true;
    m_lastFailureAtMs.reset();
    setStatus(Status::secure);
    co_return true;
}

QCoro::Task<std::optional<QString>> SecureCredentials::read(QString key)
{
    // Costs no storage access once a probe has succeeded.
    const bool awaited1 = co_await probe();
    if (!awaited1)
        co_return std::nullopt;
    auto *store = channel();
    if (!store)
        co_return std::nullopt;
    const auto result = co_await store->read(key);
    // Tested ahead of ok() so that a missing entry is not logged as a failure.
    if (result.error == platform::SecureStoreError::NotFound)
        co_return std::nullopt; // nothing saved under this key: not a failure
    if (!result.ok()) {
        appLogger().warning(QStringLiteral("SecureCredentials read ") + key + QStringLiteral(" failed: ")
                            + result.message);
        co_return std::nullopt;
    }
    co_return result.value;
}

QCoro::Task<QMap<QString, QString>> SecureCredentials::readAll()
{
    QMap<QString, QString> values;
    const bool awaited2 = co_await probe();
    if (!awaited2)
        co_return values;
    for (const QString &key : keys()) {
        // A key that is missing or cannot be read is left out of the map, and the remaining ones
        // are still tried.
        if (auto v = co_await read(key))
            values.insert(key, *v);
    }
    co_return values;
}

QCoro::Task<bool> SecureCredentials::write(QString key, QString value)
{
    const bool awaited3 = co_await probe();
    if (!awaited3)
        co_return false;
    auto *store = channel();
    if (!store)
        co_return false;
    const auto result = co_await store->write(key, value);
    // A failed write is reported to the caller but leaves m_available as it is, so later calls
    // still try the storage.
    if (!result.ok()) {
        appLogger().warning(QStringLiteral("SecureCredentials write ") + key + QStringLiteral(" failed: ")
                            + result.message);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> SecureCredentials::remove(QString key)
{
    const bool awaited4 = co_await probe();
    if (!awaited4)
        co_return false;
    auto *store = channel();
    if (!store)
        co_return false;
    const auto result = co_await store->remove(key);
    // NotFound counts as success, because the caller wants the key gone and it is.
    if (!result.ok() && result.error != platform::SecureStoreError::NotFound) {
        appLogger().warning(QStringLiteral("SecureCredentials delete ") + key + QStringLiteral(" failed: ")
                            + result.message);
        co_return false;
    }
    co_return true;
}

} // namespace pm
