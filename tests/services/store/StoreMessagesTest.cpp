// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreTestSupport.h"

namespace pm::test {
namespace {

// Drives the message store through its public calls and checks each outcome from two sides: what
// the store returns, and what a second connection, the probe, finds in the same file. The store's
// calls are coroutines, so await runs one to its end before the next begins. The fixture opens the
// store's file before the probe, so the tables are there when a test adds triggers or raw rows.
// The teardown test uses the plain base fixture, since it destroys the services while their work
// is pending.
class StoreMessages : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        await(store().openDatabase(kServerKey, kUid));
        probe = std::make_unique<DbProbe>(dbPath());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the probe's connection is closed before the base class cleans
        // up.
        probe.reset();
        StoreTest::TearDown();
    }
    std::unique_ptr<DbProbe> probe;
};

TEST_F(StoreMessages, SavingAgainRewritesOnlyWhatChanged)
{
    // The trigger is part of the file, so it also fires for the store's own connection. AFTER
    // UPDATE fires even when the new values equal the old ones, so a count of 0 means that no
    // UPDATE touched the row at all.
    probe->db.exec(
        "CREATE TABLE rewrites(n INTEGER);"
        "CREATE TRIGGER count_rewrites AFTER UPDATE ON messages BEGIN INSERT INTO rewrites VALUES (1); END;");
    const ChatMessage m = makeMessage("10", 1000, "hello there");
    await(store().saveMessages("G1", {m}));
    await(store().saveMessages("G1", {m}));
    EXPECT_EQ(probe->count("SELECT COUNT(*) FROM messages"), 1);
    EXPECT_EQ(probe->count("SELECT COUNT(*) FROM rewrites"), 0);

    // Only the status differs. The key stays "id:10", so this has to update the one row, not add a
    // second.
    await(store().saveMessage("G1", m.copyWith({.status = MessageStatus::failed})));
    EXPECT_EQ(probe->count("SELECT COUNT(*) FROM rewrites"), 1);
    const auto loaded = await(store().loadMessages("G1"));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first().status(), MessageStatus::failed);

    // A new text replaces the old one in the index too.
    await(store().saveMessage("G1", m.copyWith({.text = QString("goodbye now")})));
    EXPECT_TRUE(probe->ftsKeys("hello").isEmpty());
    EXPECT_EQ(probe->ftsKeys("goodbye"), QStringList{"id:10"});
    EXPECT_TRUE(probe->intact());
}

TEST_F(StoreMessages, PendingMessageAndItsAcknowledgementShareOneRow)
{
    // The client id is passed both as the id and as the client id. The row key comes from the
    // client id, so it stays the same when the acknowledgement changes the id to "555", and the
    // second save lands on the first row.
    const ChatMessage pending = makeMessage("c1767225600000000", 1000, "on its way", QString("c1767225600000000"),
                                            MessageStatus::pending);
    await(store().saveMessage("U7", pending));
    const ChatMessage acked = pending.copyWith({.id = QString("555"), .mid = 555, .status = MessageStatus::sent});
    await(store().saveMessage("U7", acked));
    EXPECT_EQ(probe->count("SELECT COUNT(*) FROM messages"), 1);
    // The search row has to follow the same key, or one message would turn up twice in a search.
    EXPECT_EQ(probe->count("SELECT COUNT(*) FROM message_search"), 1);
    const auto loaded = await(store().loadMessages("U7"));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first().mid(), 555);
    EXPECT_EQ(loaded.first().cacheKey(), "client:c1767225600000000");
    // Stored under its client id, it is not found by its mid.
    EXPECT_FALSE(await(store().findMessageByMid("U7", 555)));
}

TEST_F(StoreMessages, PagingIsStableAcrossEqualTimes)
{
    QList<ChatMessage> batch;
    for (const char *id : {"1", "2", "3"})
        batch << makeMessage(id, 5000, QString("same time ") + id);
    // Added after the equal-time messages, so the order of saving differs from the expected order
    // of time.
    batch << makeMessage("4", 4000, "older") << makeMessage("5", 6000, "newer");
    await(store().saveMessages("G1", batch));

    // Newest first; equal times are ordered by descending key, so "id:3" comes before "id:2" and
    // "id:1".
    EXPECT_EQ(texts(await(store().loadMessages("G1"))),
              (QStringList{"newer", "same time 3", "same time 2", "same time 1", "older"}));
    // The cursor is excluded, and only equal-time rows whose key sorts below it follow.
    EXPECT_EQ(texts(await(store().loadMessages("G1", batch[1], 10))), (QStringList{"same time 1", "older"}));

    QStringList walked;
    std::optional<ChatMessage> cursor;
    // Pages of two put a page border between equal times: "newer" and 3, then 2 and 1, then
    // "older", then an empty page that ends the loop. The limit of ten stops a cursor that does
    // not advance; the repeated texts would then fail the comparison.
    for (int page = 0; page < 10; ++page) {
        const auto got = await(store().loadMessages("G1", cursor, 2));
        if (got.isEmpty())
            break;
        walked << texts(got);
        cursor = got.last();
    }
    EXPECT_EQ(walked, (QStringList{"newer", "same time 3", "same time 2", "same time 1", "older"}));
}

