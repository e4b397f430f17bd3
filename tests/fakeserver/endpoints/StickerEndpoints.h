// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pm::fake {

/// The sticker family of one fake server: packs, who owns which at what position, the sticker
/// files (served from the server's disk), and a log of file downloads.
struct StickerStore {
    struct Download {
        QString hash;
        qint64 startNs = 0; // when the request arrived
        qint64 endNs = 0;   // when its answer was due (its delay included)
    };

    Json packs = Json::array();                         // pack maps with their "stickers", in creation order
    QHash<qint64, QList<QPair<QString, qint64>>> owned; // uid -> (pack id, order)
    QTemporaryDir files;
    QHash<QString, QString> filePaths; // hash -> path on the server's disk
    QHash<QString, int> fileStatus;    // a status to answer for a hash instead of its file
    QList<Download> downloads;
    int fileDelayMs = 0; // every file answer waits this long

    // The server's limits, also named in its /info; a negative one is no limit.
    qint64 maxPacksPerUser = 24;
    qint64 maxStickersPerPack = 24;
    qint64 maxStickerSize = 10 * 1024 * 1024;
    qint64 dailyCreationLimit = -1;
    QHash<qint64, QList<QDate>> creations; // uid -> the days of the packs it made
    /// Asked before each change (by its path): true refuses it, as a busy or failing server would.
    std::function<bool(const QString &path)> refuse;
    /// The market's answer to a query waits this long (ms).
    QHash<QString, int> marketDelayMs;
    /// "/sticker/mine" answers a text that is no JSON while set.
    bool ownedListBroken = false;
    /// The creates answer with what they made, without a "success" field (no server promises one).
    bool createsSayNoSuccess = false;
    /// Every change the server answered itself (not turned down by `refuse`), by path.
    QHash<QString, int> changes;
    QElapsedTimer clock;
    qint64 nextId = 1;

    static StickerStore &of(FakeServer &server);

    /// Adds a pack (its "id" given or made) and answers its id.
    QString addPack(Json pack);
    /// A sticker of the pack, made from the fields given; answers the sticker's id.
    QString addSticker(const QString &packId, Json sticker);
    void own(qint64 uid, const QString &packId, qint64 order);
    /// The limits as /info names them.
    [[nodiscard]] Json limits() const;
    /// The caller's collection in its order: pack ids.
    [[nodiscard]] QStringList ownedIds(qint64 uid) const;
    /// A pack's sticker ids in their order.
    [[nodiscard]] QStringList stickerIds(const QString &packId);
    /// Stores a sticker file under its hash.
    void putFile(const QString &hash, const QByteArray &bytes);
    [[nodiscard]] Json *pack(const QString &id);
    [[nodiscard]] int downloadsOf(const QString &hash) const;
    /// The most file downloads that were in progress at one moment.
    [[nodiscard]] int maxConcurrentDownloads() const;
};

} // namespace pm::fake
