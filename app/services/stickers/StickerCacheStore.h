// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm {

/// The sticker files on disk: one file per sticker, its hash + ".sticker", in the private folder
/// "sticker_cache" below the cache folder. No index and no expiry; the storage page asks its size
/// and clears it. A file is written under a temporary name in the folder, flushed and renamed, so a
/// half-written file is never a hit; a link planted in the folder is never followed.
class StickerCacheStore : public QObject, public Service<StickerCacheStore> {
    Q_OBJECT
    friend class Service<StickerCacheStore>;
    StickerCacheStore() = default;

public:
    static inline const QString kFolderName = QStringLiteral("sticker_cache");
    static inline const QString kSuffix = QStringLiteral(".sticker");

    /// One plain name component: not empty, no "." or "..", no slash, backslash or NUL.
    [[nodiscard]] static bool isCacheableHash(const QString &fileHash);

    /// The folder, created on first use; none when it cannot be had (or is refused).
    [[nodiscard]] std::optional<QString> directory();
    /// The cache file of the hash when it exists as a regular file (a link is no hit).
    [[nodiscard]] std::optional<QString> cachedPath(const QString &fileHash);
    /// Where the hash's file goes; none for a hash that is not cacheable or without a folder.
    [[nodiscard]] std::optional<QString> pathFor(const QString &fileHash);

    /// Writes the bytes, replacing earlier content, flushed to disk; false on any error. Blocking:
    /// call it on a worker (save() does).
    [[nodiscard]] static bool writeFile(const QString &path, const QByteArray &bytes);
    /// The file's bytes, at most maxBytes, never through a link; none on any error.
    [[nodiscard]] static std::optional<QByteArray> readFile(const QString &path, qint64 maxBytes);

    /// Saves on a worker; errors leave the sticker uncached.
    QCoro::Task<void> save(QString fileHash, QByteArray bytes);
    /// Deletes one sticker's file (a cached file that no longer decodes).
    void remove(const QString &fileHash);
    /// The lengths of the regular files directly inside the folder; 0 without one or on error.
    QCoro::Task<qint64> sizeBytes();
    /// Deletes the folder with everything in it; the next save makes it again.
    QCoro::Task<void> clear();

private:
    std::optional<QString> m_dir;
};

} // namespace pm
