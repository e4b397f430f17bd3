// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadingFixture.h"

namespace pm::test {
namespace {

// Checks which seq the sync service starts from for each room once the chat list has loaded, both
// when rooms sync in full and in the fixture's browsing mode. attach() brings in the list, the
// service then works on its own, and the fake clock is stepped until it settles. The first request
// body recorded for a room shows its starting point.
class RoomSyncPrimeTest : public LoadingTest {
protected:
    static MessageSyncService &sync() { return MessageSyncService::instance(); }
    /// The first /message/sync body the server got for the room.
    std::optional<Json> firstSyncOf(const QString &room)
    {
        // Calls are searched in recorded order. A body without room_id yields an empty string and
        // is passed over.
        for (const auto &call : history().calls()) {
            if (call.inner.value("room_id", std::string()) == room.toStdString())
                return call.inner;
        }
        return std::nullopt;
    }
    /// Runs the loop, stepping the fake clock over the pauses between pages, until pred holds.
    template <typename Pred>
    bool settleUntil(Pred pred)
    {
        return waitUntil(
            [&] {
                // The clock is stepped on every poll, since a pause on a fake clock does not end
                // by itself.
                advance(MessageSyncService::kPagePauseMs);
                return pred();
            },
            20'000);
    }
};

TEST_F(RoomSyncPrimeTest, EachRoomStartsFromTheBestPointItHas)
{
    // Must precede attach(), or the rooms would be handled in browsing mode.
    setSetting(QStringLiteral("syncMode"), QStringLiteral("full"));
    history().addMessages(QStringLiteral("U5"), 7, 5);
    history().addMessages(QStringLiteral("U6"), 6, 6);
    history().addMessages(QStringLiteral("G3"), 2, 9);
    // A stored number wins over the list's; the list's serves where nothing is stored.
    ASSERT_TRUE(awaitVoid(LocalMessageStore::instance().writeSyncSeq(QStringLiteral("U5"), 5)));
    Json u5 = fake::ChatRooms::directEntry(5, QStringLiteral("bob"));
    u5["last_seq"] = 2;
    Json u6 = fake::ChatRooms::directEntry(6, QStringLiteral("carol"));
    u6["last_seq"] = 4;
    chats().setChatList(uid, Json::array({u5, u6, fake::ChatRooms::groupEntry(3, QStringLiteral("crew"))}));
    attach();

    ASSERT_TRUE(settleUntil([] {
        return sync().lastSeqFor(QStringLiteral("U5")) == 7 && sync().lastSeqFor(QStringLiteral("U6")) == 6
            && sync().lastSeqFor(QStringLiteral("G3")).has_value() && sync().runningSyncs(QStringLiteral("G3")) == 0;
    }));
    EXPECT_EQ(firstSyncOf(QStringLiteral("U5"))->at("last_seq"), 5);
    EXPECT_EQ(firstSyncOf(QStringLiteral("U6"))->at("last_seq"), 4);
    // G3 has no number from either side and is still asked for.
    ASSERT_TRUE(firstSyncOf(QStringLiteral("G3")));
}

TEST_F(RoomSyncPrimeTest, RoomsThatDoNotSyncOnlyTakeTheListsNumber)
{
    Json u5 = fake::ChatRooms::directEntry(5, QStringLiteral("bob"));
    u5["last_seq"] = 9;
    chats().setChatList(uid, Json::array({u5, fake::ChatRooms::directEntry(6, QStringLiteral("carol"))}));
    attach();
    // The 9 is taken over though the server holds no messages for U5.
    ASSERT_TRUE(settleUntil([] { return sync().lastSeqFor(QStringLiteral("U5")) == 9; }));
    // Gives a stray request the chance to show up before the check that none was made.
    processEvents();
    // Without a number in the list the seq stays unset; it does not become 0.
    EXPECT_EQ(sync().lastSeqFor(QStringLiteral("U6")), std::nullopt);
    EXPECT_TRUE(history().calls().isEmpty());
}

} // namespace
} // namespace pm::test
