// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageDbSchema.h"

#include "core/Json.h"
#include "core/Log.h"
#include "models/RecordReaders.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <atomic>

namespace pm::store {

namespace {

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

constexpr std::string_view kCreateFts =
    "CREATE VIRTUAL TABLE IF NOT EXISTS message_search_fts USING fts5("
    "text, content='message_search', content_rowid='rowid', tokenize='trigram')";

constexpr std::string_view kCreateTriggers =
    "CREATE TRIGGER IF NOT EXISTS message_search_ai AFTER INSERT ON message_search BEGIN "
    "INSERT INTO message_search_fts(rowid, text) VALUES (new.rowid, new.text); END;"
    "CREATE TRIGGER IF NOT EXISTS message_search_ad AFTER DELETE ON message_search BEGIN "
    "INSERT INTO message_search_fts(message_search_fts, rowid, text) "
    "VALUES ('delete', old.rowid, old.text); END;"
    "CREATE TRIGGER IF NOT EXISTS message_search_au AFTER UPDATE ON message_search BEGIN "
    "INSERT INTO message_search_fts(message_search_fts, rowid, text) "
    "VALUES ('delete', old.rowid, old.text); "
    "INSERT INTO message_search_fts(rowid, text) VALUES (new.rowid, new.text); END;";

constexpr std::string_view kDropTriggers = "DROP TRIGGER IF EXISTS message_search_ai;"
                                           "DROP TRIGGER IF EXISTS message_search_ad;"
                                           "DROP TRIGGER IF EXISTS message_search_au;";

// An upsert rather than INSERT OR REPLACE: REPLACE deletes the old row without firing the
// delete trigger, which would leave its words in the full-text index.
constexpr std::string_view kUpsertSearchFromPayload =
    "INSERT INTO message_search(server_key, uid, room_id, message_key, text) "
    "VALUES (?1, ?2, ?3, ?4, CASE WHEN json_valid(?5) THEN COALESCE(json_extract(?5, '$.text'), "
    "json_extract(?5, '$.content'), '') ELSE '' END) "
    "ON CONFLICT(server_key, uid, room_id, message_key) "
    "DO UPDATE SET text = excluded.text WHERE message_search.text IS NOT excluded.text";

} // namespace

QString normalizeServerKey(const QString &baseUrl)
{
    QUrl url(baseUrl.trimmed());
    if (!url.isValid() || url.scheme().isEmpty())
        return baseUrl.trimmed();
    url.setScheme(url.scheme().toLower());
    url.setHost(url.host().toLower());
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    const int port = url.port();
    if ((port == 80 && url.scheme() == QLatin1String("http"))
        || (port == 443 && url.scheme() == QLatin1String("https")))
        url.setPort(-1);
    return url.toString();
}

QString hostPortKey(const QString &serverKey)
{
    const QUrl url(serverKey);
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.host() + QLatin1Char('_') + QString::number(port);
}

QString databaseFileName(const QString &serverKey, qint64 uid)
{
    const QByteArray encoded =
        serverKey.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("messages_") + QString::fromLatin1(encoded) + QLatin1Char('_')
        + QString::number(uid) + QStringLiteral(".sqlite3");
}

QString scopeKey(const QString &serverKey, qint64 uid)
{
    return serverKey + QChar(u'\0') + QString::number(uid);
}

namespace {
std::atomic<bool> g_withoutFts{false};
}

void simulateMissingFullTextForTests(bool on) { g_withoutFts = on; }

void configureConnection(sql::Connection &db)
{
    if (g_withoutFts)
        sqlite3_drop_modules(db.handle(), nullptr);
    db.exec("PRAGMA busy_timeout = 10000");
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = NORMAL");
}

void createBaseSchema(sql::Connection &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS messages ("
            "server_key TEXT NOT NULL, uid INTEGER NOT NULL, room_id TEXT NOT NULL, "
            "message_key TEXT NOT NULL, timestamp INTEGER NOT NULL, payload TEXT NOT NULL, "
            "PRIMARY KEY (server_key, uid, room_id, message_key));"
            "CREATE INDEX IF NOT EXISTS messages_room_time ON messages(server_key, uid, room_id, timestamp);"
            "CREATE TABLE IF NOT EXISTS metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);");
}

bool createSearchSchema(sql::Connection &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS message_search ("
            "server_key TEXT NOT NULL, uid INTEGER NOT NULL, room_id TEXT NOT NULL, "
            "message_key TEXT NOT NULL, text TEXT NOT NULL, "
            "PRIMARY KEY (server_key, uid, room_id, message_key))");
    try {
        db.exec(kCreateFts);
        db.exec(kCreateTriggers);
        return true;
    } catch (const sql::Error &e) {
        appLogger().warning(QStringLiteral("LocalMessageStore: FTS5 unavailable, falling back: ") + errorText(e));
        return false;
    }
}

void rebuildSearchIndex(sql::Connection &db)
{
    try {
        db.exec(kDropTriggers);
        db.exec("DROP TABLE IF EXISTS message_search_fts");
    } catch (const sql::Error &e) {
        appLogger().warning(QStringLiteral("LocalMessageStore: drop old search index failed: ") + errorText(e));
    }
    createSearchSchema(db);
    backfillSearchIndex(db);
}

void backfillSearchIndex(sql::Connection &db)
{
    if (!db.tableExists("message_search_fts"))
        return;
    try {
        // The search rows are brought in line with the messages with the triggers off, and the
        // index is then rebuilt from them in one pass: much faster than a trigger per row, and
        // the index cannot keep words of rows that were replaced or removed.
        sql::Transaction tx(db);
        db.exec(kDropTriggers);
        db.exec("INSERT INTO message_search(server_key, uid, room_id, message_key, text) "
                "SELECT server_key, uid, room_id, message_key, "
                "CASE WHEN json_valid(payload) THEN COALESCE(json_extract(payload, '$.text'), "
                "json_extract(payload, '$.content'), '') ELSE '' END FROM messages WHERE true "
                "ON CONFLICT(server_key, uid, room_id, message_key) "
                "DO UPDATE SET text = excluded.text WHERE message_search.text IS NOT excluded.text");
        db.exec("DELETE FROM message_search WHERE NOT EXISTS (SELECT 1 FROM messages m "
                "WHERE m.server_key = message_search.server_key AND m.uid = message_search.uid "
                "AND m.room_id = message_search.room_id AND m.message_key = message_search.message_key)");
        db.exec(kCreateTriggers);
        db.exec("INSERT INTO message_search_fts(message_search_fts) VALUES ('rebuild')");
        tx.commit();
    } catch (const sql::Error &e) {
        appLogger().warning(QStringLiteral("LocalMessageStore: search backfill failed: ") + errorText(e));
    }
}

std::optional<QString> readMetadata(sql::Connection &db, const QString &key)
{
    auto st = db.cached("SELECT value FROM metadata WHERE key = ?");
    st->bind(1, key);
    if (!st->step())
        return std::nullopt;
    return st->text(0);
}

void writeMetadata(sql::Connection &db, const QString &key, const QString &value)
{
    auto st = db.cached("INSERT OR REPLACE INTO metadata(key, value) VALUES (?, ?)");
    st->bindAll(key, value);
    st->run();
}

void upsertMessageRow(sql::Connection &db, const DbIdentity &id, const MessageRow &row)
{
    {
        auto st = db.cached("INSERT INTO messages(server_key, uid, room_id, message_key, timestamp, payload) "
                            "VALUES (?, ?, ?, ?, ?, ?) "
                            "ON CONFLICT(server_key, uid, room_id, message_key) DO UPDATE SET "
                            "timestamp = excluded.timestamp, payload = excluded.payload "
                            "WHERE messages.timestamp IS NOT excluded.timestamp "
                            "OR messages.payload IS NOT excluded.payload");
        st->bindAll(id.serverKey, id.uid, row.roomId, row.messageKey, row.timestamp, row.payload);
        st->run();
    }
    try {
        auto st = db.cached("INSERT INTO message_search(server_key, uid, room_id, message_key, text) "
                            "VALUES (?, ?, ?, ?, ?) "
                            "ON CONFLICT(server_key, uid, room_id, message_key) "
                            "DO UPDATE SET text = excluded.text "
                            "WHERE message_search.text IS NOT excluded.text");
        st->bindAll(id.serverKey, id.uid, row.roomId, row.messageKey, row.text);
        st->run();
    } catch (const sql::Error &) {
        // The message itself is stored; search simply misses its newest text.
    }
}

void upsertSearchFromPayload(sql::Connection &db, const DbIdentity &id, const QString &roomId,
                             const QString &messageKey, const QByteArray &payload)
{
    auto st = db.cached(kUpsertSearchFromPayload);
    st->bindAll(id.serverKey, id.uid, roomId, messageKey, payload);
    st->run();
}

void importSharedDatabase(sql::Connection &db, const QString &folder, const DbIdentity &id)
{
    if (readMetadata(db, QStringLiteral("shared_database_imported")))
        return;
    try {
        const QString oldPath = QDir(folder).filePath(QStringLiteral("messages.sqlite3"));
        if (QFileInfo(oldPath).isFile()) {
            sql::Connection old(oldPath, sql::OpenMode::ReadOnly);
            old.exec("PRAGMA busy_timeout = 10000");
            // Only this file's own account: other accounts of the server get their own files.
            sql::Statement rows = old.prepare(
                "SELECT room_id, message_key, timestamp, payload FROM messages "
                "WHERE server_key IN (?, ?) AND uid = ?");
            rows.bindAll(id.serverKey, hostPortKey(id.serverKey), id.uid);
            sql::Transaction tx(db);
            auto insert = db.cached("INSERT OR REPLACE INTO messages(server_key, uid, room_id, message_key, "
                                    "timestamp, payload) VALUES (?, ?, ?, ?, ?, ?)");
            auto search = db.cached(kUpsertSearchFromPayload);
            while (rows.step()) {
                const QByteArray room = rows.bytes(0), key = rows.bytes(1), payload = rows.bytes(3);
                insert->bindAll(id.serverKey, id.uid, room, key, rows.int64(2), payload);
                insert->run();
                insert->reset();
                try {
                    search->bindAll(id.serverKey, id.uid, room, key, payload);
                    search->run();
                } catch (const sql::Error &) {
                    // The message is copied; only its search row is missing.
                }
                search->reset();
            }
            tx.commit();
        }
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("LocalMessageStore shared database import failed"), errorText(e));
        return;
    }
    writeMetadata(db, QStringLiteral("shared_database_imported"), QStringLiteral("1"));
}

