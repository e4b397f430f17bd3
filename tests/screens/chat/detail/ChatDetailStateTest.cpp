// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatDetailFixture.h"
#include "TestLog.h"
#include "screens/chat/ReadCountThrottle.h"
#include "screens/chat/RoomStateRegistry.h"
#include "services/settings/SettingsKeys.h"
#include "shell/window/WindowFocusNotifier.h"

namespace pm::test {
namespace {

// Tests the screen's state without its view: first three rules that need no room, then loading,
// read reports, the choice of sync, pins, recall and message edits against the fake server.
// place(state, offset, extent) plays the part of the list, with offset 0 at the newest message and
// the extent at the oldest. Timers and intervals are driven by advance, while server answers are
// awaited. open hands the state back while its first page may still be on the way; openLoaded is
// for tests that start from a loaded room.
TEST(ChatDetailRules, RouteIdsBecomeRoomKeys)
{
    // A plain decimal number is parsed and written back, so 007 becomes U7. A sign, a space, a
    // trailing letter or a value beyond 64 bits, such as the twenty nines, leaves the text as it
    // was.
    const QList<QPair<QString, QString>> cases{
        {"42", "U42"}, {"007", "U7"}, {"G7", "G7"}, {"U9", "U9"}, {"abc", "abc"},
        {"-5", "-5"},  {" 5", " 5"},  {"5x", "5x"}, {"", ""},     {"99999999999999999999", "99999999999999999999"},
    };
    for (const auto &[id, key] : cases)
        EXPECT_EQ(ChatDetailState::roomKeyForRouteId(id), key) << id.toStdString();
}

TEST(ChatDetailRules, TheCooldownIsWholeSecondsElseThirty)
{
    // Zero is a valid cooldown and must be told apart from text that does not parse: 0 stays 0,
    // while the empty string gives 30.
    const QList<QPair<QString, int>> cases{{"abc", 30}, {"45", 45}, {"0", 0}, {"", 30}, {"1.5", 30}, {"12s", 30}};
    for (const auto &[text, seconds] : cases)
        EXPECT_EQ(ChatDetailState::cooldownSeconds(text), seconds) << text.toStdString();
}

TEST(ChatDetailRules, TheReadCountThrottle)
{
    struct Step {
        qint64 mid;
        qint64 atMs;
        bool finishedBefore; // the previous refresh completed before this one is asked for
        bool expected;
    };
    // A repeated mid is refused after 2 s and allowed after 4 s, but another mid may go after 10
    // ms once the earlier refresh has finished. An unfinished refresh blocks every mid up to
    // 14,999 ms and is given up at 15,000.
    const QList<QPair<const char *, QList<Step>>> cases{
        {"same mid 2 s apart", {{1, 0, false, true}, {1, 2'000, true, false}}},
        {"same mid 4 s apart", {{1, 0, false, true}, {1, 4'000, true, true}}},
        {"another mid at once", {{1, 0, false, true}, {2, 10, true, true}}},
        {"one in flight blocks another mid", {{1, 0, false, true}, {2, 10, false, false}}},
        {"a hung refresh blocks for 15 s", {{1, 0, false, true}, {2, 14'999, false, false}, {2, 15'000, false, true}}},
        {"after a hung one the same mid may go", {{1, 0, false, true}, {1, 15'000, false, true}}},
    };
    for (const auto &[name, steps] : cases) {
        // One throttle serves all steps of a case, because each answer depends on the steps before
        // it; the next case starts with a fresh one.
        ReadCountThrottle throttle;
        for (const Step &step : steps) {
            if (step.finishedBefore)
                throttle.finished();
            EXPECT_EQ(throttle.shouldRefresh(step.mid, step.atMs), step.expected) << name << " at " << step.atMs;
        }
    }
}

class ChatDetailStateTest : public ChatDetailTest {};

TEST_F(ChatDetailStateTest, OpeningARoomLoadsItsPageAndReportsTheNewestMessageRead)
{
    // Twelve messages are less than a page of 50, so the first page already shows that nothing
    // older follows.
    history().addMessages(QStringLiteral("U42"), 12, 42);
    ChatDetailState &state = openLoaded(QStringLiteral("42"));
    EXPECT_EQ(state.roomKey(), QStringLiteral("U42"));
    EXPECT_EQ(state.roomMessages().size(), 12);
    EXPECT_FALSE(state.hasMoreOlder());
    ASSERT_TRUE(state.roomSummary());
    EXPECT_EQ(state.roomSummary()->type, ChatType::direct);
    EXPECT_EQ(sync().currentRoom(), QStringLiteral("U42"));
    ASSERT_TRUE(waitReads(1));
    // One report carries the newest mid and stands for the whole page; the other eleven messages
    // get none of their own.
    EXPECT_EQ(reads(), (QList<QPair<QString, qint64>>{{"U42", newestMid("U42")}}));
    EXPECT_EQ(state.lastReadMidReported(), newestMid("U42"));
}

TEST_F(ChatDetailStateTest, APageThatLandsAfterARoomSwitchChangesNothing)
{
    history().addMessages(QStringLiteral("U42"), 60, 42); // a full page: more would follow
    history().addMessages(QStringLiteral("G5"), 3, 42);
    // U42's page comes back only after G5's.
    fake.server->secretRoute(QStringLiteral("/message/history"), [](const fake::SecretCall &call) {
        // The answer is built as usual and only delayed, so U42's page is complete and valid when
        // it arrives late.
        fake::SecretReply reply = fake::ChatRooms::of(call.server).answerHistory(call);
        if (historyRoom(call.inner) == QStringLiteral("U42"))
            reply.delayMs = 300;
        return reply;
    });
    ChatDetailState &state = open(QStringLiteral("U42"));
    // The switch has to happen while U42's request is under way. Switching before the server has
    // seen it would not test a late page.
    ASSERT_TRUE(waitUntil([&] { return historyCallsFor(QStringLiteral("U42")).size() == 1; }, 20'000));
    state.setRoomId(QStringLiteral("G5"));
    ASSERT_TRUE(waitLoaded(state));
    // Stored is the last step before the page comes back.
    ASSERT_TRUE(waitUntil(
        [] {
            const auto kept = awaitTask(LocalMessageStore::instance().loadMessages(QStringLiteral("U42")));
            // The first page is 50 of the 60 messages. It is still stored for its own room,
            // although that room is no longer on screen.
            return kept && kept->size() == 50;
        },
        20'000));
    ASSERT_TRUE(waitIdle(state));
    EXPECT_EQ(state.roomKey(), QStringLiteral("G5"));
    EXPECT_EQ(state.roomMessages().size(), 3);
    EXPECT_FALSE(state.hasMoreOlder()); // G5's page, not U42's
    EXPECT_FALSE(state.loadError());
    EXPECT_EQ(state.title(), QStringLiteral("Group 5"));
    EXPECT_EQ(historyCallsFor(QStringLiteral("U42")).size(), 1);
    for (const auto &[room, mid] : reads())
        EXPECT_EQ(room, QStringLiteral("G5"));
}

TEST_F(ChatDetailStateTest, AFailedOlderPageOnlyEndsTheLoadAndTheNextScrollTriesAgain)
{
    history().addMessages(QStringLiteral("U42"), 60, 42);
    int attempts = 0;
    // The lambda is a coroutine, so the exception is not thrown at the call but reaches whoever
    // awaits the task. The later attempts go to the regular loader.
    RoomStateRegistry::instance().setOlderPageLoader([&attempts](QString room) -> QCoro::Task<MessagePage> {
        if (++attempts == 1)
            throw std::runtime_error("no route to host");
        co_return co_await ChatDataService::instance().loadOlderMessages(room);
    });
    ChatDetailState &state = open(QStringLiteral("U42"));
    // Gives the list room to scroll before the page lands. A list that cannot scroll loads older
    // pages by itself, which would use up the failing attempt too early.
    place(state, 0, 2'000);
    ASSERT_TRUE(waitLoaded(state));
    place(state, 2'000, 2'000);
    ASSERT_TRUE(waitIdle(state));
    EXPECT_EQ(attempts, 1);
    // A failed request says nothing about where the history ends, so older messages must still
    // count as available.
    EXPECT_TRUE(state.hasMoreOlder());
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("ChatDetail load older messages failed")), 1);
    // A small move, still only 10 px from the oldest message, is enough to try again. The ten
    // messages it brings make 60 and end the history.
    place(state, 1'990, 2'000);
    ASSERT_TRUE(waitIdle(state));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(state.roomMessages().size(), 60);
    EXPECT_FALSE(state.hasMoreOlder());
}

TEST_F(ChatDetailStateTest, AListThatCannotScrollLoadsOlderPagesUntilTheHistoryEnds)
{
    history().addMessages(QStringLiteral("U42"), 130, 42);
    ChatDetailState &state = open(QStringLiteral("U42"));
    // The history ends once, with the whole room in; laid out before the first page came, the
    // list once took its empty self for the end and the wait below passed half way.
    QList<qsizetype> endedAt;
    // changed is emitted for other reasons too, so a size is noted only when the history has ended
    // and the size differs from the last one noted. A false end at 50 would leave an entry before
    // 130.
    QObject::connect(&state, &ChatDetailState::changed, &state, [&] {
        if (!state.hasMoreOlder() && (endedAt.isEmpty() || endedAt.last() != state.roomMessages().size()))
            endedAt << state.roomMessages().size();
    });
    place(state, 0, 0); // laid out, and everything fits
    ASSERT_TRUE(waitUntil([&] { return !state.hasMoreOlder(); }, 20'000));
    ASSERT_TRUE(waitIdle(state));
    EXPECT_EQ(state.roomMessages().size(), 130);
    // The 130 messages come as 50, 50 and 30; the short third page ends the history without a
    // fourth request.
    EXPECT_EQ(historyCallsFor(QStringLiteral("U42")).size(), 3);
    EXPECT_EQ(endedAt, QList<qsizetype>{130});
}

TEST_F(ChatDetailStateTest, AMessageTheRoomHeldBeforeItsFirstPageKeepsThatPageIn)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 5, 42);
    // A sync brought the oldest one in before the screen opened; the rest is on the server.
    data().putRoomMessages(room, {*ChatMessage::fromServerJson(*history().message(room, 1), uid())});
    // The room already holds one message when it opens, so a non-empty room is no proof that its
    // first page has come.
    ChatDetailState &state = open(QStringLiteral("42"));
    place(state, 0, 0); // laid out before the first page came, and everything fits
    ASSERT_TRUE(waitLoaded(state));
    // The message held before also comes with the page and must be merged, not doubled: five in
    // all, not six.
    EXPECT_EQ(state.roomMessages().size(), 5);
    ASSERT_FALSE(state.roomMessages().isEmpty());
    // The list runs from oldest to newest, so the newest message is last.
    EXPECT_EQ(state.roomMessages().last().mid(), newestMid(room));
}

TEST_F(ChatDetailStateTest, ScrollingNearTheOldestMessageLoadsOneOlderPage)
{
    history().addMessages(QStringLiteral("U42"), 130, 42);
    ChatDetailState &state = open(QStringLiteral("U42"));
    // A scrollable extent is set before loading, so the only older page in this test is the one
    // asked for by scrolling.
    place(state, 0, 2'000);
    ASSERT_TRUE(waitLoaded(state));
    EXPECT_EQ(historyCallsFor(QStringLiteral("U42")).size(), 1);

    place(state, 1'900, 2'000); // 100 px from the top: not yet
    processEvents();
    EXPECT_FALSE(state.loadingOlder());
    EXPECT_TRUE(state.showBackToBottom());
    // 40 px from the oldest message is near enough to load, while the 100 px above were not. The
    // load starts inside this call, so the flag can be checked without a wait.
    place(state, 1'960, 2'000);
    EXPECT_TRUE(state.loadingOlder());
    place(state, 1'980, 2'000); // still loading: no second request
    place(state, 2'000, 2'000);
    ASSERT_TRUE(waitIdle(state));
    EXPECT_EQ(historyCallsFor(QStringLiteral("U42")).size(), 2);
    EXPECT_EQ(state.roomMessages().size(), 100);
    EXPECT_TRUE(state.hasMoreOlder());

    // Half a pixel from the newest end still counts as being at the bottom, so rounding in the
    // layout does not bring the button back.
    place(state, 0.5, 2'000);
    EXPECT_FALSE(state.showBackToBottom());
}

TEST_F(ChatDetailStateTest, ReadReports)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 3, 42);
    ChatDetailState &state = openLoaded(room);
    // Adds a message on the server and hands the same one to the data service, as a live arrival
    // would. Running the events gives a report its chance to go out before the new newest mid is
    // returned.
    auto arrive = [&](qint64 sender) {
        const qint64 seq = history().addMessage(room, sender);
        data().addIncomingMessage(room, *ChatMessage::fromServerJson(*history().message(room, seq), uid()));
        processEvents();
        return newestMid(room);
    };
    ASSERT_TRUE(waitReads(1));
    const qint64 first = newestMid(room);
    state.markRead(); // the same newest mid: nothing

    // Away from the newest message: nothing until the view is back near it.
    place(state, 500, 2'000);
    const qint64 whileAway = arrive(42);
    // 80 px from the newest message counts as near it, 500 px does not. Coming back reports what
    // arrived in the meantime.
    place(state, 80, 2'000);
    ASSERT_TRUE(waitReads(2));

    // In the background: nothing until the window gains focus.
    WindowFocusNotifier::instance().setValue(false);
    const qint64 inBackground = arrive(42);
    WindowFocusNotifier::instance().setValue(true);
    ASSERT_TRUE(waitReads(3));

    // The user's own newest message is never reported; the peer's after it is.
    arrive(uid());
    // Even an explicit call must not report the newest message when it is the user's own.
    state.markRead();
    const qint64 last = arrive(42);
    ASSERT_TRUE(waitReads(4));

    // A reconnect reports the newest mid again.
    rt().closeAll();
    // The reconnect delay runs on the test clock, so the reconnect must be pending before the
    // clock moves; time advanced earlier would not count towards it.
    ASSERT_TRUE(waitUntil([] { return socket().reconnectPending(); }, 20'000));
    advance(700);
    ASSERT_TRUE(waitUntil([] { return socket().isAuthenticated(); }, 20'000));
    ASSERT_TRUE(waitReads(5));
    // Lets a surplus report arrive before the whole list is compared. The last mid stands there
    // twice, once for its arrival and once for the reconnect.
    processEvents();
    EXPECT_EQ(reads(),
              (QList<QPair<QString, qint64>>{
                  {room, first}, {room, whileAway}, {room, inBackground}, {room, last}, {room, last}}));
}

TEST_F(ChatDetailStateTest, NothingIsReportedReadWhileTheRouteIsNotCurrentOrTheScreenIsCovered)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 2, 42);
    ChatDetailState &state = open(room);
    // Set before the page lands, because loading the page would otherwise report its newest
    // message by itself.
    state.setRouteCurrent(false);
    ASSERT_TRUE(waitLoaded(state));
    state.setRouteCurrent(true);
    state.deactivate();
    // The route is current again but the screen is covered, and that alone must hold the report
    // back.
    state.markRead();
    EXPECT_FALSE(state.listenersAttached());
    state.reactivate();
    EXPECT_TRUE(state.listenersAttached());
    state.markRead(); // the first report, now that it is shown
    ASSERT_TRUE(waitReads(1));
    processEvents();
    EXPECT_EQ(reads().size(), 1);
}

TEST_F(ChatDetailStateTest, GroupReadCountsAreThrottledOnTheClock)
{
    const QString room = QStringLiteral("G5");
    history().addMessages(room, 2, 42);
    history().addMessage(room, uid(), QStringLiteral("mine"));
    ChatDetailState &state = openLoaded(room);
    auto receipts = [&] { return fake.server->count(QStringLiteral("/message/read_receipt")); };
    // The first refresh has to be finished too. Otherwise the refusal below could come from the
    // request in flight instead of the short interval.
    ASSERT_TRUE(waitUntil([&] { return receipts() == 1 && !state.readCountThrottle().inFlight; }, 20'000));
    advance(2'000);
    state.refreshGroupReadCounts();
    processEvents();
    EXPECT_EQ(receipts(), 1);
    // Now 4 s have passed since the first refresh. The refused attempt at 2 s must not have
    // restarted the interval, or this one would be refused as well.
    advance(2'000);
    state.refreshGroupReadCounts();
    ASSERT_TRUE(waitUntil([&] { return receipts() == 2; }, 20'000));
}

TEST_F(ChatDetailStateTest, TheSyncStartChoice)
{
    // A room the sync service does not know, and no starting point: a baseline (one item).
    history().addMessages(QStringLiteral("U42"), 2, 42);
    ChatDetailState &first = openLoaded(QStringLiteral("U42"));
    // The later openings need a room the sync service knows, so the baseline has to be finished
    // before this screen closes.
    ASSERT_TRUE(waitUntil([&] { return sync().lastSeqFor(QStringLiteral("U42")).has_value(); }, 20'000));
    auto syncCalls = [&](const QString &room) {
        QList<Json> out;
        for (const auto &call : history().calls())
            if (call.inner.value("room_id", std::string()) == room.toStdString())
                out << call.inner;
        return out;
    };
    ASSERT_FALSE(syncCalls(QStringLiteral("U42")).isEmpty());
    EXPECT_EQ(syncCalls(QStringLiteral("U42")).first().value("limit", 0), 1);
    close(first);

    // A known room without an explicit sync in the cooldown: an explicit one, marked.
    close(openLoaded(QStringLiteral("U42")));
    EXPECT_TRUE(sync().explicitSyncWithin(QStringLiteral("U42"), 1'000));
    // Within the cooldown: a quiet catch-up, the mark stays where it was.
    advance(5'000);
    close(openLoaded(QStringLiteral("U42")));
    // The explicit sync was marked at least 5 s ago. A new one would have set a mark inside the 4
    // s window, so false means only the quiet catch-up ran.
    EXPECT_FALSE(sync().explicitSyncWithin(QStringLiteral("U42"), 4'000));

    // Forced: an explicit sync at every opening.
    setSetting(QStringLiteral("forceExplicitSync"), true);
    ChatDetailState &forced = openLoaded(QStringLiteral("U42"));
    // This opening falls within the cooldown of the earlier mark, so a fresh mark can only come
    // from the forcing setting.
    EXPECT_TRUE(sync().explicitSyncWithin(QStringLiteral("U42"), 1'000));
    close(forced);

    // A room with a stored starting point: an incremental sync from it.
    setSetting(QStringLiteral("forceExplicitSync"), false);
    history().addMessages(QStringLiteral("U43"), 2, 43);
    // The first of two messages serves as the starting point, so one newer message is left to
    // sync.
    const qint64 start = history().message(QStringLiteral("U43"), 1)->at("mid").get<qint64>();
    ChatRoomSummary listed;
    listed.key = QStringLiteral("U43");
    listed.name = QStringLiteral("bob");
    listed.lastMid = start;
    // The room list supplies the stored mid. It has to be in place before the room opens, or the
    // room would get a baseline instead.
    data().replaceRoomList({listed}, {});
    openLoaded(QStringLiteral("U43"));
    ASSERT_TRUE(waitUntil([&] { return !syncCalls(QStringLiteral("U43")).isEmpty(); }, 20'000));
    EXPECT_EQ(syncCalls(QStringLiteral("U43")).first().value("last_mid", qint64(0)), start);
}

TEST_F(ChatDetailStateTest, AnUnreadableCooldownActsAsThirtySeconds)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 2, 42);
    close(openLoaded(room)); // the baseline
    ASSERT_TRUE(waitUntil([&] { return sync().lastSeqFor(room).has_value(); }, 20'000));
    setSetting(QStringLiteral("explicitSyncCooldownSeconds"), QStringLiteral("abc"));
    // The mark is set by hand at a known moment, so the 29 s and 31 s below count from here and
    // not from the first opening.
    sync().markExplicitSync(room);
    advance(29'000);
    close(openLoaded(room));
    // The setting abc falls back to 30 s, so 29 s is still inside the cooldown. A new explicit
    // sync would show within this 10 s window; the old mark lies outside it.
    EXPECT_FALSE(sync().explicitSyncWithin(room, 10'000)); // the mark of 29 s ago held: a catch-up
    advance(2'000);
    close(openLoaded(room));
    EXPECT_TRUE(sync().explicitSyncWithin(room, 1'000)); // 31 s later: explicit again
}

TEST_F(ChatDetailStateTest, WeakNetworkSyncsTheRoomEvery30sAndTheCurrentRoomIsClearedOnClose)
{
    const QString room = QStringLiteral("U42");
    history().addMessages(room, 2, 42);
    setSetting(QStringLiteral("weakNetworkMode"), true);
    ChatDetailState &state = openLoaded(room);
    EXPECT_TRUE(state.hasWeakNetworkTimer());
    // The syncs started by opening must be over before the calls are cleared, or they would be
    // taken for the timer's.
    ASSERT_TRUE(waitUntil([&] { return sync().runningSyncs(room) == 0; }, 20'000));
    history().clearCalls();
    advance(30'000);
    ASSERT_TRUE(waitUntil([&] { return history().calls().size() >= 1; }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return sync().runningSyncs(room) == 0; }, 20'000));
    // Remembered so that the second 30 s must add calls of its own, which shows that the timer
    // repeats.
    const qsizetype afterOne = history().calls().size();
    advance(30'000);
    ASSERT_TRUE(waitUntil([&] { return history().calls().size() > afterOne; }, 20'000));

    EXPECT_EQ(sync().currentRoom(), room);
    close(state);
    EXPECT_FALSE(sync().currentRoom());
    ASSERT_TRUE(waitUntil([&] { return sync().runningSyncs(room) == 0; }, 20'000));
    history().clearCalls();
    // Long enough for three more rounds of a timer that had survived the close.
    advance(90'000);
    processEvents();
    EXPECT_TRUE(history().calls().isEmpty());
}

TEST_F(ChatDetailStateTest, ClosingAScreenOfAnotherRoomKeepsTheCurrentRoom)
{
    ChatDetailState &a = open(QStringLiteral("U42"));
    open(QStringLiteral("U43"));
    // The older screen closes after U43 has become the current room. Closing may clear the current
    // room only while it is still the closing screen's own.
    close(a);
    EXPECT_EQ(sync().currentRoom(), QStringLiteral("U43"));
}

TEST_F(ChatDetailStateTest, ThePinnedBarFollowsTheScrollPosition)
{
    const QString room = QStringLiteral("G5");
    history().addMessages(room, 11, 42); // positions 0 (oldest) to 10 (newest)
    ChatDetailState &state = openLoaded(room);
    const ChatMessageList list = state.roomMessages();
    ASSERT_EQ(list.size(), 11);
    // Builds a pin from a position in the loaded list. The dereference needs a message with a mid,
    // which the messages from the server's history have.
    auto pin = [&](int position) {
        PinnedMessage p;
        p.messageId = *list.at(position).mid();
        return p;
    };
    PinnedMessage absent;
    absent.messageId = 1;
    // The expected indexes count in this list: 0 is the pin at position 2, and 1 the pin at
    // position 8. The absent one must never be chosen.
    state.setPinnedMessages({pin(2), pin(8), absent});
    // Offsets run from the newest message (0) to the oldest (1000): position p sits near
    // 1000 * (10 - p) / 10. The bar shows the nearest pin at or above the view's lower edge.
    const QList<QPair<double, int>> cases{{0, 1}, {150, 1}, {250, 0}, {700, 0}, {900, 0}};
    // Offset 150 lies near position 8.5, so the pin at 8 is the nearest above it: index 1. Offset
    // 250 lies near 7.5, which leaves only the pin at 2: index 0. At 900, near position 1, no pin
    // lies above and the oldest one, index 0, stays.
    for (const auto &[offset, index] : cases) {
        place(state, offset, 1'000);
        EXPECT_EQ(state.roomState()->pinnedIndex(), index) << offset;
    }
    state.setPinnedMessages({absent, PinnedMessage{}});
    // Starts from 1 so that the return to 0 is a visible change and not merely the value left by
    // the loop.
    state.setPinnedIndex(1);
    place(state, 10, 1'000);
    EXPECT_EQ(state.roomState()->pinnedIndex(), 0); // none of them loaded
}

TEST_F(ChatDetailStateTest, RecallRights)
{
    ChatDetailState &state = openLoaded(QStringLiteral("G5"));
    // A message without a mid gets a client id instead, as one the server has not yet confirmed
    // would have.
    auto message = [&](std::optional<qint64> mid, bool mine, bool deleted) {
        ChatMessageData d;
        d.id = mid ? QString::number(*mid) : QStringLiteral("c1");
        d.mid = mid;
        d.isMe = mine;
        d.isDeleted = deleted;
        return ChatMessage(std::move(d));
    };
    // Each following case changes one thing from this one: no mid, already deleted, or sent by
    // somebody else. Each change alone takes the right away.
    EXPECT_TRUE(state.canRecallMessage(message(1, true, false)));
    EXPECT_FALSE(state.canRecallMessage(message(std::nullopt, true, false)));
    EXPECT_FALSE(state.canRecallMessage(message(1, true, true)));
    EXPECT_FALSE(state.canRecallMessage(message(1, false, false))); // a plain member
}

TEST_F(ChatDetailStateTest, MessageStatusAndRemovalWorkOnTheRoomsCache)
{
    const QString room = QStringLiteral("U42");
    // The room has no history, so the message added below is the only one: last() finds it, and
    // removing it leaves the room empty.
    ChatDetailState &state = openLoaded(room);
    ChatMessageData d;
    d.id = QStringLiteral("c100");
    d.clientMid = QStringLiteral("c100");
    d.isMe = true;
    d.status = MessageStatus::failed;
    d.ackError = QStringLiteral("send.network");
    d.text = QStringLiteral("hi");
    d.timestampMs = nowMs();
    data().addOutgoingMessage(room, ChatMessage(d));
    // The nullopt clears the old error instead of keeping it, and the new mid also replaces the
    // id, so c100 becomes 777.
    state.updateMessageStatus(QStringLiteral("c100"), MessageStatus::sent, std::nullopt, 777);
    ChatMessage updated = data().messagesFor(room).last();
    EXPECT_EQ(updated.status(), MessageStatus::sent);
    EXPECT_EQ(updated.mid(), 777);
    EXPECT_EQ(updated.id(), QStringLiteral("777"));
    EXPECT_FALSE(updated.ackError());

    state.startReply(updated);
    EXPECT_TRUE(state.roomState()->replyTarget());
    // The message is removed under its new id. The reply that points at it has to go too, or the
    // composer would still quote a message the room no longer holds.
    state.removeLocalMessage(updated);
    EXPECT_FALSE(state.roomState()->replyTarget());
    EXPECT_TRUE(data().messagesFor(room).isEmpty());
}

} // namespace
} // namespace pm::test
