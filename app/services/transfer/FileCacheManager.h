// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <vector>

namespace pm {

namespace sql {
class Connection;
}
class Timer;

struct FileCacheConfig {
    QString storeName = QStringLiteral("pellmar_file_cache");
    qint64 stalePeriodMs = 30LL * 24 * 3600 * 1000;
    int maxEntries = 100000;
};

/// One cached URL as the index records it.
struct FileCacheEntry {
    QString url;
    QString file; // full path
    qint64 validUntilMs = 0;
    QByteArray etag;
    std::optional<qint64> length;
    std::optional<qint64> lastUsedMs;
};

/// The file cache: an SQLite index of URLs (written on a thread of its own, mirrored in memory so
/// a hit costs no SQL) and one file per URL in a private folder below the cache folder. Entries
/// unused for the stale period go at open; above the entry limit the least recently used go.
class FileCacheManager : public QObject {
    Q_OBJECT
public:
    /// Opens (or creates) the store; throws when its folder or index cannot be used.
    static QCoro::Task<std::unique_ptr<FileCacheManager>> open(FileCacheConfig config = {});
    ~FileCacheManager() override;

    [[nodiscard]] QString folder() const { return m_folder; }
    /// The index's file name in the folder; its side files start with it too. A clear keeps them.
    [[nodiscard]] static QString indexFileName();
    [[nodiscard]] const FileCacheConfig &config() const { return m_config; }

    /// The copy of url whose file is on disk, fresh or not; records the use.
    [[nodiscard]] std::optional<FileCacheEntry> cached(const QString &url);
    /// The cached file, or a download of url stored first. A copy is used when anyAge or while
    /// it is fresh. Concurrent calls for one URL share one download. Throws on failure.
    QCoro::Task<QString> getFile(QString url, bool anyAge);
    /// Index entry and file; a URL being downloaded is skipped (false).
    QCoro::Task<bool> removeFile(QString url);
    /// Every entry and file.
    QCoro::Task<void> emptyCache();

    [[nodiscard]] std::vector<FileCacheEntry> entries() const;
    [[nodiscard]] int entryCount() const { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] bool isDownloading(const QString &url) const { return m_downloads.contains(url); }

    /// Writes the uses recorded since the last write (normally batched for a few seconds).
    QCoro::Task<void> flushUses();

private:
    FileCacheManager(FileCacheConfig config, QString folder, std::shared_ptr<sql::Connection> db);
    QCoro::Task<QString> download(QString url);
    QCoro::Task<void> store(FileCacheEntry entry);
    QCoro::Task<void> dropEntries(QStringList urls);
    QCoro::Task<void> dropOverLimit();
    void recordUse(FileCacheEntry &entry);
    template <typename Fn>
    auto dbJob(Fn fn);

    FileCacheConfig m_config;
    QString m_folder;
    std::shared_ptr<sql::Connection> m_db; // used only on m_dbPool's thread
    QThreadPool m_dbPool;
    QHash<QString, FileCacheEntry> m_entries;
    QHash<QString, qint64> m_pendingUses;
    std::unique_ptr<Timer> m_useFlush;
    QHash<QString, QFuture<QString>> m_downloads;
};

} // namespace pm
