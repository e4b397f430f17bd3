// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StoreSqlite.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <span>

// The message database's file, schema and upgrades, as plain functions over a connection so
// the store, its tools and its tests share one definition.
namespace pm::store {

/// One upgrade of the file: `apply` brings a file of the step before to `version`.
struct SchemaStep {
    int version;
    void (*apply)(sql::Connection &db);
};

/// The version the newest step brings a file to.
inline constexpr int kSchemaVersion = 5;

/// Every upgrade, oldest first. Append-only: a change to the tables is a new step at the end
/// (and kSchemaVersion moves to it); a step that shipped is never edited or removed, since
/// files out there stand at every version.
[[nodiscard]] std::span<const SchemaStep> schemaSteps();

/// Runs the steps past the file's stored version in order, each in its own transaction together
/// with the bump of the stored version, so a failing step (its error is rethrown) leaves the file
/// at the last version it fully reached. A file stored by newer code keeps its version. Returns
/// the version the file is at.
int upgradeSchema(sql::Connection &db, std::span<const SchemaStep> steps = schemaSteps());

/// A search row's rowid follows its message's time: the high bits count spans of 65.536 s
/// since 1970 (a time outside 1970..2248 counts as its end), the low 20 bits are a free slot
/// of that span. The full-text index reads back in rowid order, so search meets the newest
/// spans first and stops after a few more rows than it returns, whatever order the messages
/// were stored in. Spans rather than milliseconds keep neighbouring rowids close, which keeps
/// the index small. A row never sits in an older span than its message's time.
inline constexpr int kSearchSpanShift = 16;
inline constexpr int kSearchSlotBits = 20;
inline constexpr qint64 kSearchMaxTime = (qint64(1) << 43) - 1;
[[nodiscard]] constexpr qint64 searchSpanOf(qint64 timestampMs)
{
    return (timestampMs < 0 ? 0 : timestampMs > kSearchMaxTime ? kSearchMaxTime : timestampMs) >> kSearchSpanShift;
}
/// The first rowid of the span that holds this time.
[[nodiscard]] constexpr qint64 searchBucketStart(qint64 timestampMs)
{
    return searchSpanOf(timestampMs) << kSearchSlotBits;
}
/// The first time after the span of this rowid.
[[nodiscard]] constexpr qint64 searchSpanEndTime(qint64 rowid)
{
    return ((rowid >> kSearchSlotBits) + 1) << kSearchSpanShift;
}

/// Which server and user a database file belongs to.
struct DbIdentity {
    QString serverKey;
    qint64 uid = 0;
};

/// Where the one-time imports look for data of older client versions.
struct ImportSources {
    QString folder;    // holds the old shared "messages.sqlite3"
    QString legacyDir; // the documents folder's "pellmar_messages"
};

/// Lower-cased scheme and host, one trailing "/" dropped, a default port left out.
[[nodiscard]] QString normalizeServerKey(const QString &baseUrl);
/// "host_port", the key older versions filed their data under.
[[nodiscard]] QString hostPortKey(const QString &serverKey);
/// "messages_<base64url(serverKey) without padding>_<uid>.sqlite3"
[[nodiscard]] QString databaseFileName(const QString &serverKey, qint64 uid);
/// serverKey, NUL, uid: the key of one connection.
[[nodiscard]] QString scopeKey(const QString &serverKey, qint64 uid);

/// One row of `messages` with the text its search row gets.
struct MessageRow {
    QString roomId;
    QString messageKey;
    qint64 timestamp = 0;
    QByteArray payload; // compact JSON text
    QString text;
};

void configureConnection(sql::Connection &db);
/// Test hook: connections opened from now on behave as with a library without FTS5.
void simulateMissingFullTextForTests(bool on);
void createBaseSchema(sql::Connection &db);
/// False (with a warning) when the library cannot make the full-text table.
bool createSearchSchema(sql::Connection &db);
void rebuildSearchIndex(sql::Connection &db);
void backfillSearchIndex(sql::Connection &db);
void importSharedDatabase(sql::Connection &db, const QString &folder, const DbIdentity &id);
/// The room files of older versions below legacyDir that belong to this account, once: marked done
/// in the metadata when they all came in (or there are none), tried again at the next open otherwise.
void importLegacyJson(sql::Connection &db, const QString &legacyDir, const DbIdentity &id);
void migrateSyncPoints(sql::Connection &db, const DbIdentity &id);

/// Writes a message and its search row; an unchanged row is left alone. The search row's
/// failure never fails the message row.
void upsertMessageRow(sql::Connection &db, const DbIdentity &id, const MessageRow &row);
/// The same for a batch: the message rows in list order, then each key's last search row in
/// time order, which lets the full-text index take them without a flush per row.
void upsertMessageRows(sql::Connection &db, const DbIdentity &id, const QList<MessageRow> &rows);

/// Writes a message's search row under the rowid its time calls for; an unchanged row is left
/// alone, a row whose message moved to another span moves with it.
void writeSearchRow(sql::Connection &db, const DbIdentity &id, const QString &roomId, const QString &messageKey,
                    qint64 timestampMs, const QString &text);

/// Writes the search row of a stored payload (its "text", else "content", else empty).
void upsertSearchFromPayload(sql::Connection &db, const DbIdentity &id, const QString &roomId,
                             const QString &messageKey, qint64 timestampMs, const QByteArray &payload);

[[nodiscard]] std::optional<QString> readMetadata(sql::Connection &db, const QString &key);
void writeMetadata(sql::Connection &db, const QString &key, const QString &value);

} // namespace pm::store
