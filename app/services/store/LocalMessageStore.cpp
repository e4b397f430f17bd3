// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMessageStore.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/SetAside.h"
#include "models/RecordReaders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace pm {

namespace {

// Keeps chat messages, sync points and search in one SQLite file per server and user. An operation
// copies the current scope, waits for openDatabase to hand it that account's connection, gives its
// SQL to dbJob as a lambda of copied values and resumes with the result. Searches go first to a
// thread of their own with separate connections and fall back to dbJob when that fails; both
// routes decode payloads on a third pool. The connections and the pending opens are touched on the
// UI thread, apart from the SQL run through them. setScope has to come before the operations,
// since scope() throws without one.
QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// mkpath succeeds on a folder that is already there, so each call can make sure of it before a
// path inside is built.
QString messageFolder()
{
    const QString folder = QDir(paths::appSupportDir()).filePath(QStringLiteral("pellmar"));
    QDir().mkpath(folder);
    return folder;
}

// The payload holds the whole message as JSON. Key and timestamp are repeated beside it so that
// SQL can filter, order and page without reading the payload.
store::MessageRow rowOf(const QString &roomId, const ChatMessage &m)
{
    return store::MessageRow{roomId, m.cacheKey(), m.timestampMs(), json::dump(m.toJson()), m.text()};
}

/// The stored form of one message, or why it is not one.
std::optional<ChatMessage> decodeStored(const QByteArray &payload, qint64 uid, QString *error)
{
    // error must point to a string: the failures below write through it without a null test.
    const auto parsed = json::parse(QByteArrayView(payload), error);
    if (!parsed)
        return std::nullopt;
    // Valid JSON need not be a record: a bare number or a list parses and has to be turned away
    // here.
    if (!parsed->is_object()) {
        *error = QStringLiteral("payload is not an object");
        return std::nullopt;
    }
    auto message = ChatMessage::fromJson(*parsed, uid);
    if (!message)
        *error = QStringLiteral("payload is not a message record");
    return message;
}

/// A search's rows with their messages (none for a row that does not decode), in row order.
struct DecodedRows {
    QList<store::SearchRow> rows;
    // Same length as rows: messages.at(i) belongs to rows.at(i). A row that does not decode leaves
    // an empty entry, so one index serves both lists.
    QList<std::optional<ChatMessage>> messages;
};

// Rows are decoded on the decode pool, in chunks, while the query is still reading the next
// ones: turning 200 payloads into messages costs about as much as finding them. Nothing of
// it runs on the UI thread.
template <typename Query>
DecodedRows decodeWhileReading(QThreadPool *pool, qint64 uid, const Query &query)
{
    // The final lookup divides by this size, so every chunk but the last must be exactly this
    // long. 200 rows make twelve full chunks and one of 8.
    constexpr qsizetype kChunk = 16;
    using Decoded = QList<std::optional<ChatMessage>>;
    // Kept in the order of submission: chunk k holds the rows with read index 16k to 16k + 15,
    // whichever finishes first.
    std::vector<QFuture<Decoded>> chunks;
    QList<store::SearchRow> open;
    const auto submit = [&] {
        if (open.isEmpty())
            return;
        // std::exchange moves the collected rows into the task and leaves open empty for the next
        // chunk. The task owns its batch and refers to nothing in this frame.
        chunks.push_back(QtConcurrent::run(pool, [uid, batch = std::exchange(open, {})] {
            Decoded out;
            out.reserve(batch.size());
            for (const store::SearchRow &row : batch) {
                QString ignored;
                // An entry is added for a failed row as well; leaving it out would shift the later
                // messages of the chunk to the wrong rows.
                out.append(decodeStored(row.payload, uid, &ignored));
            }
            return out;
        }));
    };
    DecodedRows out;
    out.rows = query([&](const store::SearchRow &row) {
        if (row.readIndex == 0) { // a fallback query starts afresh
            // Tasks of the first attempt that are already running are not stopped; dropping their
            // futures just leaves their results unread.
            chunks.clear();
            open.clear();
        }
        open.append(row);
        if (open.size() == kChunk)
            submit();
    });
    // Sends off the last, shorter chunk; with no rows left over it does nothing.
    submit();
    out.messages.reserve(out.rows.size());
    // The returned rows may be ordered differently from how they were read, so each finds its
    // message by read index: 37 is chunk 2, position 5. result() blocks until that chunk is
    // decoded, which is why this runs on a worker. The indexes must count up from 0 without gaps.
    for (const store::SearchRow &row : out.rows)
        out.messages.append(chunks.at(size_t(row.readIndex / kChunk)).result().at(row.readIndex % kChunk));
    return out;
}

void upsertMessage(sql::Connection &db, const store::DbIdentity &id, const QString &roomId, const ChatMessage &m)
{
    store::upsertMessageRow(db, id, rowOf(roomId, m));
}

} // namespace

