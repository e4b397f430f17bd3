// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatDataFixture.h"

using namespace pm;
using test::awaitVoid;
using test::ChatDataTest;

namespace {

// Checks what the chat store keeps in memory and in the database: the room cache with its limit
// and use order, the indexes beside it, the profile cap, the order of the chat list, and removal
// and clearing. The tests write through the store's public calls, then compare the cached state
// with the stored messages, since leaving the cache must not delete from the database while
// removing must. The helper builds the log line written for an evicted room, which shows both the
// room and the limit in force.
QString evictedLine(const QString &room, qint64 limit)
{
    return QStringLiteral("ChatDataService: evicted message cache for room %1 (limit=%2)").arg(room).arg(limit);
}

class ChatDataStoreTest : public ChatDataTest {};

} // namespace

TEST_F(ChatDataStoreTest, EvictionDropsTheLeastRecentRoomWithItsIndexEntries)
{
    setSetting(QStringLiteral("maxCachedRooms"), qint64(2));
    // Caching messages and indexing them are separate calls; without the second, the lookups by
    // mid and by file hash would find nothing.
    auto write = [](const QString &key, const ChatMessageList &messages) {
        data().putRoomMessages(key, messages);
        data().indexRoomMessages(key, messages);
    };
    // The "shared" hash is carried by UA and UB, so evicting one of them must take that room out
    // of the entry and leave the other.
    write(QStringLiteral("UA"), {withFile(message("1", 100), "hashA"), withFile(message("2", 200), "shared")});
    data().rememberClientMidRoom(QStringLiteral("c1"), QStringLiteral("UA"));
    write(QStringLiteral("UB"), {withFile(message("3", 300), "shared")});
    data().rememberClientMidRoom(QStringLiteral("c2"), QStringLiteral("UB"));

    // Reading a room counts as using it; an uncached room stays uncached and unused.
    EXPECT_EQ(texts(data().messagesFor(QStringLiteral("UA"))), (QStringList{"text 1", "text 2"}));
    EXPECT_TRUE(data().messagesFor(QStringLiteral("UZ")).isEmpty());
    EXPECT_FALSE(data().isRoomCached(QStringLiteral("UZ")));
    // The least recently used room comes first. UA was written first, but reading it moved it
    // behind UB, which is now next to go.
    EXPECT_EQ(data().roomLru(), (QStringList{"UB", "UA"}));

    // With a limit of 2, the third room pushes out UB; judged by write order alone it would have
    // been UA.
    write(QStringLiteral("UC"), {message("4", 400)});
    EXPECT_FALSE(data().isRoomCached(QStringLiteral("UB")));
    EXPECT_EQ(data().roomLru(), (QStringList{"UA", "UC"}));
    EXPECT_EQ(data().roomOfMid(3), std::nullopt);
    EXPECT_EQ(data().roomOfMid(1), QStringLiteral("UA"));
    EXPECT_EQ(data().roomsOfFileHash(QStringLiteral("shared")), QSet<QString>{QStringLiteral("UA")});
    EXPECT_EQ(data().roomOfClientMid(QStringLiteral("c2")), std::nullopt);
    EXPECT_EQ(data().roomOfClientMid(QStringLiteral("c1")), QStringLiteral("UA"));
    EXPECT_EQ(test::countLogged(LogLevel::Info, evictedLine(QStringLiteral("UB"), 2)), 1);

    // A hash only the evicted room carried goes with it.
    write(QStringLiteral("UD"), {message("5", 500)});
    EXPECT_TRUE(data().roomsOfFileHash(QStringLiteral("hashA")).isEmpty());
    EXPECT_TRUE(data().roomsOfFileHash(QStringLiteral("shared")).isEmpty());
    // Eviction is of the cache only: the messages are still stored.
    EXPECT_EQ(stored(QStringLiteral("UB")).size(), 1);
    EXPECT_EQ(stored(QStringLiteral("UA")).size(), 2);
}

