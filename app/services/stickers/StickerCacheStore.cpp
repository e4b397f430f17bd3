// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerCacheStore.h"

#include "core/Log.h"
#include "core/Paths.h"
#include "services/transfer/FileCacheFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pm {

namespace {
// Temporary files start with a dot and never end in ".sticker": no hash can name one.
const QString kPartPattern = QStringLiteral("/.incoming-XXXXXX");

// Parts a killed run left behind.
void dropLeftoverParts(const QString &dir)
{
    // The Hidden filter is needed because the names start with a dot and would otherwise not be
    // listed.
    QDirIterator it(dir, {QStringLiteral(".incoming-*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext())
        QFile::remove(it.next());
}
} // namespace

// The name is later joined to the folder, so a separator could lead out of it. A NUL would end the
// path early in the C calls and so name a different file.
bool StickerCacheStore::isCacheableHash(const QString &fileHash)
{
    return !fileHash.isEmpty() && fileHash != u"." && fileHash != u".." && !fileHash.contains(u'/')
        && !fileHash.contains(u'\\') && !fileHash.contains(QChar(0));
}

std::optional<QString> StickerCacheStore::directory()
{
    // The remembered folder is tested on each call, so one deleted while the program runs is
    // requested again instead of failing every later write.
    if (m_dir && QFileInfo(*m_dir).isDir())
        return m_dir;
    auto folder = privateCacheFolder(kFolderName);
    if (const auto *refused = std::get_if<FolderRefused>(&folder)) {
        appLogger().warning(QStringLiteral("StickerCacheStore.directory refused"), refused->reason);
        // Forgets the old path, so that sizeBytes() and clear() do not go on working with a folder
        // that was refused.
        m_dir.reset();
        return std::nullopt;
    }
    // pathFor() compares this text with absolutePath(), which is normalised; a doubled or trailing
    // slash left here would make every hash fail that test.
    m_dir = QDir::cleanPath(std::get<QString>(folder));
    dropLeftoverParts(*m_dir);
    return m_dir;
}

std::optional<QString> StickerCacheStore::pathFor(const QString &fileHash)
{
    if (!isCacheableHash(fileHash))
        return std::nullopt;
    const std::optional<QString> dir = directory();
    if (!dir)
        return std::nullopt;
    const QString path = *dir + u'/' + fileHash + kSuffix;
    // The hash rule already keeps it inside; the joined path must agree.
    if (QFileInfo(path).absolutePath() != *dir)
        return std::nullopt;
    return path;
}

std::optional<QString> StickerCacheStore::cachedPath(const QString &fileHash)
{
    const std::optional<QString> path = pathFor(fileHash);
    if (!path)
        return std::nullopt;
    struct stat st {};
    // lstat() looks at the entry itself, where stat() would report the target of a link as a
    // regular file.
    if (::lstat(QFile::encodeName(*path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return path;
}

bool StickerCacheStore::writeFile(const QString &path, const QByteArray &bytes)
{
    const QString dir = QFileInfo(path).absolutePath();
    // Created beside the target because rename() is atomic only within one file system.
    QTemporaryFile part(dir + kPartPattern);
    if (!part.open())
        return false;
    // flush() must come before fsync(): it hands Qt's buffer to the system, and fsync() can only
    // force out what the system has. On failure the destructor deletes the part.
    if (part.write(bytes) != bytes.size() || !part.flush() || ::fsync(part.handle()) != 0)
        return false;
    // rename() replaces whatever entry has the name, a planted link included, without following it.
    if (::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    // The temporary name is gone after the rename, so the destructor must not try to delete it.
    part.setAutoRemove(false);
    return true;
}

std::optional<QByteArray> StickerCacheStore::readFile(const QString &path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    // Once opened, the QFile owns the descriptor and closes it on every return; after a failed
    // open it must be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat st {};
    // Checks the open descriptor, not the path, so the file tested is the one read even if the
    // name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return std::nullopt;
    // Asks for one byte too many to notice a file that grew after the size check: with a limit of
    // 100, getting 101 bytes means refusal.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QCoro::Task<void> StickerCacheStore::save(QString fileHash, QByteArray bytes)
{
    // Resolved before the worker starts, since this may change m_dir; the worker gets only its own
    // copies.
    const std::optional<QString> path = pathFor(fileHash);
    if (!path)
        co_return;
    // Named futures: GCC 12 destroys a lambda's captures twice when it is built inside co_await.
    QFuture<bool> writing = QtConcurrent::run([p = *path, b = std::move(bytes)] { return writeFile(p, b); });
    const bool written = co_await writing;
    if (!written)
        appLogger().warning(QStringLiteral("StickerCacheStore.save failed"), fileHash);
}

void StickerCacheStore::remove(const QString &fileHash)
{
    if (const std::optional<QString> path = pathFor(fileHash))
        QFile::remove(*path);
}

QCoro::Task<qint64> StickerCacheStore::sizeBytes()
{
    // Returns before directory() is called, because that would create the folder just to measure
    // it.
    if (!m_dir && !QFileInfo(paths::cacheDir() + u'/' + kFolderName).isDir())
        co_return 0;
    const std::optional<QString> dir = directory();
    if (!dir)
        co_return 0;
    QFuture<qint64> walking = QtConcurrent::run([d = *dir] {
        qint64 total = 0;
        const QFileInfoList files = QDir(d).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo &f : files)
            total += f.size();
        return total;
    });
    co_return co_await walking;
}

QCoro::Task<void> StickerCacheStore::clear()
{
    const QString dir = m_dir.value_or(paths::cacheDir() + u'/' + kFolderName);
    // Cleared before the removal starts, so the next directory() call requests the folder afresh.
    m_dir.reset();
    const QFileInfo info(dir);
    // exists() follows links and is false for a dangling one, hence the separate link test. Only
    // the link is deleted, never its target.
    if (!info.exists() || info.isSymLink()) {
        if (info.isSymLink())
            QFile::remove(dir);
        co_return;
    }
    QFuture<void> removing = QtConcurrent::run([dir] { QDir(dir).removeRecursively(); });
    co_await removing;
}

} // namespace pm
