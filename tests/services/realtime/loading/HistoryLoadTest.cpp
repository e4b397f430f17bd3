// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadingFixture.h"
#include "core/Detached.h"

namespace pm::test {
namespace {

// Checks how a room's messages are paged from three places: the fake server's history, the message
// store on disk and the cache in memory. Each test fills the server first, because the stored
// copies and the expected mids are both derived from its messages by seq. A load is then run to
// its end, and the returned page, the cache and the store are compared separately, since they may
// rightly differ. Sign-in and its chat-list load are over before a test begins, and the log is
// cleared after them, so log counts cover the test's own calls.
class HistoryLoadTest : public LoadingTest {
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        attach();
        appLogger().clearRecent();
    }
    MessagePage latest(const QString &room) { return await(data().loadRoomMessages(room)); }
    MessagePage older(const QString &room) { return await(data().loadOlderMessages(room)); }
    std::optional<ChatMessage> find(const QString &room, qint64 mid)
    {
        return await(data().findMessageByMid(room, mid));
    }
    // Both ends are included. The server must already hold these messages, because they are read
    // from its history.
    void storeSeqs(const QString &room, qint64 first, qint64 last)
    {
        ChatMessageList messages;
        for (qint64 seq = first; seq <= last; ++seq)
            messages << serverMessage(room, seq);
        ASSERT_TRUE(awaitVoid(LocalMessageStore::instance().saveMessages(room, messages)));
    }
    // Gives the mids in rising seq order. Each seq must exist on the server, as midAt() does not
    // check for a missing message.
    QList<qint64> midsAt(const QString &room, qint64 first, qint64 last)
    {
        QList<qint64> out;
        for (qint64 seq = first; seq <= last; ++seq)
            out << midAt(room, seq);
        return out;
    }
    // Sorted here, so the order in which the store returns messages plays no part. A message
    // without a mid appears as -1, ahead of the others.
    QList<qint64> storedMids(const QString &room)
    {
        QList<qint64> out = mids(await(LocalMessageStore::instance().loadMessages(room)));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Builds a message that has no mid, as one known only on this device. The text repeats the id.
    static ChatMessage local(const QString &id, qint64 timestampMs)
    {
        ChatMessageData d;
        d.id = id;
        d.senderUid = 42;
        d.text = id;
        d.timestampMs = timestampMs;
        return ChatMessage(std::move(d));
    }
};

TEST_F(HistoryLoadTest, TheLatestPageMergesTheServersWithTheStoredOne)
{
    const QString room = QStringLiteral("U42");
    // With 80 messages and pages of 50, the server's latest page is 31..80.
    history().addMessages(room, 80, 42);
    storeSeqs(room, 1, 50); // 31..50 are on the server's page too
    int calls = 0;
    data().addRoomListener(room, [&] { ++calls; });

    const MessagePage page = latest(room);
    EXPECT_EQ(mids(page.messages), midsAt(room, 31, 80));
    // The page came back full, which is the sign that older messages may exist.
    EXPECT_TRUE(page.hasMore);
    // The page holds only the server's 50, but the cache gets the union: 50 + 50 - 20 shared = 80.
    EXPECT_EQ(mids(data().messagesFor(room)), midsAt(room, 1, 80)); // sorted, each once
    // Seq 5 came from the store alone, so stored messages are entered in the mid lookup too.
    EXPECT_EQ(data().roomOfMid(midAt(room, 5)), room);
    EXPECT_EQ(storedMids(room), midsAt(room, 1, 80)); // the server's page is kept
    // The merge is announced once, not once for each source.
    EXPECT_EQ(calls, 1);
    const Json &sent = chats().historyCalls().last();
    EXPECT_EQ(sent.at("target_uid"), 42);
    // A before_mid of 0 asks for the newest messages.
    EXPECT_EQ(sent.at("before_mid"), 0);
    EXPECT_EQ(sent.at("limit"), 50);
    EXPECT_FALSE(sent.contains("group_id"));
}

TEST_F(HistoryLoadTest, AGroupIsAskedByItsIdAndAShortPageHasNoMore)
{
    const QString room = QStringLiteral("G9");
    history().addMessages(room, 3, uid);
    const MessagePage page = latest(room);
    EXPECT_EQ(mids(page.messages), midsAt(room, 1, 3));
    // Three messages are fewer than the 50 asked for, so this is the last page.
    EXPECT_FALSE(page.hasMore);
    EXPECT_TRUE(page.messages.first().isMe()); // read for the signed-in user
    const Json &sent = chats().historyCalls().last();
    EXPECT_EQ(sent.at("target_uid"), 0);
    EXPECT_EQ(sent.at("group_id"), 9);
}

TEST_F(HistoryLoadTest, NothingOnEitherSideLeavesACacheAloneAndCachesANewRoomEmpty)
{
    const QString cached = QStringLiteral("U42");
    data().putRoomMessages(cached, {local(QStringLiteral("a"), 1'000)});
    // Putting messages in the cache also writes them to the store, so they are taken out again
    // there.
    ASSERT_TRUE(awaitVoid(LocalMessageStore::instance().deleteRoomMessages(cached))); // in the cache only
    for (const QString &room : {cached, QStringLiteral("U43")}) {
        SCOPED_TRACE(room.toStdString());
        const MessagePage page = latest(room);
        EXPECT_TRUE(page.messages.isEmpty());
        EXPECT_FALSE(page.hasMore);
        // For U43 this means an empty list is cached, which differs from a room that was never
        // loaded.
        EXPECT_TRUE(data().isRoomCached(room));
    }
    EXPECT_EQ(data().messagesFor(cached).size(), 1);
    EXPECT_TRUE(data().messagesFor(QStringLiteral("U43")).isEmpty());
}

TEST_F(HistoryLoadTest, AFailedOrPartlyUnreadablePageKeepsWhatReads)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 3, 42);
    storeSeqs(room, 1, 1);
    struct Case {
        const char *name;
        fake::SecretReply reply;
        QList<qint64> shown;
    };
    // In this order: the last one's page reaches the store.
    const Case cases[] = {
        {"error", fake::SecretReply::json({{"error", "no access"}}), {midAt(room, 1)}},
        {"down", fake::SecretReply::plain("down", 500), {midAt(room, 1)}},
        {"one bad item",
         fake::SecretReply::json(Json::array({17, *history().message(room, 2)})),
         {midAt(room, 1), midAt(room, 2)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chats().scriptHistory(c.reply);
        const MessagePage page = latest(room);
        EXPECT_EQ(mids(page.messages), c.shown);
        EXPECT_FALSE(page.hasMore);
    }
    EXPECT_EQ(storedMids(room), midsAt(room, 1, 2));
    EXPECT_EQ(
        countLogged(LogLevel::Warning, QStringLiteral("queryMessageHistory: skipped an item that is not a message")),
        1);
    EXPECT_EQ(countLogged(LogLevel::Warning, QStringLiteral("queryMessageHistory server error: no access")), 1);
}

TEST_F(HistoryLoadTest, APageForASessionThatEndedIsDropped)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 3, 42);
    // Signs out while the request is under way, so the page belongs to nobody when it arrives.
    chats().onHistoryRequest([] { data().detach(); });
    const MessagePage page = latest(room);
    EXPECT_TRUE(page.messages.isEmpty());
    EXPECT_FALSE(page.hasMore);
    EXPECT_FALSE(data().isRoomCached(room));
    // The late page must not reach the disk either.
    EXPECT_TRUE(storedMids(room).isEmpty());
}

TEST_F(HistoryLoadTest, AMessageThatArrivesWhileThePageLoadsStaysShown)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 3, 42);
    // The time lies far beyond the server's messages, so this one has to sort last.
    const ChatMessage live = local(QStringLiteral("live"), 4'000'000'000'000);
    // The message is then in the cache but not in the store. A load that rebuilt the room from the
    // server's page and the store alone would lose it.
    chats().onHistoryRequest([&] {
        data().putRoomMessages(room, {live}); // pushed meanwhile
        // Its store write is still on the way when the page reads the store.
        runDetached(LocalMessageStore::instance().deleteMessage(room, live), QStringLiteral("test"));
    });
    (void)latest(room);
    ASSERT_FALSE(data().messagesFor(room).isEmpty());
    EXPECT_EQ(data().messagesFor(room).last().id(), QStringLiteral("live"));
    EXPECT_EQ(mids(data().messagesFor(room)).mid(0, 3), midsAt(room, 1, 3));
    EXPECT_EQ(data().messagesFor(room).size(), 4);
}

TEST_F(HistoryLoadTest, AnOlderPageReadsBeforeTheOldestCachedMessage)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 120, 42);
    // Puts 71..120 in the cache, which makes seq 71 the point the older page reads from.
    ASSERT_EQ(latest(room).messages.size(), 50);
    storeSeqs(room, 1, 20); // older than the server's next page reaches

    // The server adds 21..70 and the store 1..20. The result is the whole room, not just the new
    // part.
    const MessagePage page = older(room);
    EXPECT_EQ(chats().historyCalls().last().at("before_mid"), midAt(room, 71));
    EXPECT_EQ(mids(page.messages), midsAt(room, 1, 120));
    // The server's page was full again, so there may be more, even though seq 1 is already shown.
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(mids(data().messagesFor(room)), midsAt(room, 1, 120));
    EXPECT_EQ(storedMids(room), midsAt(room, 1, 120));

    // Nothing lies before seq 1: the server's answer is empty, hasMore turns false and the room
    // stays as it was.
    const MessagePage last = older(room);
    EXPECT_EQ(chats().historyCalls().last().at("before_mid"), midAt(room, 1));
    EXPECT_EQ(mids(last.messages), midsAt(room, 1, 120));
    EXPECT_FALSE(last.hasMore);
}

