// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCacheManager.h"

#include "FileCacheDownload.h"
#include "FileCacheFolder.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Log.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/StoreSqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <sqlite3.h>

#include <algorithm>

namespace pm {

namespace {

// Keeps downloaded files in a folder with an SQLite index of them, and answers hits from memory.
// open reads the index on a worker thread, drops what no longer holds and fills m_entries. getFile
// tries that map, then a running download of the same URL, then starts one, whose result store
// writes to the index before the map. After opening, SQL goes through dbJob to a pool of one
// thread, so index writes run in the order they were queued.
constexpr qint64 kUseFlushDelayMs = 5'000;
constexpr int kUseFlushBatch = 512;

const QString &indexName()
{
    static const QString name = QStringLiteral("index.sqlite");
    return name;
}

// The name depends only on the URL and the extension, so a repeated download of the same type
// replaces its own file.
QString fileNameFor(const QString &url, const QString &extension)
{
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hash) + (extension.isEmpty() ? QString() : u'.' + extension);
}

// Only names we make: an index edited by someone else cannot point a removal elsewhere.
bool isEntryFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}(\\.[a-z0-9]{1,10})?$"));
    return pattern.match(name).hasMatch();
}

void createSchema(sql::Connection &db)
{
    db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    db.exec("CREATE TABLE IF NOT EXISTS entries (url TEXT PRIMARY KEY NOT NULL, file TEXT NOT NULL, "
            "valid_until INTEGER NOT NULL, etag TEXT, length INTEGER, last_used INTEGER)");
    db.exec("CREATE INDEX IF NOT EXISTS entries_last_used ON entries (last_used)");
}

// One transaction for the whole list: nothing is committed until the last row is done. The reset
// lets the prepared statement take the next URL.
void deleteRows(sql::Connection &db, const QStringList &urls)
{
    sql::Transaction tx(db);
    sql::Statement del = db.prepare("DELETE FROM entries WHERE url = ?");
    for (const QString &url : urls) {
        del.bind(1, url).run();
        del.reset();
    }
    tx.commit();
}

// What the worker thread hands back to open: the connection, which the manager goes on using, and
// the entries that passed the checks.
struct LoadedIndex {
    std::shared_ptr<sql::Connection> db;
    std::vector<FileCacheEntry> entries;
};

// Brings index and folder into step: rows without a usable file go first, then files without a
// row.
LoadedIndex loadIndex(const QString &folder, qint64 nowMs, qint64 stalePeriodMs)
{
    LoadedIndex out;
    out.db = std::make_shared<sql::Connection>(QDir(folder).filePath(indexName()), sql::OpenMode::ReadWriteCreate);
    sql::Connection &db = *out.db;
    // Rows that read while the index's own pages are damaged fail at the first write instead, and
    // then the cache would never open again: the check finds them here, where a damaged index is
    // started again.
    {
        sql::Statement check = db.prepare("PRAGMA integrity_check(1)");
        // Thrown as sql::Error because that is the type open answers by starting the index again.
        if (!check.step() || check.text(0) != QLatin1String("ok"))
            throw sql::Error(SQLITE_CORRUPT, "integrity_check: " + check.text(0).toStdString());
    } // done with, so its read ends before the schema's writes
    createSchema(db);
    QSet<QString> kept;
    QStringList dropped;
    {
        sql::Statement rows = db.prepare("SELECT url, file, valid_until, etag, length, last_used FROM entries");
        while (rows.step()) {
            FileCacheEntry e;
            e.url = rows.text(0);
            const QString name = rows.text(1);
            e.validUntilMs = rows.int64(2);
            e.etag = rows.isNull(3) ? QByteArray() : rows.bytes(3);
            if (!rows.isNull(4))
                e.length = rows.int64(4);
            if (!rows.isNull(5))
                e.lastUsedMs = rows.int64(5);
            e.file = QDir(folder).filePath(name);
            // A row with no last_used counts as 0 and is stale. With now at day 100 and a period
            // of 30 days, a last use on day 69 is stale and one on day 70 exactly is not.
            const bool stale = e.lastUsedMs.value_or(0) < nowMs - stalePeriodMs;
            if (!isEntryFileName(name) || stale || !QFileInfo(e.file).isFile()) {
                // Only collected here; the rows are deleted once the SELECT still stepping through
                // the table has ended.
                dropped.append(e.url);
                continue;
            }
            kept.insert(name);
            out.entries.push_back(std::move(e));
        }
    }
    if (!dropped.isEmpty())
        deleteRows(db, dropped);
    // Files no entry names: dropped entries, and downloads a crash left behind.
    const QDir dir(folder);
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The prefix also covers the -wal and -shm files SQLite keeps beside the open database;
        // removing those would pull them from under db.
        if (f.fileName().startsWith(indexName()) || kept.contains(f.fileName()))
            continue;
        QFile::remove(f.filePath());
    }
    return out;
}

} // namespace

