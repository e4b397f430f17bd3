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

#include <algorithm>
#include <atomic>
#include <vector>

namespace pm::store {

namespace {

// Defines the SQLite file behind one account's message store: its tables, its upgrades and the
// writes that keep search in step. upgradeSchema runs the steps a file still lacks, the last of
// which renumbers the search rows by message time. Later writes go to messages first and then to
// message_search, whose triggers pass changes on to the full-text index where FTS5 exists. A
// failing search write does not fail its message. The one-time imports leave markers in metadata,
// so the base schema must be there before them.
QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The index keeps no copy of the text but refers to message_search by rowid, so the two must
// change together. Trigrams match substrings of three or more characters; shorter queries need a
// scan.
constexpr std::string_view kCreateFts = "CREATE VIRTUAL TABLE IF NOT EXISTS message_search_fts USING fts5("
                                        "text, content='message_search', content_rowid='rowid', tokenize='trigram')";

// With external content the index cannot look up what it once took in, so 'delete' must be given
// the exact old text. An update is therefore a delete of the old text and an insert of the new.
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

// json_extract raises an error on malformed JSON, hence the json_valid guard. COALESCE skips only
// NULL, so an empty "text" still wins over a filled "content".
constexpr std::string_view kTextOfPayload = "SELECT CASE WHEN json_valid(?1) THEN COALESCE(json_extract(?1, '$.text'), "
                                            "json_extract(?1, '$.content'), '') ELSE '' END";

constexpr qint64 kSlotMask = (qint64(1) << kSearchSlotBits) - 1;

// The next slot of a span, none when all its slots are taken: the row then takes a rowid past
// every other, which is later than its time and so still found (only a million messages of one
// span get there).
std::optional<qint64> freeSearchSlot(sql::Connection &db, qint64 bucket)
{
    // The highest rowid in the span decides: with 3145728 and 3145729 taken, the next is 3145730.
    // Slots freed below it are not handed out again.
    auto st = db.cached("SELECT rowid FROM message_search WHERE rowid BETWEEN ? AND ? ORDER BY rowid DESC LIMIT 1");
    st->bindAll(bucket, bucket + kSlotMask);
    if (!st->step())
        return bucket;
    const qint64 top = st->int64(0);
    if (top < bucket + kSlotMask)
        return top + 1;
    return std::nullopt;
}

} // namespace

// Spellings of one server should give one key, since the key names the database file and filters
// its rows. A path /api/ becomes /api, and port 443 goes under https but stays under http. Text
// without a scheme is merely trimmed.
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

// The normalised key leaves a default port out, so it is put back here: host chat under https
// without a port gives chat_443.
QString hostPortKey(const QString &serverKey)
{
    const QUrl url(serverKey);
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.host() + QLatin1Char('_') + QString::number(port);
}

QString databaseFileName(const QString &serverKey, qint64 uid)
{
    const QByteArray encoded = serverKey.toUtf8().toBase64(QByteArray::Base64UrlEncoding
                                                           | QByteArray::OmitTrailingEquals);
    return QStringLiteral("messages_") + QString::fromLatin1(encoded) + QLatin1Char('_') + QString::number(uid)
        + QStringLiteral(".sqlite3");
}

// The NUL keeps the parts apart: without it, key a1 with uid 2 and key a with uid 12 would both
// read a12.
QString scopeKey(const QString &serverKey, qint64 uid) { return serverKey + QChar(u'\0') + QString::number(uid); }

namespace {
std::atomic<bool> g_withoutFts{false};
}

void simulateMissingFullTextForTests(bool on) { g_withoutFts = on; }

void configureConnection(sql::Connection &db)
{
    // A null keep-list removes all virtual table modules from this connection, so creating the
    // FTS5 table fails as in a library without it.
    if (g_withoutFts)
        sqlite3_drop_modules(db.handle(), nullptr);
    // Set first, so that the switch to WAL already waits for a lock instead of failing at once.
    db.exec("PRAGMA busy_timeout = 10000");
    db.exec("PRAGMA journal_mode = WAL");
    // Under WAL, NORMAL may lose the latest commits in a power cut but does not corrupt the file.
    // It lasts for this connection only, whereas WAL mode stays in the file.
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
        // The table comes before its triggers: if FTS5 is absent this throws and no trigger is
        // made. Triggers aimed at a missing table would make writes to message_search fail.
        db.exec(kCreateFts);
        db.exec(kCreateTriggers);
        return true;
    } catch (const sql::Error &e) {
        appLogger().warning(QStringLiteral("LocalMessageStore: FTS5 unavailable, falling back: ") + errorText(e));
        return false;
    }
}

