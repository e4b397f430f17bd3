// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCacheFolder.h"

#include "core/Paths.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pm {

namespace {
// Makes folders that other users cannot read and replaces files in one step. The cache and
// temporary variants differ only in the parent they pass to privateFolderBelow, which creates the
// folder or checks the one already there and answers with its path or a refusal.
// writeFileAtomically stands apart from them and reports failure as false.
std::variant<QString, FolderRefused> privateFolderBelow(const QString &parent, const QString &name)
{
    if (parent.isEmpty() || !QDir().mkpath(parent))
        return FolderRefused{QStringLiteral("cannot create ") + parent};
    const QString path = QDir(parent).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is no failure here: the checks below decide whether the folder already there will do.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return FolderRefused{QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)))};
    struct stat st {};
    // lstat describes a link itself, where stat would describe its target and hide the link.
    if (::lstat(native.constData(), &st) != 0)
        return FolderRefused{QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)))};
    // A link or a folder of another user could hand our files to someone else.
    if (S_ISLNK(st.st_mode))
        return FolderRefused{path + QStringLiteral(" is a symbolic link")};
    if (!S_ISDIR(st.st_mode))
        return FolderRefused{path + QStringLiteral(" is not a folder")};
    if (st.st_uid != ::geteuid())
        return FolderRefused{path + QStringLiteral(" belongs to another user")};
    // The mask includes the set-id and sticky bits, so 0755 and 01700 are both set back to 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return FolderRefused{
            QStringLiteral("cannot restrict %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)))};
    return path;
}
} // namespace

std::variant<QString, FolderRefused> privateCacheFolder(const QString &name)
{
    return privateFolderBelow(paths::cacheDir(), name);
}

std::variant<QString, FolderRefused> privateTempFolder(const QString &name)
{
    return privateFolderBelow(paths::tempDir(), name);
}

bool writeFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    // QSaveFile renames without syncing the data first; a crash could leave an empty file.
    if (!file.flush() || ::fsync(file.handle()) != 0) {
        // Cancelling discards the temporary file; what was at path stays.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace pm
