// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiInstanceGuard.h"

#include "SessionSettings.h"
#include "core/Clock.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pm {

namespace {
/// The lock is held by another process at this moment.
class RegistryBusy : public std::runtime_error {
public:
    // Guards a shared JSON list of claims, one per running process, against concurrent changes.
    // acquire, the heartbeat and release each do their whole read, change and write inside
    // withRegistryLock, so no process overwrites an entry another has just added. acquire keeps
    // what it wrote in m_ownEntry, the heartbeat writes that back with a new time, and release
    // clears it. RegistryBusy is a type of its own because acquire treats it differently: a lock
    // that stays held refuses the sign-in, while other standard exceptions let it go on.
    RegistryBusy() : std::runtime_error("the registry lock is held by another process") {}
};
} // namespace

MultiInstanceGuard::MultiInstanceGuard() = default;
MultiInstanceGuard::~MultiInstanceGuard() = default;

bool MultiInstanceGuard::allowMultipleInstances() { return session_settings::get(settings::allowMultipleInstances); }

const QString &MultiInstanceGuard::instanceId()
{
    // Made once and then kept, since the process finds its own entries by this text. It looks like
    // 4242-1700000000000000: the process number, then microseconds, which tell apart two processes
    // that were given the same number one after the other.
    if (m_instanceId.isEmpty())
        m_instanceId = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
            + QString::number(nowUs());
    return m_instanceId;
}

QString MultiInstanceGuard::registryPath() { return paths::supportFile(QString::fromLatin1(kRegistryFile)); }
QString MultiInstanceGuard::lockPath() { return paths::supportFile(QString::fromLatin1(kLockFile)); }

// The lock sits on a separate file because writeRegistry replaces the registry file, and a lock on
// the replaced file would no longer keep out a process that opens the new one. Each call opens its
// own descriptor, and flock treats those as rivals even within one process, so step must not call
// withRegistryLock again.
void MultiInstanceGuard::withRegistryLock(const std::function<void()> &step)
{
    const QByteArray path = QFile::encodeName(lockPath());
    // Opened for appending: created when missing, never truncated, never written.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot open the registry lock file");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may overwrite errno and the choice below depends on it.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw RegistryBusy();
        throw std::runtime_error("cannot lock the registry");
    }
    // A destructor does the unlocking so that the lock is also given up when step throws, as
    // writeRegistry may.
    struct Unlock {
        int fd;
        ~Unlock()
        {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    } unlock{fd};
    step();
}

std::vector<Json> MultiInstanceGuard::readRegistry()
{
    std::vector<Json> entries;
    QFile file(registryPath());
    if (!file.exists())
        return entries;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot open the registry");
        const auto parsed = json::parse(QByteArrayView(file.readAll()));
        if (!parsed)
            throw std::runtime_error("the registry is not JSON");
        // Valid JSON of another shape gives an empty list without the warning; only a failed open
        // or parse is logged.
        if (!parsed->is_array())
            return entries;
        for (const Json &element : *parsed) {
            if (element.is_object())
                entries.push_back(element);
        }
    } catch (const std::exception &) {
        appLogger().warning(QStringLiteral("MultiInstanceGuard registry unreadable; treating as empty."));
        // Drops entries collected before the exception, so callers get the whole list or none of
        // it.
        entries.clear();
    }
    return entries;
}

void MultiInstanceGuard::writeRegistry(const std::vector<Json> &entries)
{
    Json array = Json::array();
    for (const Json &e : entries)
        array.push_back(e);
    // A crash mid-write must not leave a torn file behind: write aside, then replace.
    QSaveFile file(registryPath());
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the registry");
    // The result of write() needs no check: QSaveFile remembers a failed write and commit() then
    // returns false, leaving the old file in place.
    file.write(json::dump(array));
    if (!file.commit())
        throw std::runtime_error("cannot write the registry");
}

void MultiInstanceGuard::prune(std::vector<Json> &entries, qint64 now)
{
    std::erase_if(entries, [now](const Json &e) {
        const auto ts = json::number(e, "ts");
        // With now at 100000, an entry with ts 54999 is dropped and one with 55000 stays.
        return ts && *ts < static_cast<double>(now - kStaleMs);
    });
}

namespace {
bool sameText(const Json &entry, std::string_view key, const QString &value)
{
    const auto v = json::string(entry, key);
    return v && *v == value;
}
bool sameUid(const Json &entry, qint64 uid)
{
    const Json *v = json::member(entry, "uid");
    if (!v || !v->is_number())
        return false;
    // Another writer may have stored the number as 42.0; it still matches uid 42. A uid stored as
    // text matches nothing.
    if (v->is_number_float())
        return v->get<double>() == static_cast<double>(uid);
    return v->get<qint64>() == uid;
}
} // namespace

