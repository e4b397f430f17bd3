// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageSearchQuery.h"

#include "MessageDbSchema.h"
#include "core/Log.h"

#include <algorithm>
#include <vector>

namespace pm::store {

namespace {

// Searches stored messages by text, across an account or within one room, and returns the newest
// matches first. Queries of at least three characters go through the full-text index; shorter
// ones, and those whose index query fails, are compared with the text of the stored messages
// instead. An optional sink gets rows as they are read, ahead of the returned list.
// SearchWorkerConnections runs the same searches on connections it keeps per database file,
// dropping one when a search on it throws.
QList<SearchRow> collect(sql::Statement &st, const RowSink &sink)
{
    QList<SearchRow> rows;
    while (st.step()) {
        rows.append(SearchRow{st.text(0), st.bytes(1), rows.size()});
        if (sink)
            sink(rows.last());
    }
    return rows;
}

// SQLite's lower() folds ASCII only; folding the query the same way keeps a query that matches
// a text exactly matching it, whatever letters it holds.
QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

} // namespace

// Inside quotes FTS5 reads operators such as AND, * and - as plain text. A quote within the phrase
// is doubled, so a"b becomes "a""b".
QString quoteFtsPhrase(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QList<SearchRow> scanMessagesByText(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &query,
                                    const RowSink &sink)
{
    // instr gives a position from 1, or 0 for no match. Unlike LIKE it knows no wildcards, so %
    // and _ in a query stand for themselves.
    sql::Statement st = db.prepare(
        "SELECT room_id, payload FROM messages WHERE server_key = ? AND uid = ? "
        "AND instr(lower(COALESCE(json_extract(payload, '$.text'), json_extract(payload, '$.content'), '')), ?) > 0 "
        "ORDER BY timestamp DESC LIMIT ?");
    st.bindAll(serverKey, uid, asciiLower(query), kSearchLimit);
    return collect(st, sink);
}

QList<SearchRow> ftsSearch(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &query,
                           const RowSink &sink)
{
    // Search rowids follow message time by spans (searchBucketStart), so the index hands out the
    // newest spans first and no row sits in a span older than its time. Rows are read until
    // the limit is reached by messages at least as new as anything still unread, then sorted.
    auto st = db.cached("SELECT m.room_id, m.payload, m.timestamp, f.rowid FROM message_search_fts f "
                        "JOIN message_search s ON s.rowid = f.rowid "
                        "JOIN messages m ON m.server_key = s.server_key AND m.uid = s.uid "
                        "AND m.room_id = s.room_id AND m.message_key = s.message_key "
                        "WHERE message_search_fts MATCH ? AND s.server_key = ? AND s.uid = ? "
                        "ORDER BY f.rowid DESC");
    st->bindAll(quoteFtsPhrase(query), serverKey, uid);
    struct Candidate {
        qint64 timestamp;
        SearchRow row;
    };
    std::vector<Candidate> found;
    // No stored span is negative, so the first row read counts as the start of a new span.
    qint64 span = -1;
    while (st->step()) {
        const qint64 rowid = st->int64(3);
        if (const qint64 next = rowid >> kSearchSlotBits; next != span) {
            // Every unread row is older than the end of this span.
            span = next;
            const qint64 end = searchSpanEndTime(rowid);
            // Timestamps are counted rather than rows, because a row that found its span full sits
            // at a higher rowid than its time calls for. At a rowid of span 3 the end is 262144:
            // once kSearchLimit found messages are at or past that, nothing still unread can push
            // one of them out.
            if (std::count_if(found.begin(), found.end(), [end](const Candidate &c) { return c.timestamp >= end; })
                >= kSearchLimit)
                break;
        }
        // The last value is the row's position in reading order. It survives the sort below, so a
        // returned row can be matched with the one the sink got.
        found.push_back(Candidate{st->int64(2), SearchRow{st->text(0), st->bytes(1), qsizetype(found.size())}});
        // The sink sees rows before the final sort and cut, so it may get more than kSearchLimit
        // of them, and not strictly by time.
        if (sink)
            sink(found.back().row);
    }
    // A stable sort leaves messages of equal time in the index's order, highest rowid first.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate &a, const Candidate &b) { return a.timestamp > b.timestamp; });
    QList<SearchRow> rows;
    rows.reserve(std::min<qsizetype>(qsizetype(found.size()), kSearchLimit));
    for (Candidate &c : found) {
        if (rows.size() == kSearchLimit)
            break;
        rows.append(std::move(c.row));
    }
    return rows;
}

QList<SearchRow> searchOnConnection(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &query,
                                    bool quiet, const RowSink &sink)
{
    // Counts code points, as the trigram tokenizer does: two emoji are four QChars but only two
    // characters, too few for the index to match.
    if (query.toUcs4().size() < 3)
        return scanMessagesByText(db, serverKey, uid, query, sink);
    try {
        return ftsSearch(db, serverKey, uid, query, sink);
    } catch (const sql::Error &e) {
        if (!quiet)
            appLogger().warning(QStringLiteral("LocalMessageStore: FTS search failed, falling back: ")
                                + QString::fromUtf8(e.what()));
        // The scan starts over from the first row, so a sink that already got rows from the failed
        // query may get them again, numbered from 0. An error in the scan itself reaches the
        // caller.
        return scanMessagesByText(db, serverKey, uid, query, sink);
    }
}

QList<SearchRow> scanRoomByText(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &roomId,
                                const QString &query, int limit, const RowSink &sink)
{
    auto st = db.cached(
        "SELECT room_id, payload FROM messages WHERE server_key = ? AND uid = ? AND room_id = ? "
        "AND instr(lower(COALESCE(json_extract(payload, '$.text'), json_extract(payload, '$.content'), '')), ?) > 0 "
        "ORDER BY timestamp DESC LIMIT ?");
    // The index on room and timestamp can deliver these rows already in order, so the limit may
    // end the scan early.
    st->bindAll(serverKey, uid, roomId, asciiLower(query), limit);
    return collect(*st, sink);
}

QList<SearchRow> ftsSearchRoom(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &roomId,
                               const QString &query, int limit, const RowSink &sink)
{
    // CROSS JOIN keeps the index outermost: with the room's key at hand SQLite would otherwise walk the
    // room's rows and run the full-text query once for each.
    auto st = db.cached("SELECT m.room_id, m.payload FROM message_search_fts f "
                        "CROSS JOIN message_search s ON s.rowid = f.rowid "
                        "CROSS JOIN messages m ON m.server_key = s.server_key AND m.uid = s.uid "
                        "AND m.room_id = s.room_id AND m.message_key = s.message_key "
                        "WHERE message_search_fts MATCH ? AND s.server_key = ? AND s.uid = ? AND s.room_id = ? "
                        "ORDER BY m.timestamp DESC LIMIT ?");
    // The query sorts by the message's own time, so the sink gets rows in their final order, at
    // most limit of them.
    st->bindAll(quoteFtsPhrase(query), serverKey, uid, roomId, limit);
    return collect(*st, sink);
}

RoomSearchRows searchRoomOnConnection(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &roomId,
                                      const QString &query, bool quiet, const RowSink &sink, int limit)
{
    RoomSearchRows out;
    if (query.toUcs4().size() < 3) {
        out.rows = scanRoomByText(db, serverKey, uid, roomId, query, limit, sink);
    } else {
        try {
            out.rows = ftsSearchRoom(db, serverKey, uid, roomId, query, limit, sink);
        } catch (const sql::Error &e) {
            if (!quiet)
                appLogger().warning(QStringLiteral("LocalMessageStore: FTS search failed, falling back: ")
                                    + QString::fromUtf8(e.what()));
            out.rows = scanRoomByText(db, serverKey, uid, roomId, query, limit, sink);
        }
    }
    // A hit already proves that the room has messages; the extra query below runs only to tell "no
    // match" from "nothing stored".
    if (!out.rows.isEmpty()) {
        out.roomHasMessages = true;
        return out;
    }
    auto any = db.cached("SELECT 1 FROM messages WHERE server_key = ? AND uid = ? AND room_id = ? LIMIT 1");
    any->bindAll(serverKey, uid, roomId);
    out.roomHasMessages = any->step();
    return out;
}

QList<SearchRow> runSearchQuery(const QString &path, const QString &serverKey, qint64 uid, const QString &query)
{
    // Opened for this one search and closed on return. configureConnection is not needed for WAL,
    // which the file itself remembers, but the busy timeout belongs to the connection and is set
    // anew.
    sql::Connection db(path, sql::OpenMode::ReadWrite);
    db.exec("PRAGMA busy_timeout = 10000");
    return searchOnConnection(db, serverKey, uid, query, true);
}

SearchWorkerConnections::~SearchWorkerConnections() = default;

// Keeping the connection lets later searches reuse its cached statements. The map holds pointers,
// so a returned reference stays valid when other paths are added, until run or runInRoom erases
// its entry.
sql::Connection &SearchWorkerConnections::connectionFor(const QString &path)
{
    auto it = m_connections.find(path);
    if (it == m_connections.end()) {
        // Enters the map only once opened and set up, so a failure here leaves no entry behind.
        auto db = std::make_unique<sql::Connection>(path, sql::OpenMode::ReadWrite);
        db->exec("PRAGMA busy_timeout = 10000");
        it = m_connections.emplace(path, std::move(db)).first;
    }
    return *it->second;
}

QList<SearchRow> SearchWorkerConnections::run(const QString &path, const QString &serverKey, qint64 uid,
                                              const QString &query, const RowSink &sink)
{
    sql::Connection &db = connectionFor(path);
    try {
        return searchOnConnection(db, serverKey, uid, query, true, sink);
    } catch (...) {
        // An exception thrown by the sink ends here too. The db reference dangles after the erase,
        // so nothing may use it before the rethrow.
        m_connections.erase(path); // a broken connection is not used again
        throw;
    }
}

RoomSearchRows SearchWorkerConnections::runInRoom(const QString &path, const QString &serverKey, qint64 uid,
                                                  const QString &roomId, const QString &query, const RowSink &sink,
                                                  int limit)
{
    sql::Connection &db = connectionFor(path);
    try {
        return searchRoomOnConnection(db, serverKey, uid, roomId, query, true, sink, limit);
    } catch (...) {
        m_connections.erase(path);
        throw;
    }
}

} // namespace pm::store
