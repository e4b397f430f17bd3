// SPDX-License-Identifier: GPL-3.0-or-later
// The room search and the search over all chats: the debounce, the newest search winning, and
// where the hits come from (the store, the cache, else the server's latest page).
#include "ChatDetailFixture.h"
#include "SentMessage.h"
#include "core/Json.h"
#include "screens/chat/search/MessageSearchStates.h"

namespace pm::test {
namespace {

class SearchPagesTest : public ChatDetailTest {
protected:
    static ChatMessage stored(const QString &id, qint64 ts, const QString &text, const QString &sender = {})
    {
        return SentMessage{.mid = id.toLongLong(),
                           .timestampMs = ts,
                           .text = text,
                           .senderName = sender.isEmpty() ? std::nullopt : std::optional(sender)}
            .make();
    }
    static void save(const QString &room, const QList<ChatMessage> &messages)
    {
        ASSERT_TRUE(awaitVoid(LocalMessageStore::instance().saveMessages(room, messages), 20'000));
    }
    /// The search has run to its end.
    static bool settled(DebouncedSearch &search)
    {
        return waitUntil([&] { return !search.searching() && !search.debouncePending(); }, 20'000);
    }
    static QStringList shown(const ChatSearchState &search)
    {
        QStringList out;
        for (const ChatSearchRow &row : search.rows())
            out << row.message.text();
        return out;
    }
};

TEST_F(SearchPagesTest, ThreeQuickLettersRunOneSearch250msAfterTheLast)
{
    // Nothing stored or cached: each search would ask the server for the room's latest page.
    history().addMessage(QStringLiteral("U42"), 42, QStringLiteral("hello from the server"));
    ChatSearchState search;
    search.setRoomKey(QStringLiteral("U42"));
    const qsizetype before = historyCallsFor(QStringLiteral("U42")).size();
    for (const QString &text : {QStringLiteral("h"), QStringLiteral("he"), QStringLiteral("hel")}) {
        search.setQuery(text);
        EXPECT_TRUE(search.searching());
        advance(100);
    }
    advance(149);
    EXPECT_TRUE(search.debouncePending());
    EXPECT_EQ(historyCallsFor(QStringLiteral("U42")).size(), before);
    advance(1);
    ASSERT_TRUE(settled(search));
    EXPECT_EQ(historyCallsFor(QStringLiteral("U42")).size(), before + 1);
    EXPECT_EQ(shown(search), QStringList{QStringLiteral("hello from the server")});
    ASSERT_EQ(search.rows().size(), 1);
    EXPECT_EQ(search.rows().first().snippet.highlightStart, 0);
    EXPECT_EQ(search.rows().first().snippet.highlightLength, 3);

    // Emptied: the prompt at once, and a search still due never lands.
    search.setQuery(QStringLiteral("hello"));
    search.setQuery(QString());
    EXPECT_FALSE(search.searching());
    EXPECT_EQ(search.results()->count(), 0);
    advance(300);
    ASSERT_TRUE(settled(search));
    EXPECT_EQ(search.results()->count(), 0);
}

TEST_F(SearchPagesTest, StoredAndCachedHitsMergeNewestFirstAndAHitLeadsBackToItsMessage)
{
    save(QStringLiteral("G5"),
         {stored("11", 1'000, "first note", "bob"), stored("12", 2'000, "second NOTE"),
          stored("13", 3'000, "nothing here")});
    // A copy in the cache wins over the stored one.
    data().putRoomMessages(
        QStringLiteral("G5"),
        {stored("12", 2'000, "second NOTE, edited"), stored("14", 4'000, "note only in memory", "carol")});
    ChatSearchState search;
    search.setRoomKey(QStringLiteral("G5"));
    search.setQuery(QStringLiteral("note"));
    advance(250);
    ASSERT_TRUE(settled(search));
    EXPECT_EQ(shown(search), QStringList({"note only in memory", "second NOTE, edited", "first note"}));
    EXPECT_EQ(search.rows().at(0).sender, QStringLiteral("carol"));
    EXPECT_EQ(search.rows().at(1).sender, QStringLiteral("Other"));

    const QVariantMap picked = search.messageAt(2);
    const std::optional<ChatMessage> back = ChatMessage::fromJson(json::fromVariant(picked), uid());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mid(), 11);
    EXPECT_TRUE(search.messageAt(3).isEmpty());

    // The pull to refresh searches again at once.
    save(QStringLiteral("G5"), {stored("15", 5'000, "a later note")});
    search.searchNow();
    ASSERT_TRUE(waitUntil([&] { return search.rows().size() == 4; }, 20'000));
    EXPECT_EQ(search.rows().first().message.text(), QStringLiteral("a later note"));
}

TEST_F(SearchPagesTest, OnTheGlobalPageOnlyTheNewestTextsHitsShow)
{
    save(QStringLiteral("U42"), {stored("21", 1'000, "hello there")});
    save(QStringLiteral("G77"), {stored("22", 2'000, "明天 again")});
    chats().setChatList(uid(), Json::array({fake::ChatRooms::directEntry(42, QStringLiteral("bob"))}));
    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));

    GlobalSearchState search;
    search.setQuery(QStringLiteral("hello"));
    EXPECT_FALSE(search.searching()); // the progress shows once the query runs
    advance(250);
    EXPECT_TRUE(search.searching());
    // The first query is on the search thread while the text changes.
    search.setQuery(QStringLiteral("明天"));
    advance(250);
    ASSERT_TRUE(settled(search));
    ASSERT_EQ(search.rows().size(), 1);
    EXPECT_EQ(search.rows().first().hit.message.text(), QStringLiteral("明天 again"));
    EXPECT_EQ(search.rows().first().title, QStringLiteral("G77")); // not in the chat list

    search.setQuery(QStringLiteral("hello"));
    advance(250);
    ASSERT_TRUE(waitUntil([&] { return search.rows().size() == 1 && !search.searching(); }, 20'000));
    EXPECT_EQ(search.rows().first().title, QStringLiteral("bob"));
    EXPECT_EQ(search.hitAt(0).value(QStringLiteral("roomKey")).toString(), QStringLiteral("U42"));
}

} // namespace
} // namespace pm::test