// Older versions kept one JSON list per room under <documents>/pellmar_messages/<host_port>/<uid>/.
void store::importLegacyJson(sql::Connection &db, const QString &legacyDir, const DbIdentity &id)
{
    // The mark makes later opens skip the walk through the old folder.
    if (store::readMetadata(db, QStringLiteral("legacy_json_imported")))
        return;
    const QDir root(legacyDir);
    if (!root.exists()) {
        // With no old folder there is nothing to import, now or later, so that counts as done.
        store::writeMetadata(db, QStringLiteral("legacy_json_imported"), QStringLiteral("1"));
        return;
    }
    const QString hostPort = store::hostPortKey(id.serverKey);
    try {
        QDirIterator it(legacyDir, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".json")))
                continue;
            const QStringList parts = root.relativeFilePath(path).split(QLatin1Char('/'));
            // Relative to the root a path reads "<host_port>/<uid>/<room>.json", three parts at
            // least. Files lying higher up, or under another server's folder, are passed over.
            if (parts.size() < 3 || parts.first() != hostPort)
                continue;
            bool ok = false;
            const qint64 uid = parts.at(1).toLongLong(&ok);
            // Only this file's own account; other accounts are imported into their own files.
            if (!ok || uid != id.uid)
                continue;
            QString roomId = parts.last();
            // Takes off ".json", five characters: "r7.json" belongs to room "r7".
            roomId.chop(5);
            QFile file(path);
            // One unreadable or malformed file ends the whole import before the mark is written.
            // Rows already written are not taken back; the next attempt puts them through the
            // upsert again.
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read " + path.toStdString());
            QString error;
            const auto list = json::parse(QByteArrayView(file.readAll()), &error);
            if (!list)
                throw std::runtime_error(path.toStdString() + ": " + error.toStdString());
            if (!list->is_array())
                throw std::runtime_error(path.toStdString() + ": not a list");
            for (const Json &element : *list) {
                if (!element.is_object())
                    throw std::runtime_error(path.toStdString() + ": element is not an object");
                const auto message = ChatMessage::fromJson(element, uid);
                if (!message)
                    throw std::runtime_error(path.toStdString() + ": element is not a message");
                upsertMessage(db, id, roomId, *message);
            }
        }
    } catch (const std::exception &e) {
        // The error stops here so that a bad old file does not keep the database itself from
        // opening.
        appLogger().error(QStringLiteral("LocalMessageStore legacy import failed"), errorText(e));
        return;
    }
    // Reached only when the walk met no error, with or without files for this account.
    store::writeMetadata(db, QStringLiteral("legacy_json_imported"), QStringLiteral("1"));
    appLogger().info(QStringLiteral("Imported legacy JSON messages into SQLite"));
}

namespace {

bool isDamage(int code)
{
    // SQLite's extended codes carry the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xff is 11, SQLITE_CORRUPT.
    const int base = code & 0xff;
    return base == SQLITE_CORRUPT || base == SQLITE_NOTADB;
}

// Opens the file and checks it: SQLite's quick check, besides the open's own errors. A damaged
// file throws an sql::Error whose code isDamage().
std::shared_ptr<sql::Connection> openAndCheck(const QString &path)
{
    auto db = std::make_shared<sql::Connection>(path, sql::OpenMode::ReadWriteCreate);
    store::configureConnection(*db);
    // The argument 1 stops the check at the first problem; a sound file answers with the single
    // row "ok".
    sql::Statement check = db->prepare("PRAGMA quick_check(1)");
    // A problem found by the check arrives as a row and not as an error, so it is thrown as
    // SQLITE_CORRUPT to take the same path as damage met while opening.
    if (!check.step() || check.text(0) != QLatin1String("ok"))
        throw sql::Error(SQLITE_CORRUPT, "quick_check: " + check.text(0).toStdString());
    return db;
}

// The damaged file and its journal go aside whole, never deleted: "<name>.damaged-<time>".
QString setDamagedAside(const QString &path)
{
    // An empty name means the file could not be moved. The journals are then left where they are,
    // as they still belong to the file at path.
    const QString aside = files::setAside(path, QStringLiteral(".damaged"));
    if (aside.isEmpty())
        return {};
    // SQLite finds these by the database's name plus the suffix, so they move to the new name with
    // the same suffix and stay a set with the file.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString part = path + QLatin1String(suffix);
        if (QFileInfo::exists(part)
            && std::rename(QFile::encodeName(part).constData(),
                           QFile::encodeName(aside + QLatin1String(suffix)).constData())
                != 0)
            QFile::remove(part); // a journal left behind would be replayed into the fresh file
    }
    return aside;
}

// Opens one account's file and brings it to the current schema, replacing it with a fresh one when
// it is damaged. setAside receives the old file's new name, and keeps it even if the fresh open
// then throws, so the caller can still tell the user.
std::shared_ptr<sql::Connection> openConnection(const store::DbIdentity &id, QString *setAside)
{
    const QString folder = messageFolder();
    const QString path = QDir(folder).filePath(store::databaseFileName(id.serverKey, id.uid));
    std::shared_ptr<sql::Connection> db;
    try {
        db = openAndCheck(path);
        store::upgradeSchema(*db);
    } catch (const sql::Error &e) {
        // Other errors, such as a full disk or missing rights, say nothing about the file's
        // content, so it stays in place.
        if (!isDamage(e.code()))
            throw;
        // When the damage shows up in upgradeSchema, db already holds an open connection; it is
        // closed before the file is renamed.
        db.reset();
        *setAside = setDamagedAside(path);
        // Nothing was moved, so a second open would meet the same damaged file: the first error
        // goes to the caller.
        if (setAside->isEmpty())
            throw;
        appLogger().error(QStringLiteral("LocalMessageStore: the message database was damaged and is kept as ")
                              + *setAside + QStringLiteral("; a fresh one is made"),
                          errorText(e));
        // Outside the try, so a failure on the fresh file is passed on and no third attempt is
        // made.
        db = openAndCheck(path);
        store::upgradeSchema(*db);
    }
    // The imports are no steps: each marks itself done and is tried again at the next open until then.
    store::importSharedDatabase(*db, folder, id);
    // Comes after upgradeSchema because it writes into the message tables and reads its own mark
    // from the metadata.
    store::importLegacyJson(*db, QDir(paths::documentsDir()).filePath(QStringLiteral("pellmar_messages")), id);
    store::migrateSyncPoints(*db, id);
    return db;
}

} // namespace

