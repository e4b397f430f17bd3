// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a message database through the store's own save path and compares it with bare SQL
// over the same schema: saving (batches of 100), search (3 to 8 characters) and the latest page.
//   store_bench [--messages=1000000] [--queries=200] [--seed=20261221] [--dir=PATH] [--reuse]
// --reuse with --dir: a database filled by an earlier run with the same count and seed is
// searched again without being written anew.
#include "BenchStats.h"
#include "BenchWait.h"
#include "ChatTexts.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "models/ChatMessage.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageDbSchema.h"
#include "services/store/MessageSearchQuery.h"
#include "services/store/StoreSqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Used for both sides: one saveMessages call and one bare transaction each carry up to this many
// messages, so the save ratio compares equal units of work.
constexpr int kBatch = 100;
// Rooms are numbered from 1 to this value under two prefixes, so there can be up to twice as many
// distinct rooms.
constexpr int kRooms = 200;
const QString kBaseUrl = QStringLiteral("https://bench.example.com/api");
// This is both the account that owns the database and a possible sender. Messages whose sender has
// this number are marked as the account's own.
constexpr qint64 kUid = 1;

using pm::bench::option;
using pm::bench::Stats;
using pm::bench::stats;
using pm::bench::TextMaker;
using pm::bench::wait;

// Holds messages of one room only, because the store saves one room per call.
struct Batch {
    QString room;
    QList<pm::ChatMessage> messages;
};

// The same count and seed give the same batches, which is what lets a later run search a database
// it did not write. When texts is given, it also receives a sparse sample of the message texts for
// cutting queries.
std::vector<Batch> makeBatches(qint64 count, quint64 seed, QStringList *texts)
{
    TextMaker maker(seed);
    std::vector<Batch> batches;
    qint64 ts = 1'700'000'000'000LL;
    for (qint64 made = 0; made < count;) {
        Batch b;
        b.room = (maker.pick(0, 1) ? QStringLiteral("G") : QStringLiteral("U"))
            + QString::number(maker.pick(1, kRooms));
        // The inner loop advances made as well, so the last batch may be short: a count of 250
        // gives batches of 100, 100 and 50.
        for (int i = 0; i < kBatch && made < count; ++i, ++made) {
            pm::ChatMessageData d;
            // The id, mid and roomSeq all come from the running number plus one, so they are
            // unique over the whole run and not just within a room.
            d.id = QString::number(made + 1);
            d.mid = made + 1;
            d.senderUid = maker.pick(1, 50);
            d.isMe = d.senderUid == kUid;
            d.senderName = QStringLiteral("User %1").arg(*d.senderUid);
            d.text = maker.next();
            // Time never goes back while generating, but a step of 0 can give two messages the
            // same timestamp.
            ts += maker.pick(0, 3000);
            d.timestampMs = ts;
            d.roomSeq = made + 1;
            // Takes indices 0, 997, 1994 and so on, which is 1004 texts for a million messages.
            // The text has to be copied before d is moved away below.
            if (texts && made % 997 == 0)
                texts->append(d.text);
            b.messages.append(pm::ChatMessage(std::move(d)));
        }
        batches.push_back(std::move(b));
    }
    return batches;
}

// The cheapest bare shape of the same search: the full-text index's own order (newest rowid
// first) with the same joins, scope and limit, and no sort.
constexpr std::string_view kBareSearch = "SELECT m.room_id, m.payload FROM message_search_fts f "
                                         "JOIN message_search s ON s.rowid = f.rowid "
                                         "JOIN messages m ON m.server_key = s.server_key AND m.uid = s.uid "
                                         "AND m.room_id = s.room_id AND m.message_key = s.message_key "
                                         "WHERE message_search_fts MATCH ? AND s.server_key = ? AND s.uid = ? "
                                         "ORDER BY f.rowid DESC LIMIT ?";

