// SPDX-License-Identifier: GPL-3.0-or-later
// 10,000 live "MESSAGE.NEW" packets across 50 rooms through the chat store's packet handling
// (parse, cache, local store, summaries, listeners and the alert decision), against bare parsing
// plus store inserts of the same messages. Packets come 100 to an event-loop turn, as a busy
// socket delivers them. Reports the time ratio (goal: within 1.5) and the notices per turn.
#include "BenchWait.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "models/ChatMessage.h"
#include "models/UserProfile.h"
#include "services/api/session/SessionScoped.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/ChatWsPacket.h"
#include "services/store/LocalMessageStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>

using namespace pm;

namespace {

constexpr int kPackets = 10'000;
constexpr int kRooms = 50;
constexpr int kPerTurn = 100;
constexpr qint64 kUid = 1;
constexpr qint64 kFirstPeer = 1001;
const QString kBaseUrl = QStringLiteral("https://bench.example.com/api");

using bench::wait;

// The store runs its jobs in call order: a read queued now ends after every earlier write.
void drainStore() { (void)wait(LocalMessageStore::instance().readSyncSeq(QStringLiteral("U1"))); }

qint64 g_nextMid = 1;

/// One packet's "message" object: rooms by turns, each room's sequence counting up.
std::vector<Json> packets(qint64 firstMid, qint64 peerOffset)
{
    std::vector<Json> out;
    out.reserve(kPackets);
    for (int i = 0; i < kPackets; ++i) {
        const qint64 mid = firstMid + i;
        const qint64 peer = kFirstPeer + peerOffset + i % kRooms;
        out.push_back(Json{{"event", "message.plain"},
                           {"mid", mid},
                           {"sender", QStringLiteral("U%1").arg(peer).toStdString()},
                           {"room_seq", mid},
                           {"content",
                            QStringLiteral("今天的构建已经通过了，请大家看一下新的发布说明。 Build #%1 passed; "
                                           "release notes are up.")
                                .arg(mid)
                                .toStdString()},
                           {"title", QString::number(1'700'000'000 + mid).toStdString()}});
    }
    return out;
}

struct Seen {
    qint64 roomNotices = 0;
    qint64 generalNotices = 0;
};
Seen g_seen;
double g_handledSeconds = 0, g_bareSeconds = 0;
qint64 g_runs = 0, g_turns = 0;

void BM_LiveMessages(benchmark::State &state)
{
    auto &data = ChatDataService::instance();
    auto &store = LocalMessageStore::instance();
    for (auto _ : state) {
        // The bare path writes into rooms of its own, so both start from the same stored state.
        const std::vector<Json> bare = packets(g_nextMid, kRooms);
        const std::vector<Json> live = packets(g_nextMid + kPackets, 0);
        g_nextMid += 2 * kPackets;

        QElapsedTimer t;
        t.start();
        for (const Json &p : bare) {
            const std::optional<ChatMessage> m = ChatMessage::fromSocketPacket(p, kUid, std::nullopt, std::nullopt);
            const QString room = QStringLiteral("U") + QString::number(*m->senderUid());
            auto saving = store.saveMessage(room, *m);
            Q_UNUSED(saving);
        }
        drainStore();
        const double bareSeconds = double(t.nsecsElapsed()) / 1e9;

        const Seen before = g_seen;
        t.restart();
        for (int i = 0; i < kPackets; ++i) {
            data.handlePacket(ChatWsPacket{QStringLiteral("MESSAGE.NEW"), live[i]});
            if ((i + 1) % kPerTurn == 0) {
                QCoreApplication::processEvents(); // the turn ends: the coalesced notice
                ++g_turns;
            }
        }
        drainStore();
        const double handledSeconds = double(t.nsecsElapsed()) / 1e9;

        state.SetIterationTime(handledSeconds);
        g_bareSeconds += bareSeconds;
        g_handledSeconds += handledSeconds;
        ++g_runs;
        state.counters["general_per_turn"] = double(g_seen.generalNotices - before.generalNotices)
            / double(kPackets / kPerTurn);
        state.counters["room_per_packet"] = double(g_seen.roomNotices - before.roomNotices) / double(kPackets);
    }
    state.counters["bare_ms"] = benchmark::Counter(g_bareSeconds * 1e3 / double(g_runs));
    state.counters["ratio"] = benchmark::Counter(g_handledSeconds / g_bareSeconds);
    state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_LiveMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
    // Known senders: no profile fetch leaves the machine.
    for (qint64 peer = kFirstPeer; peer < kFirstPeer + kRooms; ++peer) {
        UserProfile p;
        p.uid = QString::number(peer);
        p.username = QStringLiteral("peer %1").arg(peer);
        p.avatar = QStringLiteral("https://bench.example.com/avatar/%1.png").arg(peer);
        data.cacheProfile(p);
        data.addRoomListener(QStringLiteral("U") + QString::number(peer), [] { ++g_seen.roomNotices; });
    }
    data.addListener([] { ++g_seen.generalNotices; });
    QCoreApplication::processEvents();
    g_seen = {};

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_runs > 0)
        std::printf("%d live messages across %d rooms: %.1f ms through packet handling, %.1f ms bare parsing and "
                    "store inserts, time ratio %.2f (goal <= 1.5); %.2f general notices per turn of %d packets\n",
                    kPackets, kRooms, g_handledSeconds * 1e3 / double(g_runs), g_bareSeconds * 1e3 / double(g_runs),
                    g_handledSeconds / g_bareSeconds, double(g_seen.generalNotices) / double(g_turns), kPerTurn);
    return 0;
}
