// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Json.h"
#include "platform/PreferencesChannel.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pm::runner {

/// Preferences kept as one JSON object in the application-support folder
/// ("shared_preferences.json"); every write replaces the file atomically.
/// The file is written by a thread of its own, so a write costs the caller only the change in memory:
/// the thread always writes the newest state, and writes that pile up while it works fold into one.
class JsonFilePreferences final : public platform::PreferencesChannel {
    Q_OBJECT
public:
    static constexpr auto kFileName = "shared_preferences.json";

    explicit JsonFilePreferences(QString name, QString path = {});
    ~JsonFilePreferences() override;

    QVariant value(const QString &key) const override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;
    bool setValue(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;
    bool clear() override;
    /// Waits for the writes so far, so whoever opens the file reads what memory holds.
    QString filePath() const override;
    void reload() override;
    void flush() const override;

    /// fork() copies the store but not its writer: the child starts a writer of its own.
    void prepareFork() const;
    void afterForkInParent() const;
    void afterForkInChild();

private:
    // Values are never changed in place, so the writer shares them without copying.
    using Entries = std::map<std::string, std::shared_ptr<const Json>>;
    // One change for the writer's own copy of the map: a value, or null for a removed key.
    using Change = std::pair<std::string, std::shared_ptr<const Json>>;

    QString resolvedPath() const;
    void ensureLoaded() const;
    /// The writer's copy starts over from the map as it stands (a load, a clear, a new writer).
    void resetWriterCopy() const;
    /// Moves a file that could not be read out of the way before the first write; false when it stays.
    bool keepUnreadFile();
    /// Hands the current state to the writer; false when the last finished write failed or was refused.
    bool save();
    void writerLoop();

    QString m_path; // empty: resolved on first use, after the profile folder is known
    mutable bool m_loaded = false;
    mutable QString m_loadedPath;  // the file the map was read from, and is written to
    mutable Entries m_data;        // the owner's thread only
    mutable bool m_unread = false; // the file exists but its keys are not in m_data
    bool m_refusalLogged = false;

    // What the owner hands the writer; each side holds the lock only to swap these.
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<Entries> m_restart; // the whole map, before m_changes
    mutable std::vector<Change> m_changes;
    // Pointers, so that a forked child can drop the parent's writer and its waits without touching them.
    std::unique_ptr<std::condition_variable> m_wake;     // the writer: work or stop
    std::unique_ptr<std::condition_variable> m_progress; // flush(): a write finished
    quint64 m_requested = 0;                             // states handed over so far
    quint64 m_written = 0;                               // of those, the newest on disk (or failed)
    QString m_writePath;
    bool m_lastWriteOk = true;
    bool m_stop = false;
    bool m_writerWaiting = false;
    std::unique_ptr<std::thread> m_writer; // started by the first write; keeps its copy of the map
};

} // namespace pm::runner