// Returns the number of rows with a non-empty payload, limited by the same kSearchLimit as the
// store. Reading the payload in each step makes the bare side fetch the message row too, and the
// count is later checked against the store's hits.
qsizetype bareSearch(pm::sql::Connection &db, const QString &serverKey, const QString &query)
{
    pm::sql::Statement st = db.prepare(kBareSearch);
    st.bindAll(pm::store::quoteFtsPhrase(query), serverKey, kUid, pm::store::kSearchLimit);
    qsizetype rows = 0;
    while (st.step()) {
        const QByteArray payload = st.bytes(1);
        rows += !payload.isEmpty();
    }
    return rows;
}

// Returns the first match, or an empty string when the option is absent. The 3 covers the two
// dashes and the equals sign: for --dir=/x the name has 3 characters, so the value starts at index
// 6.
QString textOption(const QStringList &args, const QString &name)
{
    for (const QString &a : args) {
        if (a.startsWith(QStringLiteral("--") + name + QLatin1Char('=')))
            return a.mid(name.size() + 3);
    }
    return {};
}

} // namespace

// The phases depend on each other: generated batches feed both writers, the store's file must be
// filled before the searches open it, and the sampled texts supply the queries.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 count = option(args, QStringLiteral("messages"), 1'000'000);
    const int queries = int(option(args, QStringLiteral("queries"), 200));
    const quint64 seed = quint64(option(args, QStringLiteral("seed"), 20261221));
    const bool reuse = args.contains(QStringLiteral("--reuse"));
    QTemporaryDir tmp;
    // Without --dir everything goes to a temporary directory that is removed at exit, so --reuse
    // only has an effect together with --dir.
    const QString dir = textOption(args, QStringLiteral("dir")).isEmpty() ? tmp.path()
                                                                          : textOption(args, QStringLiteral("dir"));
    // Set before the database path is asked for and before the store is first used.
    pm::paths::setHome(dir);
    pm::appLogger().setEchoToStderr(false);
    pm::appLogger().setMinimumLevel(pm::LogLevel::Warning);

    QStringList samples;
    std::printf("generating %lld messages (seed %llu)\n", static_cast<long long>(count),
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    // Every tenth batch arrives last, as older history that a sync brings in later.
    std::vector<Batch> batches;
    {
        // Generation also runs when a database is reused, because the query samples come from it.
        // A different count or seed would cut queries from texts the file may not hold.
        std::vector<Batch> made = makeBatches(count, seed, &samples);
        std::vector<Batch> late;
        // With 25 batches, 9 and 19 are held back, giving 0 to 8, 10 to 18, 20 to 24, then 9 and
        // 19. Insertion order then differs from time order, which gives the time order check on
        // the hits something to catch.
        for (size_t i = 0; i < made.size(); ++i)
            (i % 10 == 9 ? late : batches).push_back(std::move(made[i]));
        for (Batch &b : late)
            batches.push_back(std::move(b));
    }

    const QString serverKey = pm::store::normalizeServerKey(kBaseUrl);
    const QString path = pm::LocalMessageStore::databaseFilePath(serverKey, kUid);
    // Writing is skipped only if --reuse is given and the file exists, so a first run with --reuse
    // still fills the database.
    const bool writing = !(reuse && QFile::exists(path));
    if (!writing)
        std::printf("reusing %s\n", qPrintable(path));

    // Bare batched inserts into the same schema: precomputed rows, one transaction per batch.
    double bareSeconds = 0;
    if (writing) {
        // The bare rows go to a file of their own, so they never mix with the store's data.
        pm::sql::Connection db(QDir(dir).filePath(QStringLiteral("bare.sqlite3")), pm::sql::OpenMode::ReadWriteCreate);
        pm::store::configureConnection(db);
        pm::store::createBaseSchema(db);
        pm::store::createSearchSchema(db);
        struct Row {
            QByteArray room, key, payload, text;
            qint64 ts;
        };
        // All rows are turned into bytes before the timer starts. The bare time is therefore SQL
        // alone, while the store's time includes whatever it does to turn messages into rows.
        std::vector<std::vector<Row>> rows;
        rows.reserve(batches.size());
        for (const Batch &b : batches) {
            std::vector<Row> r;
            for (const auto &m : b.messages)
                r.push_back({b.room.toUtf8(), m.cacheKey().toUtf8(), pm::json::dump(m.toJson()), m.text().toUtf8(),
                             m.timestampMs()});
            rows.push_back(std::move(r));
        }
        const QByteArray server = kBaseUrl.toUtf8();
        QElapsedTimer t;
        t.start();
        for (const auto &batch : rows) {
            // One transaction per batch matches the unit the store saves in. The commit falls
            // inside the timed part.
            pm::sql::Transaction tx(db);
            auto msg = db.cached("INSERT INTO messages(server_key, uid, room_id, message_key, timestamp, payload) "
                                 "VALUES (?, ?, ?, ?, ?, ?)");
            auto search = db.cached("INSERT INTO message_search(server_key, uid, room_id, message_key, text) "
                                    "VALUES (?, ?, ?, ?, ?)");
            for (const Row &r : batch) {
                msg->bindAll(server, kUid, r.room, r.key, r.ts, r.payload);
                msg->run();
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so both statements are reset after each row.
                msg->reset();
                search->bindAll(server, kUid, r.room, r.key, r.text);
                search->run();
                search->reset();
            }
            tx.commit();
        }
        bareSeconds = double(t.nsecsElapsed()) / 1e9;
    }

    auto &store = pm::LocalMessageStore::instance();
    store.setScope(kBaseUrl, kUid);
    {
        QElapsedTimer open;
        open.start();
        // The open is waited for here, which keeps its cost out of the save timing below.
        wait(store.openDatabase(serverKey, kUid));
        if (!writing)
            std::printf("open (with any upgrade): %.1f s\n", double(open.nsecsElapsed()) / 1e9);
    }
    if (writing) {
        QElapsedTimer t;
        t.start();
        // Each save is finished before the next begins, so the figure is for batches saved one
        // after another.
        for (const Batch &b : batches)
            wait(store.saveMessages(b.room, b.messages));
        const double storeSeconds = double(t.nsecsElapsed()) / 1e9;
        std::printf("save, batches of %d: store %.0f msg/s, bare inserts %.0f msg/s, time ratio %.2f (goal <= 1.5)\n",
                    kBatch, double(count) / storeSeconds, double(count) / bareSeconds, storeSeconds / bareSeconds);
        std::printf("file: %.0f MB\n", double(QFileInfo(path).size()) / 1e6);
        std::fflush(stdout);
    }

    // Queries: 3 to 8 characters cut from stored texts.
    TextMaker cutter(seed + 1);
    QStringList qs;
    // Runs until enough queries are found, since rejected cuts are not counted. The sample check
    // ends it at once when no messages were generated.
    while (qs.size() < queries && !samples.isEmpty()) {
        const QString s = samples.at(cutter.pick(0, int(samples.size()) - 1));
        const int len = cutter.pick(3, 8);
        if (s.size() < len)
            continue;
        // Trimming can shorten the cut, so the length is checked again afterwards. That check
        // counts code points, because a character outside the basic plane takes two UTF-16 units:
        // "ab " is cut at 3, trims to 2 and is dropped.
        const QString q = s.mid(cutter.pick(0, int(s.size()) - len), len).trimmed();
        if (q.toUcs4().size() >= 3)
            qs << q;
    }
    // Opens the file the store filled, not bare.sqlite3, so the bare query and the store search
    // the same rows.
    pm::sql::Connection bare(path, pm::sql::OpenMode::ReadWrite);
    // Waits up to ten seconds for a lock instead of failing at once, as the store has the same
    // file open.
    bare.exec("PRAGMA busy_timeout = 10000");
    std::vector<double> bareMs, storeMs, workerMs, decodeMs, queryMs;
    qsizetype outOfOrder = 0;
    for (const QString &q : qs) {
        QElapsedTimer b;
        b.start();
        const qsizetype bareRows = bareSearch(bare, serverKey, q);
        bareMs.push_back(double(b.nsecsElapsed()) / 1e6);
        QElapsedTimer qt;
        qt.start();
        // This and the next two timings split the store's search into parts: the query alone on an
        // open connection, the query with a fresh connection, and the decoding of its payloads.
        // They help to place a rise in the full time measured last.
        const auto own = pm::store::ftsSearch(bare, serverKey, kUid, q);
        queryMs.push_back(double(qt.nsecsElapsed()) / 1e6);
        Q_UNUSED(own);
        QElapsedTimer w;
        w.start();
        const auto wrows = pm::store::runSearchQuery(path, serverKey, kUid, q);
        workerMs.push_back(double(w.nsecsElapsed()) / 1e6);
        QElapsedTimer dtimer;
        dtimer.start();
        for (const auto &r : wrows) {
            auto parsed = pm::json::parse(QByteArrayView(r.payload));
            auto m = pm::ChatMessage::fromJson(*parsed, kUid);
            Q_UNUSED(m);
        }
        decodeMs.push_back(double(dtimer.nsecsElapsed()) / 1e6);
        QElapsedTimer s;
        s.start();
        // The full search as a caller sees it, including the wait for its result. This is the time
        // that goes into the ratio.
        const auto hits = wait(store.searchMessages(q));
        storeMs.push_back(double(s.nsecsElapsed()) / 1e6);
        // The two sides sort differently but share scope and limit, so their counts should agree.
        // A difference is printed and the run goes on.
        if (hits.size() != bareRows)
            std::printf("  mismatch for \"%s\": %lld vs %lld\n", qPrintable(q), static_cast<long long>(hits.size()),
                        static_cast<long long>(bareRows));
        // Hits should run from newest to oldest. Counts each neighbour pair where the later hit is
        // newer: times 30, 20, 25 add 1, and equal times add nothing.
        for (qsizetype i = 1; i < hits.size(); ++i)
            outOfOrder += hits.at(i).message.timestampMs() > hits.at(i - 1).message.timestampMs();
    }
    const Stats sb = stats(bareMs), ss = stats(storeMs), sw = stats(workerMs);
    std::printf("  worker body with a fresh connection per search, no decoding: p50 %.2f ms p95 %.2f ms\n", sw.p50,
                sw.p95);
    const Stats sq = stats(queryMs);
    std::printf("  the store's query on the bare connection, no decoding: p50 %.2f ms p95 %.2f ms\n", sq.p50, sq.p95);
    const Stats sd = stats(decodeMs);
    std::printf("  decoding alone: p50 %.2f ms p95 %.2f ms\n", sd.p50, sd.p95);
    // The ratios divide one side's percentile by the other's; they are not percentiles of
    // per-query ratios.
    std::printf("search (%lld queries): store p50 %.2f ms p95 %.2f ms; bare FTS5 newest by rowid p50 %.2f ms "
                "p95 %.2f ms; ratio p50 %.2f p95 %.2f (goal <= 1.3); hits out of time order: %lld\n",
                static_cast<long long>(qs.size()), ss.p50, ss.p95, sb.p50, sb.p95, ss.p50 / sb.p50, ss.p95 / sb.p95,
                static_cast<long long>(outOfOrder));

    std::vector<double> pageMs;
    // Reads one page from each of the rooms G1 to G200, giving 200 timings. With a small message
    // count some of these rooms may be empty, and they are timed all the same.
    for (int r = 1; r <= kRooms; ++r) {
        QElapsedTimer p;
        p.start();
        const auto page = wait(store.loadMessages(QStringLiteral("G%1").arg(r), std::nullopt, 50));
        pageMs.push_back(double(p.nsecsElapsed()) / 1e6);
        Q_UNUSED(page);
    }
    const Stats sp = stats(pageMs);
    std::printf("latest 50 of one room: p50 %.3f ms p95 %.3f ms\n", sp.p50, sp.p95);
    return 0;
}
