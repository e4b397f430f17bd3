// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCacheService.h"

#include "FileNames.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "services/api/ClientIdentity.h"
#include "services/l10n/AppLocalizations.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <functional>
#include <unistd.h>

namespace pm {

namespace {

// Gives the app cached files by URL, copies them into Downloads and keeps the cache within its
// size limit. The FileCacheManager is opened by the first call that goes through cacheManager, and
// calls made meanwhile wait for that one attempt. Failures to fetch or save are logged and come
// back as no value. The limit is applied when it is set and on a timer: enforceSizeLimit lets one
// run go at a time, and evictionPlan chooses which URLs go.
Logger &log() { return appLogger(); }

/// Creates fileName (its last path component, made safe) in folder, or the first free
/// "base (n).ext" beside it, exclusively, so a file that appears meanwhile is never replaced;
/// fill writes it. The path written.
QString writeNewFile(const QString &folder, const QString &fileName, const std::function<bool(QFile &)> &fill)
{
    QString last = fileName;
    // Both separators count, so a/b\c.txt becomes c.txt; with none, lastIndexOf gives -1 and the
    // whole name is kept.
    last = last.mid(std::max(last.lastIndexOf(u'/'), last.lastIndexOf(u'\\')) + 1);
    const std::optional<QString> name = sanitizeFileName(last);
    if (!name)
        throw std::runtime_error("not a usable file name: " + fileName.toStdString());
    // If notes.txt is taken, notes (1).txt is next; archive.tar.gz gives archive.tar (1).gz. A dot
    // at the very start does not begin an extension.
    const qsizetype dot = name->lastIndexOf(u'.');
    const QString base = dot > 0 ? name->left(dot) : *name;
    const QString extension = dot > 0 ? name->mid(dot) : QString();
    const QDir dir(folder);
    for (int n = 0; n < 100000; ++n) {
        const QString candidate = n == 0 ? *name : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
        QFile file(dir.filePath(candidate));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const bool ok = fill(file) && file.flush() && ::fsync(file.handle()) == 0;
            file.close();
            if (!ok) {
                // This call created the file, so removing the partial one cannot hit a file that
                // was there before.
                file.remove();
                throw std::runtime_error("cannot write " + file.fileName().toStdString());
            }
            return file.fileName();
        }
        // Opening also fails for reasons other than a taken name, and trying more numbers would
        // not help with those. exists() follows links and is false for a dangling one, hence
        // isSymLink.
        const QFileInfo there(file.fileName());
        if (!there.exists() && !there.isSymLink())
            throw std::runtime_error("cannot create " + file.fileName().toStdString() + ": "
                                     + file.errorString().toStdString());
    }
    throw std::runtime_error("no free name for " + name->toStdString());
}

/// writeNewFile on a worker thread: the path written, or the failure.
QFuture<std::shared_ptr<DbOutcome<QString>>> writeNewFileAside(QString folder, QString fileName,
                                                               std::function<bool(QFile &)> fill)
{
    // Failures travel inside the outcome, and the job owns its arguments, so it does not depend on
    // the caller's variables.
    return QtConcurrent::run([folder = std::move(folder), fileName = std::move(fileName), fill = std::move(fill)] {
        auto out = std::make_shared<DbOutcome<QString>>();
        try {
            out->value = writeNewFile(folder, fileName, fill);
        } catch (...) {
            out->error = std::current_exception();
        }
        return out;
    });
}

/// The Downloads folder, or none (logged) when the platform has none.
std::optional<QString> downloadsFolder()
{
    const QString dir = paths::downloadsDir();
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        log().error(QStringLiteral("Downloads directory not available"));
        return std::nullopt;
    }
    return dir;
}

} // namespace

FileCacheService::FileCacheService() = default;
FileCacheService::~FileCacheService() = default;

// Has to name the folder FileCacheManager::open makes for a default config, which is how
// cacheManager opens it.
QString FileCacheService::fileCacheDirectory() { return QDir(paths::cacheDir()).filePath(FileCacheConfig().storeName); }

