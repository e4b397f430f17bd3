// SPDX-License-Identifier: GPL-3.0-or-later
// Incoming, outgoing and acknowledged messages, recalls and synced batches.
#include "PacketFixture.h"
#include "services/store/MessageSyncService.h"

#include <QSignalSpy>

namespace pm::test {
namespace {

using MessagesTest = PacketTest;

// One message is followed through cache, room callback, unread count, chat list, sequence
// tracking, notification and local store. Sending it again with the same mid must leave the cache
// size and the callback, unread and notification counts as they were.
TEST_F(MessagesTest, NewMessageIsCachedStoredListedAndNotifiedOnce)
{
    // The counter is registered ahead of the packet; registered later it would miss the first
    // callback and stay at 0.
    int *calls = countRoom(QStringLiteral("U42"));
    packet(QStringLiteral("MESSAGE.NEW"), socketMessage(100, 42, QStringLiteral("hello"), {{"room_seq", 1}}));
    const ChatMessageList cached = data().messagesFor(QStringLiteral("U42"));
    ASSERT_EQ(texts(cached), QStringList{QStringLiteral("hello")});
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(unread(QStringLiteral("U42")), 1);
    EXPECT_EQ(listed(QStringLiteral("U42"))->lastMid, 100);
    EXPECT_EQ(MessageSyncService::instance().lastSeqFor(QStringLiteral("U42")), 1);
    // This has to be an ASSERT, because the next statement takes first() of the list, which must
    // not be empty.
    ASSERT_EQ(presented(), 1);
    const NotificationContent &n = PresentedNotifications::list().first();
    // The id joins the room key and the mid, so mid 100 in room U42 gives "U42:100". Two messages
    // of one room therefore get different ids.
    EXPECT_EQ(n.id, QStringLiteral("U42:100"));
    EXPECT_EQ(n.route, QStringLiteral("/chat/U42"));
    EXPECT_EQ(n.kind, QStringLiteral("message.private"));
    EXPECT_EQ(n.body, QStringLiteral("hello"));
    EXPECT_EQ(mids(stored(QStringLiteral("U42"))), QList<qint64>{100});

    // The same message again (a duplicate push) changes nothing.
    packet(QStringLiteral("MESSAGE.NEW"), socketMessage(100, 42, QStringLiteral("hello"), {{"room_seq", 1}}));
    EXPECT_EQ(data().messagesFor(QStringLiteral("U42")).size(), 1);
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(unread(QStringLiteral("U42")), 1);
    EXPECT_EQ(presented(), 1);
}

// Three inputs decide the outcome. A should_alert hint in the packet outranks the room's level,
// and a level of 2 without a hint stops both the count and the notification. The group chat
// setting stops only the notification: with it off, the G5 message still counts as unread.
TEST_F(MessagesTest, AlertFollowsLevelHintAndChatKindSetting)
{
    struct Case {
        const char *name;
        QString room;
        qint64 level;
        // Without a value the packet carries no should_alert at all, which differs from false: no
        // hint leaves the decision to the room level, false overrides it.
        std::optional<bool> hint;
        bool groupChat;
        qint64 unread;
        qsizetype presented;
    };
    const Case cases[] = {
        {"all messages", QStringLiteral("U42"), 0, std::nullopt, true, 1, 1},
        {"muted, server says alert", QStringLiteral("U42"), 2, true, true, 1, 1},
        {"open room, server says no", QStringLiteral("U42"), 0, false, true, 0, 0},
        {"muted", QStringLiteral("U42"), 2, std::nullopt, true, 0, 0},
        {"group chats off", QStringLiteral("G5"), 0, std::nullopt, false, 1, 0},
        {"group chats on", QStringLiteral("G5"), 0, std::nullopt, true, 1, 1},
    };
    // The mid is raised before each packet, so the six cases send mids 2 to 7 and none can pass
    // for a duplicate of an earlier one.
    qint64 mid = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The expected numbers hold for one case alone, so the state of the previous case is reset
        // and the service attached again before the packet is sent.
        data().reset();
        data().attach(context(kMe));
        PresentedNotifications::watch();
        setSetting(settings::groupChat.key.toString(), c.groupChat);
        // The level has to be in place before the packet arrives, since whether to count and alert
        // is settled while the packet is handled.
        RoomMeta meta;
        meta.notifyLevel = c.level;
        data().replaceRoomMetas({{c.room, meta}});
        Json extra = Json::object();
        if (c.hint)
            extra["should_alert"] = *c.hint;
        if (c.room.startsWith(QLatin1Char('G')))
            extra["group_id"] = 5;
        packet(QStringLiteral("MESSAGE.NEW"), socketMessage(++mid, 42, QStringLiteral("hi"), extra));
        EXPECT_EQ(unread(c.room), c.unread);
        EXPECT_EQ(presented(), c.presented);
    }
}

// An echo is matched to the pending message by client_mid. It supplies id, mid, sequence and time,
// while the local text and the pending status stay: the status is left for the acknowledgement to
// change.
TEST_F(MessagesTest, OwnEchoOfAPendingMessageTakesOnlyItsIdentity)
{
    const QString room = QStringLiteral("U42");
    data().addOutgoingMessage(room, pending(QStringLiteral("c1"), 1'700'000'000'000, QStringLiteral("draft")));
    // This lookup from client id to room is a precondition for the rest: the echo and later
    // acknowledgements name the message by its client id.
    ASSERT_EQ(data().roomOfClientMid(QStringLiteral("c1")), room);
    int *calls = countRoom(room);

    // An own direct message naming no room is an echo without a place: dropped.
    packet(QStringLiteral("MESSAGE.NEW"), socketMessage(901, kMe, QStringLiteral("x"), {{"client_mid", "c9"}}));
    EXPECT_EQ(data().messagesFor(room).size(), 1);

    // The title carries the send time in whole seconds: 1700000100 becomes 1'700'000'100'000 ms,
    // 100 seconds after the time the draft was given locally.
    packet(QStringLiteral("MESSAGE.NEW"),
           socketMessage(900, kMe, QStringLiteral("server copy"),
                         {{"client_mid", "c1"}, {"room_id", "U42"}, {"room_seq", 5}, {"title", "1700000100"}}));
    const ChatMessageList list = data().messagesFor(room);
    ASSERT_EQ(list.size(), 1);
    const ChatMessage &m = list.first();
    EXPECT_EQ(m.id(), QStringLiteral("900"));
    EXPECT_EQ(m.mid(), 900);
    EXPECT_EQ(m.roomSeq(), 5);
    EXPECT_EQ(m.timestampMs(), 1'700'000'100'000);
    EXPECT_EQ(m.text(), QStringLiteral("draft"));
    EXPECT_EQ(m.status(), MessageStatus::pending);
    // One callback in total, so the dropped echo before it did not notify the room either.
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(unread(room), 0);
    EXPECT_EQ(presented(), 0);
    // The new mid must also enter the lookup by mid, so that later packets naming 900 can find the
    // room.
    EXPECT_EQ(data().roomOfMid(900), room);
}

// Walks through an acknowledgement without a client id, a success, a failure, and a success after
// that failure. The steps build on each other: the last one acknowledges the message that failed
// just before.
TEST_F(MessagesTest, AcksFollowTheIdentityRules)
{
    const QString room = QStringLiteral("U42");
    // Sequences 1 and 3 leave a gap at 2, which the acknowledgement of "c1" fills later. The times
    // 1000, 3000, 4000 and 5000 fix the order of the four messages.
    data().addIncomingMessage(room, withSeq(message(QStringLiteral("1"), 1000), 1));
    data().addIncomingMessage(room, withSeq(message(QStringLiteral("3"), 3000), 3));
    data().addOutgoingMessage(room, pending(QStringLiteral("c1"), 4000, QStringLiteral("mine")));
    data().addOutgoingMessage(room, pending(QStringLiteral("c2"), 5000, QStringLiteral("other")));
    QSignalSpy failures(&data(), &ChatDataService::sendFailed);

    // Without a client id nothing happens.
    const ChatMessageList before = data().messagesFor(room);
    packet(QStringLiteral("message.ack"), Json{{"mid", 77}, {"status", "sent"}});
    // QList shares its data until one copy is written to, so isSharedWith proves more than equal
    // contents: the room's list was not touched at all.
    EXPECT_TRUE(data().messagesFor(room).isSharedWith(before));

    // A sequence of its own does not move it: the room is in time order, the message stays
    // where it was sent.
    packet(QStringLiteral("message.ack"), Json{{"client_mid", "c1"}, {"mid", 2}, {"room_seq", 2}});
    // Ordered by sequence, "mine" would move between 1 and 3. Its time of 4000 keeps it third, at
    // index 2.
    ChatMessageList list = data().messagesFor(room);
    EXPECT_EQ(texts(list),
              (QStringList{QStringLiteral("text 1"), QStringLiteral("text 3"), QStringLiteral("mine"),
                           QStringLiteral("other")}));
    EXPECT_EQ(list[2].id(), QStringLiteral("2"));
    // The packet named no status; a mid without a status counts as sent.
    EXPECT_EQ(list[2].status(), MessageStatus::sent);
    EXPECT_EQ(list[2].roomSeq(), 2);
    // Success ends the life of the client id, so its room lookup is removed. After a failure the
    // message can still be found by its client id, as the last step shows.
    EXPECT_FALSE(data().roomOfClientMid(QStringLiteral("c1")));

    // A failure keeps the old identity, stays in place and is reported.
    packet(QStringLiteral("message.ack"), Json{{"client_mid", "c2"}, {"status", "failed"}, {"error", "send.rejected"}});
    list = data().messagesFor(room);
    // The reference points into this local copy of the list. It keeps showing the failed state
    // after the next acknowledgement, which is why the later checks fetch the room again.
    const ChatMessage &failed = list.last();
    EXPECT_EQ(failed.clientMid(), QStringLiteral("c2"));
    EXPECT_EQ(failed.status(), MessageStatus::failed);
    EXPECT_FALSE(failed.mid());
    EXPECT_EQ(failed.ackError(), QStringLiteral("send.rejected"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0][0].toString(), QStringLiteral("c2"));
    EXPECT_EQ(failures[0][1].toString(), QStringLiteral("send.rejected"));

    // Acked as the room's last message: its mid becomes the preview's.
    packet(QStringLiteral("message.ack"), Json{{"client_mid", "c2"}, {"mid", 9}});
    // Failed is not a final state: a later acknowledgement with a mid turns the message to sent
    // and clears its error.
    EXPECT_EQ(data().messagesFor(room).last().status(), MessageStatus::sent);
    EXPECT_FALSE(data().messagesFor(room).last().ackError());
    EXPECT_EQ(listed(room)->lastMid, 9);
}

// The client id is known but no message stands behind it. The acknowledgement must use up the
// lookup entry without creating a cached room for U42.
TEST_F(MessagesTest, AnUnknownAckIsDroppedAndForgotten)
{
    data().rememberClientMidRoom(QStringLiteral("c5"), QStringLiteral("U42"));
    packet(QStringLiteral("message.ack"), Json{{"client_mid", "c5"}, {"mid", 5}});
    EXPECT_FALSE(data().roomOfClientMid(QStringLiteral("c5")));
    EXPECT_FALSE(data().isRoomCached(QStringLiteral("U42")));
}

// 2300 messages plus the new one make 2301, so the oldest 301 go and mid 302 becomes the first.
// The lookups by mid and by file hash have to shrink together with the list.
TEST_F(MessagesTest, ALongRoomIsTrimmedToTheNewest2000)
{
    const QString room = QStringLiteral("U42");
    ChatMessageList messages;
    for (int i = 1; i <= 2300; ++i)
        messages << withFile(message(QString::number(i), i * 1000LL), QStringLiteral("h%1").arg(i));
    data().putRoomMessages(room, messages);
    // The index must know these messages before the trim, or the empty lookups for message 301
    // below would prove nothing.
    data().indexRoomMessages(room, messages);
    // The cached times end at 2'300'000 ms. A title of 9999999999 seconds lies far beyond that, so
    // the new message lands at the end and is not the one trimmed.
    packet(QStringLiteral("MESSAGE.NEW"), socketMessage(2301, 42, QStringLiteral("newest"), {{"title", "9999999999"}}));
    const ChatMessageList list = data().messagesFor(room);
    ASSERT_EQ(list.size(), 2000);
    EXPECT_EQ(list.first().mid(), 302);
    EXPECT_EQ(list.last().mid(), 2301);
    EXPECT_FALSE(data().roomOfMid(301));
    EXPECT_TRUE(data().roomsOfFileHash(QStringLiteral("h301")).isEmpty());
    EXPECT_EQ(data().roomOfMid(302), room);
}

// A recall leaves the message in place as a deleted entry, in the cache and in the store. Both
// packets carry the same two mids, so the room that changes shows which field was read.
TEST_F(MessagesTest, RecallsTombstoneAcrossRoomsAndEmptyThePreview)
{
    data().addIncomingMessage(QStringLiteral("U42"), withSeq(message(QStringLiteral("10"), 1000), 4));
    data().addIncomingMessage(QStringLiteral("U43"), message(QStringLiteral("11"), 2000, {}, 43));
    int *calls = countRoom(QStringLiteral("U42"));

    // "mid" wins over "recalled_mid" here.
    packet(QStringLiteral("MESSAGE.RECALLED"), Json{{"mid", 10}, {"recalled_mid", 11}, {"deleted_by", 42}});
    EXPECT_TRUE(data().messagesFor(QStringLiteral("U42")).first().isDeleted());
    EXPECT_FALSE(data().messagesFor(QStringLiteral("U43")).first().isDeleted());
    // The chat list row remains and only its preview text is emptied, so that the recalled text is
    // no longer shown there.
    EXPECT_EQ(listed(QStringLiteral("U42"))->lastText, QString());
    EXPECT_EQ(*calls, 1);
    // The sequence 4 given to the message above is recorded as unavailable.
    EXPECT_TRUE(MessageSyncService::instance().unavailableSeqs(QStringLiteral("U42")).contains(4));
    EXPECT_TRUE(stored(QStringLiteral("U42")).first().isDeleted());

    // Inside MESSAGE.NEW the recall event prefers "recalled_mid".
    packet(QStringLiteral("MESSAGE.NEW"),
           Json{{"event", "message.recalled"}, {"mid", 10}, {"recalled_mid", 11}, {"sender", "U43"}});
    // Mid 10 is already deleted by now, so only the change in U43 can tell that 11 was the one
    // recalled.
    EXPECT_TRUE(data().messagesFor(QStringLiteral("U43")).first().isDeleted());
    EXPECT_TRUE(stored(QStringLiteral("U43")).first().isDeleted());
}

TEST_F(MessagesTest, ASyncedRecallOfAnUncachedMessageMarksTheStoredCopy)
{
    const QString room = QStringLiteral("U50");
    // The message goes straight into the store, past the cache, so the recall finds nothing in
    // memory to mark.
    ASSERT_TRUE(
        awaitVoid(LocalMessageStore::instance().saveMessage(room, message(QStringLiteral("30"), 1000, {}, 50))));
    data().applySyncedMessages(room, {message(QStringLiteral("30"), 1000, {}, 50).copyWith({.isDeleted = true})});
    // The stored copy is marked in the background.
    EXPECT_TRUE(waitUntil([&room] {
        // Each poll reads the store afresh. The size check makes sure that the copy was marked in
        // place and no second row was added.
        const QList<ChatMessage> kept = stored(room);
        return kept.size() == 1 && kept.first().isDeleted();
    }));
    EXPECT_FALSE(data().isRoomCached(room));
}

TEST_F(MessagesTest, ASyncedBatchNotifiesEachRoomOnceAndSavesEachMessageOnce)
{
    const QString room = QStringLiteral("U42");
    // This live message accounts for the single notification expected at the end; the batch adds
    // none.
    data().addIncomingMessage(room, withSeq(message(QStringLiteral("1"), 1000), 1));
    int *calls = countRoom(room);
    int general = 0;
    data().addListener([&general] { ++general; });
    // The general listener runs from the event loop. The call still due for the message above is
    // let through first and the counter set back to 0, or it would be counted with the batch.
    processEvents();
    general = 0;
    // Mid 2 comes twice and mid 1 is already cached, so four entries bring only two new messages.
    const ChatMessageList batch{
        withSeq(message(QStringLiteral("2"), 2000), 2), withSeq(message(QStringLiteral("3"), 3000), 3),
        withSeq(message(QStringLiteral("2"), 2000), 2), withSeq(message(QStringLiteral("1"), 1000), 1)};
    data().applySyncedMessages(room, batch);
    // The room callback is checked before events are processed: it comes within
    // applySyncedMessages, whereas the general one needs the event loop.
    EXPECT_EQ(*calls, 1);
    processEvents();
    EXPECT_EQ(general, 1);
    EXPECT_EQ(mids(data().messagesFor(room)), (QList<qint64>{1, 2, 3}));
    // Sorting makes the check independent of the store's row order, while a message saved twice
    // would still show as an extra entry.
    QList<qint64> storedMids = mids(stored(room));
    std::sort(storedMids.begin(), storedMids.end());
    EXPECT_EQ(storedMids, (QList<qint64>{1, 2, 3}));
    // No notification for synced messages; the summary follows the newest.
    EXPECT_EQ(presented(), 1);
    EXPECT_EQ(listed(room)->lastMid, 3);
}

// Matching goes by mid and not only by id. Comparing ids alone would keep "local-5" next to "5"
// and list mid 5 twice.
TEST_F(MessagesTest, ASyncedCopyOfACachedMessageMergesIntoItWhateverItsId)
{
    const QString room = QStringLiteral("U42");
    // Cached under a local id and known by its mid; the page brings it under the server's id.
    data().addIncomingMessage(room, withSeq(message(QStringLiteral("local-5"), 5000), 5).copyWith({.mid = 5}));
    ChatMessageList page;
    for (qint64 n = 1; n <= 6; ++n)
        page << withSeq(message(QString::number(n), n * 1000), n);
    data().applySyncedMessages(room, page);
    EXPECT_EQ(mids(data().messagesFor(room)), (QList<qint64>{1, 2, 3, 4, 5, 6}));
}

} // namespace
} // namespace pm::test