LocalMessageStore::LocalMessageStore() : m_searchConnections(std::make_unique<store::SearchWorkerConnections>())
{
    // One thread runs the jobs one at a time in the order they were queued, so a connection is
    // never used by two jobs at once.
    m_dbPool.setMaxThreadCount(1);
    // A negative expiry keeps the idle thread alive instead of ending it after a while.
    m_dbPool.setExpiryTimeout(-1);
    // One search thread that keeps its own connections (see SearchWorkerConnections).
    m_searchPool.setMaxThreadCount(1);
    // An expired thread would be replaced by another one at the next search, and what the first
    // had kept for itself would be lost.
    m_searchPool.setExpiryTimeout(-1);
    // Turning 200 payloads into messages costs about as much as finding them: spread it out.
    m_decodePool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
}

LocalMessageStore::~LocalMessageStore()
{
    // Search and database jobs both hand chunks to the decode pool, so that pool is waited for
    // last. The search connections go once no search can be using them.
    m_searchPool.waitForDone();
    m_dbPool.waitForDone();
    m_decodePool.waitForDone();
    m_searchConnections.reset();
}

void LocalMessageStore::settleForTests()
{
    // A round lets the threads finish, then delivers what they posted; the operations it resumes
    // may queue more, so go on until none waits. A job stuck this long would resume into a freed
    // store: stop loudly instead.
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (m_awaitedWork > 0) {
        // qFatal ends the process, so the loop cannot go round without limit.
        if (deadline.hasExpired())
            qFatal("LocalMessageStore: %d operations still wait on the store's threads", m_awaitedWork);
        // Measured once a round from the shared deadline: after 12 of the 30 seconds each wait may
        // take up to 18.
        const int ms = int(deadline.remainingTime());
        m_searchPool.waitForDone(ms);
        m_dbPool.waitForDone(ms);
        m_decodePool.waitForDone(ms);
        // The waiting operations resume through this thread's event loop, so waiting for the pools
        // alone would never bring m_awaitedWork down.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void LocalMessageStore::closeForQuit()
{
    // Connections are about to be used and closed from this thread, which needs both pools idle
    // first.
    m_searchPool.waitForDone();
    m_dbPool.waitForDone();
    // Destroys the search thread's connections before those in m_connections, so that the latter
    // are the last on their files. A new, empty object takes their place because searches fetch
    // this pointer without a null test.
    m_searchConnections = std::make_unique<store::SearchWorkerConnections>();
    // The threads are idle: their connections may be used and closed from here.
    for (auto &[key, db] : m_connections) {
        // Caught for each database, so one failed checkpoint does not keep the others from theirs.
        try {
            // Copies the write-ahead log into the main file and cuts the log to zero bytes.
            db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const std::exception &e) {
            appLogger().warning(QStringLiteral("LocalMessageStore: checkpoint at quit failed"), errorText(e));
        }
    }
    // Counted before clear() empties the map; the log line below needs the number.
    const qsizetype closed = qsizetype(m_connections.size());
    m_connections.clear(); // the last connection of a file removes its journal
    if (closed > 0)
        appLogger().info(QStringLiteral("LocalMessageStore closed %1 database(s) at quit").arg(closed));
}

void LocalMessageStore::setScope(const QString &baseUrl, qint64 uid)
{
    // Changes nothing for work already begun: an operation copies the scope before its first wait
    // and finishes on the account it started with. Connections of the previous account stay open
    // in m_connections.
    m_scope = Scope{store::normalizeServerKey(baseUrl), uid};
}

void LocalMessageStore::clearScope() { m_scope.reset(); }

LocalMessageStore::Scope LocalMessageStore::scope() const
{
    // Most loads and saves call this before their try block, so a missing scope reaches the caller
    // while a database error ends in the log.
    if (!m_scope)
        throw StoreStateError();
    return *m_scope;
}

QString LocalMessageStore::databaseFilePath(const QString &serverKey, qint64 uid)
{
    return QDir(messageFolder()).filePath(store::databaseFileName(serverKey, uid));
}

// Gives the scope's connection in one of three ways: the one already open, the result of an open
// under way, or a new open started here. The returned pointer is borrowed from m_connections and
// must not be deleted; it is good until closeForQuit or the store's end. A failed open throws to
// each waiting caller.
QCoro::Task<sql::Connection *> LocalMessageStore::openDatabase(QString serverKey, qint64 uid)
{
    const QString key = store::scopeKey(serverKey, uid);
    if (auto it = m_connections.find(key); it != m_connections.end())
        co_return it->second.get();
    // Two operations that start together on a closed database share one open; otherwise both would
    // check, upgrade and import the same file.
    auto pending = m_pendingOpens.find(key);
    if (pending == m_pendingOpens.end()) {
        const store::DbIdentity id{serverKey, uid};
        auto opened = QtConcurrent::run(&m_dbPool, [id] {
            // Shared, since the continuation and each waiting operation read the same outcome.
            auto out = std::make_shared<OpenOutcome>();
            try {
                out->db = openConnection(id, &out->setAside);
            } catch (...) {
                // Carried as a value and not thrown into the future: a continuation that takes the
                // plain result is skipped when its future holds an exception, and the pending
                // entry would then stay for good.
                out->error = std::current_exception();
            }
            return out;
        });
        // Settles here on the UI thread, whoever waits: the connection is kept, the pending
        // entry goes, and a failed open leaves nothing behind so the next call tries again.
        auto settled = opened.then(this, [this, key](std::shared_ptr<OpenOutcome> out) {
            m_pendingOpens.remove(key);
            // out->db is null after a failed open, so m_connections never receives an empty entry.
            if (out->db)
                m_connections.emplace(key, out->db);
            // Independent of success: the damaged file may have been moved even though the fresh
            // one could not be opened.
            if (!out->setAside.isEmpty())
                emit databaseSetAside(out->setAside);
            if (out->error)
                reportUnwritable(out->error);
            return out;
        });
        // A continuation whose future has already finished runs right away, before this line.
        if (settled.isFinished()) {
            const std::shared_ptr<OpenOutcome> out = settled.result();
            if (out->error)
                std::rethrow_exception(out->error);
            co_return out->db.get();
        }
        // Only an unfinished open is entered. A finished one has already run its remove(key), so
        // an entry made now would never go away and a failed open would be handed out again at
        // each call.
        pending = m_pendingOpens.insert(key, settled);
    }
    auto waiting = awaitWork(*pending);
    const std::shared_ptr<OpenOutcome> out = co_await waiting;
    // Every waiter throws the error for itself, as they all hold the same outcome.
    if (out->error)
        std::rethrow_exception(out->error);
    co_return out->db.get();
}

QCoro::Task<std::optional<QString>> LocalMessageStore::databasePath()
{
    const Scope s = scope();
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    auto job = dbJob([db]() -> std::optional<QString> {
        // Each row is a sequence number, a name and a file; the first row is the main database, so
        // column 2 is its path.
        sql::Statement st = db->prepare("PRAGMA database_list");
        if (!st.step())
            return std::nullopt;
        return st.text(2);
    });
    co_return takeResult(co_await job);
}

QCoro::Task<qint64> LocalMessageStore::databaseSize()
{
    const auto path = co_await databasePath();
    // SQLite reports an empty path for a database that has no file.
    if (!path || path->isEmpty())
        co_return 0;
    const QFileInfo info(*path);
    // Measures the main file alone; changes that are still in the -wal journal are not in this
    // number.
    co_return info.exists() ? info.size() : 0;
}

QCoro::Task<void> LocalMessageStore::clearPreferenceCache() { co_return; }

// Writes a list of messages under one commit and keeps any error from its caller: it goes to the
// log and, if it means the file cannot be written, to reportUnwritable. logText is held as a bare
// pointer across the waits, so pass a string literal.
QCoro::Task<void> LocalMessageStore::saveBatch(QString roomId, QList<ChatMessage> messages, const char *logText)
{
    const Scope s = scope();
    try {
        sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
        auto job = dbJob([db, s, roomId, messages] {
            // The JSON is built before the transaction begins, which then spans just the writes.
            QList<store::MessageRow> rows;
            rows.reserve(messages.size());
            for (const ChatMessage &m : messages)
                rows.append(rowOf(roomId, m));
            sql::Transaction tx(*db);
            store::upsertMessageRows(*db, {s.serverKey, s.uid}, rows);
            tx.commit();
        });
        takeResult(co_await job);
    } catch (const std::exception &e) {
        appLogger().error(QString::fromLatin1(logText), errorText(e));
        reportUnwritable(std::current_exception());
    }
}

void LocalMessageStore::reportUnwritable(const std::exception_ptr &error)
{
    // Throwing the stored error again is how its type is found out; anything but an sql::Error is
    // swallowed by the catch-all.
    try {
        std::rethrow_exception(error);
    } catch (const sql::Error &e) {
        // The low byte alone cannot tell a failed write: SQLITE_IOERR_WRITE is 778 and reduces to
        // 10, the general SQLITE_IOERR. Hence the test of the full code in the next condition.
        const int base = e.code() & 0xff;
        // A short write is a full disk, a quota or a file-size limit: to the user, no space left.
        const bool full = base == SQLITE_FULL || e.code() == SQLITE_IOERR_WRITE;
        const bool unwritable = base == SQLITE_READONLY || base == SQLITE_CANTOPEN || base == SQLITE_PERM
            || base == SQLITE_IOERR;
        // A failed open is reported by openDatabase and once more by the save that waited for it;
        // the flag lets one signal through.
        if ((full || unwritable) && !m_unwritableSaid) {
            m_unwritableSaid = true; // said once a run: every later write fails the same way
            // true means no space is left, false that the file cannot be written for another
            // reason.
            emit databaseUnwritable(full);
        }
    } catch (...) {}
}

// Adds to and updates the room's rows; messages that are missing from the list are not deleted.
QCoro::Task<void> LocalMessageStore::saveMessages(QString roomId, QList<ChatMessage> messages)
{
    auto batch = saveBatch(std::move(roomId), std::move(messages), "LocalMessageStore saveMessages error");
    co_await batch;
}

QCoro::Task<void> LocalMessageStore::appendMessages(QString roomId, QList<ChatMessage> messages)
{
    // Called for its exception: appending an empty list without a scope still fails and does not
    // pass silently.
    const Scope s = scope();
    Q_UNUSED(s);
    if (messages.isEmpty())
        co_return;
    auto batch = saveBatch(std::move(roomId), std::move(messages), "LocalMessageStore appendMessages error");
    co_await batch;
}

QCoro::Task<void> LocalMessageStore::saveMessage(QString roomId, ChatMessage message)
{
    const Scope s = scope();
    try {
        sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
        auto job = dbJob([db, s, roomId, message] { upsertMessage(*db, {s.serverKey, s.uid}, roomId, message); });
        // An error from the job is logged below and goes no further, so the caller cannot tell it
        // from success.
        takeResult(co_await job);
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("LocalMessageStore saveMessage error"), errorText(e));
    }
}

// Returns one page of a room, newest first. Pass the oldest message of a page as before to get the
// next one. A database error gives an empty list, the same as a room without messages.
QCoro::Task<QList<ChatMessage>> LocalMessageStore::loadMessages(QString roomId, std::optional<ChatMessage> before,
                                                                std::optional<int> limit)
{
    const Scope s = scope();
    try {
        sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
        auto job = dbJob([db, s, roomId, before, limit] {
            std::string sql = "SELECT payload FROM messages WHERE server_key = ? AND uid = ? AND room_id = ?";
            // Compares timestamp and key as a pair, matching the order below, so a page border
            // between messages of the same millisecond neither repeats nor loses one. With before
            // at 1000 and "id:5", a row at 1000 with "id:4" qualifies and "id:5" itself does not.
            if (before)
                sql += " AND (timestamp < ? OR (timestamp = ? AND message_key < ?))";
            sql += " ORDER BY timestamp DESC, message_key DESC";
            if (limit)
                sql += " LIMIT ?";
            // before and limit make four possible texts, and the placeholders have to be bound to
            // fit the one that was built.
            auto st = db->cached(sql);
            st->bindAll(s.serverKey, s.uid, roomId);
            // Placeholders 1 to 3 are server, user and room; the optional ones count on from 4.
            int next = 4;
            if (before) {
                // The timestamp appears twice in the condition and so is bound twice.
                st->bind(next++, before->timestampMs());
                st->bind(next++, before->timestampMs());
                st->bind(next++, before->cacheKey());
            }
            if (limit)
                st->bind(next, *limit);
            QList<ChatMessage> messages;
            while (st->step()) {
                // Skipped rows have already used up part of the limit, so a page shorter than
                // limit does not prove that the history ends there.
                QString error;
                if (auto m = decodeStored(st->bytes(0), s.uid, &error))
                    messages.append(std::move(*m));
                else
                    appLogger().error(QStringLiteral("LocalMessageStore loadMessages: skip malformed message"), error);
            }
            return messages;
        });
        co_return takeResult(co_await job);
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("LocalMessageStore loadMessages error"), errorText(e));
    }
    co_return QList<ChatMessage>();
}

