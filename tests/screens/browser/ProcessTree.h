// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The web engine's processes below this one, as browser tests and benchmarks look at them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

#include <sys/types.h>
#include <unistd.h>

namespace pm::test {

/// Every process's parent, from /proc.
inline QHash<pid_t, pid_t> processParents()
{
    QHash<pid_t, pid_t> parent;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (ok && stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1)
                parent.insert(pid, fields[1].toInt());
        }
    }
    return parent;
}

/// This process's descendants; with a needle, only those whose command line holds it.
inline QList<pid_t> descendants(const QByteArray &needle = {})
{
    const QHash<pid_t, pid_t> parent = processParents();
    QList<pid_t> found;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        pid_t p = it.value();
        while (p > 1 && p != ::getpid())
            p = parent.value(p, 0);
        if (p != ::getpid())
            continue;
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(it.key()));
        if (cmd.open(QIODevice::ReadOnly) && (needle.isEmpty() || cmd.readAll().contains(needle)))
            found.append(it.key());
    }
    return found;
}

/// The engine's live page processes: those the zygote forked (a renderer may keep the zygote's
/// command line), zombies left out.
inline QList<pid_t> liveRenderers()
{
    const QList<pid_t> zygotes = descendants("--type=zygote");
    const QHash<pid_t, pid_t> parent = processParents();
    QList<pid_t> found;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        if (!zygotes.contains(it.value()))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(it.key()));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        if (line.mid(line.lastIndexOf(')') + 2, 1) != "Z")
            found.append(it.key());
    }
    return found;
}

/// Resident bytes of this process and every process below it.
inline qint64 treeRss()
{
    qint64 total = 0;
    QList<pid_t> all = descendants();
    all.append(::getpid());
    for (const pid_t pid : all) {
        QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> f = statm.readAll().split(' ');
            if (f.size() > 1)
                total += f[1].toLongLong() * ::sysconf(_SC_PAGESIZE);
        }
    }
    return total;
}

} // namespace pm::test