namespace {

// A library without full-text search still leaves the file at version 2 (search then scans).
void addSearchSchema(sql::Connection &db) { createSearchSchema(db); }

constexpr SchemaStep kSteps[] = {
    {1, createBaseSchema},
    {2, addSearchSchema},
    // Versions 2 to 4 built their index in arrival order: one rebuild renumbers it by time (and
    // fills it for a file that comes from version 1).
    {5, rebuildSearchIndex},
};

// Zero stands for a new file, so versions start at 1. They must rise strictly because
// upgradeSchema skips a version already reached: of 1, 2, 2 the last would never run.
constexpr bool ascending(std::span<const SchemaStep> steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].version < 1 || (i > 0 && steps[i].version <= steps[i - 1].version))
            return false;
    }
    return true;
}
static_assert(ascending(kSteps), "schema steps go in ascending version order");
static_assert(std::span(kSteps).back().version == kSchemaVersion, "kSchemaVersion is the last step's version");

} // namespace

std::span<const SchemaStep> schemaSteps() { return kSteps; }

int upgradeSchema(sql::Connection &db, std::span<const SchemaStep> steps)
{
    // Zero for a new file; a negative value (never written by us) counts as new too.
    int version = int(std::max<qint64>(0, db.queryInt("PRAGMA user_version").value_or(0)));
    for (const SchemaStep &step : steps) {
        if (step.version <= version)
            continue;
        // user_version is stored in the database itself, so it commits together with the step's
        // changes. The last step opens a further Transaction inside this one, in
        // backfillSearchIndex.
        sql::Transaction tx(db);
        step.apply(db);
        db.exec("PRAGMA user_version = " + std::to_string(step.version));
        tx.commit();
        version = step.version;
    }
    return version;
}

