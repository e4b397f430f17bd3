// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StickerData.h"
#include "core/Service.h"

#include <QCache>
#include <QObject>
#include <QPromise>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>
#include <stdexcept>

namespace pm {

/// A sticker that could not be had: download failed, refused, or a cache file that cannot be read.
class StickerUnavailable : public std::runtime_error {
public:
    StickerUnavailable() : std::runtime_error("Sticker unavailable") {}
};

/// At most two sticker downloads in the whole process; the others wait in the order they asked.
class StickerDownloadSlots : public QObject, public Service<StickerDownloadSlots> {
    Q_OBJECT
    friend class Service<StickerDownloadSlots>;
    StickerDownloadSlots() = default;

public:
    static constexpr int kSlots = 2;
    ~StickerDownloadSlots() override;

    QCoro::Task<void> acquire();
    void release();
    [[nodiscard]] int inUse() const { return m_inUse; }
    [[nodiscard]] int waiting() const { return int(m_waiters.size()); }

private:
    int m_inUse = 0;
    std::deque<std::shared_ptr<QPromise<void>>> m_waiters;
};

/// Decoded stickers kept in memory by hash and size, so a tile made again (a list scrolled back)
/// draws in its first frame and never loads a sticker it already had.
class StickerMemoryCache : public QObject, public Service<StickerMemoryCache> {
    Q_OBJECT
    friend class Service<StickerMemoryCache>;
    StickerMemoryCache();

public:
    static constexpr qsizetype kBudgetBytes = 96LL * 1024 * 1024;
    [[nodiscard]] static QString keyOf(const QString &fileHash, QSize size);
    [[nodiscard]] std::shared_ptr<DecodedSticker> find(const QString &fileHash, QSize size);
    void insert(const QString &fileHash, QSize size, std::shared_ptr<DecodedSticker> sticker);
    void clear() { m_cache.clear(); }

private:
    QCache<QString, std::shared_ptr<DecodedSticker>> m_cache; // cost in kilobytes
};

/// The base URL sticker files and look-ups go to: the session's server, else the selected one.
QCoro::Task<QString> stickerBaseUrl();

/// A sticker file fitted inside size: from memory, from the disk cache (no slot taken; a file
/// that no longer decodes is deleted and downloaded once more), else downloaded through a slot
/// (15 s for the whole response, at most 10 MiB) and cached once it decodes. Reading and decoding
/// run on a worker. Throws StickerUnavailable.
QCoro::Task<std::shared_ptr<DecodedSticker>> loadSticker(QString fileHash, QSize size);

} // namespace pm
