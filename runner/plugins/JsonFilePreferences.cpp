// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonFilePreferences.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/SetAside.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pthread.h>
#include <set>

namespace pm::runner {

namespace {

// The same text as dumping the whole object: keys in map order, no white space.
QByteArray assemble(const std::map<std::string, std::shared_ptr<const Json>> &entries)
{
    QByteArray out;
    out.reserve(qsizetype(entries.size()) * 64);
    out.append('{');
    bool first = true;
    for (const auto &[key, value] : entries) {
        if (!first)
            out.append(',');
        first = false;
        out.append(json::dump(Json(key)));
        out.append(':');
        out.append(json::dump(*value));
    }
    out.append('}');
    return out;
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        appLogger().error(QStringLiteral("JsonFilePreferences.save failed"), file.errorString());
        return false;
    }
    file.write(text);
    if (!file.commit()) {
        appLogger().error(QStringLiteral("JsonFilePreferences.save failed"), file.errorString());
        return false;
    }
    return true;
}

// The registry outlives the application object, so nothing destroys the stores on the way out:
// the application's last act waits for their writes instead.
std::mutex g_liveMutex;
std::set<JsonFilePreferences *> g_live;

void flushLiveStores()
{
    std::lock_guard lock(g_liveMutex);
    for (const auto *store : g_live)
        store->flush();
}

// Every store's lock is held across fork(), so the child never inherits one taken by a writer.
void lockStoresForFork()
{
    g_liveMutex.lock();
    for (const auto *store : g_live)
        store->prepareFork();
}

void unlockStoresInParent()
{
    for (const auto *store : g_live)
        store->afterForkInParent();
    g_liveMutex.unlock();
}

void resetStoresInChild()
{
    for (auto *store : g_live)
        store->afterForkInChild();
    g_liveMutex.unlock();
}

} // namespace

JsonFilePreferences::JsonFilePreferences(QString name, QString path)
    : PreferencesChannel(std::move(name)), m_path(std::move(path)), m_wake(std::make_unique<std::condition_variable>()),
      m_progress(std::make_unique<std::condition_variable>())
{
    static std::once_flag routine;
    std::call_once(routine, [] {
        qAddPostRoutine(flushLiveStores);
        pthread_atfork(lockStoresForFork, unlockStoresInParent, resetStoresInChild);
    });
    std::lock_guard lock(g_liveMutex);
    g_live.insert(this);
}

JsonFilePreferences::~JsonFilePreferences()
{
    {
        std::lock_guard lock(g_liveMutex);
        g_live.erase(this);
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true; // the writer finishes what was handed over first
    }
    m_wake->notify_all();
    if (m_writer)
        m_writer->join();
}

void JsonFilePreferences::prepareFork() const { m_mutex.lock(); }

void JsonFilePreferences::afterForkInParent() const { m_mutex.unlock(); }

void JsonFilePreferences::afterForkInChild()
{
    // The parent's writer and whatever waited with it exist only in the parent: let go of them unused.
    (void)m_writer.release();
    (void)m_wake.release();
    (void)m_progress.release();
    m_wake = std::make_unique<std::condition_variable>();
    m_progress = std::make_unique<std::condition_variable>();
    m_written = m_requested; // the parent writes its own; the child's next write carries all it holds
    m_changes.clear();
    m_restart.reset();
    m_writerWaiting = false;
    m_mutex.unlock();
}

QString JsonFilePreferences::resolvedPath() const
{
    if (!m_path.isEmpty())
        return m_path;
    // Resolved with each load, not each write: it makes folders, which a keystroke's autosave must not wait on.
    if (m_loadedPath.isEmpty())
        return paths::supportFile(QString::fromLatin1(kFileName));
    return m_loadedPath;
}

QString JsonFilePreferences::filePath() const
{
    flush();
    return resolvedPath();
}

void JsonFilePreferences::flush() const
{
    std::unique_lock lock(m_mutex);
    m_progress->wait(lock, [this] { return m_written >= m_requested; });
}

void JsonFilePreferences::ensureLoaded() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_loadedPath.clear();
    m_loadedPath = resolvedPath();
    Entries loaded;
    m_unread = false;
    QFile file(m_loadedPath);
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        appLogger().error(QStringLiteral("JsonFilePreferences.load failed"), file.errorString());
        m_unread = true;
    }
    const QByteArray text = file.isOpen() ? file.readAll() : QByteArray();
    if (!text.trimmed().isEmpty()) {
        QString error;
        auto parsed = json::parse(QByteArrayView(text), &error);
        if (!parsed || !parsed->is_object()) {
            // The start-up repair rewrites such a file; until then nothing is read from it.
            appLogger().warning(QStringLiteral("JsonFilePreferences.load: file is not a JSON object"), error);
            m_unread = true;
        } else {
            for (auto it = parsed->begin(); it != parsed->end(); ++it)
                loaded.emplace(it.key(), std::make_shared<const Json>(std::move(it.value())));
        }
    }
    m_data = std::move(loaded);
    resetWriterCopy();
}

