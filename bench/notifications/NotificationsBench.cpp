// SPDX-License-Identifier: GPL-3.0-or-later
// The inbox taking in new entries: 1,000 NOTIFICATION.NEW packets into an inbox of 300, and an
// incremental reply of 300 merged into 300. Each reports its time as a ratio to a bare read of
// the same entries into records plus a sorted insert into a list of 300 ("x_bare"); the goal is
// 1.5 or less.
#include "core/Json.h"
#include "core/Service.h"
#include "models/ServerNotification.h"
#include "services/api/NotificationsApi.h"
#include "services/notifications/AppNotificationService.h"
#include "services/notifications/NotificationService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

using namespace pm;

namespace {

constexpr qint64 kBaseTime = 1'700'000'000; // seconds

// Entries without side effects elsewhere: forum mentions, announcements, account notices.
Json serverEntry(qint64 i)
{
    Json event = Json::object();
    Json meta = Json::object();
    switch (i % 3) {
    case 0:
        event["event"] = "forum.post.mentioned";
        event["title"] = "Design notes";
        event["content"] = "@you what do you think about the new layout? #" + std::to_string(i);
        event["sender"] = "U" + std::to_string(1000 + i % 23);
        meta["fid"] = 3 + i % 4;
        meta["pid"] = 800 + i;
        meta["action_uri"] = "pellmar://forum/" + std::to_string(3 + i % 4) + "/post/" + std::to_string(800 + i);
        meta["subtitle"] = "Forum · Design";
        break;
    case 1:
        event["event"] = "announcement.new";
        event["title"] = "Maintenance on Sunday";
        event["content"] = "服务器将在周日凌晨维护两小时。 Notice " + std::to_string(i);
        break;
    default:
        event["event"] = "auth.login.new";
        event["title"] = "New sign-in";
        event["content"] = "A new device signed in: " + std::to_string(i);
        event["sender"] = "system";
        break;
    }
    event["meta"] = std::move(meta);
    Json entry = Json::object();
    entry["id"] = 100'000 + i;
    // Mostly newer than the inbox, some in between.
    entry["time_stamp"] = static_cast<double>(kBaseTime + (i % 7 == 0 ? i / 2 : i)) + 0.125;
    entry["read_at"] = nullptr;
    entry["locked"] = false;
    entry["info"] = std::move(event);
    return entry;
}

QList<Json> entriesFrom(qint64 first, qint64 count)
{
    QList<Json> out;
    for (qint64 i = first; i < first + count; ++i)
        out.append(serverEntry(i));
    return out;
}

bool newerFirst(const ServerNotification &a, const ServerNotification &b) { return a.timeStamp > b.timeStamp; }

/// The bare work: read each entry into its record and insert it in order into a list of 300.
void bare(const QList<ServerNotification> &start, const QList<Json> &incoming)
{
    QList<ServerNotification> list = start;
    for (const Json &e : incoming) {
        ServerNotification n = *ServerNotification::fromServerJson(e);
        list.insert(std::upper_bound(list.begin(), list.end(), n, newerFirst), std::move(n));
    }
    benchmark::DoNotOptimize(list);
}

/// A fresh inbox of 300 (not timed).
void freshInbox(const QList<Json> &start)
{
    ServiceRegistry::destroyAllForTests();
    AppNotificationService::instance().suppressToasts(); // a burst right after the start
    for (const Json &e : start)
        NotificationService::instance().onPacket(ChatWsPacket{QStringLiteral("NOTIFICATION.NEW"), e});
}

template <typename Body>
void againstBare(benchmark::State &state, const QList<Json> &start, const QList<Json> &incoming, Body body)
{
    using Clock = std::chrono::steady_clock;
    QList<ServerNotification> startRecords;
    for (const Json &e : start)
        startRecords.append(*ServerNotification::fromServerJson(e));
    std::sort(startRecords.begin(), startRecords.end(), newerFirst);
    std::chrono::duration<double> bareTime{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        state.PauseTiming();
        freshInbox(start);
        const auto begin = Clock::now();
        state.ResumeTiming();
        body();
        state.PauseTiming();
        timed += Clock::now() - begin;
        const auto bareStart = Clock::now();
        bare(startRecords, incoming);
        bareTime += Clock::now() - bareStart;
        state.ResumeTiming();
    }
    state.counters["x_bare"] = timed.count() / bareTime.count();
}

void BM_PacketsIntoInbox(benchmark::State &state)
{
    const QList<Json> start = entriesFrom(0, 300);
    const QList<Json> data = entriesFrom(300, state.range(0));
    QList<ChatWsPacket> packets; // as the socket hands them on
    for (const Json &e : data)
        packets.append(ChatWsPacket{QStringLiteral("NOTIFICATION.NEW"), e});
    againstBare(state, start, data, [&] {
        NotificationService &inbox = NotificationService::instance();
        for (const ChatWsPacket &p : packets)
            inbox.onPacket(p);
        benchmark::DoNotOptimize(inbox.notifications().size());
    });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PacketsIntoInbox)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_MergeIntoInbox(benchmark::State &state)
{
    const QList<Json> start = entriesFrom(0, 300);
    const QList<Json> reply = entriesFrom(300, state.range(0));
    againstBare(state, start, reply, [&] {
        QList<ServerNotification> records;
        records.reserve(reply.size());
        for (const Json &e : reply)
            records.append(*ServerNotification::fromServerJson(e));
        NotificationService::instance().mergeIncremental(records);
        benchmark::DoNotOptimize(NotificationService::instance().notifications().size());
    });
}
BENCHMARK(BM_MergeIntoInbox)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