TEST_F(StoreMessages, MalformedRowIsSkippedWithItsLogLine)
{
    await(store().saveMessage("G1", makeMessage("1", 1000, "good")));
    // Written past the store, because saving a ChatMessage cannot produce such payloads. The first
    // is not JSON, the second is JSON with a text as its timestamp. Both are newer than the good
    // row, so loading has to get past them to reach it.
    insertRawMessage(probe->db, kServerKey, kUid, "G1", "id:bad", 2000, "{not json");
    insertRawMessage(probe->db, kServerKey, kUid, "G1", "id:wrong", 3000, R"({"timestamp":"later"})");
    EXPECT_EQ(texts(await(store().loadMessages("G1"))), QStringList{"good"});
    int lines = 0;
    // Each matching entry adds 1, so the sum also shows that every bad row has its own line.
    for (const LogEntry &e : Logger::instance().recent())
        lines += e.level == LogLevel::Error && e.message == "LocalMessageStore loadMessages: skip malformed message";
    EXPECT_EQ(lines, 2);
}

TEST_F(StoreMessages, FindByMidOnlyMatchesRowsStoredUnderTheirId)
{
    // The first message is stored as "id:12", the second as "client:c9". The lookup goes by the id
    // key, so 13 is not found although the room holds that message.
    await(store().saveMessages(
        "G1", {makeMessage("12", 1000, "by id"), makeMessage("13", 1000, "by client", QString("c9"))}));
    const auto found = await(store().findMessageByMid("G1", 12));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text(), "by id");
    EXPECT_FALSE(await(store().findMessageByMid("G1", 13)));
    EXPECT_FALSE(await(store().findMessageByMid("G2", 12)));
}

TEST_F(StoreMessages, FailedBatchLeavesTheRoomUnchanged)
{
    await(store().saveMessage("G1", makeMessage("1", 1000, "before")));
    // Only the second message of the batch is refused. "first of batch" would be accepted on its
    // own, so its absence below shows that a batch is stored whole or not at all.
    probe->db.exec("CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN new.message_key = 'id:3' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The refusal does not reach the caller as an exception; the log entry is the only sign of it.
    await(store().saveMessages("G1", {makeMessage("2", 2000, "first of batch"), makeMessage("3", 3000, "refused")}));
    EXPECT_EQ(texts(await(store().loadMessages("G1"))), QStringList{"before"});
    EXPECT_TRUE(logged(LogLevel::Error, "LocalMessageStore saveMessages error"));
    await(store().appendMessages("G1", {makeMessage("3", 3000, "refused")}));
    EXPECT_TRUE(logged(LogLevel::Error, "LocalMessageStore appendMessages error"));
    EXPECT_TRUE(probe->intact());
}

TEST_F(StoreMessages, DeletesRemoveMessagesAndTheirSearchRows)
{
    await(store().saveMessages("G1", {makeMessage("1", 1000, "alpha keep"), makeMessage("2", 2000, "alpha gone")}));
    await(store().saveMessages("G2", {makeMessage("3", 3000, "alpha room two")}));
    // The text is left empty on purpose: the row is found by its key, not by its content.
    await(store().deleteMessage("G1", makeMessage("2", 2000, "")));
    EXPECT_EQ(probe->ftsKeys("alpha"), (QStringList{"id:1", "id:3"}));
    await(store().deleteRoomMessages("G2"));
    EXPECT_EQ(probe->ftsKeys("alpha"), QStringList{"id:1"});
    EXPECT_TRUE(probe->intact());
    await(store().deleteAllMessages());
    EXPECT_EQ(probe->count("SELECT COUNT(*) FROM messages"), 0);
    EXPECT_EQ(probe->count("SELECT COUNT(*) FROM message_search"), 0);
    EXPECT_TRUE(probe->intact());
}

TEST_F(StoreMessages, OtherAccountsRowsInTheFileStayInvisible)
{
    // Same server and room as below; only the uid, 7 instead of kUid, sets this row apart.
    insertRawMessage(probe->db, kServerKey, 7, "G1", "id:1", 1000, payloadOf(makeMessage("1", 1000, "theirs")));
    await(store().saveMessage("G1", makeMessage("2", 2000, "mine")));
    EXPECT_EQ(texts(await(store().loadMessages("G1"))), QStringList{"mine"});
    const auto counts = await(store().roomMessageCounts());
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].second.messages, 1);
    await(store().deleteAllMessages());
    // The row left over is that of uid 7: deleting all messages means all of the current account,
    // not of the file.
    EXPECT_EQ(probe->count("SELECT COUNT(*) FROM messages"), 1);
}

