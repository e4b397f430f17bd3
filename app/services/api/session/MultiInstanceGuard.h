// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonType.h"
#include "core/Service.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace pm {

class Timer;

/// Keeps two processes that run side by side (allowMultipleInstances on) from holding a
/// session of the same user on the same server. Each process registers its (server, uid)
/// pair in a registry file shared by all processes of the user and refreshes it every 15 s;
/// an entry older than 45 s belongs to a process that is gone.
///
/// The guard never blocks the user because of its own trouble: an unreadable registry counts
/// as empty and an error while acquiring lets the sign-in go on. The only refusal is a live
/// entry of another process for the same pair.
class MultiInstanceGuard : public QObject, public Service<MultiInstanceGuard> {
    Q_OBJECT
    friend class Service<MultiInstanceGuard>;
    MultiInstanceGuard();

public:
    ~MultiInstanceGuard() override;

    static constexpr qint64 kHeartbeatMs = 15'000;
    static constexpr qint64 kStaleMs = 45'000; // three heartbeat periods
    static constexpr auto kRegistryFile = "multi_instance_registry.json";
    static constexpr auto kLockFile = "multi_instance_registry.lock";
    /// An acquisition that finds the lock held tries again this often, this far apart, and then
    /// refuses: another process may be signing in to the same account at this very moment.
    static constexpr int kLockRetries = 10;
    static constexpr int kLockRetryMs = 25;

    /// The setting; also read by start-up to skip the single-instance hand-over.
    [[nodiscard]] static bool allowMultipleInstances();

    /// Whether this process may hold (authority, uid); registers it when so. Never fails.
    bool acquire(const QString &authority, qint64 uid, const QString &userName);
    /// Gives up this process's entry. Never fails.
    void release();

    void startHeartbeat();
    void stopHeartbeat();

    [[nodiscard]] const QString &instanceId();
    [[nodiscard]] const std::optional<Json> &ownEntry() const { return m_ownEntry; }
    [[nodiscard]] bool heartbeatRunning() const;

    [[nodiscard]] static QString registryPath();
    [[nodiscard]] static QString lockPath();

    /// Runs step while holding the registry's exclusive, non-waiting file lock.
    /// Throws std::runtime_error when the lock is held elsewhere or the file cannot be opened.
    static void withRegistryLock(const std::function<void()> &step);
    /// Every object element of the registry; a missing, damaged or non-array file gives none.
    [[nodiscard]] static std::vector<Json> readRegistry();
    /// Replaces the registry's content; throws when it cannot be written.
    static void writeRegistry(const std::vector<Json> &entries);

private:
    void heartbeatTick();
    static void prune(std::vector<Json> &entries, qint64 now);

    QString m_instanceId;
    Timer *m_heartbeat = nullptr;
    std::optional<Json> m_ownEntry;
};

} // namespace pm