QCoro::Task<std::optional<ChatMessage>> LocalMessageStore::findMessageByMid(QString roomId, qint64 mid)
{
    const Scope s = scope();
    try {
        sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
        auto job = dbJob([db, s, roomId, mid]() -> std::optional<ChatMessage> {
            auto st = db->cached("SELECT payload FROM messages WHERE server_key = ? AND uid = ? AND room_id = ? "
                                 "AND message_key = ?");
            // Looks among rows keyed by server id: mid 42 is searched as "id:42". A message stored
            // under a "client:" key is not found this way.
            st->bindAll(s.serverKey, s.uid, roomId, QStringLiteral("id:") + QString::number(mid));
            if (!st->step())
                return std::nullopt;
            QString error;
            auto m = decodeStored(st->bytes(0), s.uid, &error);
            // Thrown so that a damaged row leaves a trace in the log; the caller gets an empty
            // optional, as for a message that is not stored.
            if (!m)
                throw std::runtime_error(error.toStdString());
            return m;
        });
        co_return takeResult(co_await job);
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("LocalMessageStore findMessageByMid error"), errorText(e));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ChatMessage>> LocalMessageStore::findMessageByKey(QString roomId, QString messageKey)
{
    const Scope s = scope();
    try {
        sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
        auto job = dbJob([db, s, roomId, messageKey]() -> std::optional<ChatMessage> {
            auto st = db->cached("SELECT payload FROM messages WHERE server_key = ? AND uid = ? AND room_id = ? "
                                 "AND message_key = ?");
            // Takes the whole key with its prefix, so it also reaches the "client:" rows that
            // findMessageByMid cannot.
            st->bindAll(s.serverKey, s.uid, roomId, messageKey);
            if (!st->step())
                return std::nullopt;
            QString error;
            auto m = decodeStored(st->bytes(0), s.uid, &error);
            if (!m)
                throw std::runtime_error(error.toStdString());
            return m;
        });
        co_return takeResult(co_await job);
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("LocalMessageStore findMessageByKey error"), errorText(e));
    }
    co_return std::nullopt;
}

