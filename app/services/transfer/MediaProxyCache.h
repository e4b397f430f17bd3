// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace pm {

/// FNV-1a over the URL's UTF-16 code units, cut to 31 bits, in lower-case hex: "abc" -> 1a47e90b.
[[nodiscard]] QString mediaCacheKey(const QString &url);

/// What a ".meta" file holds. Written when a ".cache" file is started and again once it is whole.
struct MediaCacheMeta {
    qint64 total = 0;
    bool complete = false;
    std::optional<QString> contentType;
    QString url;
    QByteArray etag;
    QByteArray lastModified;
    friend bool operator==(const MediaCacheMeta &, const MediaCacheMeta &) = default;
};

/// None unless a JSON object with an integer "total", a boolean "complete", a string or null
/// "contentType" and a string "url"; the validators are optional strings.
[[nodiscard]] std::optional<MediaCacheMeta> parseMediaCacheMeta(QByteArrayView json);
[[nodiscard]] QByteArray serializeMediaCacheMeta(const MediaCacheMeta &meta);

/// One resource cached from offset 0 onward, without gaps.
struct MediaCacheEntry {
    QString url;
    QString path; // its ".cache" file
    qint64 total = 0;
    qint64 length = 0;
    std::optional<QString> contentType;
    bool complete = false;
    QByteArray etag;
    QByteArray lastModified;
};

/// The media proxy's disk cache: a ".cache" and a ".meta" file per key in a private folder,
/// with the entries in memory. Its files are touched only on the UI thread, one step at a time.
class MediaProxyCache {
public:
    static constexpr qint64 kMaxBytes = 2147483648LL;

    explicit MediaProxyCache(QString folderName = QStringLiteral("pellmar_media_proxy"));

    /// The cache folder, created on demand; none (and why) when it cannot be used.
    [[nodiscard]] std::optional<QString> folder(QString *whyNot = nullptr) const;

    /// The entry of url, read from disk on first use: a whole ".cache" confirmed by its ".meta"
    /// (same URL, complete, length = total) is kept, anything else on disk for the key is
    /// deleted. None when the folder is unusable or the key is held by another URL.
    MediaCacheEntry *entry(const QString &url);
    /// The entry deleted from disk and started empty.
    void reset(MediaCacheEntry &entry);
    /// A complete entry whose file is still whole.
    [[nodiscard]] bool isServable(const MediaCacheEntry &entry) const;

    /// Creates an empty ".cache" and its ".meta" (not complete) for a resource of total bytes.
    bool start(MediaCacheEntry &entry, qint64 total, std::optional<QString> contentType, QByteArray etag,
               QByteArray lastModified);
    /// After appends: takes the file's length; once it is the total, marks the entry complete and
    /// rewrites its ".meta". A file longer than the total is discarded.
    void finish(MediaCacheEntry &entry);

    /// Keys being appended to: eviction leaves them alone.
    void setWriting(const QString &key, bool writing);
    [[nodiscard]] bool isWriting(const QString &key) const { return m_writing.contains(key); }

    /// Deletes the oldest-modified ".cache" files (and their ".meta") until at most limit bytes
    /// stay, resetting their entries; files being written are skipped. Returns how many went.
    int evict(qint64 limit = kMaxBytes);
    [[nodiscard]] qint64 sizeBytes() const;
    /// Forgets the entries and deletes the folder with everything in it.
    void clear();
    /// Forgets the entries; the files stay.
    void forget();

private:
    QString m_folderName;
    QHash<QString, MediaCacheEntry> m_entries; // by key
    QSet<QString> m_writing;
};

} // namespace pm
