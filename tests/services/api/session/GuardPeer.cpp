// SPDX-License-Identifier: GPL-3.0-or-later
// A second client process for the multi-instance tests: it shares the test's home folder (and so
// the registry file and its lock) and obeys one command per line on stdin, answering on stdout:
//   acquire SERVER UID USER  -> granted | refused
//   release                  -> released
//   lock / unlock            -> locked / unlocked (holds the registry lock itself)
//   quit                     -> exits without releasing, like a crash
#include "core/Log.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/JsonFilePreferences.h"
#include "services/api/session/MultiInstanceGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HOME\n", argv[0]);
        return 2;
    }
    pm::paths::setHome(QString::fromLocal8Bit(argv[1]));
    auto &registry = pm::platform::PlatformRegistry::instance();
    registry.registrarForPlugin(QStringLiteral("PreferencesPlugin"))
        .registerChannel(std::make_unique<pm::runner::JsonFilePreferences>(pm::platform::names::kPreferences));
    pm::Logger::instance().setEchoToStderr(false);

    int lockFd = -1;
    auto answer = [](const char *text) { std::cout << text << std::endl; };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    auto run = [&](const QString &line) {
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return;
        const QString cmd = words.takeFirst();
        auto &guard = pm::MultiInstanceGuard::instance();
        if (cmd == QLatin1String("acquire") && words.size() == 3) {
            answer(guard.acquire(words[0], words[1].toLongLong(), words[2]) ? "granted" : "refused");
        } else if (cmd == QLatin1String("release")) {
            guard.release();
            answer("released");
        } else if (cmd == QLatin1String("lock")) {
            const QByteArray path = QFile::encodeName(pm::MultiInstanceGuard::lockPath());
            lockFd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
            answer(lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) == 0 ? "locked" : "lock failed");
        } else if (cmd == QLatin1String("unlock")) {
            ::flock(lockFd, LOCK_UN);
            ::close(lockFd);
            lockFd = -1;
            answer("unlocked");
        } else if (cmd == QLatin1String("quit")) {
            std::_Exit(0);
        } else {
            answer("unknown");
        }
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buf, n);
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            run(line);
        }
    });
    return QCoreApplication::exec();
}
