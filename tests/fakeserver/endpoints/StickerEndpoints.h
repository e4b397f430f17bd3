// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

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
    QElapsedTimer clock;
    qint64 nextId = 1;

    static StickerStore &of(FakeServer &server);

    /// Adds a pack (its "id" given or made) and answers its id.
    QString addPack(Json pack);
    /// A sticker of the pack, made from the fields given; answers the sticker's id.
    QString addSticker(const QString &packId, Json sticker);
    void own(qint64 uid, const QString &packId, qint64 order);
    /// Stores a sticker file under its hash.
    void putFile(const QString &hash, const QByteArray &bytes);
    [[nodiscard]] Json *pack(const QString &id);
    [[nodiscard]] int downloadsOf(const QString &hash) const;
    /// The most file downloads that were in progress at one moment.
    [[nodiscard]] int maxConcurrentDownloads() const;
};

} // namespace pm::fake
