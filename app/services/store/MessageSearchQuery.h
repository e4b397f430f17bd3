// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StoreSqlite.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// The search's SQL, shared by the worker and the main connection's fallback. Only plain values
// go in and come out, so the worker never touches anything of the UI thread.
namespace pm::store {

inline constexpr int kSearchLimit = 200;

struct SearchRow {
    QString roomId;
    QByteArray payload;
    qsizetype readIndex = 0; // where the query read it: 0, 1, ... (a fallback query starts again at 0)
};

/// Sees every row as soon as the query reads it, before the final order is known, so that the
/// caller can start on it while the query goes on.
using RowSink = std::function<void(const SearchRow &)>;

/// The text as one FTS5 string: every '"' doubled, wrapped in '"'.
[[nodiscard]] QString quoteFtsPhrase(const QString &text);

/// Substring scan of the stored payloads, newest first.
[[nodiscard]] QList<SearchRow> scanMessagesByText(sql::Connection &db, const QString &serverKey, qint64 uid,
                                                  const QString &query, const RowSink &sink = {});
/// Full-text query of the trigram index, newest first; throws when the index is missing.
[[nodiscard]] QList<SearchRow> ftsSearch(sql::Connection &db, const QString &serverKey, qint64 uid,
                                         const QString &query, const RowSink &sink = {});
/// The scan for queries under three code points, else the index with the scan as fallback.
/// quiet: no log when the index fails (the worker's behaviour).
[[nodiscard]] QList<SearchRow> searchOnConnection(sql::Connection &db, const QString &serverKey, qint64 uid,
                                                  const QString &query, bool quiet, const RowSink &sink = {});

/// One room's hits, newest first, at most limit, with whether the room holds any stored message
/// at all (read only when nothing matched).
struct RoomSearchRows {
    QList<SearchRow> rows;
    bool roomHasMessages = false;
};
/// Substring scan of one room's payloads, newest first.
[[nodiscard]] QList<SearchRow> scanRoomByText(sql::Connection &db, const QString &serverKey, qint64 uid,
                                              const QString &roomId, const QString &query, int limit,
                                              const RowSink &sink = {});
/// Full-text query of the trigram index within one room, newest first; throws when the index is missing.
[[nodiscard]] QList<SearchRow> ftsSearchRoom(sql::Connection &db, const QString &serverKey, qint64 uid,
                                             const QString &roomId, const QString &query, int limit,
                                             const RowSink &sink = {});
/// The room's scan for queries under three code points, else its index with the scan as fallback.
[[nodiscard]] RoomSearchRows searchRoomOnConnection(sql::Connection &db, const QString &serverKey, qint64 uid,
                                                    const QString &roomId, const QString &query, bool quiet,
                                                    const RowSink &sink = {}, int limit = kSearchLimit);

/// The worker's body: its own connection to the file, closed before it returns or throws.
[[nodiscard]] QList<SearchRow> runSearchQuery(const QString &path, const QString &serverKey, qint64 uid,
                                              const QString &query);

/// The search thread's own connections, one per file, kept between searches so that each one
/// starts with a warm page cache. Used only from that one thread.
class SearchWorkerConnections {
public:
    SearchWorkerConnections() = default;
    ~SearchWorkerConnections();
    SearchWorkerConnections(const SearchWorkerConnections &) = delete;
    SearchWorkerConnections &operator=(const SearchWorkerConnections &) = delete;

    /// As runSearchQuery, on the kept connection; a connection that fails is closed.
    [[nodiscard]] QList<SearchRow> run(const QString &path, const QString &serverKey, qint64 uid, const QString &query,
                                       const RowSink &sink = {});

    /// As searchRoomOnConnection, on the kept connection; a connection that fails is closed.
    [[nodiscard]] RoomSearchRows runInRoom(const QString &path, const QString &serverKey, qint64 uid,
                                           const QString &roomId, const QString &query, const RowSink &sink = {},
                                           int limit = kSearchLimit);

private:
    sql::Connection &connectionFor(const QString &path);
    std::map<QString, std::unique_ptr<sql::Connection>> m_connections;
};

} // namespace pm::store
