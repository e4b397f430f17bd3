// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaProxyCache.h"

#include "FileCacheFolder.h"
#include "core/JsonType.h"
#include "core/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace pm {

// Keeps downloaded media on disk as pairs of files named after a hash of the URL, with a table of
// entries in memory in front. entry() looks a URL up and decides whether its files on disk can be
// kept. start() opens a fresh pair, the caller appends bytes to the ".cache" file, and finish()
// compares its length with the expected total. Completeness survives a restart only through the
// ".meta" file, which entry() checks against the real file size. Keys marked with setWriting() are
// passed over by evict(), while reset(), clear() and forget() pay no heed to that mark.
QString mediaCacheKey(const QString &url)
{
    quint32 h = 2166136261u;
    for (const QChar c : url) {
        h ^= c.unicode();
        // Masking in each round leaves the same low 31 bits as one mask at the end, because the
        // low bits of a product depend only on the low bits of its factors.
        h = (h * 16777619u) & 0x7fffffffu;
    }
    return QString::number(h, 16);
}

std::optional<MediaCacheMeta> parseMediaCacheMeta(QByteArrayView json)
{
    // With exceptions off, malformed text yields a discarded value, which is not an object, so the
    // next check covers broken JSON as well.
    const Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    const auto total = doc.find("total");
    const auto complete = doc.find("complete");
    const auto url = doc.find("url");
    if (total == doc.end() || !total->is_number_integer() || complete == doc.end() || !complete->is_boolean()
        || url == doc.end() || !url->is_string())
        return std::nullopt;
    MediaCacheMeta meta;
    meta.total = total->get<qint64>();
    meta.complete = complete->get<bool>();
    meta.url = QString::fromStdString(url->get<std::string>());
    if (const auto type = doc.find("contentType"); type != doc.end() && !type->is_null()) {
        if (!type->is_string())
            return std::nullopt;
        meta.contentType = QString::fromStdString(type->get<std::string>());
    }
    // Pointers to the two members let one loop treat both alike. A missing or null validator
    // leaves the member a null QByteArray, which serializeMediaCacheMeta() writes back as null;
    // any other non-string type rejects the whole file.
    for (auto [name, field] : {std::pair{"etag", &meta.etag}, std::pair{"lastModified", &meta.lastModified}}) {
        if (const auto v = doc.find(name); v != doc.end() && !v->is_null()) {
            if (!v->is_string())
                return std::nullopt;
            *field = QByteArray::fromStdString(v->get<std::string>());
        }
    }
    if (meta.total < 0)
        return std::nullopt;
    return meta;
}

QByteArray serializeMediaCacheMeta(const MediaCacheMeta &meta)
{
    Json doc = Json::object();
    doc["total"] = meta.total;
    doc["complete"] = meta.complete;
    doc["contentType"] = meta.contentType ? Json(meta.contentType->toStdString()) : Json(nullptr);
    doc["url"] = meta.url.toStdString();
    doc["etag"] = meta.etag.isNull() ? Json(nullptr) : Json(meta.etag.toStdString());
    doc["lastModified"] = meta.lastModified.isNull() ? Json(nullptr) : Json(meta.lastModified.toStdString());
    // Text from a remote header may hold any byte; the replacement keeps the file valid JSON.
    return QByteArray::fromStdString(doc.dump(-1, ' ', false, Json::error_handler_t::replace));
}

namespace {

// Works only on a path ending in ".cache", whose six characters are cut off: "1a47e90b.cache"
// becomes "1a47e90b.meta".
QString metaPathOf(const QString &cachePath) { return cachePath.chopped(6) + QStringLiteral(".meta"); }

void removeFiles(const QString &cachePath)
{
    QFile::remove(cachePath);
    QFile::remove(metaPathOf(cachePath));
}

bool writeMeta(const MediaCacheEntry &e)
{
    // Filled by position, so the order must follow the fields of MediaCacheMeta, where url stands
    // between contentType and etag. The length is not stored; it is read from the ".cache" file
    // instead.
    MediaCacheMeta meta{e.total, e.complete, e.contentType, e.url, e.etag, e.lastModified};
    return writeFileAtomically(metaPathOf(e.path), serializeMediaCacheMeta(meta));
}

} // namespace

MediaProxyCache::MediaProxyCache(QString folderName) : m_folderName(std::move(folderName)) {}

std::optional<QString> MediaProxyCache::folder(QString *whyNot) const
{
    auto got = privateCacheFolder(m_folderName);
    if (auto *refused = std::get_if<FolderRefused>(&got)) {
        if (whyNot)
            *whyNot = refused->reason;
        return std::nullopt;
    }
    return std::get<QString>(got);
}