// Runs fn on the index thread and yields a DbOutcome with its value or its exception, for the
// caller to unpack with takeResult. fn must own what it uses, since it runs on another thread.
template <typename Fn>
auto FileCacheManager::dbJob(Fn fn)
{
    using R = std::invoke_result_t<Fn &, sql::Connection &>;
    return QtConcurrent::run(&m_dbPool, [db = m_db, fn = std::move(fn)]() mutable {
        auto out = std::make_shared<DbOutcome<R>>();
        try {
            if constexpr (std::is_void_v<R>)
                fn(*db);
            else
                out->value.emplace(fn(*db));
        } catch (...) {
            out->error = std::current_exception();
        }
        return out;
    });
}

FileCacheManager::FileCacheManager(FileCacheConfig config, QString folder, std::shared_ptr<sql::Connection> db)
    : m_config(std::move(config)), m_folder(std::move(folder)), m_db(std::move(db)), m_useFlush(new Timer)
{
    // One thread gives the jobs their order, and no two of them use the connection at the same
    // time.
    m_dbPool.setMaxThreadCount(1);
    m_dbPool.setExpiryTimeout(-1);
    m_useFlush->setSingleShot(true);
    connect(m_useFlush.get(), &Timer::timeout, this,
            [this] { runDetached(flushUses(), QStringLiteral("FileCacheManager.flushUses")); });
}

FileCacheManager::~FileCacheManager()
{
    if (!m_pendingUses.isEmpty())
        (void)flushUses(); // queued on the pool, which is drained below
    // Nothing may run on the pool once the members are torn down, so the destructor blocks until
    // the queue is empty.
    m_dbPool.waitForDone();
}

QCoro::Task<std::unique_ptr<FileCacheManager>> FileCacheManager::open(FileCacheConfig config)
{
    const auto folder = privateCacheFolder(config.storeName);
    if (const auto *refused = std::get_if<FolderRefused>(&folder))
        throw std::runtime_error(refused->reason.toStdString());
    const QString path = std::get<QString>(folder);
    const qint64 now = Clock::current().nowMs();
    const qint64 stale = config.stalePeriodMs;
    auto loading = QtConcurrent::run([path, now, stale] {
        auto out = std::make_shared<DbOutcome<LoadedIndex>>();
        try {
            try {
                out->value.emplace(loadIndex(path, now, stale));
            } catch (const sql::Error &) {
                // A damaged index only loses the cache: start it again.
                for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                    QFile::remove(QDir(path).filePath(indexName() + suffix));
                // The new index has no rows, so this load also removes the files of all former
                // entries. A second failure goes to the outer catch and out of open.
                out->value.emplace(loadIndex(path, now, stale));
            }
        } catch (...) {
            out->error = std::current_exception();
        }
        return out;
    });
    LoadedIndex loaded = takeResult(co_await loading);
    std::unique_ptr<FileCacheManager> manager(new FileCacheManager(std::move(config), path, std::move(loaded.db)));
    manager->m_entries.reserve(static_cast<qsizetype>(loaded.entries.size()));
    for (FileCacheEntry &e : loaded.entries) {
        // Copied first, because moving e away would empty the url used as the key.
        const QString url = e.url;
        manager->m_entries.insert(url, std::move(e));
    }
    // The index may hold more than maxEntries allows, for example after the limit was lowered.
    co_await manager->dropOverLimit();
    co_return manager;
}