TEST_F(ChatDataStoreTest, TheRoomLimitIsAtLeastOneAndFallsBackToItsDefault)
{
    struct Case {
        QVariant stored;
        int cachedAfterTwoRooms;
        int loggedLimit;
    };
    // Zero and -3 are both raised to a limit of 1, so U2 pushes out U1. Text that is no number and
    // a missing setting use the default, which has room for both. A logged limit of 0 means that
    // no log line is looked for.
    const Case cases[] = {{qint64(0), 1, 1}, {qint64(-3), 1, 1}, {QStringLiteral("ten"), 2, 0}, {QVariant(), 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        data().attach(context(test::kMe));
        // An invalid variant stands for the setting being absent, so it is removed; this also
        // clears what the case before it left behind.
        if (c.stored.isValid())
            setSetting(QStringLiteral("maxCachedRooms"), c.stored);
        else
            ASSERT_TRUE(awaitVoid(SettingsStore::instance().remove(QStringLiteral("maxCachedRooms"))));
        appLogger().clearRecent();
        data().putRoomMessages(QStringLiteral("U1"), {message("1", 1)});
        data().putRoomMessages(QStringLiteral("U2"), {message("2", 2)});
        EXPECT_EQ(data().cachedRoomCount(), c.cachedAfterTwoRooms);
        // The room just written is the one that stays.
        EXPECT_TRUE(data().isRoomCached(QStringLiteral("U2")));
        if (c.loggedLimit) {
            EXPECT_EQ(test::countLogged(LogLevel::Info, evictedLine(QStringLiteral("U1"), c.loggedLimit)), 1);
        }
    }
}

TEST_F(ChatDataStoreTest, StaleKeysLeftByClearingAllMessagesAreEvictedFirst)
{
    setSetting(QStringLiteral("maxCachedRooms"), qint64(2));
    data().putRoomMessages(QStringLiteral("UA"), {message("1", 1)});
    data().putRoomMessages(QStringLiteral("UB"), {message("2", 2)});
    // Gives the chat list a row, to show that clearing messages doesn't touch it.
    data().replaceRoomList({room(QStringLiteral("UA"))}, {});
    ASSERT_TRUE(awaitVoid(data().clearAllMessages()));
    EXPECT_EQ(data().cachedRoomCount(), 0);
    EXPECT_TRUE(stored(QStringLiteral("UA")).isEmpty());
    // The chat list and the use order stay.
    EXPECT_EQ(roomKeys(), QStringList{"UA"});
    // The cache is empty, yet both keys still hold places in the use order, and later writes count
    // them towards the limit.
    EXPECT_EQ(data().roomLru(), (QStringList{"UA", "UB"}));

    appLogger().clearRecent();
    // With a limit of 2, UC pushes out the stale UA, UD the stale UB, and UE then UC, the first
    // room that really had messages. UD and UE remain, with one log line for each key dropped.
    data().putRoomMessages(QStringLiteral("UC"), {message("3", 3)});
    data().putRoomMessages(QStringLiteral("UD"), {message("4", 4)});
    data().putRoomMessages(QStringLiteral("UE"), {message("5", 5)});
    EXPECT_EQ(data().roomLru(), (QStringList{"UD", "UE"}));
    for (const char *gone : {"UA", "UB", "UC"})
        EXPECT_EQ(test::countLogged(LogLevel::Info, evictedLine(QString::fromLatin1(gone), 2)), 1) << gone;
}

TEST_F(ChatDataStoreTest, ProfilesAreCappedByInsertionOrder)
{
    auto profile = [](int i) { return ChatDataService::placeholderProfile(QStringLiteral("G%1").arg(i), {}, {}, {}); };
    // Fills the cache exactly to its cap of 3000, so the next new key must drop one.
    for (int i = 1; i <= 3000; ++i)
        data().cacheProfile(profile(i));
    // Storing a key again keeps its place: G1 is still the oldest.
    data().cacheProfile(ChatDataService::placeholderProfile(QStringLiteral("G1"), QStringLiteral("renamed"), {}, {}));
    // Key 3001 is new and drops G1, although G1 was stored again just before. Age counts from the
    // first insertion, unlike the room cache, where use renews a place.
    data().cacheProfile(profile(3001));
    EXPECT_EQ(data().profileCount(), 3000);
    EXPECT_FALSE(data().profileFor(QStringLiteral("G1")));
    EXPECT_EQ(data().profileKeys().first(), QStringLiteral("G2"));
    EXPECT_EQ(data().profileKeys().last(), QStringLiteral("G3001"));

    // A user's profile is stored under its uid and its room key.
    UserProfile user;
    user.uid = QStringLiteral("42");
    user.username = QStringLiteral("alice");
    data().cacheProfile(user);
    // The two keys of one user take two places, so G2 and G3 are both dropped and the count stays
    // at 3000.
    EXPECT_EQ(data().profileCount(), 3000);
    EXPECT_EQ(data().profileFor(QStringLiteral("U42"))->username, u"alice");
    EXPECT_EQ(data().profileFor(QStringLiteral("42"))->username, u"alice");
    EXPECT_FALSE(data().profileFor(QStringLiteral("G3")));
}

TEST_F(ChatDataStoreTest, RoomsArePinnedFirstThenNewestThenLargestMidThenByKey)
{
    // Gpin leads despite its time of 1. Three rooms tie at time 100: Umid wins with mid 9, and Ua
    // and Ub, equal at 5, fall back to key order. Unone has no time and comes last.
    data().replaceRoomList({room("Ub", 100, 5), room("Ua", 100, 5), room("Uold", 50), room("Unone"),
                            room("Umid", 100, 9), room("Gpin", 1, std::nullopt, true), room("Unew", 200)},
                           {});
    EXPECT_EQ(roomKeys(), (QStringList{"Gpin", "Unew", "Umid", "Ua", "Ub", "Uold", "Unone"}));
}

TEST_F(ChatDataStoreTest, RemovingAMessageFollowsALocalPreviewAndTheStore)
{
    const QString key = QStringLiteral("U42");
    // This row has a text but no mid, which marks its preview as local; U43 below has mid 99 and
    // so counts as coming from the server.
    ChatRoomSummary local = room(key, 300);
    local.lastText = QStringLiteral("text 3");
    data().replaceRoomList({local, room("U43", 10, 99)}, {});
    const ChatMessageList list{message("1", 100), message("2", 200), message("3", 300)};
    data().putRoomMessages(key, list);
    data().putRoomMessages(QStringLiteral("U43"), {message("9", 10)});
    int roomCalls = 0, changes = 0;
    data().addRoomListener(key, [&] { ++roomCalls; });
    data().addListener([&] { ++changes; });
    processEvents();
    changes = 0;

    // The message isn't in the room, so neither the room's listeners nor the general ones hear of
    // it.
    data().removeMessage(key, message("77", 1));
    processEvents();
    EXPECT_EQ(roomCalls, 0);
    EXPECT_EQ(changes, 0);

    data().removeMessage(key, list[2]);
    EXPECT_EQ(texts(data().messagesFor(key)), (QStringList{"text 1", "text 2"}));
    // The newest message was the one previewed, so the preview falls back to the newest one left.
    EXPECT_EQ(listed(key)->lastText, QStringLiteral("text 2"));
    EXPECT_EQ(roomCalls, 1);
    // Taking out the older message first leaves "text 2" as the newest; removing that as well
    // empties the room, and the preview becomes an empty string.
    data().removeMessage(key, list[0]);
    data().removeMessage(key, list[1]);
    EXPECT_EQ(listed(key)->lastText, QString());
    EXPECT_TRUE(stored(key).isEmpty());
    processEvents();
    // Room listeners heard of the first removal at once, whereas the general notices of all three
    // removals merge into one.
    EXPECT_EQ(changes, 1);

    // A preview that came from the server (it has a mid) stays.
    data().removeMessage(QStringLiteral("U43"), message("9", 10));
    // The room helper never set a text, so an unset value here means the removal left the row
    // alone, where a local preview would have become an empty string.
    EXPECT_EQ(listed(QStringLiteral("U43"))->lastText, std::nullopt);
}

TEST_F(ChatDataStoreTest, RemovingARoomTakesItsRowCacheProfileMetaAndStoredMessages)
{
    const QString key = QStringLiteral("G5");
    // U1 is a bystander: its row must survive the removal of the other room.
    data().replaceRoomList({room(key, 1), room("U1", 2)}, {{key, QStringLiteral("group"), {}}});
    data().replaceRoomMetas({{key, aliased(QStringLiteral("ours"))}});
    data().cacheProfile(ChatDataService::placeholderProfile(key, QStringLiteral("group"), QStringLiteral("group"), {}));
    const ChatMessageList list{message("1", 1)};
    data().putRoomMessages(key, list);
    data().indexRoomMessages(key, list);
    int roomCalls = 0;
    data().addRoomListener(key, [&] { ++roomCalls; });
    const qint64 generation = data().roomListGeneration();

    ASSERT_TRUE(awaitVoid(data().removeRoom(key)));
    EXPECT_EQ(roomKeys(), QStringList{"U1"});
    EXPECT_TRUE(data().contacts().isEmpty());
    EXPECT_FALSE(data().isRoomCached(key));
    EXPECT_FALSE(data().roomLru().contains(key));
    EXPECT_FALSE(data().profileFor(key));
    // Getting the fallback back proves that the alias "ours" went with the room.
    EXPECT_EQ(data().roomDisplayName(key, QStringLiteral("fallback")), u"fallback");
    EXPECT_TRUE(stored(key).isEmpty());
    // The list generation moves by one, which lets a holder of the earlier number see that the
    // list has changed; the room's own listeners are not called.
    EXPECT_EQ(data().roomListGeneration(), generation + 1);
    EXPECT_EQ(roomCalls, 0);
    EXPECT_EQ(data().roomOfMid(1), key); // the indexes keep their entries
}

TEST_F(ChatDataStoreTest, ClearUnreadAndDisplayNames)
{
    ChatRoomSummary unread = room(QStringLiteral("U1"), 1);
    unread.unreadCount = 4;
    data().replaceRoomList({unread, room("U2", 2)}, {});
    // Aliases are trimmed before use: "  Bob  " shows as "Bob", and one made only of spaces counts
    // as none, so the given fallback is shown.
    data().replaceRoomMetas({{QStringLiteral("U1"), aliased(QStringLiteral("  Bob  "))},
                             {QStringLiteral("U2"), aliased(QStringLiteral("   "))}});
    int changes = 0;
    data().addListener([&] { ++changes; });
    processEvents();
    changes = 0;

    // U2 has nothing unread and U9 isn't listed; neither call may cause a notice.
    data().clearUnread(QStringLiteral("U2"));
    data().clearUnread(QStringLiteral("U9"));
    processEvents();
    EXPECT_EQ(changes, 0);
    data().clearUnread(QStringLiteral("U1"));
    processEvents();
    EXPECT_EQ(listed(QStringLiteral("U1"))->unreadCount, 0);
    EXPECT_EQ(changes, 1);

    EXPECT_EQ(data().roomDisplayName(QStringLiteral("U1"), QStringLiteral("bob")), u"Bob");
    EXPECT_EQ(data().roomDisplayName(QStringLiteral("U2"), QStringLiteral("carol")), u"carol");
    EXPECT_EQ(data().roomMeta(QStringLiteral("U3")), RoomMeta{});
}

TEST_F(ChatDataStoreTest, SyncedBatchIsSavedThroughTheStore)
{
    const ChatMessageList batch{message("1", 1), message("2", 2)};
    // An empty batch must be accepted and add nothing, so the counts below come from the second
    // batch alone.
    data().applySyncedMessages(QStringLiteral("G3"), {});
    data().applySyncedMessages(QStringLiteral("G3"), batch);
    EXPECT_EQ(stored(QStringLiteral("G3")).size(), 2);
    // G3 was neither listed nor cached beforehand, and the batch can still be read through the
    // store as well as from the database.
    EXPECT_EQ(data().messagesFor(QStringLiteral("G3")).size(), 2);
}