QCoro::Task<QList<QPair<QString, ChatMessage>>> LocalMessageStore::loadPendingMessages()
{
    const Scope s = scope();
    try {
        sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
        auto job = dbJob([db, s] {
            // Only this device's sends carry a client id; the status is the payload's enum index.
            auto st = db->cached("SELECT room_id, payload FROM messages WHERE server_key = ? AND uid = ? "
                                 "AND message_key LIKE 'client:%' AND json_extract(payload, '$.status') = ?");
            // Bound as a number taken from the enum: reordering MessageStatus would change what
            // stored payloads mean to this query.
            st->bindAll(s.serverKey, s.uid, memberIndex(MessageStatus::pending));
            QList<QPair<QString, ChatMessage>> pending;
            while (st->step()) {
                QString error;
                if (auto m = decodeStored(st->bytes(1), s.uid, &error))
                    pending.append({st->text(0), std::move(*m)});
                else
                    appLogger().error(QStringLiteral("LocalMessageStore loadPendingMessages: skip malformed message"),
                                      error);
            }
            return pending;
        });
        co_return takeResult(co_await job);
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("LocalMessageStore loadPendingMessages error"), errorText(e));
    }
    co_return QList<QPair<QString, ChatMessage>>();
}

QCoro::Task<std::vector<std::pair<QString, RoomStorageUsage>>> LocalMessageStore::roomMessageCounts()
{
    const Scope s = scope();
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    // The list keeps the query's order, the room with the largest payload first. A room without
    // stored messages has no row, and errors go to the caller.
    auto job = dbJob([db, s] {
        auto st = db->cached("SELECT room_id, COUNT(*) AS message_count, "
                             "COALESCE(SUM(LENGTH(payload)), 0) AS payload_bytes FROM messages "
                             "WHERE server_key = ? AND uid = ? GROUP BY room_id ORDER BY payload_bytes DESC");
        st->bindAll(s.serverKey, s.uid);
        std::vector<std::pair<QString, RoomStorageUsage>> out;
        while (st->step())
            out.emplace_back(st->text(0), RoomStorageUsage{st->int64(1), st->int64(2)});
        return out;
    });
    co_return takeResult(co_await job);
}

