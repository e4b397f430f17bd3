// SPDX-License-Identifier: GPL-3.0-or-later
// Read state, media, preferences, group events and packets that do not read.
#include "PacketFixture.h"

namespace pm::test {
namespace {

using EventsTest = PacketTest;

// Read marks carry the uid of the reader, and only the signed-in account's own mark may lower the
// unread count.
TEST_F(EventsTest, OwnReadMarkOnlyFromTheSameAccount)
{
    const QString room = QStringLiteral("U42");
    for (int seq = 1; seq <= 3; ++seq)
        data().addIncomingMessage(room, withSeq(message(QString::number(seq), seq * 1000LL), seq));
    ASSERT_EQ(unread(room), 3);
    // The reader here is the peer, so all 3 messages stay unread although last_seq covers them.
    packet(QStringLiteral("message.read"), Json{{"uid", 42}, {"room_id", "U42"}, {"last_seq", 3}});
    EXPECT_EQ(unread(room), 3);
    // Read up to 2 out of sequences 1 to 3, so just sequence 3 is left.
    packet(QStringLiteral("message.read"), Json{{"uid", kMe}, {"room_id", "U42"}, {"last_seq", 2}});
    EXPECT_EQ(unread(room), 1);
}

// A direct room keeps one read sequence for the peer, while a group room keeps a read count per
// message.
TEST_F(EventsTest, PeerReadSequenceOnlyGrowsAndReceiptsApplyByRoomKind)
{
    const int revision = data().readStateRevision();
    packet(QStringLiteral("message.read_receipt"), Json{{"room_id", "U42"}, {"last_seq", 5}});
    // A receipt that comes late with 3 after 5 must not move the mark back. It does not raise the
    // revision either, which is why the total change below is 1.
    packet(QStringLiteral("message.read_receipt"), Json{{"room_id", "U42"}, {"last_seq", 3}});
    EXPECT_EQ(data().peerReadSeq(QStringLiteral("U42")), 5);
    EXPECT_EQ(data().readStateRevision(), revision + 1);

    // A hidden receipt clears the sequence known so far, so the 5 from above is gone.
    data().applyReadReceipt(QStringLiteral("U42"), 1, ReadReceipt{.hidden = true});
    EXPECT_FALSE(data().peerReadSeq(QStringLiteral("U42")));
    data().applyReadReceipt(QStringLiteral("G5"), 77, ReadReceipt{.readCount = 4});
    EXPECT_EQ(data().groupReadCounts().value(77), 4);
}

// The counts are capped at 500 entries, and setting a count again makes its entry the newest.
TEST_F(EventsTest, GroupReadCountsKeepTheNewest500)
{
    for (qint64 mid = 1; mid <= 500; ++mid)
        data().setGroupReadCount(mid, 1);
    // Order is now 2, 3, ... 500, 1. Adding 501 goes over the cap and drops 2, the oldest, while 1
    // survives.
    data().setGroupReadCount(1, 2); // refreshed: now the newest
    data().setGroupReadCount(501, 1);
    EXPECT_EQ(data().groupReadCounts().size(), 500);
    EXPECT_TRUE(data().groupReadCounts().contains(1));
    EXPECT_FALSE(data().groupReadCounts().contains(2));
    EXPECT_EQ(data().groupReadCountOrder().last(), 501);
    const int revision = data().readStateRevision();
    // Neither an unchanged count nor a negative one may raise the revision.
    data().setGroupReadCount(501, 1);
    data().setGroupReadCount(501, -1);
    EXPECT_EQ(data().readStateRevision(), revision);
}

// Both messages carry the hash h1, but only U42 is in the cache. The update must reach U42 in
// memory and in the database, and leave U43 alone.
TEST_F(EventsTest, MediaReadyChangesOnlyCachedRooms)
{
    const ChatMessage cached = withFile(message(QStringLiteral("1"), 1000), QStringLiteral("h1"));
    const ChatMessage elsewhere = withFile(message(QStringLiteral("2"), 1000, {}, 43), QStringLiteral("h1"));
    data().addIncomingMessage(QStringLiteral("U42"), cached);
    // Saving straight to the database bypasses the chat store, so U43 has history but no cached
    // list.
    ASSERT_TRUE(awaitVoid(LocalMessageStore::instance().saveMessage(QStringLiteral("U43"), elsewhere)));
    int *calls = countRoom(QStringLiteral("U42"));
    // The entry with an empty hash and the plain number 5 must not keep the good first item from
    // applying.
    packet(QStringLiteral("FILE.MEDIA_READY"),
           Json{{"items",
                 Json::array({Json{{"hash", "h1"}, {"width", 40}, {"height", 20}, {"has_thumb", true}},
                              Json{{"hash", ""}}, 5})}});
    const auto media = data().messagesFor(QStringLiteral("U42")).first().media();
    ASSERT_TRUE(media);
    EXPECT_EQ(media->width, 40);
    EXPECT_TRUE(media->hasThumb);
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(stored(QStringLiteral("U42")).first().media()->width, 40);
    EXPECT_NE(stored(QStringLiteral("U43")).first().media()->width, 40);
    // Handling the packet must not load a room into the cache as a side effect.
    EXPECT_FALSE(data().isRoomCached(QStringLiteral("U43")));
}

// Level 2 mutes the room, which also drops its current unread count from 1 to 0. The alias is
// trimmed before it becomes the room's name.
TEST_F(EventsTest, PreferencesFromAnotherDeviceUpdateTheRoom)
{
    const QString room = QStringLiteral("U42");
    data().addIncomingMessage(room, message(QStringLiteral("1"), 1000));
    ASSERT_EQ(unread(room), 1);
    packet(QStringLiteral("PREFERENCES.UPDATED"),
           Json{{"scope", "room"}, {"room_id", "U42"}, {"notify_level", 2}, {"is_pinned", true}, {"alias", " Bob "}});
    processEvents();
    EXPECT_EQ(unread(room), 0);
    EXPECT_TRUE(listed(room)->isPinned);
    EXPECT_EQ(listed(room)->name, QStringLiteral("Bob"));
    EXPECT_EQ(data().roomNotifyLevel(room), 2);
    // Muted now: the next message raises nothing.
    data().addIncomingMessage(room, message(QStringLiteral("2"), 2000));
    EXPECT_EQ(unread(room), 0);
}

// All three events take the room out of the list, the cache and the mid lookup, but not out of the
// database. Each pass adds mid 1 again to the history the last pass left, so the final check also
// shows that it is stored once.
TEST_F(EventsTest, BeingRemovedFromAGroupKeepsItsStoredHistory)
{
    for (const char *event : {"group.left", "group.member.removed", "group.deleted"}) {
        SCOPED_TRACE(event);
        const QString room = QStringLiteral("G5");
        data().addIncomingMessage(room, message(QStringLiteral("1"), 1000));
        ASSERT_TRUE(listed(room));
        // Registered after the message is added, so the one expected call is the removal itself.
        int *calls = countRoom(room);
        packet(QStringLiteral("NOTIFICATION.NEW"), Json{{"event", event}, {"meta", Json{{"gid", 5}}}});
        EXPECT_FALSE(listed(room));
        EXPECT_FALSE(data().isRoomCached(room));
        EXPECT_FALSE(data().roomOfMid(1));
        EXPECT_EQ(*calls, 1);
        EXPECT_EQ(mids(stored(room)), QList<qint64>{1});
    }
}

// The packet names only the sender's key. The name bob has to come from the server, hence the
// account made there first and the wait for the row.
TEST_F(EventsTest, AnAcceptedFriendGetsAContactAndARoom)
{
    const qint64 bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    const QString key = userRoomKey(bob);
    packet(QStringLiteral("NOTIFICATION.NEW"), Json{{"event", "friend.accepted"}, {"sender", key.toStdString()}});
    ASSERT_TRUE(waitUntil([&key] { return listed(key) != nullptr; }));
    EXPECT_EQ(listed(key)->name, QStringLiteral("bob"));
    EXPECT_EQ(listed(key)->unreadCount, 0);
    ASSERT_EQ(data().contacts().size(), 1);
    EXPECT_EQ(data().contacts().first().roomKey, key);
    EXPECT_TRUE(data().profileFor(key));
    // Our own uid is no friend request.
    packet(QStringLiteral("NOTIFICATION.NEW"), Json{{"event", "friend.accepted"}, {"sender", "U7"}});
    processEvents();
    EXPECT_FALSE(listed(QStringLiteral("U7")));
}

// Row, contacts and message start with the same URL, so any difference afterwards comes from the
// update. Only the v parameter changes, from 1 to 123, and size=2 stays.
TEST_F(EventsTest, AGroupAvatarVersionReachesRowContactsAndMessages)
{
    const QString url = QStringLiteral("https://h/a.png?size=2&v=1");
    ChatRoomSummary group = room(QStringLiteral("G5"), 1000);
    group.avatarUrl = url;
    data().replaceRoomList({group},
                           {ContactEntry{QStringLiteral("U42"), QStringLiteral("bob"), url},
                            ContactEntry{QStringLiteral("U43"), QStringLiteral("eve"), url}});
    data().addIncomingMessage(QStringLiteral("G5"), message(QStringLiteral("1"), 2000).copyWith({.senderAvatar = url}));
    data().addIncomingMessage(QStringLiteral("G5"), message(QStringLiteral("2"), 3000, {}, 43));
    int *calls = countRoom(QStringLiteral("G5"));
    // Only uid 42 is named, so the contact U43 keeps v=1. The message without an avatar must not
    // gain one.
    data().updateGroupAvatarVersion(5, {42}, 123);
    const QString versioned = QStringLiteral("https://h/a.png?size=2&v=123");
    EXPECT_EQ(listed(QStringLiteral("G5"))->avatarUrl, versioned);
    EXPECT_EQ(data().contacts()[0].avatarUrl, versioned);
    EXPECT_EQ(data().contacts()[1].avatarUrl, url);
    const ChatMessageList list = data().messagesFor(QStringLiteral("G5"));
    EXPECT_EQ(list[0].senderAvatar(), versioned);
    EXPECT_FALSE(list[1].senderAvatar());
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(stored(QStringLiteral("G5")).size(), 2);
}

// Each case has a known packet type with a body that cannot be read, and must leave a log line and
// no other trace.
TEST_F(EventsTest, PacketsThatDoNotReadAreSkippedWithALogLine)
{
    data().addOutgoingMessage(QStringLiteral("U42"), pending(QStringLiteral("c1"), 1000, QStringLiteral("mine")));
    // This copy shares its data with the store's list. Any write to the cached list would detach
    // it, so isSharedWith below detects even a rewrite with equal content.
    const ChatMessageList before = data().messagesFor(QStringLiteral("U42"));
    struct Case {
        const char *type;
        Json data;
    };
    const Case cases[] = {
        {"message.ack", Json{{"client_mid", "c1"}, {"mid", "not a number"}}},
        {"message.ack", Json{{"client_mid", 5}}},
        {"message.ack", Json::array()},
        {"MESSAGE.RECALLED", Json{{"mid", Json::object()}}},
        {"message.read_receipt", Json{{"room_id", "U42/../x"}, {"last_seq", 3}}},
        {"message.read_receipt", Json{{"room_id", "U42"}, {"last_seq", "3x"}}},
        {"MESSAGE.NEW", socketMessage(5, 42, QStringLiteral("x"), {{"room_id", "../../etc"}})},
        {"MESSAGE.NEW", socketMessage(6, 42, QStringLiteral("x"), {{"content", 5}})},
        {"MESSAGE.NEW", Json("text")},
        {"NOTIFICATION.NEW", Json{{"event", 3}}},
        {"PREFERENCES.UPDATED", Json{{"scope", "room"}, {"room_id", "U42"}, {"notify_level", "loud"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data.dump());
        // Without clearing, the line logged for the previous case would satisfy the wait for this
        // one.
        appLogger().clearRecent();
        packet(QString::fromLatin1(c.type), c.data);
        EXPECT_TRUE(waitUntil([] { return loggedSkip(); }));
    }
    EXPECT_TRUE(data().messagesFor(QStringLiteral("U42")).isSharedWith(before));
    EXPECT_FALSE(data().peerReadSeq(QStringLiteral("U42")));
    EXPECT_EQ(data().roomNotifyLevel(QStringLiteral("U42")), 0);
    // The bad room ids and unreadable messages must not have created a row.
    EXPECT_EQ(roomKeys(), QStringList{QStringLiteral("U42")});

    // Nothing else is lost: the next good packet applies.
    packet(QStringLiteral("message.ack"), Json{{"client_mid", "c1"}, {"mid", 8}});
    // The pending message still answers to c1 after the failed acks and now takes mid 8.
    EXPECT_EQ(data().messagesFor(QStringLiteral("U42")).first().mid(), 8);
}

} // namespace
} // namespace pm::test