void rebuildSearchIndex(sql::Connection &db)
{
    try {
        // The triggers go first because they write to the table dropped next. A failure here is
        // logged and the rebuild goes on.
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
        // The search rows are written afresh from the messages with the triggers off, each
        // under the rowid its time calls for, and the index is then rebuilt from them in one
        // pass: much faster than a trigger per row, and no word of a replaced or removed row
        // can stay behind. Rows go in in rowid order, which keeps the table's pages compact.
        sql::Transaction tx(db);
        db.exec(kDropTriggers);
        db.exec("DELETE FROM message_search");
        // The SQL twin of searchSpanOf, clamp included: 200000 gives span 3. If the two differed,
        // writeSearchRow would take correctly filled rows for misplaced ones and move them on
        // their next write.
        const std::string span = "(MAX(0, MIN(timestamp, " + std::to_string(kSearchMaxTime) + ")) >> "
            + std::to_string(kSearchSpanShift) + ")";
        // Slots count from 0 in arrival order, so the first two messages of span 3 get rowids
        // 3145728 and 3145729. A slot above 1048575 makes the CASE yield NULL and SQLite picks the
        // rowid; such rows sort last, so theirs land past the computed ones. The shift needs its
        // parentheses, as + binds tighter than << in SQL.
        const std::string fill = "INSERT INTO message_search(rowid, server_key, uid, room_id, message_key, text) "
                                 "SELECT CASE WHEN slot <= "
            + std::to_string(kSlotMask) + " THEN (span << " + std::to_string(kSearchSlotBits)
            + ") + slot END AS search_rowid, "
              "server_key, uid, room_id, message_key, text FROM ("
              "SELECT "
            + span + " AS span, ROW_NUMBER() OVER (PARTITION BY " + span
            + " ORDER BY rowid) - 1 AS slot, "
              "server_key, uid, room_id, message_key, "
              "CASE WHEN json_valid(payload) THEN COALESCE(json_extract(payload, '$.text'), "
              "json_extract(payload, '$.content'), '') ELSE '' END AS text FROM messages) "
              "ORDER BY search_rowid IS NULL, search_rowid";
        db.exec(fill);
        db.exec(kCreateTriggers);
        db.exec("INSERT INTO message_search_fts(message_search_fts) VALUES ('rebuild')");
        tx.commit();
    } catch (const sql::Error &e) {
        // The error ends here, so the schema step that called this still goes on to raise the
        // version.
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

namespace {
void writeMessageRow(sql::Connection &db, const DbIdentity &id, const MessageRow &row)
{
    // An upsert keeps the row's rowid, which backfillSearchIndex reads as arrival order; INSERT OR
    // REPLACE would assign a new one. The WHERE clause makes writing identical values a no-op.
    auto st = db.cached("INSERT INTO messages(server_key, uid, room_id, message_key, timestamp, payload) "
                        "VALUES (?, ?, ?, ?, ?, ?) "
                        "ON CONFLICT(server_key, uid, room_id, message_key) DO UPDATE SET "
                        "timestamp = excluded.timestamp, payload = excluded.payload "
                        "WHERE messages.timestamp IS NOT excluded.timestamp "
                        "OR messages.payload IS NOT excluded.payload");
    st->bindAll(id.serverKey, id.uid, row.roomId, row.messageKey, row.timestamp, row.payload);
    st->run();
}

void writeSearchRowQuietly(sql::Connection &db, const DbIdentity &id, const MessageRow &row)
{
    try {
        writeSearchRow(db, id, row.roomId, row.messageKey, row.timestamp, row.text);
    } catch (const sql::Error &) {
        // The message itself is stored; search simply misses its newest text.
    }
}
} // namespace

void upsertMessageRow(sql::Connection &db, const DbIdentity &id, const MessageRow &row)
{
    // The message goes first: if this throws, no search row is written. Grouping both writes in a
    // transaction is up to the caller.
    writeMessageRow(db, id, row);
    writeSearchRowQuietly(db, id, row);
}

void upsertMessageRows(sql::Connection &db, const DbIdentity &id, const QList<MessageRow> &rows)
{
    // Keeps each message's last index, as a later insert replaces the earlier one: a list A, B, A
    // leaves 2 for A and 1 for B.
    QHash<std::pair<QString, QString>, qsizetype> last;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        writeMessageRow(db, id, rows.at(i));
        last.insert({rows.at(i).roomId, rows.at(i).messageKey}, i);
    }
    std::vector<qsizetype> order;
    order.reserve(last.size());
    for (auto it = last.cbegin(); it != last.cend(); ++it)
        order.push_back(it.value());
    // Whole spans are compared, since times within one share a rowid range. The list index settles
    // ties, because the hash yields its entries in no fixed order.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const qint64 ta = searchBucketStart(rows.at(a).timestamp), tb = searchBucketStart(rows.at(b).timestamp);
        return ta != tb ? ta < tb : a < b;
    });
    for (qsizetype i : order)
        writeSearchRowQuietly(db, id, rows.at(i));
}

void writeSearchRow(sql::Connection &db, const DbIdentity &id, const QString &roomId, const QString &messageKey,
                    qint64 timestampMs, const QString &text)
{
    const qint64 bucket = searchBucketStart(timestampMs);
    std::optional<qint64> current;
    bool sameText = false;
    {
        auto st = db.cached("SELECT rowid, text FROM message_search "
                            "WHERE server_key = ? AND uid = ? AND room_id = ? AND message_key = ?");
        st->bindAll(id.serverKey, id.uid, roomId, messageKey);
        if (st->step()) {
            current = st->int64(0);
            sameText = st->text(1) == text;
        }
    }
    // Clearing the slot bits gives the first rowid of the row's span. A message moved from 200000
    // to 250000 stays in span 3 and keeps its rowid; at 262144 span 4 begins and the row must
    // move.
    if (current && (*current & ~kSlotMask) == bucket) {
        if (!sameText) {
            auto st = db.cached("UPDATE message_search SET text = ? WHERE rowid = ?");
            st->bindAll(text, *current);
            st->run();
        }
        return;
    }
    // New, or its message moved to another span: the row goes in afresh at a slot there
    // (the triggers take the old words out of the index and the new ones in).
    if (current) {
        // The old row must go before the insert, as both carry the same primary key.
        auto st = db.cached("DELETE FROM message_search WHERE rowid = ?");
        st->bind(1, *current);
        st->run();
    }
    auto st = db.cached("INSERT INTO message_search(rowid, server_key, uid, room_id, message_key, text) "
                        "VALUES (?, ?, ?, ?, ?, ?)");
    // With a null rowid SQLite takes one past the largest in the table.
    if (const auto slot = freeSearchSlot(db, bucket))
        st->bind(1, *slot);
    else
        st->bindNull(1);
    st->bind(2, id.serverKey).bind(3, id.uid).bind(4, roomId).bind(5, messageKey).bind(6, text);
    st->run();
}

