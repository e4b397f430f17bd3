// SPDX-License-Identifier: GPL-3.0-or-later
// The listener of the room's list: the entrance effect, sticking to the newest message and the
// read report, none of it during a jump, and a group's debounced refresh.
#include "ChatDetailFixture.h"
#include "FakeMessageList.h"
#include "services/realtime/CallService.h"

namespace pm::test {
namespace {

// Checks what happens when messages are added to a room's list, first on bare lists and then on an
// open screen. The bare lists come from two small builders and go through newlyAppendedKeys()
// without a server. The screen tests deliver messages through arrive() and move the clock by hand,
// so that scrolling, read reports and the group refresh can be counted exactly. Since they compare
// totals, each waits for the loads and reports of the opening before it takes its starting
// numbers. The last test covers the call action, with a replaced starter and a router that only
// records.
ChatMessage withKey(const QString &clientMid, qint64 ts)
{
    ChatMessageData d;
    d.id = QStringLiteral("id-") + clientMid;
    d.clientMid = clientMid;
    d.timestampMs = ts;
    return ChatMessage(std::move(d));
}

// Times count up from 1 by position, so a name at the same place gives the same message in two
// lists: "a" and "b" are identical in {a, b} and {a, b, c}.
ChatMessageList keys(std::initializer_list<const char *> names)
{
    ChatMessageList out;
    qint64 ts = 1;
    for (const char *name : names)
        out << withKey(QString::fromLatin1(name), ts++);
    return out;
}

TEST(NewlyAppendedKeys, OnlyAFewMessagesAppendedAfterAnUnchangedList)
{
    const ChatMessageList ab = keys({"a", "b"});
    struct Case {
        const char *name;
        ChatMessageList previous;
        ChatMessageList next;
        QStringList expected;
    };
    // Named after the messages appended: it holds 13 in all, a, b and n0 to n10.
    ChatMessageList eleven = ab;
    for (int i = 0; i < 11; ++i)
        eleven << withKey(QStringLiteral("n%1").arg(i), 100 + i);
    // The first 12 entries, which leaves ten appended. Ten is the most that still counts as new;
    // with eleven the result is empty, as it is for a first load without a previous list.
    ChatMessageList ten = eleven.mid(0, 12);
    const Case cases[] = {
        {"two appended", ab, keys({"a", "b", "c", "d"}), {"c", "d"}},
        {"ten appended", ab, ten, {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"}},
        {"eleven appended", ab, eleven, {}},
        {"no previous list", {}, ab, {}},
        {"same length", ab, keys({"a", "c"}), {}},
        {"an earlier one changed", ab, keys({"a", "x", "c"}), {}},
        {"shorter", ab, keys({"a"}), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatDetailState::newlyAppendedKeys(c.previous, c.next), c.expected) << c.name;
}

class ListFollowTest : public ChatDetailTest {
protected:
    // The message goes into the server's history first and is then delivered from there, so both
    // sides hold the same mid and a read report can be compared with it.
    qint64 arrive(const QString &room, qint64 sender = 42)
    {
        const qint64 seq = history().addMessage(room, sender);
        data().addIncomingMessage(room, *ChatMessage::fromServerJson(*history().message(room, seq), uid()));
        return history().message(room, seq)->at("mid").get<qint64>();
    }
};

TEST_F(ListFollowTest, AppendedMessagesNearTheBottomScrollDownAndAreReportedButNotDuringAJump)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 40, 42);
    ChatDetailState &state = openLoaded(room);
    FakeMessageList list(state);
    // Opening the room sends the first report; the counts 2 and 3 below build on it.
    ASSERT_TRUE(waitReads(1));
    list.setOffset(60); // within 100 px of the newest message

    // Batched, so the two messages reach the listener as one change and lead to one report, for
    // the newer of them.
    data().batchRoomNotifications([&] {
        arrive(room);
        arrive(room);
    });
    const qint64 newest = newestMid(room);
    EXPECT_EQ(state.freshKeyList().size(), 2);
    ASSERT_TRUE(waitReads(2));
    EXPECT_EQ(reads().last().second, newest);
    ASSERT_TRUE(waitUntil([&] { return list.moves >= 1; }));
    EXPECT_NEAR(list.offset(), 0, 1);
    advance(ChatDetailState::kFreshKeysMs);
    EXPECT_TRUE(state.freshKeyList().isEmpty());

    // While a jump runs, a change moves neither the list nor the read report.
    state.setNavigating(true);
    list.setOffset(60);
    const int moves = list.moves;
    arrive(room);
    // Events are processed twice, so that a scroll put off to the next frame would also have shown
    // itself.
    processEvents();
    processEvents();
    EXPECT_EQ(list.moves, moves);
    EXPECT_NEAR(list.offset(), 60, 0.5);
    EXPECT_EQ(reads().size(), 2);
    EXPECT_EQ(state.freshKeyList().size(), 1); // the entrance effect still shows

    state.setNavigating(false);
    arrive(room);
    // The first message after the jump sends a report for the newest mid, which also covers the
    // one that arrived while the jump ran.
    ASSERT_TRUE(waitReads(3));
    EXPECT_EQ(reads().last().second, newestMid(room));
}

TEST_F(ListFollowTest, ABurstInAGroupRefreshesPinsAndEssenceOnce2sAfterTheLastMessage)
{
    const QString room = QStringLiteral("G5");
    history().addMessages(room, 5, 42);
    ChatDetailState &state = openLoaded(room);
    processEvents();
    const auto pinLoads = [&] { return fake.server->requestsTo(QStringLiteral("/group/pinned_messages")).size(); };
    const auto essenceLoads = [&] { return fake.server->requestsTo(QStringLiteral("/group/query_essence")).size(); };
    // The opening loads pins and essence too; they have to be over before the starting counts are
    // taken.
    ASSERT_TRUE(waitUntil([&] { return !state.pinnedLoading() && !state.essenceLoading(); }, 20'000));
    const qsizetype pins = pinLoads();
    const qsizetype essence = essenceLoads();
    // Each message starts the wait again. By the end of the loop 500 ms have passed since the last
    // one, so the refresh is due after kGroupRefreshMs - 500 more: one millisecond earlier nothing
    // has been loaded.
    for (int i = 0; i < 3; ++i) {
        arrive(room);
        advance(500);
    }
    EXPECT_TRUE(state.groupRefreshPending());
    advance(ChatDetailState::kGroupRefreshMs - 500 - 1);
    EXPECT_EQ(pinLoads(), pins);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return pinLoads() == pins + 1 && essenceLoads() == essence + 1; }, 20'000));
    // Long enough for a second refresh, had the earlier messages left one waiting.
    advance(5'000);
    EXPECT_EQ(pinLoads(), pins + 1);
}

/// Records the pages the screen asks the router for.
class RecordingRouter : public QObject {
    Q_OBJECT
public:
    QStringList pushed;
    // Invokable, so that the screen can call it by name: this class shares nothing but QObject
    // with the real router.
    Q_INVOKABLE void push(const QString &location, const QVariant &) { pushed << location; }
};

TEST_F(ListFollowTest, TheCallActionOpensTheCallPageOnlyForADirectChatWhoseCallStarted)
{
    RecordingRouter router;
    QList<qint64> calls;
    bool starts = false;
    // Takes the place of the real start of a call. It holds calls and starts by reference, so the
    // test can change the answer later.
    CallService::instance().setStarterForTests([&](qint64 uid) {
        calls << uid;
        return starts;
    });
    ChatDetailState &group = openLoaded(QStringLiteral("G5"));
    // In a group the starter is not even asked.
    EXPECT_FALSE(group.startVideoCall(&router));
    EXPECT_TRUE(calls.isEmpty());

    ChatDetailState &direct = openLoaded(QStringLiteral("42"));
    EXPECT_FALSE(direct.startVideoCall(&router)); // refused
    EXPECT_TRUE(router.pushed.isEmpty());
    starts = true;
    EXPECT_TRUE(direct.startVideoCall(&router));
    // Both attempts in the direct chat reached the starter, but only the accepted one opened a
    // page.
    EXPECT_EQ(calls, QList<qint64>({42, 42}));
    EXPECT_EQ(router.pushed, QStringList{QStringLiteral("/call/42")});
}

} // namespace
} // namespace pm::test

#include "ListFollowTest.moc"