void JsonFilePreferences::resetWriterCopy() const
{
    auto whole = std::make_unique<Entries>(m_data);
    std::lock_guard lock(m_mutex);
    m_restart = std::move(whole);
    m_changes.clear();
}

void JsonFilePreferences::reload()
{
    flush(); // a write still on its way would otherwise land after the read
    m_loaded = false;
    ensureLoaded();
}

QVariant JsonFilePreferences::value(const QString &key) const
{
    ensureLoaded();
    auto it = m_data.find(json::toStd(key));
    if (it == m_data.end())
        return {};
    return json::toVariant(*it->second);
}

bool JsonFilePreferences::contains(const QString &key) const
{
    ensureLoaded();
    return m_data.contains(json::toStd(key));
}

QStringList JsonFilePreferences::keys() const
{
    ensureLoaded();
    QStringList out;
    out.reserve(qsizetype(m_data.size()));
    for (const auto &entry : m_data)
        out.append(json::toQt(entry.first));
    return out;
}

bool JsonFilePreferences::setValue(const QString &key, const QVariant &value)
{
    ensureLoaded();
    if (!value.isValid())
        return remove(key);
    auto encoded = std::make_shared<const Json>(json::fromVariant(value));
    std::string k = json::toStd(key);
    auto it = m_data.find(k);
    if (it != m_data.end() && *it->second == *encoded)
        return true;
    m_data.insert_or_assign(k, encoded);
    {
        std::lock_guard lock(m_mutex);
        m_changes.emplace_back(std::move(k), std::move(encoded));
    }
    const bool ok = save();
    emit valueChanged(key);
    return ok;
}

bool JsonFilePreferences::remove(const QString &key)
{
    ensureLoaded();
    std::string k = json::toStd(key);
    if (m_data.erase(k) == 0)
        return true;
    {
        std::lock_guard lock(m_mutex);
        m_changes.emplace_back(std::move(k), nullptr);
    }
    const bool ok = save();
    emit valueChanged(key);
    return ok;
}

bool JsonFilePreferences::clear()
{
    ensureLoaded();
    const QStringList old = keys();
    m_data.clear();
    resetWriterCopy();
    const bool ok = save();
    for (const auto &k : old)
        emit valueChanged(k);
    return ok;
}

bool JsonFilePreferences::keepUnreadFile()
{
    if (!m_unread)
        return true;
    const QString path = resolvedPath();
    // A file whose keys never reached memory would be lost to the first write: it is moved aside first.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        m_unread = false;
        return true;
    }
    const QString aside = files::setAside(path, QStringLiteral(".corrupt"));
    if (aside.isEmpty()) {
        if (!m_refusalLogged)
            appLogger().error(QStringLiteral("JsonFilePreferences.save refused"),
                              QStringLiteral("the unreadable file could not be moved aside; it is left as it is: ")
                                  + path);
        m_refusalLogged = true;
        return false;
    }
    appLogger().warning(QStringLiteral("JsonFilePreferences: the unreadable file was moved aside before a write"),
                        aside);
    m_unread = false;
    return true;
}

bool JsonFilePreferences::save()
{
    if (!keepUnreadFile())
        return false;
    const QString path = resolvedPath();
    const bool startWriter = !m_writer;
    if (startWriter)
        resetWriterCopy(); // a new writer (the first, or a forked child's) starts from the whole map
    bool ok = true;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        ++m_requested;
        m_writePath = path;
        ok = m_lastWriteOk;
        wake = m_writerWaiting; // a busy writer looks again before it waits
        if (startWriter)
            m_writer = std::make_unique<std::thread>([this] { writerLoop(); });
    }
    if (wake)
        m_wake->notify_one();
    return ok;
}

void JsonFilePreferences::writerLoop()
{
    Entries copy; // the file's content, kept up to date from the owner's changes
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_writerWaiting = true;
        m_wake->wait(lock, [this] { return m_stop || m_written < m_requested; });
        m_writerWaiting = false;
        if (m_written >= m_requested)
            return; // stopping with nothing left to write
        const quint64 state = m_requested;
        std::unique_ptr<Entries> restart = std::move(m_restart);
        std::vector<Change> changes;
        changes.swap(m_changes);
        const QString path = m_writePath;
        lock.unlock();
        if (restart)
            copy.swap(*restart);
        for (auto &[key, value] : changes) {
            if (value)
                copy.insert_or_assign(std::move(key), std::move(value));
            else
                copy.erase(key);
        }
        const bool ok = writeFile(path, assemble(copy));
        restart.reset(); // freed outside the lock: the owner's writes would wait on it
        changes.clear();
        lock.lock();
        m_written = state;
        m_lastWriteOk = ok;
        m_progress->notify_all();
    }
}

} // namespace pm::runner
