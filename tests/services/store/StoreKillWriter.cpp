// SPDX-License-Identifier: GPL-3.0-or-later
// Writes batches through the store until it is killed: store_kill_writer HOME FIRST_BATCH
// Batch b saves kBatchSize new messages "b<b>-<i>" and, in the same transaction, edits the
// previous batch of this run, so a batch that is present shows in two places at once.
#include "core/Log.h"
#include "core/Paths.h"
#include "models/ChatMessage.h"
#include "services/store/LocalMessageStore.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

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

QCoro::Task<void> writeForever(int first)
{
    auto &store = pm::LocalMessageStore::instance();
    for (int batch = first;; ++batch) {
        QList<pm::ChatMessage> list;
        for (int i = 0; i < kBatchSize; ++i)
            list << item(batch, i, false);
        if (batch > first) {
            for (int i = 0; i < kBatchSize; ++i)
                list << item(batch - 1, i, true);
        }
        co_await store.saveMessages(QStringLiteral("G1"), list);
        std::printf("done %d\n", batch);
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    pm::paths::setHome(QString::fromLocal8Bit(argv[1]));
    pm::appLogger().setEchoToStderr(false);
    pm::LocalMessageStore::instance().setScope(QStringLiteral("https://chat.example.com/api/"), 42);
    const int first = std::atoi(argv[2]);
    QTimer::singleShot(0, &app, [first] { writeForever(first); });
    return app.exec();
}
