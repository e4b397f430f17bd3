// SPDX-License-Identifier: GPL-3.0-or-later
// The sticker disk cache: a file hash as the server names a sticker (the first input line), then
// the file's bytes as a later run finds them on disk, read as a tile's cache hit reads them
// (their decode is the sticker_file target's). A hash that names anything but one plain
// component is never given a path; a path is always directly in the cache folder; what was saved
// reads back whole, a planted link is no hit, and the read stops at the body cap.
#include "AwaitTask.h"
#include "FuzzSupport.h"

#include "services/stickers/StickerCacheStore.h"
#include "services/stickers/StickerData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size).toByteArray();
    const qsizetype newline = input.indexOf('\n');
    const QString hash = QString::fromUtf8(newline < 0 ? input : input.left(newline));
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);

    auto &store = StickerCacheStore::instance();
    const std::optional<QString> folder = store.directory();
    if (!folder)
        fuzz::fail("no sticker cache folder");
    const std::optional<QString> path = store.pathFor(hash);
    if (path.has_value() != StickerCacheStore::isCacheableHash(hash))
        fuzz::fail("a path given for a hash that is not cacheable, or none for one that is", hash.toUtf8());
    if (!path)
        return 0;
    if (hash.isEmpty() || hash == QLatin1String(".") || hash == QLatin1String("..") || hash.contains(u'/')
        || hash.contains(u'\\') || hash.contains(QChar(0)))
        fuzz::fail("a hash that is no plain name was cached", hash.toUtf8());
    if (QFileInfo(*path).absolutePath() != QFileInfo(*folder).absoluteFilePath())
        fuzz::fail("a sticker path outside the folder", path->toUtf8());

    // Saved, then found by a later run.
    (void)test::awaitVoid(store.save(hash, body), fuzz::kTaskDeadlineMs);
    const std::optional<QString> hit = store.cachedPath(hash);
    if (!hit) {
        // A name the file system refuses (longer than it allows) leaves the sticker uncached.
        if (QFile::encodeName(QFileInfo(*path).fileName()).size() <= 255)
            fuzz::fail("a saved sticker is no hit", hash.toUtf8());
        return 0;
    }
    if (*hit != *path)
        fuzz::fail("a saved sticker is found elsewhere", hash.toUtf8());
    const auto read = StickerCacheStore::readFile(*hit, kMaxStickerBodyBytes);
    if (!read || *read != body)
        fuzz::fail("a saved sticker does not read back whole", hash.toUtf8());
    if (StickerCacheStore::readFile(*hit, body.size() - 1))
        fuzz::fail("a read went past its cap");

    // A link in its place is never followed.
    store.remove(hash);
    if (store.cachedPath(hash))
        fuzz::fail("a removed sticker is still a hit");
    const QString elsewhere = QDir(fuzz::homeDir()).filePath(QStringLiteral("elsewhere.sticker"));
    fuzz::writeFile(elsewhere, body);
    QFile::link(elsewhere, *path);
    if (store.cachedPath(hash) || StickerCacheStore::readFile(*path, kMaxStickerBodyBytes))
        fuzz::fail("a planted link was followed", hash.toUtf8());
    QFile::remove(*path);
    return 0;
}