// The pointer leads into m_entries, so a later entry() call that inserts, or a clear() or
// forget(), can leave it dangling. Look the entry up again rather than keep it across such calls.
MediaCacheEntry *MediaProxyCache::entry(const QString &url)
{
    const QString key = mediaCacheKey(url);
    if (auto it = m_entries.find(key); it != m_entries.end())
        return it->url == url ? &*it : nullptr;
    const std::optional<QString> dir = folder();
    if (!dir)
        return nullptr;
    MediaCacheEntry e;
    e.url = url;
    e.path = QDir(*dir).filePath(key + QStringLiteral(".cache"));
    std::optional<MediaCacheMeta> meta;
    QFile metaFile(metaPathOf(e.path));
    // The size is checked before reading so that a huge file is not loaded. A ".meta" of 64 KiB or
    // more counts as none, and the files are then removed below.
    if (metaFile.open(QIODevice::ReadOnly) && metaFile.size() < 64 * 1024)
        meta = parseMediaCacheMeta(metaFile.readAll());
    metaFile.close();
    const QFileInfo cache(e.path);
    // The ".cache" file must exist for the other URL to keep its claim. A lone ".meta" falls
    // through to the removal below, which frees the key for this URL.
    if (meta && meta->url != url && cache.exists()) {
        // Another URL with the same key holds these files: leave them and cache nothing here.
        return nullptr;
    }
    // With a total of 5000 and a file of 4096 bytes this fails even if the ".meta" says complete,
    // and both files go.
    if (meta && meta->complete && cache.isFile() && cache.size() == meta->total) {
        e.total = meta->total;
        e.length = meta->total;
        e.contentType = meta->contentType;
        e.etag = meta->etag;
        e.lastModified = meta->lastModified;
        e.complete = true;
    } else {
        // A part from an earlier run, or a file nothing vouches for, is never served.
        removeFiles(e.path);
    }
    // An entry is stored even when nothing usable was found; it is then empty and ready for
    // start().
    return &*m_entries.insert(key, e);
}

// url and path stay, so the same entry can be passed to start() again.
void MediaProxyCache::reset(MediaCacheEntry &e)
{
    removeFiles(e.path);
    e.total = 0;
    e.length = 0;
    e.contentType.reset();
    e.complete = false;
    e.etag.clear();
    e.lastModified.clear();
}

bool MediaProxyCache::isServable(const MediaCacheEntry &e) const
{
    if (!e.complete)
        return false;
    // The file is looked at again on each call, since the flag in memory does not notice a file
    // deleted or changed on disk since.
    const QFileInfo f(e.path);
    return f.isFile() && f.size() == e.total;
}

bool MediaProxyCache::start(MediaCacheEntry &e, qint64 total, std::optional<QString> contentType, QByteArray etag,
                            QByteArray lastModified)
{
    // This clears the entry's own type and validators, which is harmless to the arguments because
    // they were taken by value, even if the caller copied them from this entry.
    reset(e);
    e.total = total;
    e.contentType = std::move(contentType);
    e.etag = std::move(etag);
    e.lastModified = std::move(lastModified);
    QFile file(e.path);
    // Opening creates the empty ".cache" first, then the ".meta" is written with complete still
    // false. If the program stops during the download, entry() finds that false on the next run
    // and discards the part.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writeMeta(e)) {
        reset(e);
        return false;
    }
    return true;
}

void MediaProxyCache::finish(MediaCacheEntry &e)
{
    // For a total of 1000, a file of 400 bytes only updates length and leaves the entry open for
    // more, 1000 completes it and 1200 discards it.
    e.length = QFileInfo(e.path).size();
    if (e.length < e.total)
        return;
    if (e.length > e.total) {
        reset(e);
        return;
    }
    // Must be set before writeMeta(), which saves the flag as it finds it in the entry.
    e.complete = true;
    if (!writeMeta(e))
        reset(e); // without its ".meta" a restart would discard it anyway
}

// A set, not a counter: after two calls with true for one key, a single call with false ends the
// protection.
void MediaProxyCache::setWriting(const QString &key, bool writing)
{
    if (writing)
        m_writing.insert(key);
    else
        m_writing.remove(key);
}

int MediaProxyCache::evict(qint64 limit)
{
    const std::optional<QString> dir = folder();
    if (!dir)
        return 0;
    struct File {
        QString path;
        QString key;
        qint64 size;
        qint64 modifiedMs;
    };
    std::vector<File> files;
    qint64 total = 0;
    for (const QFileInfo &f : QDir(*dir).entryInfoList({QStringLiteral("*.cache")}, QDir::Files)) {
        // The base name of the file is its key, which ties it to m_writing and m_entries without
        // opening the ".meta".
        files.push_back({f.filePath(), f.completeBaseName(), f.size(), f.lastModified().toMSecsSinceEpoch()});
        // Files being written count towards the total although they cannot be removed, so more
        // than limit bytes may remain. The ".meta" files are not counted.
        total += f.size();
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const File &a, const File &b) { return a.modifiedMs < b.modifiedMs; });
    int removed = 0;
    for (const File &f : files) {
        // With a limit of 100 and files of 60, 50 and 30 bytes from oldest to newest, the total of
        // 140 falls to 80 after the first removal and the loop stops.
        if (total <= limit)
            break;
        if (m_writing.contains(f.key))
            continue;
        removeFiles(f.path);
        total -= f.size;
        ++removed;
        // A file left from an earlier run may have no entry yet. Where there is one, it must be
        // emptied too, or it would still claim to be complete.
        if (auto it = m_entries.find(f.key); it != m_entries.end())
            reset(*it);
    }
    return removed;
}

qint64 MediaProxyCache::sizeBytes() const
{
    const std::optional<QString> dir = folder();
    if (!dir)
        return 0;
    qint64 total = 0;
    for (const QFileInfo &f : QDir(*dir).entryInfoList({QStringLiteral("*.cache")}, QDir::Files))
        total += f.size();
    return total;
}

void MediaProxyCache::clear()
{
    forget();
    // The path is built here instead of through folder(), which would create the folder just to
    // have it deleted.
    const QString path = QDir(paths::cacheDir()).filePath(m_folderName);
    const QFileInfo info(path);
    // The link test has to come first, because isDir() follows a link and would be true for one
    // that points at a folder.
    if (info.isSymLink())
        QFile::remove(path); // the link only, never what it points at
    else if (info.isDir())
        QDir(path).removeRecursively();
}

void MediaProxyCache::forget()
{
    m_entries.clear();
    // This ends the eviction protection of every key, including one still being appended to.
    m_writing.clear();
}

} // namespace pm
