// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/ChatMessage.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageDbSchema.h"
#include "services/store/StoreSqlite.h"

#include <QDir>

#include <gtest/gtest.h>

namespace pm::test {

// Gives the store tests a signed-in scope, message builders, blocking waits for coroutine tasks
// and a second SQLite connection to the same database file. A test built on StoreTest drives the
// store through store() and await, then compares texts or looks at the rows through DbProbe, which
// can also change them behind the store's back. The store is scoped with kBaseUrl while file paths
// and hand-written rows use kServerKey, so the two constants must keep naming the same server.
inline const QString kBaseUrl = QStringLiteral("https://Chat.Example.com/api/");
// kBaseUrl with a lower-case host and no trailing slash. The tests rely on the store reducing the
// one form to the other; if the two drift apart, dbPath points at a different file from the one
// the store writes.
inline const QString kServerKey = QStringLiteral("https://chat.example.com/api");
inline constexpr qint64 kUid = 42;
inline constexpr int kDeadlineMs = 30000;

/// A stored-looking message: numeric ids double as the server mid.
inline ChatMessage makeMessage(const QString &id, qint64 timestampMs, const QString &text,
                               std::optional<QString> clientMid = std::nullopt,
                               MessageStatus status = MessageStatus::sent)
{
    ChatMessageData d;
    d.id = id;
    bool numeric = false;
    const qint64 mid = id.toLongLong(&numeric);
    // toLongLong gives 0 when parsing fails, so the flag decides: "70" sets mid to 70, while an id
    // like "x1" leaves mid unset instead of 0.
    if (numeric)
        d.mid = mid;
    d.clientMid = std::move(clientMid);
    d.senderUid = 7;
    d.status = status;
    d.text = text;
    d.timestampMs = timestampMs;
    return ChatMessage(std::move(d));
}

template <typename T>
T await(QCoro::Task<T> task)
{
    auto result = awaitTask(std::move(task), kDeadlineMs);
    // GoogleTest reports the exception as a failure of the running test, so callers can use the
    // returned value without checking for a timeout.
    if (!result)
        throw std::runtime_error("store task timed out");
    return std::move(*result);
}

inline void await(QCoro::Task<void> task)
{
    if (!awaitVoid(std::move(task), kDeadlineMs))
        throw std::runtime_error("store task timed out");
}

inline QStringList texts(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const auto &m : messages)
        out << m.text();
    return out;
}

inline QStringList hitTexts(const QList<MessageSearchHit> &hits)
{
    QStringList out;
    for (const auto &h : hits)
        out << h.message.text();
    return out;
}

// Compares by prefix, so a test can leave out a variable tail such as an error text. The search
// covers what recent() still holds, and StoreTest::SetUp clears that beforehand.
inline bool logged(LogLevel level, const QString &message)
{
    for (const LogEntry &e : Logger::instance().recent()) {
        if (e.level == level && e.message.startsWith(message))
            return true;
    }
    return false;
}

/// A second connection to a database file, for looking at it the way SQLite sees it.
class DbProbe {
public:
    explicit DbProbe(const QString &path) : db(path, sql::OpenMode::ReadWriteCreate)
    {
        // The store may hold a lock on the same file; SQLite then retries for up to 10 s instead
        // of failing at once with a busy error.
        db.exec("PRAGMA busy_timeout = 10000");
    }

    // -1 stands for a query without a value, so it cannot be taken for a real count of 0.
    qint64 count(std::string_view sql) { return db.queryInt(sql).value_or(-1); }
    qint64 userVersion() { return count("PRAGMA user_version"); }
    bool hasObject(const char *type, const char *name)
    {
        sql::Statement st = db.prepare("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?");
        st.bindAll(type, name);
        return st.step();
    }
    /// Both SQLite's own check and the full-text index's check against its content table.
    ::testing::AssertionResult intact()
    {
        sql::Statement st = db.prepare("PRAGMA integrity_check");
        if (!st.step() || st.text(0) != QLatin1String("ok"))
            return ::testing::AssertionFailure() << "integrity_check: " << st.text(0).toStdString();
        // Tests may drop the index on purpose, and the plain check above is then enough.
        if (hasObject("table", "message_search_fts")) {
            try {
                // An FTS5 command in the form of an INSERT; it adds no row. The rank of 1 makes it
                // compare the index with its content table as well, and a mismatch arrives as an
                // SQL error, hence the catch.
                db.exec("INSERT INTO message_search_fts(message_search_fts, rank) VALUES ('integrity-check', 1)");
            } catch (const sql::Error &e) {
                return ::testing::AssertionFailure() << "fts integrity-check: " << e.what();
            }
        }
        return ::testing::AssertionSuccess();
    }
    /// Message keys whose search row matches the phrase through the full-text index.
    QStringList ftsKeys(const QString &phrase)
    {
        sql::Statement st = db.prepare("SELECT s.message_key FROM message_search_fts f JOIN message_search s "
                                       "ON s.rowid = f.rowid WHERE message_search_fts MATCH ? ORDER BY 1");
        // The quotes make FTS5 read the words as one phrase and not as operators. The phrase goes
        // in unescaped, so it must not contain a double quote itself.
        st.bind(1, QLatin1Char('"') + phrase + QLatin1Char('"'));
        QStringList keys;
        while (st.step())
            keys << st.text(0);
        return keys;
    }

    sql::Connection db;
};

/// Tables exactly as older versions of the client left them.
inline void createOldSchema(sql::Connection &db, int version)
{
    store::createBaseSchema(db);
    // Version 1 gets the base tables alone; from version 2 on the search tables are there too.
    if (version >= 2)
        store::createSearchSchema(db);
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

inline void insertRawMessage(sql::Connection &db, const QString &serverKey, qint64 uid, const QString &room,
                             const QString &key, qint64 ts, const QByteArray &payload)
{
    sql::Statement st = db.prepare("INSERT INTO messages(server_key, uid, room_id, message_key, timestamp, payload) "
                                   "VALUES (?, ?, ?, ?, ?, ?)");
    st.bindAll(serverKey, uid, room, key, ts, payload);
    st.run();
}

inline QByteArray payloadOf(const ChatMessage &m) { return json::dump(m.toJson()); }

/// Fixture: a fresh home, the store scoped to one account, and a quiet logger.
class StoreTest : public AppTest {
protected:
    bool registerPlugins() const override { return false; }
    void SetUp() override
    {
        AppTest::SetUp();
        Logger::instance().setEchoToStderr(false);
        Logger::instance().clearRecent();
        store().setScope(kBaseUrl, kUid);
    }
    void TearDown() override
    {
        AppTest::TearDown();
        // This switch outlives the fixture, so it is put back here for the next test whether or
        // not this one turned it on.
        store::simulateMissingFullTextForTests(false);
        Logger::instance().setEchoToStderr(true);
    }
    static LocalMessageStore &store() { return LocalMessageStore::instance(); }
    /// Drops the store (as a restart would) so the next use opens the file afresh.
    static void restartStore()
    {
        // Takes the other registered services down along with the store. References obtained from
        // store() earlier must not be used afterwards, and the scope has to be set again on the
        // new instance.
        ServiceRegistry::destroyAllForTests();
        LocalMessageStore::instance().setScope(kBaseUrl, kUid);
    }
    static QString dbPath(qint64 uid = kUid) { return LocalMessageStore::databaseFilePath(kServerKey, uid); }
    static QString folder() { return QFileInfo(dbPath()).absolutePath(); }
};

} // namespace pm::test