bool MultiInstanceGuard::acquire(const QString &authority, qint64 uid, const QString &userName)
{
    // With the setting off, nothing is registered and no heartbeat starts.
    if (!allowMultipleInstances())
        return true;
    const qint64 now = nowMs();
    const QString inst = instanceId();
    bool granted = false;
    // Runs under the lock, so checking for a rival and adding the own entry are one step to other
    // processes. A refusal returns before any write and leaves granted false.
    const auto claim = [&] {
        std::vector<Json> entries = readRegistry();
        prune(entries, now);
        for (const Json &e : entries) {
            if (!sameText(e, "inst", inst) && sameText(e, "server", authority) && sameUid(e, uid))
                return; // held by another live process
        }
        // Removes this process's earlier claim, whatever its server or uid, so a sign-in to
        // another account moves the entry instead of adding a second.
        std::erase_if(entries, [&](const Json &e) { return sameText(e, "inst", inst); });
        Json entry = Json::object();
        entry["inst"] = json::toStd(inst);
        entry["server"] = json::toStd(authority);
        entry["uid"] = uid;
        entry["user"] = json::toStd(userName);
        entry["ts"] = now;
        entries.push_back(entry);
        writeRegistry(entries);
        // Set only after the write succeeded; a throwing writeRegistry leaves the previous value.
        m_ownEntry = entry;
        granted = true;
    };
    try {
        // Briefly held by another process's read-modify-write; held for longer, it is not known
        // whether that process is taking this very account, so the sign-in does not go on.
        for (int attempt = 0;; ++attempt) {
            try {
                withRegistryLock(claim);
                break;
            } catch (const RegistryBusy &) {
                // Attempts 0 to 10 make eleven tries with ten pauses of 25 ms, so the calling
                // thread sleeps about 250 ms before the refusal. This handler must stay inside the
                // outer one, which would take RegistryBusy for an ordinary error and allow the
                // sign-in.
                if (attempt >= kLockRetries) {
                    appLogger().warning(
                        QStringLiteral("MultiInstanceGuard.acquire: the registry stays locked; rejecting."));
                    return false;
                }
                QThread::msleep(kLockRetryMs);
            }
        }
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("MultiInstanceGuard.acquire failed; allowing anyway."),
                            QString::fromUtf8(e.what()));
        return true;
    }
    if (granted) {
        startHeartbeat();
    } else {
        appLogger().info(QStringLiteral("MultiInstanceGuard: (server=") + authority + QStringLiteral(", uid=")
                         + QString::number(uid) + QStringLiteral(") is already held by another instance; rejecting."));
    }
    return granted;
}

void MultiInstanceGuard::startHeartbeat()
{
    // A repeated start replaces the old timer, so two never tick side by side.
    stopHeartbeat();
    m_heartbeat = new Timer(this);
    m_heartbeat->setInterval(kHeartbeatMs);
    connect(m_heartbeat, &Timer::timeout, this, &MultiInstanceGuard::heartbeatTick);
    m_heartbeat->start();
}

void MultiInstanceGuard::stopHeartbeat()
{
    if (m_heartbeat) {
        m_heartbeat->stop();
        // Deletion waits for the event loop, so stopping is possible even from within the timer's
        // own signal.
        m_heartbeat->deleteLater();
        m_heartbeat = nullptr;
    }
}

bool MultiInstanceGuard::heartbeatRunning() const { return m_heartbeat && m_heartbeat->isActive(); }

void MultiInstanceGuard::heartbeatTick()
{
    if (!allowMultipleInstances() || !m_ownEntry)
        return;
    const Json own = *m_ownEntry;
    const qint64 now = nowMs();
    try {
        withRegistryLock([&] {
            std::vector<Json> entries = readRegistry();
            prune(entries, now);
            Json fresh = own;
            fresh["ts"] = now;
            auto it = std::find_if(entries.begin(), entries.end(), [&](const Json &e) {
                return e.value("inst", Json()) == own["inst"] && e.value("server", Json()) == own["server"]
                    && e.value("uid", Json()) == own["uid"];
            });
            // The own entry can be absent, for instance when the process was suspended for over 45
            // s and prune has just dropped it; it is then added again.
            if (it != entries.end())
                *it = fresh;
            else
                entries.push_back(fresh);
            writeRegistry(entries);
        });
    } catch (const std::exception &e) {
        // A busy lock is not retried here. The next tick comes 15 s later, and the entry survives
        // until it is 45 s old.
        appLogger().warning(QStringLiteral("MultiInstanceGuard heartbeat refresh failed."),
                            QString::fromUtf8(e.what()));
    }
}

void MultiInstanceGuard::release()
{
    stopHeartbeat();
    // Cleared before the early return and the file work, so the claim is forgotten here even if
    // the file cannot be changed. An entry left behind ages out like that of a process that ended.
    const std::optional<Json> had = std::exchange(m_ownEntry, std::nullopt);
    if (!allowMultipleInstances() || !had)
        return;
    const QString inst = instanceId();
    try {
        withRegistryLock([&] {
            std::vector<Json> entries = readRegistry();
            std::erase_if(entries, [&](const Json &e) { return sameText(e, "inst", inst); });
            writeRegistry(entries);
        });
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("MultiInstanceGuard.release failed."), QString::fromUtf8(e.what()));
    }
}

} // namespace pm