TEST_F(StoreMessages, RoomCountsAreLargestFirst)
{
    EXPECT_TRUE(await(store().roomMessageCounts()).empty());
    await(store().saveMessages("U1", {makeMessage("1", 1000, "short")}));
    await(store().saveMessages(
        "G2", {makeMessage("2", 1000, "a much longer text than the other"), makeMessage("3", 1000, "x")}));
    const auto counts = await(store().roomMessageCounts());
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].first, "G2");
    EXPECT_EQ(counts[0].second.messages, 2);
    // The size is that of the stored payloads, not of the message texts alone.
    EXPECT_EQ(counts[0].second.bytes, probe->count("SELECT SUM(LENGTH(payload)) FROM messages WHERE room_id = 'G2'"));
    EXPECT_EQ(counts[1].first, "U1");
}

TEST_F(StoreMessages, SyncMetadata)
{
    // A room without a stored value gives an empty optional, which differs from a stored 0.
    EXPECT_FALSE(await(store().readSyncSeq("G1")));
    await(store().writeSyncSeq("G1", 77));
    EXPECT_EQ(await(store().readSyncSeq("G1")), 77);
    // Written past the store: a value that is not a number reads as absent.
    probe->db.exec("INSERT OR REPLACE INTO metadata VALUES ('sync_seq:G2', 'seventy')");
    EXPECT_FALSE(await(store().readSyncSeq("G2")));
    await(store().markSyncEnabled("G12"));
    await(store().markSyncEnabled("U7"));
    // Marking a room twice is allowed and leaves one entry.
    await(store().markSyncEnabled("U7"));
    EXPECT_EQ(await(store().loadSyncEnabledRooms()), (QSet<QString>{"G12", "U7"}));
}

TEST_F(StoreMessages, EveryOperationNeedsAScope)
{
    // A missing scope is thrown to the caller, unlike a failed write, which is only logged.
    store().clearScope();
    const ChatMessage m = makeMessage("1", 1000, "x");
    EXPECT_THROW(await(store().saveMessages("G1", {m})), StoreStateError);
    // An empty list does not skip the scope check.
    EXPECT_THROW(await(store().appendMessages("G1", {})), StoreStateError);
    EXPECT_THROW(await(store().saveMessage("G1", m)), StoreStateError);
    EXPECT_THROW(await(store().loadMessages("G1")), StoreStateError);
    EXPECT_THROW(await(store().findMessageByMid("G1", 1)), StoreStateError);
    EXPECT_THROW(await(store().deleteAllMessages()), StoreStateError);
    EXPECT_THROW(await(store().readSyncSeq("G1")), StoreStateError);
    EXPECT_THROW(await(store().searchMessages("hello")), StoreStateError);
    EXPECT_THROW(await(store().exportSnapshot()), StoreStateError);
    EXPECT_THROW(await(store().databasePath()), StoreStateError);
    try {
        await(store().roomMessageCounts());
        ADD_FAILURE();
    } catch (const StoreStateError &e) {
        EXPECT_STREQ(e.what(), "LocalMessageStore scope is not configured");
    }
    // The connection stays cached for when the account comes back.
    store().setScope(kBaseUrl, kUid);
    await(store().saveMessage("G1", m));
    EXPECT_EQ(probe->count("SELECT COUNT(*) FROM messages"), 1);
}

// As when a test ends during sign-in: the chain below still waits on the store's threads when the
// services go, and must neither resume into the freed store nor be left hanging.
using StoreTeardown = StoreTest;

TEST_F(StoreTeardown, WorkStillPendingWhenServicesGoFinishesFirst)
{
    // The first round destroys the services, so the second has to set the scope again. In the
    // second round nothing has opened the file, so the save has to wait for the open as well.
    for (const bool alreadyOpen : {true, false}) {
        SCOPED_TRACE(alreadyOpen ? "file already open" : "file still opening");
        store().setScope(kBaseUrl, kUid);
        if (alreadyOpen)
            await(store().openDatabase(kServerKey, kUid));
        bool finished = false;
        QSet<QString> rooms;
        QList<MessageSearchHit> hits;
        const QString room = QStringLiteral("G1");
        const QList<ChatMessage> messages{makeMessage("10", 1000, "hello there")};
        // The coroutine reaches its captures through the lambda object, so the lambda is a named
        // variable that outlives the task. The captured locals have to outlive it too.
        const auto chain = [&]() -> QCoro::Task<void> {
            auto save = store().saveMessages(room, messages);
            co_await save;
            auto mark = store().markSyncEnabled(room);
            co_await mark;
            auto load = store().loadSyncEnabledRooms();
            rooms = co_await load;
            auto search = store().searchMessages(QStringLiteral("hello"));
            hits = co_await search;
            finished = true;
        };
        auto task = chain();
        // Makes sure that work is really pending; otherwise the teardown below would prove
        // nothing.
        ASSERT_FALSE(finished);
        // Nothing is awaited after this call, so all four steps of the chain have to finish inside
        // it.
        ServiceRegistry::destroyAllForTests();
        EXPECT_TRUE(finished);
        EXPECT_EQ(rooms, QSet<QString>{room});
        // The hit is the message saved by the first step, so the steps ran in order against a
        // working store.
        ASSERT_EQ(hits.size(), 1);
        EXPECT_EQ(hits[0].roomId, room);
    }
}

} // namespace
} // namespace pm::test
