// SPDX-License-Identifier: GPL-3.0-or-later
// The search within one room of 100,000 stored messages (English and Chinese, fixed seed): the
// store's room search for 1 to 8 characters, awaited as the room's search page awaits it, against
// the bare query limited to that room (the scan under three characters, else the full-text index).
//   search_bench [--messages=100000] [--queries=40] [--seed=20261227]
#include "BenchStats.h"
#include "BenchWait.h"
#include "ChatTexts.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "models/ChatMessage.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSearchQuery.h"
#include "services/store/StoreSqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kBaseUrl = QStringLiteral("https://bench.example.com/api");
const QString kRoom = QStringLiteral("G1");
constexpr qint64 kUid = 1;
// Messages per saveMessages call; the default 100,000 messages take 200 calls.
constexpr int kBatch = 500;

using pm::bench::option;
using pm::bench::Stats;
using pm::bench::stats;
using pm::bench::TextMaker;
using pm::bench::wait;

// The bare forms of the room's query: the same scope, room, order and limit, rows read, nothing decoded.
qsizetype bareQuery(pm::sql::Connection &db, const QString &serverKey, const QString &query)
{
    // Counts code points, not UTF-16 units: two characters outside the basic plane have size() 4
    // but still take the scan.
    const bool scan = query.toUcs4().size() < 3;
    // SQLite does not reorder tables joined with CROSS JOIN, so the full-text match runs first and
    // messages are looked up from its hits. The scan instead tests the text, or else the content,
    // of each message in the room.
    pm::sql::Statement st = db.prepare(
        scan ? "SELECT payload FROM messages WHERE server_key = ? AND uid = ? AND room_id = ? "
               "AND instr(lower(COALESCE(json_extract(payload, '$.text'), json_extract(payload, '$.content'), '')), "
               "?) > 0 ORDER BY timestamp DESC LIMIT ?"
             : "SELECT m.payload FROM message_search_fts f CROSS JOIN message_search s ON s.rowid = f.rowid "
               "CROSS JOIN messages m ON m.server_key = s.server_key AND m.uid = s.uid "
               "AND m.room_id = s.room_id AND m.message_key = s.message_key "
               "WHERE message_search_fts MATCH ? AND s.server_key = ? AND s.uid = ? AND s.room_id = ? "
               "ORDER BY m.timestamp DESC LIMIT ?");
    // The two statements take their parameters in different orders: the scan has the search text
    // just before the limit, the full-text form has it first.
    if (scan)
        st.bindAll(serverKey, kUid, kRoom, query.toLower(), pm::store::kSearchLimit);
    else
        st.bindAll(pm::store::quoteFtsPhrase(query), serverKey, kUid, kRoom, pm::store::kSearchLimit);
    qsizetype rows = 0;
    // Fetching the payload of each row makes the bare side read the data and not merely step over
    // it; a row counts when its payload is not empty.
    while (st.step())
        rows += !st.bytes(0).isEmpty();
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 count = option(args, QStringLiteral("messages"), 100'000);
    const int perLength = int(option(args, QStringLiteral("queries"), 40));
    const quint64 seed = quint64(option(args, QStringLiteral("seed"), 20261227));
    QTemporaryDir tmp;
    // Comes before the first use of the store, so that the home is already the temporary directory
    // when the database path is worked out.
    pm::paths::setHome(tmp.path());
    pm::appLogger().setEchoToStderr(false);
    pm::appLogger().setMinimumLevel(pm::LogLevel::Warning);

    auto &store = pm::LocalMessageStore::instance();
    // The scope has to be set first: the server key read from it opens the store here and later
    // locates the same file for the bare connection.
    store.setScope(kBaseUrl, kUid);
    const QString serverKey = store.scope().serverKey;
    wait(store.openDatabase(serverKey, kUid));

    QElapsedTimer filling;
    filling.start();
    std::printf("storing %lld messages in one room (seed %llu)\n", static_cast<long long>(count),
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    TextMaker maker(seed);
    QStringList samples;
    qint64 ts = 1'700'000'000'000LL;
    // The inner loop advances made, and the last batch may be short: a count of 1,200 gives 500,
    // 500 and 200.
    for (qint64 made = 0; made < count;) {
        QList<pm::ChatMessage> batch;
        for (int i = 0; i < kBatch && made < count; ++i, ++made) {
            pm::ChatMessageData d;
            d.id = QString::number(made + 1);
            d.mid = made + 1;
            d.senderUid = maker.pick(1, 50);
            d.senderName = QStringLiteral("User %1").arg(*d.senderUid);
            d.text = maker.next();
            // Time never runs backwards, but a step of 0 lets neighbours share a timestamp.
            ts += maker.pick(0, 3000);
            d.timestampMs = ts;
            // Keeps every 97th text, from the first on, as material for queries, so each query is
            // cut from a stored message. It has to be copied before d is moved into the batch.
            if (made % 97 == 0)
                samples << d.text;
            batch << pm::ChatMessage(std::move(d));
        }
        wait(store.saveMessages(kRoom, batch));
    }

    std::printf("stored in %.1f s\n", double(filling.nsecsElapsed()) / 1e9);
    // A second connection to the file the store has open, made once all batches are saved, so both
    // sides search the same rows.
    pm::sql::Connection bare(pm::LocalMessageStore::databaseFilePath(serverKey, kUid), pm::sql::OpenMode::ReadWrite);
    // Wait up to ten seconds for a lock instead of failing at once, as the store still has the
    // file open.
    bare.exec("PRAGMA busy_timeout = 10000");
    // A generator of its own, with a different seed, keeps the choice of queries repeatable and
    // apart from the making of texts.
    TextMaker cutter(seed + 1);
    std::printf("%-6s %8s %9s %9s %9s %9s %7s %7s\n", "chars", "queries", "room p50", "room p95", "bare p50",
                "bare p95", "x p50", "x p95");
    std::fflush(stdout);
    bool withinGoal = true;
    for (int length = 1; length <= 8; ++length) {
        std::vector<double> roomMs, bareMs;
        // n moves on only when a cut is accepted, so rejected draws are repeated and every length
        // gets the full number of queries.
        for (int n = 0; n < perLength;) {
            const QString s = samples.at(cutter.pick(0, int(samples.size()) - 1));
            if (s.size() < length)
                continue;
            // The start may be anywhere that leaves room for the cut: a text of 10 and a length of
            // 8 allow 0 to 2.
            const QString q = s.mid(cutter.pick(0, int(s.size()) - length), length);
            // Drops cuts with a blank at either end, whose trimmed text would belong to a shorter
            // length; blanks inside are fine.
            if (q.trimmed().size() != length)
                continue;
            ++n;
            QElapsedTimer b;
            b.start();
            // Both sides run the same text back to back, the bare query first, so the room search
            // may find pages it has already brought into the cache.
            const qsizetype bareRows = bareQuery(bare, serverKey, q);
            bareMs.push_back(double(b.nsecsElapsed()) / 1e6);
            QElapsedTimer r;
            r.start();
            // The time includes waiting for the answer to come back, which the direct query does
            // not have.
            const pm::RoomSearchResult found = wait(store.searchRoomMessages(kRoom, q));
            roomMs.push_back(double(r.nsecsElapsed()) / 1e6);
            // Only a surplus is reported; fewer hits than bare rows pass without a message, and
            // neither changes the verdict.
            if (found.hits.size() > bareRows)
                std::printf("  more hits than the bare query for \"%s\": %lld vs %lld\n", qPrintable(q),
                            static_cast<long long>(found.hits.size()), static_cast<long long>(bareRows));
        }
        const Stats sr = stats(roomMs), sb = stats(bareMs);
        // These are ratios of percentiles, not percentiles of per-query ratios: a p50 of 3 ms
        // against 2 ms gives 1.5, which still meets the goal.
        const double r50 = sr.p50 / sb.p50, r95 = sr.p95 / sb.p95;
        // One length over the limit at either percentile settles the verdict for the whole run.
        withinGoal = withinGoal && r50 <= 1.5 && r95 <= 1.5;
        std::printf("%-6d %8d %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f\n", length, perLength, sr.p50, sr.p95, sb.p50, sb.p95,
                    r50, r95);
    }
    std::printf("room search against the bare room query: %s (goal <= 1.5x at p50 and p95)\n",
                withinGoal ? "within the goal" : "OUTSIDE the goal");
    // The exit code is 0 even when the goal is missed, so a script has to read the printed
    // verdict.
    return 0;
}