QCoro::Task<FileCacheManager *> FileCacheService::cacheManager()
{
    if (m_manager)
        co_return m_manager.get();
    if (m_initialisation) {
        QPointer self(this);
        const QFuture<bool> pending = *m_initialisation;
        const bool ok = co_await pending;
        // The service may have gone meanwhile (a reset at sign-out or a test's end).
        co_return ok &&self ? m_manager.get() : nullptr;
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Set before the first wait, so a call made meanwhile joins this attempt. It stays set after a
    // failure, and later calls then get null at once.
    m_initialisation = promise->future();
    QPointer self(this);
    std::unique_ptr<FileCacheManager> built;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::unique_ptr<FileCacheManager>> opening = FileCacheManager::open(FileCacheConfig{});
        built = co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    // The service is gone, but the waiters still have to be released; a manager in built is
    // destroyed on the way out.
    if (!self) {
        promise->addResult(false);
        promise->finish();
        co_return nullptr;
    }
    if (failure) {
        log().error(QStringLiteral("Failed to initialize FileCacheService"), describeFailure(failure));
        promise->addResult(false);
        promise->finish();
        co_return nullptr;
    }
    // Stored before the promise finishes, because the waiters read m_manager when they resume.
    m_manager = std::move(built);
    const qint64 limit = sizeLimit();
    log().info(QStringLiteral("FileCacheService initialized: limit=%1 objects=%2")
                   .arg(limit > 0 ? formatBytes(limit) : QStringLiteral("unlimited"))
                   .arg(m_manager->config().maxEntries));
    promise->addResult(true);
    promise->finish();
    co_return m_manager.get();
}

QCoro::Task<std::optional<QString>> FileCacheService::getFile(QString url)
{
    FileCacheManager *manager = co_await cacheManager();
    if (!manager)
        co_return std::nullopt;
    try {
        // For URLs that isCacheableUrl accepts, a copy of any age will do; others are fetched
        // again once stale.
        const QString path = co_await manager->getFile(url, isCacheableUrl(url));
        co_return path;
    } catch (...) {
        log().error(QStringLiteral("Failed to get cached file: ") + url, currentFailureText());
    }
    co_return std::nullopt;
}

// Goes straight to the server and leaves the cache untouched; a status other than 200 is logged
// and gives no value.
QCoro::Task<std::optional<QByteArray>> FileCacheService::fetchUncached(QString url)
{
    try {
        const auto client = ClientIdentity::serverClient({.connectMs = 30'000, .idleMs = 60'000});
        QCoro::Task<HttpResponse> getting = client->send(QByteArrayLiteral("GET"), QUrl(url), HttpHeaders());
        const HttpResponse response = co_await std::move(getting);
        if (response.status == 200)
            co_return response.body;
        log().error(QStringLiteral("Failed to get file: ") + url, QStringLiteral("HTTP %1").arg(response.status));
    } catch (...) {
        log().error(QStringLiteral("Failed to get file: ") + url, currentFailureText());
    }
    co_return std::nullopt;
}

// Never downloads, and returns a copy even when it is past its freshness.
QCoro::Task<std::optional<QString>> FileCacheService::readCachedFile(QString url)
{
    FileCacheManager *manager = co_await cacheManager();
    if (!manager)
        co_return std::nullopt;
    const std::optional<FileCacheEntry> hit = manager->cached(url);
    co_return hit ? std::optional(hit->file) : std::nullopt;
}

QCoro::Task<std::optional<QString>> FileCacheService::saveToDownloads(QString url, QString fileName)
{
    const std::optional<QString> file = co_await getFile(url);
    if (!file)
        co_return std::nullopt;
    const std::optional<QString> folder = downloadsFolder();
    if (!folder)
        co_return std::nullopt;
    auto copying = writeNewFileAside(*folder, fileName, [source = *file](QFile &target) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (target.write(chunk) != chunk.size())
                return false;
        }
        // An empty read means the end or an error; returning false makes writeNewFile remove the
        // partial copy.
        return in.error() == QFileDevice::NoError;
    });
    const auto copied = co_await copying;
    if (copied->error) {
        log().error(QStringLiteral("Failed to save file permanently"), describeFailure(copied->error));
        co_return std::nullopt;
    }
    log().info(QStringLiteral("FileCacheService: saved permanently to ") + *copied->value);
    co_return *copied->value;
}

QCoro::Task<std::optional<QString>> FileCacheService::saveBytesToDownloads(QByteArray bytes, QString fileName)
{
    const std::optional<QString> folder = downloadsFolder();
    if (!folder)
        co_return std::nullopt;
    auto writing = writeNewFileAside(*folder, fileName,
                                     [bytes](QFile &target) { return target.write(bytes) == bytes.size(); });
    const auto written = co_await writing;
    if (written->error) {
        log().error(QStringLiteral("Failed to save bytes permanently"), describeFailure(written->error));
        co_return std::nullopt;
    }
    log().info(QStringLiteral("FileCacheService: saved bytes to ") + *written->value);
    co_return *written->value;
}

qint64 FileCacheService::sizeLimit() const { return SettingsStore::instance().get(settings::fileCacheMaxSizeBytes); }

QCoro::Task<void> FileCacheService::setSizeLimit(qint64 bytes)
{
    const QString key = settings::fileCacheMaxSizeBytes.key.toString();
    // Stored first, because enforceOnce reads the limit back from the settings.
    co_await SettingsStore::instance().set(key, bytes);
    co_await enforceSizeLimit();
}

