// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include "core/Log.h"
#include "core/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Sanitizer settings live in the binary, as in the test binaries, so a plain run of a target
// reports like the suite does.
extern "C" const char *__asan_default_options() { return "detect_leaks=1:detect_odr_violation=0"; }
extern "C" const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char *__lsan_default_options()
{
    return "suppressions=" PM_FUZZ_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

namespace pm::fuzz {

namespace {
QTemporaryDir *s_home = nullptr;
}

void initApp()
{
    if (QCoreApplication::instance())
        return;
    // Qt may keep and rewrite argv: it gets arguments of its own, never libFuzzer's.
    static int argc = 1;
    static char name[] = "pellmar_fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No target ever hands over to a running client on the real port.
    qputenv("PELLMAR_SINGLE_INSTANCE_PORT", "0");
    new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellmar_fuzz"));
    // In memory where the machine has it: the store and the preferences flush every write.
    static QTemporaryDir home(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                  ? QStringLiteral("/dev/shm/pellmar_fuzz-XXXXXX")
                                  : QDir::temp().filePath(QStringLiteral("pellmar_fuzz-XXXXXX"))); // removed at exit
    s_home = &home;
    if (!s_home->isValid())
        fail("no temporary home folder");
    paths::setHome(s_home->path());
    Logger::instance().setEchoToStderr(qEnvironmentVariableIsSet("PM_FUZZ_LOG"));
}

QString homeDir() { return s_home ? s_home->path() : QString(); }

void fail(const char *what, const QByteArray &detail)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.left(2000).constData());
    std::fflush(stderr);
    std::abort();
}

void keepWritten(const QString &path, QByteArrayView prefix)
{
    const QString folder = qEnvironmentVariable("PM_FUZZ_KEEP_DIR");
    if (folder.isEmpty())
        return;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray seed = prefix.toByteArray() + source.readAll();
    const QByteArray name = QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(16);
    QDir().mkpath(folder);
    QFile out(QDir(folder).filePath(QString::fromLatin1(name)));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(seed);
}

void writeFile(const QString &path, QByteArrayView content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write the input file", path.toUtf8());
    if (file.write(content.data(), content.size()) != content.size())
        fail("short write of the input file", path.toUtf8());
}

} // namespace pm::fuzz
