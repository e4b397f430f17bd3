// SPDX-License-Identifier: GPL-3.0-or-later
// Writes batches through the store until it is killed: store_kill_writer HOME FIRST_BATCH [quit]
// Batch b saves kBatchSize new messages "b<b>-<i>" and, in the same transaction, edits the
// previous batch of this run, so a batch that is present shows in two places at once.
// It reports on stdout what is committed: "ready" once the file is open at the current schema,
// then "done <b>" after each batch. With "quit" it starts as the program does (private files, the
// quit path for signals), writes three batches, says "idle" and waits for its end. With "full" its
// files may not grow past 256 KiB (a full disk): it writes on, says "unwritable <full>" for each notice
// of the store and "survived" after ten failed batches.
#include "core/Log.h"
#include "core/Paths.h"
#include "models/ChatMessage.h"
#include "services/store/LocalMessageStore.h"
#include "shell/startup/QuitPath.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

namespace {
constexpr int kBatchSize = 20;

pm::ChatMessage item(int batch, int i, bool edited)
{
    pm::ChatMessageData d;
    d.id = QStringLiteral("b%1-%2").arg(batch).arg(i);
    d.senderUid = 7;
    d.text = QStringLiteral("batch%1 item %2 %3").arg(batch).arg(i).arg(edited ? "edited" : "fresh");
    d.timestampMs = 1'700'000'000'000LL + batch * 100LL + i;
    return pm::ChatMessage(std::move(d));
}

void report(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool g_full = false;

QCoro::Task<void> writeForever(int first, int batches)
{
    int failed = 0;
    auto &store = pm::LocalMessageStore::instance();
    const auto scope = store.scope();
    co_await store.openDatabase(scope.serverKey, scope.uid);
    report("ready");
    for (int batch = first; batches < 0 || batch < first + batches; ++batch) {
        QList<pm::ChatMessage> list;
        for (int i = 0; i < kBatchSize; ++i)
            list << item(batch, i, false);
        if (batch > first) {
            for (int i = 0; i < kBatchSize; ++i)
                list << item(batch - 1, i, true);
        }
        co_await store.saveMessages(QStringLiteral("G1"), list);
        // The store logs a failed batch instead of throwing: such a batch is not reported.
        bool ok = true;
        for (const pm::LogEntry &e : pm::Logger::instance().recent()) {
            if (e.level == pm::LogLevel::Error) {
                if (!g_full) {
                    std::fprintf(stderr, "store_kill_writer: %s %s\n", qPrintable(e.message), qPrintable(e.error));
                    std::exit(3);
                }
                ok = false;
            }
        }
        pm::Logger::instance().clearRecent();
        if (!ok) {
            if (++failed == 10) {
                report("survived");
                std::exit(0);
            }
            continue;
        }
        report("done " + std::to_string(batch));
    }
    report("idle");
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    pm::paths::setHome(QString::fromLocal8Bit(argv[1]));
    const bool asTheProgram = argc > 3 && std::string(argv[3]) == "quit";
    g_full = argc > 3 && std::string(argv[3]) == "full";
    if (g_full) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the process
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        QObject::connect(&pm::LocalMessageStore::instance(), &pm::LocalMessageStore::databaseUnwritable,
                         [](bool full) { report(std::string("unwritable ") + (full ? "1" : "0")); });
    }
    if (asTheProgram) {
        pm::paths::keepFilesPrivate();
        pm::installQuitPath();
    }
    pm::appLogger().setEchoToStderr(false);
    pm::LocalMessageStore::instance().setScope(QStringLiteral("https://chat.example.com/api/"), 42);
    const int first = std::atoi(argv[2]);
    QTimer::singleShot(0, &app, [first, asTheProgram] { writeForever(first, asTheProgram ? 3 : -1); });
    return app.exec();
}
