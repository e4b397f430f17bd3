// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreTestSupport.h"

#include "services/store/MessageSearchQuery.h"

#include <QFile>

#include <map>

namespace pm::test {
namespace {

TEST(FtsPhrase, QuotesAreDoubledAndWrapped)
{
    EXPECT_EQ(store::quoteFtsPhrase("say\""), "\"say\"\"\"");
    EXPECT_EQ(store::quoteFtsPhrase("a OR b*"), "\"a OR b*\"");
}

class StoreSearch : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        await(store().saveMessages("G1",
                                   {
                                       makeMessage("1", 1000, "Hello world"),
                                       makeMessage("2", 2000, "he said \"hi\""),
                                       makeMessage("3", 3000, "我们明天见面吧"),
                                       makeMessage("4", 4000, "say\" what"),
                                       makeMessage("5", 5000, "a OR b* NEAR(x)"),
                                   }));
        await(store().saveMessages("U9", {makeMessage("6", 6000, "明天 hello again")}));
    }
};

TEST_F(StoreSearch, QueriesOfEveryLengthFindTheirMessagesNewestFirst)
{
    struct Case {
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        {"  he  ", {"明天 hello again", "he said \"hi\"", "Hello world"}}, // short: the scan, case-folded
        {"HELLO", {"明天 hello again", "Hello world"}},                    // the index, case-folded
        {"明天", {"明天 hello again", "我们明天见面吧"}},                  // two Chinese characters
        {"明天见", {"我们明天见面吧"}},                                    // three: the index
        {"say\"", {"say\" what"}},                                         // a quote taken literally
        {"OR b*", {"a OR b* NEAR(x)"}},                                    // operators taken literally
        {"NEAR(", {"a OR b* NEAR(x)"}},
        {"nothing like it", {}},
        {"   ", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(hitTexts(await(store().searchMessages(c.query))), c.expected);
    }
    const auto hits = await(store().searchMessages("again"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().roomId, "U9");
}

// The index is read for three characters or more, the stored payloads below that.
TEST_F(StoreSearch, LengthChoosesIndexOrScan)
{
    DbProbe probe(dbPath());
    probe.db.exec("UPDATE message_search SET text = 'index only text' WHERE message_key = 'id:1'");
    EXPECT_EQ(hitTexts(await(store().searchMessages("index only"))), QStringList{"Hello world"});
    EXPECT_TRUE(await(store().searchMessages("world")).isEmpty());
    EXPECT_EQ(hitTexts(await(store().searchMessages("wo"))), QStringList{"Hello world"});
    EXPECT_TRUE(probe.intact());
}

TEST_F(StoreSearch, MissingIndexFallsBackToTheScan)
{
    DbProbe(dbPath()).db.exec("DROP TABLE message_search_fts");
    EXPECT_EQ(hitTexts(await(store().searchMessages("world"))), QStringList{"Hello world"});
}

TEST_F(StoreSearch, WorkerFailureFallsBackToTheMainConnection)
{
    // The main connection keeps the file open; the worker cannot open it any more.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(dbPath() + suffix);
    EXPECT_EQ(hitTexts(await(store().searchMessages("world"))), QStringList{"Hello world"});
    EXPECT_TRUE(logged(LogLevel::Warning, "LocalMessageStore: isolate search failed, falling back: "));
}

TEST_F(StoreSearch, DeletedAndForeignMessagesDoNotMatch)
{
    DbProbe probe(dbPath());
    insertRawMessage(probe.db, kServerKey, 7, "G1", "id:70", 9000,
                     payloadOf(makeMessage("70", 9000, "hello from another account")));
    probe.db.exec("INSERT INTO message_search VALUES ('https://chat.example.com/api', 7, 'G1', 'id:70', "
                  "'hello from another account')");
    await(store().deleteMessage("G1", makeMessage("1", 1000, "")));
    EXPECT_EQ(hitTexts(await(store().searchMessages("hello"))), QStringList{"明天 hello again"});
    EXPECT_EQ(hitTexts(await(store().searchMessages("he"))), (QStringList{"明天 hello again", "he said \"hi\""}));
}

TEST_F(StoreSearch, ManyMatchesGiveTheNewest200)
{
    QList<ChatMessage> many;
    for (int i = 0; i < 250; ++i)
        many << makeMessage(QString::number(1000 + i), 10'000 + i, QString("bulk item %1").arg(i));
    await(store().saveMessages("G3", many));
    for (const QString &query : {QString("bulk"), QString("bu")}) {
        const auto hits = await(store().searchMessages(query));
        ASSERT_EQ(hits.size(), 200);
        EXPECT_EQ(hits.first().message.text(), "bulk item 249");
        EXPECT_EQ(hits.last().message.text(), "bulk item 50");
    }
}

// Sync brings older history after newer messages, and a sent message takes the server's time
// when it is acknowledged: neither may bend the newest-first order or the choice of the newest.
TEST_F(StoreSearch, NewestFirstWhateverOrderMessagesWereStoredIn)
{
    std::map<qint64, QString> byTime; // every "bulk" message the store should hold, by time
    const auto make = [&](int n, qint64 ts, std::optional<QString> client = std::nullopt) {
        const QString text = QString("bulk item %1").arg(n);
        byTime[ts] = text;
        return makeMessage(QString::number(1000 + n), ts, text, std::move(client));
    };
    constexpr qint64 kStart = 1'700'000'000'000LL, kStep = 40'000; // a few seconds to minutes apart
    // Batches of 25 stored newest batch first, each batch itself newest first, in two rooms.
    for (int batch = 9; batch >= 0; --batch) {
        QList<ChatMessage> list;
        for (int i = 24; i >= 0; --i)
            list << make(batch * 25 + i, kStart + (batch * 25 + i) * kStep);
        await(store().saveMessages(batch % 2 ? "G3" : "U4", list));
    }
    // Older history after that, one by one, some of it in the middle of what is there and a
    // few seconds away from its neighbours.
    for (int n : {250, 251, 252, 253})
        await(store().saveMessage("G3", make(n, kStart + 5'000 + (n - 250) * 2'000'001)));
    // A pending message with a local time that is acknowledged later with the server's newest one.
    await(store().saveMessage("G3", make(300, kStart - 50'000, QString("c1"))));
    byTime.erase(kStart - 50'000);
    await(store().saveMessage("G3", make(300, kStart + 250 * kStep, QString("c1"))));
    // And one that moves back in time.
    await(store().saveMessage("G3", make(301, kStart + 300 * kStep, QString("c2"))));
    byTime.erase(kStart + 300 * kStep);
    await(store().saveMessage("G3", make(301, kStart + 1, QString("c2"))));

    QStringList expected;
    for (auto it = byTime.rbegin(); it != byTime.rend() && expected.size() < 200; ++it)
        expected << it->second;
    ASSERT_EQ(expected.first(), "bulk item 300");
    for (const QString &query : {QString("bulk"), QString("bu")}) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(hitTexts(await(store().searchMessages(query))), expected);
    }
    EXPECT_TRUE(DbProbe(dbPath()).intact());
}

// Rows that sit later in the index than their time (an older client adds its rows after all
// others; a span whose slots are all taken sends its next row there too) are still found in
// their place, and never push a newer message out of the newest 200.
TEST_F(StoreSearch, RowsFiledLaterThanTheirTimeKeepTheirPlace)
{
    constexpr qint64 kStart = 1'700'000'000'000LL, kStep = 70'000; // one message per span
    QList<ChatMessage> list;
    for (int i = 0; i < 201; ++i)
        list << makeMessage(QString::number(2000 + i), kStart + i * kStep, QString("spread %1").arg(i));
    await(store().saveMessages("G5", list));
    {
        DbProbe probe(dbPath());
        probe.db.exec("UPDATE message_search SET rowid = (SELECT MAX(rowid) + 1 FROM message_search) "
                      "WHERE message_key = 'id:2000'");
        // Every slot of the span of time 7000 taken.
        probe.db.exec("INSERT INTO message_search(rowid, server_key, uid, room_id, message_key, text) VALUES ("
                      + std::to_string(store::searchBucketStart(7000) + (qint64(1) << store::kSearchSlotBits) - 1)
                      + ", 'https://chat.example.com/api', 42, 'G9', 'id:x', 'filler')");
    }
    await(store().saveMessage("G1", makeMessage("70", 7000, "spread early")));
    QStringList newest;
    for (int i = 200; i >= 1; --i)
        newest << QString("spread %1").arg(i);
    EXPECT_EQ(hitTexts(await(store().searchMessages("spread"))), newest);
    EXPECT_EQ(hitTexts(await(store().searchMessages("spread early"))), QStringList{"spread early"});
    EXPECT_EQ(hitTexts(await(store().searchMessages("spread 0"))), QStringList{"spread 0"});
}

} // namespace
} // namespace pm::test