void migrateSyncPoints(sql::Connection &db, const DbIdentity &id)
{
    if (readMetadata(db, QStringLiteral("sync_points_migrated")))
        return;
    sql::Transaction tx(db);
    QHash<QString, qint64> highest;
    QStringList order;
    {
        sql::Statement rows = db.prepare("SELECT room_id, payload FROM messages WHERE server_key = ? AND uid = ?");
        rows.bindAll(id.serverKey, id.uid);
        while (rows.step()) {
            const auto payload = json::parse(QByteArrayView(rows.bytes(1)));
            if (!payload || !payload->is_object())
                continue;
            const auto it = payload->find("mid");
            if (it == payload->end())
                continue;
            const auto mid = parseLooseInt(*it);
            if (!mid || *mid < 1)
                continue;
            const QString room = rows.text(0);
            auto found = highest.find(room);
            if (found == highest.end()) {
                highest.insert(room, *mid);
                order.append(room);
            } else if (*mid > *found) {
                *found = *mid;
            }
        }
    }
    for (const QString &room : std::as_const(order))
        writeMetadata(db, QStringLiteral("sync_mid:") + room, QString::number(highest.value(room)));
    writeMetadata(db, QStringLiteral("sync_points_migrated"), QStringLiteral("1"));
    tx.commit();
    appLogger().info(QStringLiteral("LocalMessageStore: migrated ") + QString::number(order.size())
                     + QStringLiteral(" room sync points"));
}

} // namespace pm::store