void upsertSearchFromPayload(sql::Connection &db, const DbIdentity &id, const QString &roomId,
                             const QString &messageKey, qint64 timestampMs, const QByteArray &payload)
{
    QString text;
    {
        // Picks the text by the same rule as backfillSearchIndex, so a rebuild indexes the same
        // words. Invalid JSON still gets a search row, with empty text.
        auto st = db.cached(kTextOfPayload);
        st->bind(1, payload);
        if (st->step())
            text = st->text(0);
    }
    writeSearchRow(db, id, roomId, messageKey, timestampMs, text);
}

void importSharedDatabase(sql::Connection &db, const QString &folder, const DbIdentity &id)
{
    if (readMetadata(db, QStringLiteral("shared_database_imported")))
        return;
    try {
        const QString oldPath = QDir(folder).filePath(QStringLiteral("messages.sqlite3"));
        // Without an old file the marker below is still set, so one that turns up later is
        // ignored.
        if (QFileInfo(oldPath).isFile()) {
            sql::Connection old(oldPath, sql::OpenMode::ReadOnly);
            old.exec("PRAGMA busy_timeout = 10000");
            // Only this file's own account: other accounts of the server get their own files.
            sql::Statement rows = old.prepare("SELECT room_id, message_key, timestamp, payload FROM messages "
                                              "WHERE server_key IN (?, ?) AND uid = ?");
            // Old rows may be filed under either form of the key; the copies all go under
            // id.serverKey.
            rows.bindAll(id.serverKey, hostPortKey(id.serverKey), id.uid);
            sql::Transaction tx(db);
            auto insert = db.cached("INSERT OR REPLACE INTO messages(server_key, uid, room_id, message_key, "
                                    "timestamp, payload) VALUES (?, ?, ?, ?, ?, ?)");
            while (rows.step()) {
                const QByteArray room = rows.bytes(0), key = rows.bytes(1), payload = rows.bytes(3);
                const qint64 timestamp = rows.int64(2);
                insert->bindAll(id.serverKey, id.uid, room, key, timestamp, payload);
                insert->run();
                // SQLite refuses new bindings on a statement that was stepped and not reset.
                insert->reset();
                try {
                    upsertSearchFromPayload(db, id, QString::fromUtf8(room), QString::fromUtf8(key), timestamp,
                                            payload);
                } catch (const sql::Error &) {
                    // The message is copied; only its search row is missing.
                }
            }
            tx.commit();
        }
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("LocalMessageStore shared database import failed"), errorText(e));
        // Leaving before the marker is written lets a later call try again.
        return;
    }
    // Written after the commit: a stop between the two only repeats the import, whose keyed
    // replace adds no duplicates.
    writeMetadata(db, QStringLiteral("shared_database_imported"), QStringLiteral("1"));
}

void migrateSyncPoints(sql::Connection &db, const DbIdentity &id)
{
    if (readMetadata(db, QStringLiteral("sync_points_migrated")))
        return;
    // The sync points and the marker commit together, so after a failure the next call starts over
    // from the messages.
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
            // Values that give no number, or one below 1, are passed over; a room with no usable
            // value gets no entry.
            const auto mid = parseLooseInt(*it);
            if (!mid || *mid < 1)
                continue;
            const QString room = rows.text(0);
            auto found = highest.find(room);
            // Values 5, 9 and 7 in one room leave 9.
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
