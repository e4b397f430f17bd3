// SPDX-License-Identifier: GPL-3.0-or-later
// Writes sticker files into the cache until it is killed: sticker_kill_writer HOME SEED
// Each file is named by the SHA-256 of its bytes, so a reader can tell a whole file from a part.
// Reports "ready" once the folder stands, then "done <hash>" after each file.
#include "core/Paths.h"
#include "services/stickers/StickerCacheStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    pm::paths::setHome(QString::fromLocal8Bit(argv[1]));
    QRandomGenerator random(quint32(std::atoi(argv[2])));
    auto &store = pm::StickerCacheStore::instance();
    if (!store.directory())
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        QByteArray bytes(qsizetype(random.bounded(16 * 1024, 512 * 1024)), '\0');
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        if (!pm::StickerCacheStore::writeFile(*store.pathFor(hash), bytes))
            return 4;
        std::printf("done %s\n", qPrintable(hash));
        std::fflush(stdout);
    }
}
