// SPDX-License-Identifier: GPL-3.0-or-later
#include "CacheFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pm::cachefolders {

// Guards and checks the emptying of cache folders: refusalOf vets a folder before anything in it
// is deleted, and leftoverBelow counts afterwards what is still there. Neither changes the disk or
// keeps state, so leftoverBelow can run on a worker.
std::optional<QString> refusalOf(const QString &root)
{
    if (root.trimmed().isEmpty())
        return QStringLiteral("no cache folder");
    if (QDir::isRelativePath(root))
        return root + QStringLiteral(" is a relative path");
    struct stat st {};
    // lstat describes a link itself where stat would describe its target, so the link test below
    // can work. A missing folder gives no refusal, but other errors, such as a denied parent, do.
    if (::lstat(QFile::encodeName(root).constData(), &st) != 0)
        return errno == ENOENT
            ? std::nullopt
            : std::optional<QString>(root + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
    if (S_ISLNK(st.st_mode))
        return root + QStringLiteral(" is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return root + QStringLiteral(" is not a folder");
    if (st.st_uid != ::geteuid())
        return root + QStringLiteral(" belongs to another user");
    return std::nullopt;
}

Leftover leftoverBelow(const QString &root, const QStringList &keptPrefixes)
{
    Leftover left;
    if (root.isEmpty() || !QFileInfo(root).isDir() || QFileInfo(root).isSymLink())
        return left;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        if (f.isSymLink())
            continue;
        const QString name = f.fileName();
        if (std::any_of(keptPrefixes.begin(), keptPrefixes.end(), [&](const QString &p) { return name.startsWith(p); }))
            continue;
        // Kept names never reach this point: with the prefix "index", index.json is left out while
        // a.bin of 500 bytes adds 1 and 500.
        ++left.files;
        left.bytes += f.size();
    }
    return left;
}

} // namespace pm::cachefolders