TEST_F(HistoryLoadTest, AnOlderPageOfMessagesWithoutMidAsksOnlyTheStore)
{
    const QString room = QStringLiteral("U42");
    ASSERT_TRUE(awaitVoid(LocalMessageStore::instance().saveMessages(
        room, {local(QStringLiteral("old1"), 1'000), local(QStringLiteral("old2"), 2'000)})));
    // Without a mid in the cache there is no before_mid to send, so only the store can be asked.
    data().putRoomMessages(room, {local(QStringLiteral("new"), 5'000)});
    const qsizetype asked = chats().historyCalls().size();
    const MessagePage page = older(room);
    EXPECT_EQ(chats().historyCalls().size(), asked);
    QStringList ids;
    for (const ChatMessage &m : page.messages)
        ids << m.id();
    // The older ones come first and the cached message stays at the end.
    EXPECT_EQ(ids, (QStringList{"old1", "old2", "new"}));
    EXPECT_FALSE(page.hasMore);
    // An uncached room has nothing to page from.
    EXPECT_TRUE(older(QStringLiteral("U77")).messages.isEmpty());
}

TEST_F(HistoryLoadTest, FindingByMidAsksTheServerAtMostThreePages)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 200, 42);

    // In the second page: found, kept in the store, not in the cache.
    const qint64 wanted = midAt(room, 120);
    const qsizetype before = chats().historyCalls().size();
    const auto found = find(room, wanted);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->mid(), wanted);
    EXPECT_EQ(chats().historyCalls().size(), before + 2);
    EXPECT_EQ(chats().historyCalls().last().at("before_mid"), midAt(room, 151));
    EXPECT_FALSE(data().isRoomCached(room));
    // Only the message looked for is stored, not the 100 that were read on the way. Storing them
    // would leave gaps in the room unnoticed.
    EXPECT_EQ(storedMids(room), QList<qint64>{wanted});

    // Now the store answers.
    EXPECT_TRUE(find(room, wanted));
    EXPECT_EQ(chats().historyCalls().size(), before + 2);

    // Older than three pages reach: three requests, then none.
    EXPECT_FALSE(find(room, midAt(room, 10)));
    EXPECT_EQ(chats().historyCalls().size(), before + 5);

    // A short page is the last one.
    const QString small = QStringLiteral("U43");
    // One below the page size of 50, so the search stops after a single request.
    history().addMessages(small, 49, 43);
    EXPECT_FALSE(find(small, 1));
    EXPECT_EQ(chats().historyCalls().size(), before + 6);
}

} // namespace
} // namespace pm::test
