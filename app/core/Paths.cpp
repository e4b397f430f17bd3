// SPDX-License-Identifier: GPL-3.0-or-later
#include "Paths.h"

#include "CommandLine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>

namespace pm::paths {

namespace {
// Works out where the program keeps its files and creates each folder when it is asked for. One
// process-wide home string picks the layout: when set, the folders are fixed subfolders of it, and
// when empty, Qt's standard locations apply. The string is read again on each call, so the home
// has to be settled before the first path is requested; otherwise files end up split between two
// layouts. keepFilesPrivate() builds on the same lookups and therefore tightens whichever layout
// is active.
QString g_home;

QString ensure(const QString &dir)
{
    QDir().mkpath(dir);
    return dir;
}

QString standard(QStandardPaths::StandardLocation location, const QString &homeSub)
{
    if (!g_home.isEmpty())
        return ensure(QDir(g_home).filePath(homeSub));
    QString dir = QStandardPaths::writableLocation(location);
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("pellmar_client"));
    return ensure(dir);
}
} // namespace

// Made absolute at once, so a later change of working directory cannot move the profile.
void setHome(const QString &dir) { g_home = dir.isEmpty() ? QString() : QDir(dir).absolutePath(); }
QString home() { return g_home; }

QString configureFromArguments(const QStringList &arguments)
{
    QString chosen = CommandLine::parse(arguments).home;
    // The command line wins; the environment is consulted only when it names no home.
    if (chosen.isEmpty())
        chosen = qEnvironmentVariable("PELLMAR_HOME");
    setHome(chosen);
    return g_home;
}

QString appSupportDir() { return standard(QStandardPaths::AppDataLocation, QStringLiteral("support")); }
QString cacheDir() { return standard(QStandardPaths::CacheLocation, QStringLiteral("cache")); }
QString tempDir()
{
    if (!g_home.isEmpty())
        return ensure(QDir(g_home).filePath(QStringLiteral("tmp")));
    return ensure(QDir::temp().filePath(QStringLiteral("pellmar_client")));
}
QString downloadsDir() { return standard(QStandardPaths::DownloadLocation, QStringLiteral("downloads")); }
QString documentsDir() { return standard(QStandardPaths::DocumentsLocation, QStringLiteral("documents")); }

void keepFilesPrivate()
{
    ::umask(077);
    constexpr auto kFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ExeUser;
    constexpr auto kFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QStringList folders{appSupportDir(), cacheDir(), tempDir()};
    if (!g_home.isEmpty())
        folders.prepend(g_home);
    for (const QString &folder : std::as_const(folders))
        QFile::setPermissions(folder, kFolder);
    // Databases and preferences written by earlier versions were readable by every local user.
    QDirIterator it(appSupportDir(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Changing permissions follows a link, so without this skip a link in the support folder
        // would alter a file outside it.
        if (info.isSymLink())
            continue;
        QFile::setPermissions(info.filePath(), info.isDir() ? kFolder : kFile);
    }
}

QString supportFile(const QString &name)
{
    // The name may hold subfolders: "a/b.db" creates "a" below the support folder, but not the
    // file itself.
    const QString path = QDir(appSupportDir()).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace pm::paths
