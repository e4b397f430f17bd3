// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/browser/BrowserCacheService.h"

#include "core/Log.h"
#include "core/Paths.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPixmapCache>
#include <QtConcurrent>

namespace pm {

namespace {

std::optional<QString> makeCacheFolder()
{
    const QString path = QDir(paths::appSupportDir()).filePath(QStringLiteral("cache"));
    const QFileInfo info(path);
    // A link or a file in its place is not our folder: neither measured nor emptied.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return std::nullopt;
    if (!QDir().mkpath(path))
        return std::nullopt;
    return path;
}

qint64 bytesBelow(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Links are neither counted nor followed: what they name is not ours.
        if (!info.isSymLink())
            total += info.size();
    }
    return total;
}

void deleteChildren(const QString &folder)
{
    const QFileInfoList children = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                              | QDir::NoDotAndDotDot);
    for (const QFileInfo &child : children) {
        bool ok = false;
        if (child.isDir() && !child.isSymLink())
            ok = QDir(child.absoluteFilePath()).removeRecursively();
        else
            ok = QFile::remove(child.absoluteFilePath());
        if (!ok)
            appLogger().warning(QStringLiteral("BrowserCacheService: could not delete %1").arg(child.fileName()));
    }
}

} // namespace

// Each operation is one worker job returning a plain value: the folder is made there too.
QCoro::Task<std::optional<QString>> BrowserCacheService::cacheDirectory()
{
    QFuture<QString> job = QtConcurrent::run([] { return makeCacheFolder().value_or(QString()); });
    const QString folder = co_await job;
    co_return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

QCoro::Task<qint64> BrowserCacheService::size()
{
    QFuture<qint64> job = QtConcurrent::run([] {
        const std::optional<QString> folder = makeCacheFolder();
        return folder ? bytesBelow(*folder) : qint64(0);
    });
    co_return co_await job;
}

QCoro::Task<void> BrowserCacheService::clear()
{
    QPixmapCache::clear();
    QFuture<void> job = QtConcurrent::run([] {
        if (const std::optional<QString> folder = makeCacheFolder())
            deleteChildren(*folder);
    });
    co_await job;
}

} // namespace pm
