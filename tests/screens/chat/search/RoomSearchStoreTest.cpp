// SPDX-License-Identifier: GPL-3.0-or-later
// The store's search within one room: the room's own hits only, newest first, on the search thread.
#include "StoreTestSupport.h"

namespace pm::test {
namespace {

// Fills a fresh store with two rooms before each test and runs room searches against it, comparing
// the texts of the hits in order. The second room holds the same words as the first, so a search
// that forgot its room would show up as an extra hit. Tests wait for each save to finish before
// they search, and those that change the store's state do so before the search they check.
class RoomSearchStore : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The times rise with the ids, so the expected lists below run from the highest id to the
        // lowest.
        await(store().saveMessages("G1",
                                   {
                                       makeMessage("1", 1000, "Hello world"),
                                       makeMessage("2", 2000, "我们明天见面吧"),
                                       makeMessage("3", 3000, "HELLO again"),
                                       makeMessage("4", 4000, "say \"hi\" to Bob"),
                                   }));
        await(store().saveMessages("U9", {makeMessage("5", 5000, "hello from elsewhere 明天")}));
    }
    QStringList search(const QString &room, const QString &query)
    {
        return texts(await(store().searchRoomMessages(room, query)).hits);
    }
};

TEST_F(RoomSearchStore, QueriesOfEveryLengthFindOnlyTheRoomsMessagesNewestFirst)
{
    struct Case {
        QString query;
        QStringList expected;
    };
    // One letter, two Chinese characters and whole words must all match inside a text, without
    // regard to case. Spaces around the query are dropped, so one of spaces alone finds nothing,
    // while quotes are searched for as plain characters. "elsewhere" is stored only in U9 and must
    // stay out of G1.
    const Case cases[] = {
        {QStringLiteral("h"), {"say \"hi\" to Bob", "HELLO again", "Hello world"}},
        {QStringLiteral("明天"), {"我们明天见面吧"}},
        {QStringLiteral("hello"), {"HELLO again", "Hello world"}},
        {QStringLiteral("  hello  "), {"HELLO again", "Hello world"}},
        {QStringLiteral("\"hi\""), {"say \"hi\" to Bob"}},
        {QStringLiteral("elsewhere"), {}},
        {QStringLiteral("   "), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(search("G1", c.query), c.expected) << c.query.toStdString();
}

TEST_F(RoomSearchStore, WithoutTheIndexTheScanFindsTheSame)
{
    // Set before the restart, so that the store opens again without its full text index. The
    // messages saved in SetUp must still be found afterwards.
    store::simulateMissingFullTextForTests(true);
    restartStore();
    EXPECT_EQ(search("G1", QStringLiteral("hello")), QStringList({"HELLO again", "Hello world"}));
    EXPECT_EQ(search("G1", QStringLiteral("明天见")), QStringList({"我们明天见面吧"}));
}

TEST_F(RoomSearchStore, TellsWhetherTheRoomHoldsAnythingAndKeepsTheNewest200)
{
    EXPECT_TRUE(await(store().searchRoomMessages("G1", QStringLiteral("zzz"))).roomHasMessages);
    EXPECT_FALSE(await(store().searchRoomMessages("G404", QStringLiteral("zzz"))).roomHasMessages);

    QList<ChatMessage> many;
    // Times run from 10000 to 10249, one per message, so the order is never a tie.
    for (int i = 0; i < 250; ++i)
        many << makeMessage(QString::number(100 + i), 10'000 + i, QStringLiteral("bulk text %1").arg(i));
    await(store().saveMessages("G2", many));
    // A single letter and a longer word are both tried, so the cap of 200 holds for short queries
    // too. Of the texts 0 to 249 the newest 200 are 249 down to 50.
    for (const QString &query : {QStringLiteral("k"), QStringLiteral("bulk")}) {
        const QList<ChatMessage> hits = await(store().searchRoomMessages("G2", query)).hits;
        ASSERT_EQ(hits.size(), 200) << query.toStdString();
        EXPECT_EQ(hits.first().text(), "bulk text 249");
        EXPECT_EQ(hits.last().text(), "bulk text 50");
    }
}

TEST_F(RoomSearchStore, WithoutAnAccountThereAreNoHits)
{
    // With no scope the search still completes: it gives an empty result and logs the error.
    store().clearScope();
    const RoomSearchResult result = await(store().searchRoomMessages("G1", QStringLiteral("hello")));
    EXPECT_TRUE(result.hits.isEmpty());
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("LocalMessageStore searchRoomMessages error")));
}

} // namespace
} // namespace pm::test