// Stamps the entry in memory at once and leaves the row for later; many hits on one URL become one
// UPDATE with the latest time.
void FileCacheManager::recordUse(FileCacheEntry &entry)
{
    const qint64 now = Clock::current().nowMs();
    entry.lastUsedMs = now;
    m_pendingUses.insert(entry.url, now);
    // The batch size counts distinct URLs, not hits. An active timer is left alone, so under
    // steady use a write still comes about 5 seconds after the first unwritten hit.
    if (m_pendingUses.size() >= kUseFlushBatch)
        runDetached(flushUses(), QStringLiteral("FileCacheManager.flushUses"));
    else if (!m_useFlush->isActive())
        m_useFlush->start(kUseFlushDelayMs);
}

QCoro::Task<void> FileCacheManager::flushUses()
{
    m_useFlush->stop();
    // Taken out before the wait, so hits that arrive during the write start a new batch.
    QHash<QString, qint64> uses = std::exchange(m_pendingUses, {});
    if (uses.isEmpty())
        co_return;
    auto job = dbJob([uses = std::move(uses)](sql::Connection &db) {
        sql::Transaction tx(db);
        // UPDATE rather than insert: a row deleted in the meantime is not brought back.
        sql::Statement st = db.prepare("UPDATE entries SET last_used = ? WHERE url = ?");
        for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
            st.bindAll(it.value(), it.key()).run();
            st.reset();
        }
        tx.commit();
    });
    takeResult(co_await job);
}

std::optional<FileCacheEntry> FileCacheManager::cached(const QString &url)
{
    auto it = m_entries.find(url);
    if (it == m_entries.end())
        return std::nullopt;
    if (!QFileInfo::exists(it->file)) {
        // Removed behind our back (the system cleaning its caches): the entry goes too.
        runDetached(dropEntries(QStringList{url}), QStringLiteral("FileCacheManager.dropEntries"));
        return std::nullopt;
    }
    recordUse(*it);
    return *it;
}

QCoro::Task<QString> FileCacheManager::getFile(QString url, bool anyAge)
{
    // cached counts as a use even when the copy turns out too old and is fetched again.
    if (const auto hit = cached(url); hit && (anyAge || hit->validUntilMs > Clock::current().nowMs()))
        co_return hit->file;
    if (auto it = m_downloads.find(url); it != m_downloads.end()) {
        const QFuture<QString> shared = *it;
        const QString path = co_await shared;
        co_return path;
    }
    // The first caller downloads; the others wait on its promise. A failure reaches them all.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    // Registered before the first wait, so a second call for the URL finds it.
    m_downloads.insert(url, promise->future());
    QPointer self(this);
    std::exception_ptr failure;
    QString path;
    try {
        path = co_await download(url);
    } catch (...) {
        failure = std::current_exception();
    }
    // Removed before the promise finishes, so a waiter that asks again does not meet a finished
    // download.
    if (self)
        m_downloads.remove(url);
    if (failure) {
        promise->setException(failure);
        promise->finish();
        std::rethrow_exception(failure);
    }
    promise->addResult(path);
    promise->finish();
    co_return path;
}

QCoro::Task<QString> FileCacheManager::download(QString url)
{
    QPointer self(this);
    const QString base = fileNameFor(url, QString());
    QCoro::Task<ImageCacheResponse> fetching = ImageCacheFileService::get(url, m_folder, base);
    const ImageCacheResponse reply = co_await std::move(fetching);
    // With the manager gone no row will name the file, so it is deleted here.
    if (!self) {
        if (!reply.file.isEmpty())
            QFile::remove(reply.file);
        throw std::runtime_error("the file cache closed");
    }
    if (reply.status != 200)
        throw HttpFailure("HTTP status " + std::to_string(reply.status));
    FileCacheEntry entry;
    entry.url = url;
    entry.file = reply.file;
    entry.validUntilMs = reply.validUntilMs;
    entry.etag = reply.etag;
    entry.length = reply.contentLength;
    entry.lastUsedMs = Clock::current().nowMs();
    co_await store(entry);
    co_return reply.file;
}

