// SPDX-License-Identifier: GPL-3.0-or-later
// A synced batch of 1,000 messages ingested through the chat store (cache, local store and
// listeners), against bare batched inserts of the same messages into the local store.
// Reports the time ratio (goal: within 1.5) and the notifications one batch gave.
#include "BenchWait.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "models/ChatMessage.h"
#include "services/api/session/SessionScoped.h"
#include "services/realtime/ChatDataService.h"
#include "services/store/LocalMessageStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>

using namespace pm;

namespace {

constexpr int kBatch = 1000;
constexpr qint64 kUid = 1;
const QString kBaseUrl = QStringLiteral("https://bench.example.com/api");
const QString kBareRoom = QStringLiteral("G1");
const QString kSyncedRoom = QStringLiteral("G2");

using bench::wait;

// The store runs its jobs in call order: a read queued now ends after every earlier write.
void drainStore(const QString &room) { (void)wait(LocalMessageStore::instance().readSyncSeq(room)); }

// One page as a sync brings it: consecutive sequences from one busy group.
ChatMessageList syncedPage(qint64 firstSeq)
{
    ChatMessageList page;
    page.reserve(kBatch);
    for (qint64 seq = firstSeq; seq < firstSeq + kBatch; ++seq) {
        ChatMessageData d;
        d.mid = 5'000'000'000LL + seq;
        d.id = QString::number(*d.mid);
        d.senderUid = 1000 + seq % 7;
        d.senderName = QStringLiteral("member %1").arg(*d.senderUid);
        d.text = QStringLiteral(
                     "今天的构建已经通过了，请大家看一下新的发布说明。 Build #%1 passed; release notes are up.")
                     .arg(seq);
        d.timestampMs = 1'700'000'000'000LL + seq * 1000;
        d.roomSeq = seq;
        page.append(ChatMessage(std::move(d)));
    }
    return page;
}

struct Seen {
    qint64 roomNotices = 0;
    qint64 generalNotices = 0;
};
Seen g_seen;
double g_syncedSeconds = 0, g_bareSeconds = 0;
qint64 g_batches = 0;
qint64 g_nextSeq = 1;

void BM_IngestSyncedBatch(benchmark::State &state)
{
    auto &data = ChatDataService::instance();
    auto &store = LocalMessageStore::instance();
    for (auto _ : state) {
        // The same messages for both paths, each into a room of its own, at sequences not stored yet.
        const ChatMessageList bare = syncedPage(g_nextSeq);
        const ChatMessageList synced = syncedPage(g_nextSeq + kBatch);
        g_nextSeq += 2 * kBatch;

        QElapsedTimer t;
        t.start();
        wait(store.appendMessages(kBareRoom, bare));
        drainStore(kBareRoom);
        const double bareSeconds = double(t.nsecsElapsed()) / 1e9;

        const Seen before = g_seen;
        t.restart();
        data.applySyncedMessages(kSyncedRoom, synced);
        drainStore(kSyncedRoom);
        QCoreApplication::processEvents(); // the coalesced notice
        const double syncedSeconds = double(t.nsecsElapsed()) / 1e9;

        state.SetIterationTime(syncedSeconds);
        g_bareSeconds += bareSeconds;
        g_syncedSeconds += syncedSeconds;
        ++g_batches;
        state.counters["room_notices"] = double(g_seen.roomNotices - before.roomNotices);
        state.counters["general_notices"] = double(g_seen.generalNotices - before.generalNotices);
    }
    state.counters["bare_ms"] = benchmark::Counter(g_bareSeconds * 1e3 / double(g_batches));
    state.counters["ratio"] = benchmark::Counter(g_syncedSeconds / g_bareSeconds);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_IngestSyncedBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    paths::setHome(home.path());
    appLogger().setEchoToStderr(false);
    appLogger().setMinimumLevel(LogLevel::Warning);

    auto &store = LocalMessageStore::instance();
    store.setScope(kBaseUrl, kUid);
    (void)wait(store.openDatabase(store.scope().serverKey, kUid));
    auto &data = ChatDataService::instance();
    data.attach(SessionContext{kBaseUrl, kUid, {}});
    data.addRoomListener(kSyncedRoom, [] { ++g_seen.roomNotices; });
    data.addListener([] { ++g_seen.generalNotices; });
    QCoreApplication::processEvents();
    g_seen = {};

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_batches > 0)
        std::printf("ingest of %d synced messages: %.2f ms through the chat store, %.2f ms bare store inserts, "
                    "time ratio %.2f (goal <= 1.5); per batch %.1f room and %.1f general notices\n",
                    kBatch, g_syncedSeconds * 1e3 / double(g_batches), g_bareSeconds * 1e3 / double(g_batches),
                    g_syncedSeconds / g_bareSeconds, double(g_seen.roomNotices) / double(g_batches),
                    double(g_seen.generalNotices) / double(g_batches));
    return 0;
}
