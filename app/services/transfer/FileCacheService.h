// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileCacheDownload.h"
#include "FileCacheManager.h"
#include "core/Service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace pm {

class Timer;

struct FileCacheUsage {
    int fileCount = 0;
    qint64 totalBytes = 0;
};

/// One cache entry as the size cap weighs it.
struct EvictionRecord {
    qint64 size = 0;       // recorded length, 0 without one
    qint64 lastUsedMs = 0; // 0 without a recorded use
    QString url;
};

/// Downloaded server files kept on disk, under a size cap of its own over the whole cache;
/// copies into Downloads. Failures are logged and give nothing; nothing here throws.
class FileCacheService : public QObject, public Service<FileCacheService> {
    Q_OBJECT
    friend class Service<FileCacheService>;
    FileCacheService();

public:
    ~FileCacheService() override;

    static constexpr qint64 kLimitIntervalMs = 300'000;

    /// The manager once its initialisation has succeeded; the first call starts it, a failed one
    /// is never retried.
    QCoro::Task<FileCacheManager *> cacheManager();
    /// The manager when its initialisation has already succeeded; never starts it.
    [[nodiscard]] FileCacheManager *existingManager() const { return m_manager.get(); }
    /// A cached copy (server files whatever their age, others while fresh) or a download.
    QCoro::Task<std::optional<QString>> getFile(QString url);
    /// The body of url fetched for this one use and kept nowhere: how a picture still loads when
    /// the cache failed to start. Nothing for a failure or a status other than 200.
    QCoro::Task<std::optional<QByteArray>> fetchUncached(QString url);
    /// A cached copy whatever its age; never downloads.
    QCoro::Task<std::optional<QString>> readCachedFile(QString url);
    QCoro::Task<std::optional<QString>> saveToDownloads(QString url, QString fileName);
    QCoro::Task<std::optional<QString>> saveBytesToDownloads(QByteArray bytes, QString fileName);

    [[nodiscard]] qint64 sizeLimit() const;
    [[nodiscard]] bool isFileCacheLimitEnabled() const { return sizeLimit() > 0; }
    QCoro::Task<void> setSizeLimit(qint64 bytes);
    /// Evicts the least recently used entries above the cap; concurrent calls share one run,
    /// which goes once more when a call arrived while it ran.
    QCoro::Task<void> enforceSizeLimit();
    /// The URLs to remove, least recently used first, until the total is within limit.
    [[nodiscard]] static QStringList evictionPlan(std::vector<EvictionRecord> records, qint64 limit);
    /// Enforces once the cache is ready, then every kLimitIntervalMs.
    QCoro::Task<void> startLimitTimer();
    QCoro::Task<void> clear();
    /// Files and bytes in the cache folder, walked on a worker thread.
    QCoro::Task<FileCacheUsage> diskUsage();

    /// Where the cache lives: its store folder below the cache folder.
    [[nodiscard]] static QString fileCacheDirectory();

private:
    QCoro::Task<void> enforceOnce();

    std::unique_ptr<FileCacheManager> m_manager;
    std::optional<QFuture<bool>> m_initialisation;
    std::optional<QFuture<void>> m_enforcing;
    bool m_enforceAgain = false;
    std::unique_ptr<Timer> m_limitTimer;
};

} // namespace pm