QCoro::Task<void> FileCacheManager::store(FileCacheEntry entry)
{
    QPointer self(this);
    const QString name = QFileInfo(entry.file).fileName();
    auto job = dbJob([entry, name](sql::Connection &db) {
        db.cached("INSERT OR REPLACE INTO entries (url, file, valid_until, etag, length, last_used) "
                  "VALUES (?, ?, ?, ?, ?, ?)")
            ->bindAll(entry.url, name, entry.validUntilMs, entry.etag, entry.length.value_or(0),
                      entry.lastUsedMs.value_or(0))
            .run();
    });
    // If the row cannot be written this throws, and the map keeps its former entry.
    takeResult(co_await job);
    if (!self)
        co_return;
    // The same URL can come back with another extension, such as .png and then .webp; the old file
    // would otherwise stay until the next open.
    const auto old = m_entries.constFind(entry.url);
    if (old != m_entries.cend() && old->file != entry.file)
        QFile::remove(old->file);
    const QString url = entry.url;
    m_entries.insert(url, std::move(entry));
    co_await dropOverLimit();
}

QCoro::Task<void> FileCacheManager::dropOverLimit()
{
    // With maxEntries 100000 and 100003 entries, over is 3 and the three least recently used go.
    const qsizetype over = m_entries.size() - m_config.maxEntries;
    if (over <= 0)
        co_return;
    // The pointers hold only while m_entries is unchanged, so the URLs are copied out before
    // dropEntries runs.
    std::vector<const FileCacheEntry *> byUse;
    byUse.reserve(static_cast<size_t>(m_entries.size()));
    for (const FileCacheEntry &e : std::as_const(m_entries))
        byUse.push_back(&e);
    std::sort(byUse.begin(), byUse.end(),
              [](const auto *a, const auto *b) { return a->lastUsedMs.value_or(0) < b->lastUsedMs.value_or(0); });
    QStringList urls;
    for (const FileCacheEntry *e : byUse) {
        if (urls.size() >= over)
            break;
        // A URL being downloaded is passed over for the next one, which also protects the entry
        // store has just added; fewer than over may go.
        if (!m_downloads.contains(e->url))
            urls.append(e->url);
    }
    co_await dropEntries(urls);
}

// The maps change before the first wait, so a lookup during the job no longer finds the entries.
QCoro::Task<void> FileCacheManager::dropEntries(QStringList urls)
{
    QStringList files;
    for (const QString &url : urls) {
        const auto it = m_entries.constFind(url);
        if (it == m_entries.cend())
            continue;
        files.append(it->file);
        m_pendingUses.remove(url);
        m_entries.erase(it);
    }
    // Rows go before files: if the job stops in between, the leftover files have no row and
    // loadIndex removes them.
    auto job = dbJob([urls, files](sql::Connection &db) {
        deleteRows(db, urls);
        for (const QString &file : files)
            QFile::remove(file);
    });
    takeResult(co_await job);
}

QCoro::Task<bool> FileCacheManager::removeFile(QString url)
{
    if (m_downloads.contains(url))
        co_return false;
    const QStringList urls{url};
    co_await dropEntries(urls);
    co_return true;
}

QCoro::Task<void> FileCacheManager::emptyCache()
{
    m_entries.clear();
    m_pendingUses.clear();
    const QString folder = m_folder;
    auto job = dbJob([folder](sql::Connection &db) {
        db.exec("DELETE FROM entries");
        for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            // The index files stay because the connection still has them open.
            if (!f.fileName().startsWith(indexName()))
                QFile::remove(f.filePath());
        }
    });
    takeResult(co_await job);
}

QString FileCacheManager::indexFileName() { return indexName(); }

// A copy, so the caller can remove entries while it goes through the list.
std::vector<FileCacheEntry> FileCacheManager::entries() const
{
    std::vector<FileCacheEntry> out;
    out.reserve(static_cast<size_t>(m_entries.size()));
    for (const FileCacheEntry &e : m_entries)
        out.push_back(e);
    return out;
}

} // namespace pm
