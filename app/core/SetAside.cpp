// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetAside.h"

#include "Clock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace pm::files {

// Moves or copies a file to a free, time-stamped name beside the original. Both operations take
// their target from asideName(), which only picks a name and reserves nothing.
QString asideName(const QString &path, const QString &tag)
{
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString base = path + tag + QLatin1Char('-') + stamp;
    QString name = base;
    // exists() follows links and is false for a dangling one, hence the second test. If the base
    // name is taken, the next tried ends in "-2".
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QString setAside(const QString &path, const QString &tag)
{
    const QString target = asideName(path, tag);
    // rename() moves files and folders alike and never reads the content, which may be unreadable.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return {};
    return target;
}

QString keepCopy(const QString &path, const QString &tag)
{
    const QString target = asideName(path, tag);
    if (!QFile::copy(path, target))
        return {};
    return target;
}

} // namespace pm::files