// Picks the least recently used files until the rest fits; a limit below 1 means no limit. With a
// limit of 100 and sizes 60, 50 and 30 from oldest to newest, the total of 140 drops to 80 after
// the first, so one URL is planned.
QStringList FileCacheService::evictionPlan(std::vector<EvictionRecord> records, qint64 limit)
{
    QStringList plan;
    if (limit < 1)
        return plan;
    // Stable, so records with equal times keep the order given.
    std::stable_sort(records.begin(), records.end(),
                     [](const EvictionRecord &a, const EvictionRecord &b) { return a.lastUsedMs < b.lastUsedMs; });
    qint64 total = 0;
    for (const EvictionRecord &r : records)
        total += r.size;
    for (const EvictionRecord &r : records) {
        if (total <= limit)
            break;
        plan.append(r.url);
        total -= r.size;
    }
    return plan;
}

// A call during a run asks for another round and waits for the whole loop, so a limit changed
// meanwhile is applied before that call returns.
QCoro::Task<void> FileCacheService::enforceSizeLimit()
{
    if (m_enforcing) {
        m_enforceAgain = true;
        const QFuture<void> running = *m_enforcing;
        co_await running;
        co_return;
    }
    QPromise<void> promise;
    promise.start();
    m_enforcing = promise.future();
    QPointer self(this);
    do {
        // Cleared before the round, so a request that comes during it is not lost.
        m_enforceAgain = false;
        co_await enforceOnce();
    } while (self && m_enforceAgain);
    // Reset before the promise finishes, so a resumed waiter that calls again starts its own run.
    if (self)
        m_enforcing.reset();
    // The promise lives in the coroutine, not in the service, so waiters are released even when
    // the service is gone.
    promise.finish();
}

QCoro::Task<void> FileCacheService::enforceOnce()
{
    const qint64 limit = sizeLimit();
    // Does not open the store for this: without a manager the round ends at once.
    if (limit <= 0 || !m_manager)
        co_return;
    QPointer self(this);
    try {
        std::vector<EvictionRecord> records;
        qint64 total = 0;
        for (const FileCacheEntry &e : m_manager->entries()) {
            // An unknown length counts as 0 bytes and an unknown last use as the oldest.
            records.push_back({e.length.value_or(0), e.lastUsedMs.value_or(0), e.url});
            total += e.length.value_or(0);
        }
        if (total <= limit)
            co_return;
        const QStringList plan = evictionPlan(std::move(records), limit);
        for (const QString &url : plan) {
            // Checked in each round, as every removal waits and the service may go in between.
            if (!self || !m_manager)
                co_return;
            try {
                (void)co_await m_manager->removeFile(url);
            } catch (...) {
                // One removal failing does not stop the others.
            }
        }
        if (!plan.isEmpty())
            log().info(QStringLiteral("FileCacheService: size limit exceeded, evicted %1 file(s) (%2 limit)")
                           .arg(plan.size())
                           .arg(formatBytes(limit)));
    } catch (...) {
        log().error(QStringLiteral("Failed to enforce cache size limit"), currentFailureText());
    }
}

QCoro::Task<void> FileCacheService::startLimitTimer()
{
    QPointer self(this);
    FileCacheManager *manager = co_await cacheManager();
    if (!self || !manager)
        co_return;
    // The first pass comes at once; the timer's first tick is a whole interval away.
    co_await enforceSizeLimit();
    if (!self)
        co_return;
    // Assigning a new timer destroys the former one, so a second call does not leave two running.
    m_limitTimer = std::make_unique<Timer>();
    connect(m_limitTimer.get(), &Timer::timeout, this,
            [this] { runDetached(enforceSizeLimit(), QStringLiteral("FileCacheService.enforceSizeLimit")); });
    m_limitTimer->start(kLimitIntervalMs);
}

QCoro::Task<void> FileCacheService::clear()
{
    // Opens the store if needed, so files left from an earlier run go too.
    FileCacheManager *manager = co_await cacheManager();
    if (!manager)
        co_return;
    try {
        co_await manager->emptyCache();
        log().info(QStringLiteral("FileCacheService: cache cleared"));
    } catch (...) {
        log().error(QStringLiteral("Failed to clear file cache"), currentFailureText());
    }
}

// Walks the folder instead of asking the index, so the index, its side files and unfinished
// downloads count as well.
QCoro::Task<FileCacheUsage> FileCacheService::diskUsage()
{
    const QString folder = fileCacheDirectory();
    if (folder.isEmpty()) {
        log().error(QStringLiteral("Failed to locate cache directory"));
        co_return FileCacheUsage{};
    }
    auto walking = QtConcurrent::run([folder] {
        FileCacheUsage usage;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.nextFileInfo());
            ++usage.fileCount;
            // A file can vanish between the listing and this check; it is counted but adds no
            // bytes.
            if (f.exists())
                usage.totalBytes += f.size();
        }
        return usage;
    });
    const FileCacheUsage usage = co_await walking;
    co_return usage;
}

} // namespace pm
