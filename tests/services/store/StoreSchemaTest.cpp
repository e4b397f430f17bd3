// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreTestSupport.h"
#include "core/Json.h"

#include "core/Paths.h"

#include <QFile>

namespace pm::test {
namespace {

// Checks how the store names, creates, upgrades and fills its database file. Most tests first lay
// out an old database, a blocking folder or legacy JSON files; the first store call then opens the
// file, which runs the schema steps and the imports. Results are read through the store and
// through a separate probe connection. Databases prepared for the store are written in inner
// blocks, so their connection is closed before the store opens the file. The order and rollback of
// steps are tested on upgradeSchema itself, with small steps that record their own run.
TEST(StoreNames, ServerKeyHostPortAndFileName)
{
    struct Case {
        QString baseUrl, serverKey, hostPort;
    };
    const Case cases[] = {
        {"https://Chat.Example.com/api/", "https://chat.example.com/api", "chat.example.com_443"},
        {"https://chat.example.com/api", "https://chat.example.com/api", "chat.example.com_443"},
        {"HTTPS://Chat.Example.COM", "https://chat.example.com", "chat.example.com_443"},
        {"https://a.com:443/", "https://a.com", "a.com_443"},
        {"http://a.com:80/x/", "http://a.com/x", "a.com_80"},
        {"http://a.com:8080/x//", "http://a.com:8080/x/", "a.com_8080"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.baseUrl.toStdString());
        EXPECT_EQ(store::normalizeServerKey(c.baseUrl), c.serverKey);
        // Takes the normalized key, not the base URL, and leaves out the path.
        EXPECT_EQ(store::hostPortKey(c.serverKey), c.hostPort);
    }
    // Server key and uid both go into the name, so each account on a server has its own file.
    EXPECT_EQ(store::databaseFileName("https://chat.example.com/api", 42),
              "messages_aHR0cHM6Ly9jaGF0LmV4YW1wbGUuY29tL2FwaQ_42.sqlite3");
    // The URL-safe alphabet, without padding.
    EXPECT_EQ(store::databaseFileName("https://a.com/?\?>~", 7), "messages_aHR0cHM6Ly9hLmNvbS8_Pz5-_7.sqlite3");
}

using StoreSchema = StoreTest;

TEST_F(StoreSchema, FreshFileIsAtCurrentVersionWithEveryTableAndTrigger)
{
    EXPECT_EQ(await(store().databasePath()), dbPath());
    EXPECT_TRUE(dbPath().startsWith(QDir(paths::appSupportDir()).filePath("pellmar/")));
    EXPECT_GE(await(store().databaseSize()), 0);
    DbProbe probe(dbPath());
    // The version that the store's own schema steps lead to; the upgrade tests below expect the
    // same number.
    EXPECT_EQ(probe.userVersion(), 5);
    for (const char *table : {"messages", "metadata", "message_search", "message_search_fts"})
        EXPECT_TRUE(probe.hasObject("table", table)) << table;
    for (const char *trigger : {"message_search_ai", "message_search_ad", "message_search_au"})
        EXPECT_TRUE(probe.hasObject("trigger", trigger)) << trigger;
    EXPECT_TRUE(probe.hasObject("index", "messages_room_time"));
    // A new file has all three one-time jobs marked as done even though there was nothing to bring
    // over, so later opens do not repeat them.
    EXPECT_EQ(probe.count("SELECT COUNT(*) FROM metadata WHERE key IN ('shared_database_imported', "
                          "'legacy_json_imported', 'sync_points_migrated') AND value = '1'"),
              3);
    EXPECT_TRUE(probe.intact());
}

TEST_F(StoreSchema, VersionOneFileGetsItsSearchIndexAndSyncPoints)
{
    {
        sql::Connection db(dbPath(), sql::OpenMode::ReadWriteCreate);
        createOldSchema(db, 1);
        // The sync point of a room comes from its stored messages: G1 holds 5 and 9 and gets 9. U3
        // gets 4, because its two later rows have no numeric id to offer.
        insertRawMessage(db, kServerKey, kUid, "G1", "id:5", 1000, payloadOf(makeMessage("5", 1000, "alpha one")));
        insertRawMessage(db, kServerKey, kUid, "G1", "id:9", 2000, payloadOf(makeMessage("9", 2000, "beta two")));
        insertRawMessage(db, kServerKey, kUid, "U3", "id:4", 1500, payloadOf(makeMessage("4", 1500, "gamma")));
        // Only text under "content", and a payload that is not JSON at all.
        insertRawMessage(db, kServerKey, kUid, "U3", "id:x", 1600, R"({"content":"legacy content"})");
        insertRawMessage(db, kServerKey, kUid, "U3", "id:y", 1700, "not json");
    }
    // This first call also opens the file, so it has to wait for the migration before it can
    // answer.
    EXPECT_EQ(await(store().readSyncMid("G1")), 9);
    EXPECT_EQ(await(store().readSyncMid("U3")), 4);
    DbProbe probe(dbPath());
    EXPECT_EQ(probe.userVersion(), 5);
    EXPECT_EQ(probe.ftsKeys("beta"), QStringList{"id:9"});
    // The last word matches as a prefix: "cont" finds "content".
    EXPECT_EQ(probe.ftsKeys("legacy cont"), QStringList{"id:x"});
    // One search row for each of the five messages, including the one whose payload is not JSON.
    EXPECT_EQ(probe.count("SELECT COUNT(*) FROM message_search"), 5);
    EXPECT_TRUE(probe.intact());
    EXPECT_TRUE(logged(LogLevel::Info, "LocalMessageStore: migrated 2 room sync points"));
}

// Versions 2 to 4 had a search index that must be built again, exactly once; the rebuild keeps
// every message and leaves the index in time order, also for messages stored out of it.
TEST_F(StoreSchema, OlderIndexesAreRebuiltOnceInTimeOrder)
{
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        // All three versions run in one test body, so each round starts without the file of the
        // round before and with a restarted store. In the first round there is nothing to remove.
        QFile::remove(dbPath());
        restartStore();
        {
            sql::Connection db(dbPath(), sql::OpenMode::ReadWriteCreate);
            createOldSchema(db, version);
            // Stored as a sync would: newest first, so arrival order is the reverse of time.
            for (int n = 5; n >= 1; --n) {
                const QString id = QString::number(n);
                const qint64 ts = 1000LL * n;
                insertRawMessage(db, kServerKey, kUid, "G1", "id:" + id, ts,
                                 payloadOf(makeMessage(id, ts, QString("kept %1").arg(n))));
                // insertRawMessage fills only the messages table, so the search rows an older
                // version would have had are added by hand.
                sql::Statement st = db.prepare("INSERT INTO message_search VALUES (?, ?, 'G1', ?, ?)");
                st.bindAll(kServerKey, kUid, "id:" + id, QString("kept %1").arg(n));
                st.run();
            }
            insertRawMessage(db, kServerKey, kUid, "G1", "id:9", 9000, payloadOf(makeMessage("9", 9000, "rebuilt")));
            // The old index knew nothing of that message, and held a stale text for it.
            db.exec("DROP TRIGGER message_search_ai");
            // With the trigger gone, this row reaches message_search but not the full-text index.
            // The rebuild therefore has to take the text from the message itself to arrive at
            // "rebuilt".
            db.exec("INSERT INTO message_search VALUES ('https://chat.example.com/api', 42, 'G1', 'id:9', 'stale')");
        }
        // The rows were added from 5 down to 1, so listing the last added first would put "kept 1"
        // on top. Newest first only comes out if the rebuild follows the time.
        EXPECT_EQ(hitTexts(await(store().searchMessages("kept"))),
                  (QStringList{"kept 5", "kept 4", "kept 3", "kept 2", "kept 1"}));
        {
            DbProbe probe(dbPath());
            EXPECT_EQ(probe.userVersion(), 5);
            // The five "kept" messages and the one with the stale search text.
            EXPECT_EQ(probe.count("SELECT COUNT(*) FROM messages"), 6);
            EXPECT_EQ(probe.ftsKeys("rebuilt"), QStringList{"id:9"});
            EXPECT_TRUE(probe.ftsKeys("stale").isEmpty());
            EXPECT_TRUE(probe.intact());
            // Empty the index behind the store's back: a current file is not rebuilt again.
            probe.db.exec("INSERT INTO message_search_fts(message_search_fts) VALUES ('delete-all')");
        }
        // Only an open could trigger a rebuild, so the store is restarted. A second rebuild would
        // make "rebuilt" searchable again; the empty result shows there was none.
        restartStore();
        await(store().openDatabase(kServerKey, kUid));
        EXPECT_TRUE(DbProbe(dbPath()).ftsKeys("rebuilt").isEmpty());
    }
}

TEST_F(StoreSchema, NewerFileKeepsItsVersion)
{
    {
        sql::Connection db(dbPath(), sql::OpenMode::ReadWriteCreate);
        // The tables are those of version 4, so the store can work with them, while the number
        // below claims a version above its own 5.
        createOldSchema(db, 4);
        db.exec("PRAGMA user_version = 6");
    }
    await(store().saveMessage("G1", makeMessage("1", 1000, "still works")));
    DbProbe probe(dbPath());
    // Neither lowered to 5 nor raised: the store uses the file but leaves the version alone.
    EXPECT_EQ(probe.userVersion(), 6);
    EXPECT_EQ(probe.count("SELECT COUNT(*) FROM messages"), 1);
}

// Steps that leave a trace in the file, so a rolled-back step leaves none.
void recordStep(sql::Connection &db, int version)
{
    db.exec("CREATE TABLE IF NOT EXISTS applied (version INTEGER NOT NULL)");
    sql::Statement st = db.prepare("INSERT INTO applied VALUES (?)");
    st.bind(1, version);
    st.run();
}

// Version 3 is left out on purpose: steps have to ascend but may have gaps, and the version
// reached is that of the last step.
const store::SchemaStep kRecordingSteps[] = {
    {1, [](sql::Connection &db) { recordStep(db, 1); }},
    {2, [](sql::Connection &db) { recordStep(db, 2); }},
    {4, [](sql::Connection &db) { recordStep(db, 4); }},
};

QList<qint64> appliedSteps(sql::Connection &db)
{
    QList<qint64> out;
    // Preparing the SELECT without the table would fail. The table is missing when no step ran, as
    // with a stored version of 4 or 9.
    if (!db.tableExists("applied"))
        return out;
    // Sorted by rowid, not by version, so the list shows the order in which the steps really ran.
    sql::Statement st = db.prepare("SELECT version FROM applied ORDER BY rowid");
    while (st.step())
        out << st.int64(0);
    return out;
}

TEST_F(StoreSchema, StepsRunInOrderFromTheStoredVersion)
{
    struct Case {
        int stored;
        QList<qint64> applied;
        int reached;
    };
    // Steps above the stored version run, the others are skipped: from 3, steps 1 and 2 are passed
    // over and 4 runs. The result is the last step's version, or the stored one if that is higher.
    const Case cases[] = {
        {0, {1, 2, 4}, 4}, {-3, {1, 2, 4}, 4}, // never written by us: treated as a new file
        {1, {2, 4}, 4},    {3, {4}, 4},        // between two steps
        {4, {}, 4},        {9, {}, 9},         // newer code wrote it: left at its version
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // The connection is local to the loop body, so that of the previous round is already
        // closed here.
        QFile::remove(dbPath());
        sql::Connection db(dbPath(), sql::OpenMode::ReadWriteCreate);
        db.exec("PRAGMA user_version = " + std::to_string(c.stored));
        EXPECT_EQ(store::upgradeSchema(db, kRecordingSteps), c.reached);
        EXPECT_EQ(appliedSteps(db), c.applied);
        EXPECT_EQ(db.queryInt("PRAGMA user_version"), c.reached);
        // A second open finds nothing left to do.
        EXPECT_EQ(store::upgradeSchema(db, kRecordingSteps), c.reached);
        EXPECT_EQ(appliedSteps(db), c.applied);
    }
}

TEST_F(StoreSchema, FailingStepLeavesTheFileAtThePreviousVersionWithItsData)
{
    const store::SchemaStep steps[] = {
        {1, [](sql::Connection &db) { recordStep(db, 1); }},
        {2, [](sql::Connection &db) { recordStep(db, 2); }},
        {3,
         [](sql::Connection &db) {
             // The step first adds its own trace, then deletes all traces, including those of
             // steps 1 and 2, so an incomplete undo shows in the list either way.
             recordStep(db, 3);
             // Work the step commits on its own is still undone with the step.
             sql::Transaction inner(db);
             db.exec("DELETE FROM applied");
             // This inner commit must not end the transaction around the step, or the deletion
             // would survive the failure below.
             inner.commit();
             // The missing table makes the step fail after its inner work was committed.
             db.exec("INSERT INTO no_such_table VALUES (1)");
         }},
        {4, [](sql::Connection &db) { recordStep(db, 4); }},
    };
    {
        sql::Connection db(dbPath(), sql::OpenMode::ReadWriteCreate);
        store::configureConnection(db);
        EXPECT_THROW(store::upgradeSchema(db, steps), sql::Error);
    }
    // A new connection, so the checks see what is in the file and not the state of the one that
    // failed.
    sql::Connection db(dbPath(), sql::OpenMode::ReadWrite);
    // Each step is committed together with its version, so the failure of step 3 does not take
    // back steps 1 and 2.
    EXPECT_EQ(db.queryInt("PRAGMA user_version"), 2);
    EXPECT_EQ(appliedSteps(db), (QList<qint64>{1, 2}));
    EXPECT_TRUE(DbProbe(dbPath()).intact());
    // The next open goes on from there.
    const store::SchemaStep mended[] = {
        steps[0], steps[1], {3, [](sql::Connection &db) { recordStep(db, 3); }}, steps[3]};
    // Starts from the stored 2, so only the replaced step 3 and step 4 run; a repeated step would
    // show twice in the list.
    EXPECT_EQ(store::upgradeSchema(db, mended), 4);
    EXPECT_EQ(appliedSteps(db), (QList<qint64>{1, 2, 3, 4}));
}

TEST_F(StoreSchema, WithoutFullTextTheFileStillOpensAndSearchScans)
{
    // Has to be set before the first store call, because that call opens the file and sets up the
    // index.
    store::simulateMissingFullTextForTests(true);
    await(store().saveMessage("G1", makeMessage("1", 1000, "searchable words")));
    const auto hits = await(store().searchMessages("words"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().message.text(), "searchable words");
    EXPECT_TRUE(logged(LogLevel::Warning, "LocalMessageStore: FTS5 unavailable, falling back: "));
    store::simulateMissingFullTextForTests(false);
    DbProbe probe(dbPath());
    // The plain text table is still made, and the scan can use it; only the full-text table is
    // missing. The file counts as current all the same.
    EXPECT_TRUE(probe.hasObject("table", "message_search"));
    EXPECT_FALSE(probe.hasObject("table", "message_search_fts"));
    EXPECT_EQ(probe.userVersion(), 5);
}

TEST_F(StoreSchema, ConcurrentCallersShareOneOpen)
{
    sql::Connection *a = nullptr, *b = nullptr;
    auto first = [&]() -> QCoro::Task<void> { a = co_await store().openDatabase(kServerKey, kUid); };
    auto second = [&]() -> QCoro::Task<void> { b = co_await store().openDatabase(kServerKey, kUid); };
    auto both = [&]() -> QCoro::Task<void> {
        // A QCoro task starts running when it is created, so both opens are under way before the
        // first is awaited. Awaiting t1 before creating t2 would only test the cached connection.
        auto t1 = first();
        auto t2 = second();
        co_await t1;
        co_await t2;
    };
    await(both());
    ASSERT_NE(a, nullptr);
    // The same pointer means that the second caller joined the pending open and did not make a
    // connection of its own.
    EXPECT_EQ(a, b);
    EXPECT_EQ(await(store().openDatabase(kServerKey, kUid)), a);
}

TEST_F(StoreSchema, FailedOpenIsTriedAgain)
{
    // A folder where the file should be makes the open fail.
    QDir().mkpath(dbPath());
    // openDatabase passes the error to its caller, while loadMessages below logs it and returns an
    // empty list.
    EXPECT_THROW(await(store().openDatabase(kServerKey, kUid)), sql::Error);
    EXPECT_TRUE(await(store().loadMessages("G1")).isEmpty());
    EXPECT_TRUE(logged(LogLevel::Error, "LocalMessageStore loadMessages error"));
    QDir(dbPath()).removeRecursively();
    // Opens the file anew: a failed open is not remembered, and no restart is needed.
    await(store().saveMessage("G1", makeMessage("1", 1000, "after")));
    EXPECT_EQ(texts(await(store().loadMessages("G1"))), QStringList{"after"});
}

TEST_F(StoreSchema, SharedDatabaseImportCopiesOnlyThisAccountOnce)
{
    {
        QDir().mkpath(folder());
        // The shared file lies in the same folder as the account's own file and holds rows of
        // several accounts and servers.
        sql::Connection old(QDir(folder()).filePath("messages.sqlite3"), sql::OpenMode::ReadWriteCreate);
        store::createBaseSchema(old);
        const QString hostPort = "chat.example.com_443";
        // This account's rows may be stored under the full server key or under the older host and
        // port form, and both are taken. The third row differs only by uid and the fourth only by
        // server, so both stay behind.
        insertRawMessage(old, kServerKey, kUid, "G1", "id:1", 1000, payloadOf(makeMessage("1", 1000, "by server key")));
        insertRawMessage(old, hostPort, kUid, "G1", "id:2", 2000, payloadOf(makeMessage("2", 2000, "by host port")));
        insertRawMessage(old, kServerKey, 7, "G1", "id:3", 3000, payloadOf(makeMessage("3", 3000, "other account")));
        insertRawMessage(old, "https://other.example.com", kUid, "G1", "id:4", 4000,
                         payloadOf(makeMessage("4", 4000, "other server")));
    }
    EXPECT_EQ(texts(await(store().loadMessages("G1"))), (QStringList{"by host port", "by server key"}));
    {
        DbProbe probe(dbPath());
        EXPECT_EQ(probe.count("SELECT COUNT(*) FROM messages"), 2);
        // Imported rows have to reach the search index as well, not just the messages table.
        EXPECT_EQ(probe.ftsKeys("host port"), QStringList{"id:2"});
        EXPECT_TRUE(probe.intact());
    }
    // The copy happens once: a message deleted since stays deleted across restarts.
    await(store().deleteMessage("G1", makeMessage("1", 1000, "")));
    // The shared file still holds "id:1", so a second import would bring the deleted message back.
    restartStore();
    EXPECT_EQ(texts(await(store().loadMessages("G1"))), QStringList{"by host port"});
}

TEST_F(StoreSchema, LegacyJsonImportTakesOnlyThisAccountsRoomFiles)
{
    const QString legacy = QDir(paths::documentsDir()).filePath("pellmar_messages");
    // The ASSERT inside needs a function that returns void, which this lambda does.
    const auto write = [&](const QString &rel, const QByteArray &bytes) {
        const QString path = QDir(legacy).filePath(rel);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto list = [](std::initializer_list<ChatMessage> ms) {
        Json a = Json::array();
        for (const auto &m : ms)
            a.push_back(m.toJson());
        return json::dump(a);
    };
    // The path has to be host and port, then uid, then room: this file belongs to the account
    // under test and becomes room G5.
    write("chat.example.com_443/42/G5.json",
          list({makeMessage("1", 1000, "legacy one"), makeMessage("2", 2000, "legacy two")}));
    // Each of these four files breaks one part of that layout: the server, a uid that is not a
    // number, another uid, and no uid folder at all.
    write("other.example.com_443/42/G6.json", list({makeMessage("3", 3000, "other server")}));
    write("chat.example.com_443/abc/G7.json", list({makeMessage("4", 4000, "not a uid")}));
    write("chat.example.com_443/7/G8.json", list({makeMessage("5", 5000, "other account")}));
    write("chat.example.com_443/G9.json", list({makeMessage("6", 6000, "too shallow")}));

    EXPECT_EQ(texts(await(store().loadMessages("G5"))), (QStringList{"legacy two", "legacy one"}));
    for (const char *room : {"G6", "G7", "G8", "G9"})
        EXPECT_TRUE(await(store().loadMessages(room)).isEmpty()) << room;
    EXPECT_TRUE(logged(LogLevel::Info, "Imported legacy JSON messages into SQLite"));
    DbProbe probe(dbPath());
    EXPECT_EQ(probe.ftsKeys("legacy two"), QStringList{"id:2"});
    EXPECT_TRUE(probe.intact());
}

TEST_F(StoreSchema, BrokenLegacyFileIsRetriedAtTheNextOpen)
{
    const QString path = QDir(paths::documentsDir()).filePath("pellmar_messages/chat.example.com_443/42/G5.json");
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Valid JSON of the wrong shape: a room file has to be a list of messages.
        f.write("{\"not\": \"a list\"}");
    }
    // The failed import does not fail the open; it is logged, and the store stays usable.
    await(store().openDatabase(kServerKey, kUid));
    EXPECT_TRUE(logged(LogLevel::Error, "LocalMessageStore legacy import failed"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json::dump(Json::array({makeMessage("1", 1000, "fixed").toJson()})));
    }
    // The import is only tried when the file is opened, so the corrected file is not seen before a
    // restart.
    restartStore();
    EXPECT_EQ(texts(await(store().loadMessages("G5"))), QStringList{"fixed"});
}

// The open belongs to the account it was started for, even when the scope moves on meanwhile.
TEST_F(StoreSchema, MigrationUsesTheFilesOwnAccount)
{
    {
        sql::Connection db(dbPath(), sql::OpenMode::ReadWriteCreate);
        createOldSchema(db, 1);
        insertRawMessage(db, kServerKey, kUid, "G1", "id:5", 1000, payloadOf(makeMessage("5", 1000, "a")));
        insertRawMessage(db, kServerKey, kUid, "G1", "id:9", 2000, payloadOf(makeMessage("9", 2000, "b")));
    }
    // The task starts at once under the current scope, and the scope changes before it is awaited.
    auto pending = store().readSyncMid("G1");
    store().setScope("https://elsewhere.example.com", 99);
    // A task can be moved but not copied. The 9 comes from the rows of kUid, although the scope
    // now names uid 99.
    EXPECT_EQ(await(std::move(pending)), 9);
    store().setScope(kBaseUrl, kUid);
    // Back in the first scope the value is still there, so the migration stored it for the file's
    // own account and not for the one set meanwhile.
    EXPECT_EQ(await(store().readSyncMid("G1")), 9);
}

} // namespace
} // namespace pm::test