// Deletes messages and their search rows by one condition that must fit both tables. The condition
// has to use its placeholders in the order server, user, room, key. A null roomId or messageKey
// means that its placeholder is absent.
QCoro::Task<void> LocalMessageStore::deleteWhere(std::string_view condition, QString roomId, QString messageKey)
{
    const Scope s = scope();
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    // A copy of the text, because the job runs later on another thread and must not depend on the
    // caller's view.
    const std::string where(condition);
    auto job = dbJob([db, s, where, roomId, messageKey] {
        const auto bindScope = [&](sql::Statement &st) {
            st.bindAll(s.serverKey, s.uid);
            // isNull and not isEmpty: an empty but non-null id is still a value to bind. A
            // placeholder left unbound counts as NULL in SQLite, and the comparison would match no
            // row.
            if (!roomId.isNull())
                st.bind(3, roomId);
            if (!messageKey.isNull())
                st.bind(4, messageKey);
        };
        {
            auto st = db->cached("DELETE FROM messages WHERE " + where);
            bindScope(*st);
            st->run();
        }
        try {
            auto st = db->cached("DELETE FROM message_search WHERE " + where);
            bindScope(*st);
            st->run();
        } catch (const sql::Error &) {
            // A leftover search row no longer matches: search joins it to its message.
        }
    });
    takeResult(co_await job);
}

QCoro::Task<void> LocalMessageStore::deleteMessage(QString roomId, ChatMessage message)
{
    auto work = deleteWhere("server_key = ? AND uid = ? AND room_id = ? AND message_key = ?", std::move(roomId),
                            message.cacheKey());
    co_await work;
}

QCoro::Task<void> LocalMessageStore::deleteRoomMessages(QString roomId)
{
    // The null key goes with the missing fourth placeholder in the condition.
    auto work = deleteWhere("server_key = ? AND uid = ? AND room_id = ?", std::move(roomId), QString());
    co_await work;
}

QCoro::Task<void> LocalMessageStore::deleteAllMessages()
{
    // The condition leaves the metadata table alone, so sync points and the sync marks of rooms
    // are kept.
    auto work = deleteWhere("server_key = ? AND uid = ?", QString(), QString());
    co_await work;
}

QCoro::Task<void> LocalMessageStore::writeSyncSeq(QString roomId, qint64 seq)
{
    const Scope s = scope();
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    // The number is stored as text without a look at the previous value; keeping it from going
    // backwards is up to the caller.
    auto job = dbJob(
        [db, roomId, seq] { store::writeMetadata(*db, QStringLiteral("sync_seq:") + roomId, QString::number(seq)); });
    takeResult(co_await job);
}

QCoro::Task<std::optional<qint64>> LocalMessageStore::readIntMetadata(QString key)
{
    const Scope s = scope();
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    auto job = dbJob([db, key]() -> std::optional<qint64> {
        const auto value = store::readMetadata(*db, key);
        // A missing entry and one that is not a whole number look the same to the caller: no
        // value.
        if (!value)
            return std::nullopt;
        bool ok = false;
        const qint64 n = value->toLongLong(&ok);
        return ok ? std::optional(n) : std::nullopt;
    });
    co_return takeResult(co_await job);
}

QCoro::Task<std::optional<qint64>> LocalMessageStore::readSyncSeq(QString roomId)
{
    auto read = readIntMetadata(QStringLiteral("sync_seq:") + roomId);
    co_return co_await read;
}

