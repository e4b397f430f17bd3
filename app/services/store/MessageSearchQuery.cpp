// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageSearchQuery.h"

#include "core/Log.h"

namespace pm::store {

namespace {

QList<SearchRow> collect(sql::Statement &st)
{
    QList<SearchRow> rows;
    while (st.step())
        rows.append(SearchRow{st.text(0), st.bytes(1)});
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

QString quoteFtsPhrase(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QList<SearchRow> scanMessagesByText(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &query)
{
    sql::Statement st = db.prepare(
        "SELECT room_id, payload FROM messages WHERE server_key = ? AND uid = ? "
        "AND instr(lower(COALESCE(json_extract(payload, '$.text'), json_extract(payload, '$.content'), '')), ?) > 0 "
        "ORDER BY timestamp DESC LIMIT ?");
    st.bindAll(serverKey, uid, asciiLower(query), kSearchLimit);
    return collect(st);
}

QList<SearchRow> ftsSearch(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &query)
{
    // The newest matches are chosen on (rowid, time) alone and only those rows' payloads are
    // read: sorting every match with its payload costs far more when a word is common.
    sql::Statement st = db.prepare(
        "SELECT m.room_id, m.payload FROM ("
        "SELECT hit.rowid AS hit_rowid, hit.timestamp AS hit_time FROM message_search_fts f "
        "JOIN message_search s ON s.rowid = f.rowid "
        "JOIN messages hit ON hit.server_key = s.server_key AND hit.uid = s.uid "
        "AND hit.room_id = s.room_id AND hit.message_key = s.message_key "
        "WHERE message_search_fts MATCH ? AND s.server_key = ? AND s.uid = ? "
        "ORDER BY hit.timestamp DESC LIMIT ?) newest "
        "JOIN messages m ON m.rowid = newest.hit_rowid ORDER BY newest.hit_time DESC");
    st.bindAll(quoteFtsPhrase(query), serverKey, uid, kSearchLimit);
    return collect(st);
}

QList<SearchRow> searchOnConnection(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &query,
                                    bool quiet)
{
    if (query.toUcs4().size() < 3)
        return scanMessagesByText(db, serverKey, uid, query);
    try {
        return ftsSearch(db, serverKey, uid, query);
    } catch (const sql::Error &e) {
        if (!quiet)
            appLogger().warning(QStringLiteral("LocalMessageStore: FTS search failed, falling back: ")
                                + QString::fromUtf8(e.what()));
        return scanMessagesByText(db, serverKey, uid, query);
    }
}

QList<SearchRow> runSearchQuery(const QString &path, const QString &serverKey, qint64 uid, const QString &query)
{
    sql::Connection db(path, sql::OpenMode::ReadWrite);
    db.exec("PRAGMA busy_timeout = 10000");
    return searchOnConnection(db, serverKey, uid, query, true);
}

SearchWorkerConnections::~SearchWorkerConnections() = default;

QList<SearchRow> SearchWorkerConnections::run(const QString &path, const QString &serverKey, qint64 uid,
                                              const QString &query)
{
    auto it = m_connections.find(path);
    if (it == m_connections.end()) {
        auto db = std::make_unique<sql::Connection>(path, sql::OpenMode::ReadWrite);
        db->exec("PRAGMA busy_timeout = 10000");
        it = m_connections.emplace(path, std::move(db)).first;
    }
    try {
        return searchOnConnection(*it->second, serverKey, uid, query, true);
    } catch (...) {
        m_connections.erase(it); // a broken connection is not used again
        throw;
    }
}

} // namespace pm::store