QCoro::Task<std::optional<qint64>> LocalMessageStore::readSyncMid(QString roomId)
{
    auto read = readIntMetadata(QStringLiteral("sync_mid:") + roomId);
    co_return co_await read;
}

QCoro::Task<void> LocalMessageStore::markSyncEnabled(QString roomId)
{
    const Scope s = scope();
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    // The key's presence is the mark; loadSyncEnabledRooms reads the keys and ignores the value.
    auto job = dbJob(
        [db, roomId] { store::writeMetadata(*db, QStringLiteral("sync_enabled:") + roomId, QStringLiteral("1")); });
    takeResult(co_await job);
}

QCoro::Task<QSet<QString>> LocalMessageStore::loadSyncEnabledRooms()
{
    const Scope s = scope();
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    auto job = dbJob([db] {
        auto st = db->cached("SELECT key FROM metadata WHERE key LIKE 'sync_enabled:%'");
        QSet<QString> rooms;
        while (st->step())
            rooms.insert(st->text(0).mid(13));
        return rooms;
    });
    co_return takeResult(co_await job);
}

// Searches all rooms of the account, first on the search thread and, if that fails, through dbJob.
// An error in the fallback reaches the caller, unlike in searchRoomMessages.
QCoro::Task<QList<MessageSearchHit>> LocalMessageStore::searchMessages(QString query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        co_return QList<MessageSearchHit>();
    const Scope s = scope();
    // Awaited even though the search thread uses connections of its own: the file must exist with
    // its current schema before they read it. db itself serves the fallback.
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    const QString path = databaseFilePath(s.serverKey, s.uid);
    struct WorkerResult {
        QList<MessageSearchHit> hits;
        QString error;
        bool failed = false;
    };
    // Shared by both routes, which differ only in the query they pass in. It captures the pool's
    // address and the uid but not the store itself.
    const auto decode = [pool = &m_decodePool, uid = s.uid](const auto &query) {
        const DecodedRows decoded = decodeWhileReading(pool, uid, query);
        QList<MessageSearchHit> hits;
        hits.reserve(decoded.rows.size());
        // Rows whose payload did not decode are left out here, so there may be fewer hits than
        // rows.
        for (qsizetype i = 0; i < decoded.rows.size(); ++i)
            if (const std::optional<ChatMessage> &m = decoded.messages.at(i))
                hits.append(MessageSearchHit{decoded.rows.at(i).roomId, *m});
        return hits;
    };
    auto worker = awaitWork(
        QtConcurrent::run(&m_searchPool, [connections = m_searchConnections.get(), path, s, trimmed, decode] {
            WorkerResult r;
            // Turned into a plain result so that the failure can be followed by the fallback after
            // the wait.
            try {
                r.hits = decode([&](const store::RowSink &sink) {
                    return connections->run(path, s.serverKey, s.uid, trimmed, sink);
                });
            } catch (const std::exception &e) {
                r.failed = true;
                r.error = errorText(e);
            }
            return r;
        }));
    WorkerResult result = co_await worker;
    if (result.failed) {
        appLogger().warning(QStringLiteral("LocalMessageStore: isolate search failed, falling back: ") + result.error);
        auto job = dbJob([db, s, trimmed, decode] {
            return decode([&](const store::RowSink &sink) {
                return store::searchOnConnection(*db, s.serverKey, s.uid, trimmed, false, sink);
            });
        });
        result.hits = takeResult(co_await job);
    }
    co_return result.hits;
}

// Searches one room and reports whether it holds messages at all. It takes the same two routes as
// searchMessages but checks each decoded text again, and a final error is logged and answered with
// an empty result.
QCoro::Task<RoomSearchResult> LocalMessageStore::searchRoomMessages(QString roomId, QString query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        co_return RoomSearchResult();
    try {
        const Scope s = scope();
        sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
        const QString path = databaseFilePath(s.serverKey, s.uid);
        // The index and the scan fold ASCII letters only; the decoded text decides.
        const auto decode = [pool = &m_decodePool, uid = s.uid, needle = trimmed.toLower()](const auto &query) {
            RoomSearchResult out;
            const DecodedRows decoded = decodeWhileReading(pool, uid, [&](const store::RowSink &sink) {
                // decodeWhileReading wants nothing but rows, so the flag is taken out of the
                // answer before the rows are moved on.
                store::RoomSearchRows found = query(sink);
                out.roomHasMessages = found.roomHasMessages;
                return std::move(found.rows);
            });
            for (const std::optional<ChatMessage> &m : decoded.messages)
                if (m && m->text().toLower().contains(needle))
                    out.hits.append(*m);
            return out;
        };
        struct WorkerResult {
            RoomSearchResult result;
            QString error;
            bool failed = false;
        };
        auto worker = awaitWork(QtConcurrent::run(
            &m_searchPool, [connections = m_searchConnections.get(), path, s, roomId, trimmed, decode] {
                WorkerResult r;
                try {
                    r.result = decode([&](const store::RowSink &sink) {
                        return connections->runInRoom(path, s.serverKey, s.uid, roomId, trimmed, sink);
                    });
                } catch (const std::exception &e) {
                    r.failed = true;
                    r.error = errorText(e);
                }
                return r;
            }));
        WorkerResult done = co_await worker;
        // A search without hits is a success and ends here; only an error leads to the fallback.
        if (!done.failed)
            co_return std::move(done.result);
        appLogger().warning(QStringLiteral("LocalMessageStore: room search failed, falling back: ") + done.error);
        auto job = dbJob([db, s, roomId, trimmed, decode] {
            return decode([&](const store::RowSink &sink) {
                return store::searchRoomOnConnection(*db, s.serverKey, s.uid, roomId, trimmed, false, sink);
            });
        });
        co_return takeResult(co_await job);
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("LocalMessageStore searchRoomMessages error"), errorText(e));
    }
    co_return RoomSearchResult();
}

// Builds the backup that importSnapshot reads: an object with a "messages" list, oldest first,
// whose items carry roomId, messageKey, timestamp and payload. Those names have to stay the same
// in both methods.
QCoro::Task<Json> LocalMessageStore::exportSnapshot()
{
    const Scope s = scope();
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    auto job = dbJob([db, s] {
        Json messages = Json::array();
        sql::Statement st = db->prepare("SELECT room_id, message_key, timestamp, payload FROM messages "
                                        "WHERE server_key = ? AND uid = ? ORDER BY timestamp ASC");
        st.bindAll(s.serverKey, s.uid);
        while (st.step()) {
            QString error;
            // Parsed so that the payload is nested as JSON and not as a quoted string. Whether it
            // reads as a message is not tested here but on import.
            auto payload = json::parse(QByteArrayView(st.bytes(3)), &error);
            if (!payload) {
                appLogger().error(QStringLiteral("LocalMessageStore exportSnapshot: skip malformed message"), error);
                continue;
            }
            Json item = Json::object();
            item["roomId"] = st.bytes(0).toStdString();
            item["messageKey"] = st.bytes(1).toStdString();
            item["timestamp"] = st.int64(2);
            item["payload"] = std::move(*payload);
            messages.push_back(std::move(item));
        }
        Json out = Json::object();
        // Says where the backup came from. importSnapshot does not read these two and stores the
        // messages under the current scope.
        out["server"] = s.serverKey.toStdString();
        out["uid"] = s.uid;
        out["messages"] = std::move(messages);
        return out;
    });
    co_return takeResult(co_await job);
}

namespace {
std::optional<std::string> textOf(const Json &v)
{
    // Lets a backup carry ids as numbers: 12 becomes "12". A null counts as missing, while a
    // string is taken without the quotes that dump() would add.
    if (v.is_null())
        return std::nullopt;
    if (v.is_string())
        return v.get<std::string>();
    return v.dump();
}

qint64 timeOf(const Json &element)
{
    const auto it = element.find("timestamp");
    // A missing or unreadable time becomes 0, which sorts the message as the oldest instead of
    // refusing it.
    return it == element.end() ? 0 : parseLooseInt(*it).value_or(0);
}
} // namespace

// Adds a backup's messages to the current account and returns how many of them are in the history
// afterwards. Of three entries with one lacking a payload and one already stored, the result is 2.
// Errors go to the caller.
QCoro::Task<int> LocalMessageStore::importSnapshot(Json backup)
{
    const Scope s = scope();
    sql::Connection *db = co_await openDatabase(s.serverKey, s.uid);
    const auto messages = backup.is_object() ? backup.find("messages") : backup.end();
    // The object test comes first, because messages is a usable position only inside an object.
    // Anything without a list imports nothing and is no error.
    if (!backup.is_object() || messages == backup.end() || !messages->is_array())
        co_return 0;
    Json list = std::move(*messages);
    auto job = dbJob([db, s, list = std::move(list)] {
        // One commit for the whole backup, reached only after the last entry.
        sql::Transaction tx(*db);
        // A message already stored stays as it is: it may have been recalled or edited since.
        auto insert = db->cached("INSERT INTO messages(server_key, uid, room_id, message_key, timestamp, payload) "
                                 "VALUES (?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT(server_key, uid, room_id, message_key) DO NOTHING RETURNING 1");
        int count = 0;
        for (const Json &element : list) {
            if (!element.is_object())
                continue;
            // contains() is asked first because list is const here, and [] on a constant object
            // requires the key to exist.
            const auto room = element.contains("roomId") ? textOf(element["roomId"]) : std::nullopt;
            const auto key = element.contains("messageKey") ? textOf(element["messageKey"]) : std::nullopt;
            const auto payload = element.find("payload");
            if (!room || !key || payload == element.end() || !payload->is_object())
                continue;
            // A backup comes from outside: only what reads as a message record goes in.
            if (!ChatMessage::fromJson(*payload, s.uid))
                continue;
            const QByteArray text = json::dump(*payload);
            const qint64 timestamp = timeOf(element);
            insert->bindAll(s.serverKey, s.uid, *room, *key, timestamp, text);
            // RETURNING yields a row only for an insert that took place; on a conflict the step
            // ends without one.
            const bool added = insert->step();
            // SQLite accepts new bindings only after a reset, and the next entry binds the same
            // statement.
            insert->reset();
            ++count; // counted when it is in the history now, new or already there
            // The stored message was kept, so its search row must be kept as well: the backup's
            // text may be older than an edit.
            if (!added)
                continue;
            try {
                store::upsertSearchFromPayload(*db, {s.serverKey, s.uid}, QString::fromStdString(*room),
                                               QString::fromStdString(*key), timestamp, text);
            } catch (const sql::Error &) {
                // Counted all the same: the message is stored, only its search row is missing.
            }
        }
        tx.commit();
        return count;
    });
    co_return takeResult(co_await job);
}

} // namespace pm
