// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyncTestSupport.h"

#include "services/settings/SettingsStore.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;
using fake::SecretReply;
using fake::SyncRooms;

namespace {

const QString kRoom = QStringLiteral("G1");

// note() plays the live messages, missingOf() reads back what the sync asked the server for, and
// waitForRetry() moves the fake clock until a failed gap sync runs again. The tests mostly compare
// request bodies, request times and deliveries.
class MessageSyncTest : public SyncTest {
protected:
    /// Live messages with these numbers, as the chat store hands them over.
    void note(const QList<qint64> &seqs, const QString &room = kRoom)
    {
        // Numbers go in one by one and in list order, which matters: note({10, 13}) makes 10 the
        // room's known number first, and 13 then opens the gap 11, 12.
        for (qint64 seq : seqs)
            sync().noteRoomSeq(room, withSeq(seq));
    }
    // Flattens both forms of a request's missing numbers into one sorted list, so a test need not
    // know how they were split. Ranges include both ends: singles [21,31] with the range 24..29
    // give 21, 24 to 29, 31. A body with neither list gives an empty result.
    QList<qint64> missingOf(const Json &body)
    {
        QList<qint64> out;
        if (body.contains("missing_sequences"))
            for (const Json &n : body["missing_sequences"])
                out.append(n.get<qint64>());
        if (body.contains("missing_sequence_ranges"))
            for (const Json &r : body["missing_sequence_ranges"])
                out += range(r["start_seq"].get<qint64>(), r["end_seq"].get<qint64>());
        // Singles are appended before the ranges, so 21, 31, 24.. has to be put in order before a
        // comparison with range().
        std::sort(out.begin(), out.end());
        return out;
    }
    // Waits for the setting to be written before the test goes on. A failed ASSERT leaves this
    // helper, not the calling test.
    void setBrowsing()
    {
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("syncMode"), "browsing"), 5000));
    }
    /// Waits out the retry timer on the fake clock, a second at a time, until the retry runs.
    bool waitForRetry(const QString &room = kRoom)
    {
        // Up to 301 rounds, enough for the longest delay of 300 s: 300 advances, then one more
        // look that finds the retry running. If the timer goes away without a sync having started,
        // the result is false.
        for (int s = 0; s <= 300 && sync().runningSyncs(room) == 0; ++s) {
            if (!sync().hasRetryScheduled(room))
                return false;
            // Whole seconds land exactly on the retry delays, so the times between the server's
            // recorded calls equal the delays themselves.
            advance(1000);
        }
        return settle(room);
    }
};

// The first number seen for a room is its starting point: 10 asks for nothing below it, and 13
// then leaves 11 and 12 to fetch.
TEST_F(MessageSyncTest, LiveGapIsFetchedAndDeliveredOnceTheSyncEnds)
{
    rooms().addMessages(kRoom, 13);
    note({10, 13});
    EXPECT_EQ(sync().lastSeqFor(kRoom), 13);
    // Empty although nothing has arrived yet: the running sync has already taken 11 and 12 over
    // from the pending set.
    EXPECT_EQ(sync().pendingGaps(kRoom), (QSet<qint64>{}));
    EXPECT_EQ(sync().runningSyncs(kRoom), 1);
    EXPECT_TRUE(sync().isHistorySyncing(kRoom)); // a gap sync shows progress
    note({12});                                  // an older number changes nothing
    EXPECT_EQ(sync().lastSeqFor(kRoom), 13);
    ASSERT_TRUE(settle(kRoom));

    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(sent()[0]["last_seq"], 10); // the request goes out before the number moves
    EXPECT_EQ(missingOf(sent()[0]), (QList<qint64>{11, 12}));
    EXPECT_EQ(deliveredSeqs(kRoom), (QList<qint64>{11, 12}));
    // One delivery holds both messages; they are not handed over singly.
    EXPECT_EQ(deliveries.size(), 1);
    EXPECT_FALSE(sync().hasPendingGaps(kRoom));
    EXPECT_FALSE(sync().hasRetryScheduled(kRoom));
    // 10 and 13 were merely noted by number, so what the sync stored is just what it fetched.
    EXPECT_EQ(seqsOf(stored(kRoom)), (QList<qint64>{11, 12}));

    // Numbers without a sequence, or not above zero, are not looked at.
    note({0, -4});
    sync().noteRoomSeq(kRoom, ChatMessage());
    EXPECT_EQ(sync().lastSeqFor(kRoom), 13);
    EXPECT_EQ(sent().size(), 1);
}

// Compares whole request texts, so the order of the keys counts as well as their values.
TEST_F(MessageSyncTest, RequestBodiesCarryRunsAsRangesAndSingles)
{
    rooms().addMessages(kRoom, 20);
    // Marked before the gap opens, so 4 is left out when 3..19 is queued. That splits the gap into
    // the single 3 and the range 5..19.
    sync().markSeqUnavailable(kRoom, 4);
    note({2, 20});
    for (qint64 seq : {11, 13, 14, 15, 16, 17})
        sync().markSeqUnavailable(kRoom, seq);
    ASSERT_TRUE(settle(kRoom));
    ASSERT_GE(server->requestsTo(QStringLiteral("/message/sync")).size(), 1);
    const QByteArray inner = server->requestsTo(QStringLiteral("/message/sync")).first().innerText;
    // The numbers were queued before the later marks: the first request still asks for them all.
    EXPECT_EQ(QString::fromUtf8(inner),
              QStringLiteral(R"({"room_id":"G1","last_seq":2,"capabilities":["event_stream_v1"],)"
                             R"("missing_sequences":[3],"missing_sequence_ranges":[{"start_seq":5,"end_seq":19}],)"
                             R"("limit":100,"uid":%1,"password":"secret","detail_error":true})")
                  .arg(uid));

    // A second gap leaves the unavailable numbers out: 21 24..29 31 with 22, 23 and 30 gone.
    rooms().addMessages(kRoom, 12);
    // These marks come before note({32}), unlike the later marks of the first half, so they shape
    // the request: the known number is 20, and 21..31 loses 22, 23 and 30.
    for (qint64 seq : {22, 23, 30})
        sync().markSeqUnavailable(kRoom, seq);
    note({32});
    ASSERT_TRUE(settle(kRoom));
    const Json body = sent().last();
    EXPECT_EQ(body["missing_sequences"], Json::parse("[21,31]"));
    EXPECT_EQ(body["missing_sequence_ranges"], Json::parse(R"([{"start_seq":24,"end_seq":29}])"));
    EXPECT_FALSE(body.contains("last_mid"));

    // An incremental sync from a message id: last_mid after last_seq, no missing lists.
    run(QStringLiteral("G2"), sync().syncIncremental(QStringLiteral("G2"), 55));
    // G2 has no known number, so last_seq goes out as 0 and the message id gives the starting
    // point.
    EXPECT_EQ(QString::fromUtf8(server->requestsTo(QStringLiteral("/message/sync")).last().innerText),
              QStringLiteral(R"({"room_id":"G2","last_seq":0,"last_mid":55,"capabilities":["event_stream_v1"],)"
                             R"("limit":100,"uid":%1,"password":"secret","detail_error":true})")
                  .arg(uid));
}

TEST_F(MessageSyncTest, ManyMissingNumbersGoInBatchesOfAHundred)
{
    rooms().addMessages(kRoom, 252);
    // Leaves 2..251 missing, 250 numbers, which split into 100, 100 and 50.
    note({1, 252});
    ASSERT_TRUE(settle(kRoom));
    ASSERT_EQ(sent().size(), 3);
    EXPECT_EQ(missingOf(sent()[0]), range(2, 101));
    EXPECT_EQ(missingOf(sent()[1]), range(102, 201));
    EXPECT_EQ(missingOf(sent()[2]), range(202, 251));
    // The three batches belong to one sync: a single delivery at the end, with the count and the
    // round running on across the batches.
    EXPECT_EQ(deliveries.size(), 1);
    EXPECT_EQ(deliveredSeqs(kRoom), range(2, 251));
    EXPECT_EQ(sync().historySyncCount(kRoom), 250);
    EXPECT_EQ(sync().historySyncRound(kRoom), 3);
}

TEST_F(MessageSyncTest, NumbersTheServerLacksAreDroppedOnlyOnTheLastPage)
{
    // The server pages two at a time and has no 14: 11..15 arrive over three pages.
    rooms().addMessages(kRoom, 13);
    rooms().skipSeq(kRoom); // 14
    rooms().addMessages(kRoom, 2);
    rooms().setPageLimit(2);
    // The gap is 11..15. Page one brings 11 and 12, page two brings 13 and 15, and 14 is what
    // remains when the server has no more pages.
    note({10, 16});
    ASSERT_TRUE(settle(kRoom));

    // The first page leaves 13, 14 and 15 below the current number: they stay in the batch.
    const auto calls = rooms().calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(missingOf(calls[0].inner), (QList<qint64>{11, 12, 13, 14, 15}));
    // The second request repeats just what the first page did not bring. 14 is still among them,
    // because a number absent from an early page may come on a later one.
    EXPECT_EQ(missingOf(calls[1].inner), (QList<qint64>{13, 14, 15}));
    // The pause between two pages of one sync, on the fake clock.
    EXPECT_EQ(calls[1].atMs - calls[0].atMs, 300);
    EXPECT_EQ(deliveredSeqs(kRoom), (QList<qint64>{11, 12, 13, 15}));
    EXPECT_EQ(
        countLogged(LogLevel::Info, QStringLiteral("MessageSyncService: dropped permanently missing seqs [14] in G1")),
        1);
    // Counting by the prefix as well rules out a second line that drops other numbers, such as 13
    // or 15 after the first page.
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Info, QStringLiteral("MessageSyncService: dropped")), 1);
    EXPECT_FALSE(sync().hasPendingGaps(kRoom));
    EXPECT_FALSE(sync().hasRetryScheduled(kRoom));

    // A later gap never asks for a number known to be unavailable.
    sync().markSeqUnavailable(kRoom, 18);
    // The room now reaches 20 and the known number is 16, so the gap is 17..19 without the marked
    // 18.
    rooms().addMessages(kRoom, 4);
    note({20});
    ASSERT_TRUE(settle(kRoom));
    EXPECT_EQ(missingOf(sent().last()), (QList<qint64>{17, 19}));
}

TEST_F(MessageSyncTest, UnreadableItemsAreSkippedAndTheirNumbersStillCount)
{
    rooms().addMessages(kRoom, 13);
    const Json good = *rooms().message(kRoom, 11);
    const Json broken = {{"mid", "not a number"}, {"room_seq", 12}, {"content", "x"}};
    // Guards the test's own premise: if this item could be read, the reply below would no longer
    // exercise the skipping.
    ASSERT_FALSE(ChatMessage::fromServerJson(broken, uid).has_value());
    // Three items: a readable 11, a bare number that is no message at all, and an object that
    // carries room_seq 12 but a bad mid. The last two account for the two warnings.
    rooms().scriptReply(SecretReply::json(
        {{"success", true}, {"messages", Json::array({good, 42, broken})}, {"current_seq", 13}, {"has_more", false}}));
    note({10, 13});
    ASSERT_TRUE(settle(kRoom));
    EXPECT_EQ(deliveredSeqs(kRoom), (QList<qint64>{11}));
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Warning, QStringLiteral("syncMessages: skipped an item")), 2);
    // 12 came, unreadable as it was: nothing is pending, nothing marked missing, no retry.
    EXPECT_FALSE(sync().hasPendingGaps(kRoom));
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Info, QStringLiteral("MessageSyncService: dropped")), 0);
    EXPECT_FALSE(sync().hasRetryScheduled(kRoom));
}

// One first attempt and eight retries make nine calls, after which the numbers stay pending
// without a timer.
TEST_F(MessageSyncTest, FailingGapSyncRetriesWithBackoffUpToTheLimit)
{
    rooms().addMessages(kRoom, 5);
    rooms().setFailureShare(1.0, 1, {SyncRooms::Failure::rejected});
    note({1, 5});
    ASSERT_TRUE(settle(kRoom));
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("MessageSyncService gap sync failed for G1")), 1);
    // A failed sync puts its numbers back into the pending set, from where the retry takes them
    // again.
    EXPECT_EQ(sync().pendingGaps(kRoom), (QSet<qint64>{2, 3, 4}));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(waitForRetry()) << "retry " << i + 1;
    // The eighth failed retry schedules no ninth; it logs the limit instead.
    EXPECT_FALSE(sync().hasRetryScheduled(kRoom));
    EXPECT_EQ(countLoggedStartingWith(
                  LogLevel::Warning,
                  QStringLiteral("MessageSyncService: retry limit reached for G1, will retry on next reconnect")),
              1);

    QList<qint64> gaps;
    const auto calls = rooms().calls();
    for (qsizetype i = 1; i < calls.size(); ++i)
        gaps.append(calls[i].atMs - calls[i - 1].atMs);
    // The delay starts at 3 s and doubles: the eighth would be 3 × 128 = 384 s and is held at 300
    // s.
    EXPECT_EQ(gaps, (QList<qint64>{3'000, 6'000, 12'000, 24'000, 48'000, 96'000, 192'000, 300'000}));
    // An hour is far beyond the longest delay, so a timer left behind would show up as a tenth
    // call.
    advance(3'600'000);
    EXPECT_EQ(rooms().calls().size(), 9);
    EXPECT_EQ(sync().pendingGaps(kRoom), (QSet<qint64>{2, 3, 4}));

    // The next sync of the room counts afresh, and a success ends the retries.
    rooms().setFailureShare(0, 1);
    // No clock movement is needed here: an explicit sync of the room takes up its pending numbers
    // although the retries had run out.
    run(kRoom, sync().syncRooms({kRoom}));
    EXPECT_FALSE(sync().hasPendingGaps(kRoom));
    EXPECT_EQ(sync().retryCount(kRoom), 0);
    EXPECT_EQ(deliveredSeqs(kRoom), (QList<qint64>{2, 3, 4}));
}

TEST_F(MessageSyncTest, ServerThatPagesWithoutProgressIsStopped)
{
    rooms().addMessages(kRoom, 5);
    // An empty page that still claims more to come. Without a check for progress the sync would
    // send the same request again and again.
    const Json stuck = {{"success", true}, {"messages", Json::array()}, {"current_seq", 5}, {"has_more", true}};
    rooms().scriptReply(SecretReply::json(stuck));
    note({1, 5});
    ASSERT_TRUE(settle(kRoom));
    const auto entries = appLogger().recent();
    // The reason is in the entry's error field, not in its message, so the entry itself is looked
    // up rather than counted.
    const auto failed = std::find_if(entries.begin(), entries.end(), [](const LogEntry &e) {
        return e.message == QLatin1String("MessageSyncService gap sync failed for G1");
    });
    ASSERT_NE(failed, entries.end());
    EXPECT_EQ(failed->error, QStringLiteral("Gap sync did not advance for G1"));
    // Stopping counts as a failure, not as proof that the server lacks the numbers: they stay
    // pending and are not dropped.
    EXPECT_EQ(sync().pendingGaps(kRoom), (QSet<qint64>{2, 3, 4}));
    EXPECT_TRUE(sync().hasRetryScheduled(kRoom));

    // The same for an incremental sync.
    ASSERT_TRUE(waitForRetry());
    rooms().scriptReply(SecretReply::json(stuck));
    // The reply brings no message and no number beyond the room's 5, yet has_more asks for another
    // page.
    EXPECT_FALSE(run(kRoom, sync().syncIncremental(kRoom)));
    const auto later = appLogger().recent();
    EXPECT_TRUE(std::any_of(later.begin(), later.end(), [](const LogEntry &e) {
        return e.level == LogLevel::Error
            && e.message == QLatin1String("MessageSyncService incremental sync failed for G1")
            && e.error == QLatin1String("Message sync did not advance for G1");
    }));
}

TEST_F(MessageSyncTest, IncrementalSyncPagesAndDeliversAllAtOnceAtTheEnd)
{
    rooms().addMessages(kRoom, 305);
    // Sets the starting point without a request, which leaves 6..305: 300 messages, three pages of
    // a hundred.
    run(kRoom, sync().adoptRoomSeq(kRoom, 5));
    QList<std::pair<int, int>> progress; // (count, round) while syncing
    QObject::connect(&sync(), &MessageSyncService::changed, &sync(), [&](const QString &room) {
        if (room == kRoom && sync().isHistorySyncing(kRoom))
            progress.append({sync().historySyncCount(kRoom), sync().historySyncRound(kRoom)});
    });

    QCoro::Task<bool> syncing = sync().syncIncremental(kRoom);
    // Holds the sync in the pause after its first page. The pause runs on the fake clock, so the
    // check below sees a state that cannot slip by.
    ASSERT_TRUE(waitUntil([&] { return sync().syncsBetweenPages(kRoom) == 1; }, 20'000));
    EXPECT_TRUE(deliveries.isEmpty()); // nothing shows before the sync ends
    ASSERT_TRUE(settle(kRoom));
    ASSERT_TRUE(waitUntil([&] { return syncing.isReady(); }));
    EXPECT_TRUE(await(std::move(syncing)));

    const auto calls = rooms().calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].inner["last_seq"], 5);
    // Each page starts from the last number of the one before: 5, then 105, then 205.
    EXPECT_EQ(calls[1].inner["last_seq"], 105);
    EXPECT_EQ(calls[2].inner["last_seq"], 205);
    EXPECT_EQ(calls[1].atMs - calls[0].atMs, 300);
    EXPECT_EQ(calls[2].atMs - calls[1].atMs, 300);
    ASSERT_EQ(deliveries.size(), 1);
    EXPECT_EQ(deliveredSeqs(kRoom), range(6, 305));
    EXPECT_EQ(sync().lastSeqFor(kRoom), 305);
    // The new sync point is written to the store too, so a later process can start from 305.
    EXPECT_EQ(await(LocalMessageStore::instance().readSyncSeq(kRoom)), 305);
    // Looks for these pairs among the signals rather than for an exact list, since changed may be
    // emitted at other moments too.
    EXPECT_TRUE(progress.contains(std::pair(100, 1)));
    EXPECT_TRUE(progress.contains(std::pair(200, 2)));
    EXPECT_TRUE(progress.contains(std::pair(300, 3)));

    // The completion mark lasts 1.5 s, counts kept.
    EXPECT_FALSE(sync().isHistorySyncing(kRoom));
    EXPECT_TRUE(sync().isHistorySyncDone(kRoom));
    EXPECT_EQ(sync().historySyncCount(kRoom), 300);
    advance(1499);
    EXPECT_TRUE(sync().isHistorySyncDone(kRoom));
    // Created after the first 1,499 ms, so it counts just the change made when the mark goes out
    // in the last millisecond.
    QSignalSpy changes(&sync(), &MessageSyncService::changed);
    advance(1);
    EXPECT_FALSE(sync().isHistorySyncDone(kRoom));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(MessageSyncTest, IncrementalSyncStartsAndFailures)
{
    // From a message id: the reply's numbers become the sync point.
    rooms().addMessages(QStringLiteral("G2"), 4);
    // Starting from the second of four messages leaves 3 and 4 to deliver.
    const qint64 secondMid = rooms().message(QStringLiteral("G2"), 2)->at("mid").get<qint64>();
    EXPECT_TRUE(run(QStringLiteral("G2"), sync().syncIncremental(QStringLiteral("G2"), secondMid)));
    EXPECT_EQ(deliveredSeqs(QStringLiteral("G2")), (QList<qint64>{3, 4}));
    EXPECT_EQ(sync().lastSeqFor(QStringLiteral("G2")), 4);

    // From a message id with nothing after it: the server's current number.
    rooms().addMessages(QStringLiteral("G3"), 6);
    // The reply to this id holds no messages, so the 6 can come just from the server's current
    // number.
    const qint64 lastMid = rooms().message(QStringLiteral("G3"), 6)->at("mid").get<qint64>();
    EXPECT_TRUE(run(QStringLiteral("G3"), sync().syncIncremental(QStringLiteral("G3"), lastMid)));
    EXPECT_EQ(sync().lastSeqFor(QStringLiteral("G3")), 6);
    EXPECT_EQ(await(LocalMessageStore::instance().readSyncSeq(QStringLiteral("G3"))), 6);

    struct Case {
        const char *name;
        std::optional<SecretReply> reply;
        LogLevel level;
        const char *log;
    };
    // A reply without usable data logs at Info, a malformed field logs a parse error, and a failed
    // request logs the general line alone. That general error line is expected once in each case,
    // whatever else is logged.
    const std::vector<Case> cases = {
        {"rejected", SecretReply::json({{"success", false}}), LogLevel::Info, "syncMessages: 未返回消息数据 (G4)"},
        {"not JSON", SecretReply::plain("<html>"), LogLevel::Info, "syncMessages: 未返回消息数据 (G4)"},
        {"bad current_seq", SecretReply::json({{"success", true}, {"current_seq", "many"}}), LogLevel::Error,
         "syncMessages parse failed"},
        {"messages not a list", SecretReply::json({{"messages", "none"}}), LogLevel::Error,
         "syncMessages parse failed"},
        {"no reply", SecretReply::plain("oops", 500), LogLevel::Error,
         "MessageSyncService incremental sync failed for G4"},
    };
    // Without a known number the sync would be skipped before any request. The 3 also lets each
    // case show that a failure leaves the number where it was.
    run(QStringLiteral("G4"), sync().adoptRoomSeq(QStringLiteral("G4"), 3));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Logger::instance().clearRecent();
        rooms().scriptReply(*c.reply);
        EXPECT_FALSE(run(QStringLiteral("G4"), sync().syncIncremental(QStringLiteral("G4"))));
        EXPECT_EQ(countLogged(c.level, QString::fromUtf8(c.log)), 1);
        EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("MessageSyncService incremental sync failed for G4")), 1);
        EXPECT_EQ(sync().lastSeqFor(QStringLiteral("G4")), 3);
    }

    // Without a baseline or a message id, or without a password, nothing is asked.
    const qsizetype before = rooms().calls().size();
    EXPECT_FALSE(run(QStringLiteral("G5"), sync().syncIncremental(QStringLiteral("G5"))));
    EXPECT_EQ(
        countLogged(LogLevel::Info, QStringLiteral("MessageSyncService: skip incremental sync for G5 (no baseline)")),
        1);
    // The user id is still given, the password is not. G4 has a known number, so the missing
    // password is what stops its sync here.
    sync().setSources({[this] { return std::optional<qint64>(uid); }, [] { return std::optional<QString>(); }});
    EXPECT_FALSE(run(QStringLiteral("G4"), sync().syncIncremental(QStringLiteral("G4"))));
    run(QStringLiteral("G6"), sync().establishBaseline(QStringLiteral("G6")));
    // G4 stands at 3: the 1 is old and changes nothing, while the 9 opens a gap of 4..8 that must
    // not lead to a request.
    note({1, 9}, QStringLiteral("G4"));
    EXPECT_EQ(rooms().calls().size(), before);
}

TEST_F(MessageSyncTest, BaselineLearnsTheCurrentNumberOnly)
{
    rooms().addMessages(kRoom, 42);
    run(kRoom, sync().establishBaseline(kRoom));
    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(sent()[0]["last_seq"], 0);
    // One message is the smallest page that still brings current_seq; the message itself is not
    // delivered.
    EXPECT_EQ(sent()[0]["limit"], 1);
    EXPECT_EQ(sync().lastSeqFor(kRoom), 42);
    EXPECT_EQ(await(LocalMessageStore::instance().readSyncSeq(kRoom)), 42);
    EXPECT_TRUE(deliveries.isEmpty());
    // A baseline ends with the completion mark like any other shown sync, though its count is 0.
    EXPECT_TRUE(sync().isHistorySyncDone(kRoom));
    EXPECT_EQ(sync().historySyncCount(kRoom), 0);

    run(kRoom, sync().establishBaseline(kRoom)); // known now: nothing asked
    EXPECT_EQ(sent().size(), 1);
}

TEST_F(MessageSyncTest, ANumberLearnedWhileTheBaselineRunsIsKeptAndWhatFollowsItIsFetched)
{
    // The room's first message comes live while the baseline is asked; two more follow at once.
    rooms().addMessages(kRoom, 3);
    QCoro::Task<void> baseline = sync().establishBaseline(kRoom);
    // The baseline's request is under way and its reply will say 3. Taking that 3 over the live 1
    // would pass over messages 2 and 3 for good, so the number learned live has to win.
    sync().noteRoomSeq(kRoom, live(kRoom, 1));
    run(kRoom, std::move(baseline));
    EXPECT_EQ(sync().lastSeqFor(kRoom), 1);
    EXPECT_TRUE(run(kRoom, sync().syncIncremental(kRoom)));
    EXPECT_EQ(deliveredSeqs(kRoom), (QList<qint64>{2, 3}));
    EXPECT_EQ(await(LocalMessageStore::instance().readSyncSeq(kRoom)), 3);
}

TEST_F(MessageSyncTest, MessagesWaitForTheRoomsLastRunningSync)
{
    // An incremental sync from a message id and a baseline of the same room overlap.
    rooms().addMessages(kRoom, 150);
    // Starting after message 1 leaves 149 messages, so the sync needs two pages and can be held
    // between them.
    const qint64 mid = rooms().message(kRoom, 1)->at("mid").get<qint64>();
    QCoro::Task<bool> incremental = sync().syncIncremental(kRoom, mid);
    ASSERT_TRUE(waitUntil([&] { return sync().syncsBetweenPages(kRoom) == 1; }, 20'000));
    // The baseline's server never answers: it ends with the request's time-out.
    SecretReply silent;
    silent.raw = fake::Response();
    silent.raw->hang = true;
    rooms().scriptReply(silent);
    // The baseline still asks the server, because the other sync's first page has not yet set the
    // room's number. With that sync paused, the silent reply goes to this request.
    QCoro::Task<void> baseline = sync().establishBaseline(kRoom);
    ASSERT_TRUE(waitUntil([&] { return rooms().calls().size() == 2; }, 20'000));
    EXPECT_EQ(sync().runningSyncs(kRoom), 2);
    // Releases the second page, so the incremental sync finishes while the baseline is still
    // waiting.
    advance(MessageSyncService::kPagePauseMs);
    ASSERT_TRUE(waitUntil([&] { return incremental.isReady(); }, 20'000));
    EXPECT_TRUE(deliveries.isEmpty()) << "the baseline still runs";
    // The time-out ends the baseline. A sync that fails also counts as ended and lets the held
    // messages go.
    advance(PmApiClient::kPostTimeoutMs);
    ASSERT_TRUE(waitUntil([&] { return baseline.isReady(); }, 20'000));
    ASSERT_EQ(deliveries.size(), 1);
    EXPECT_EQ(deliveredSeqs(kRoom), range(2, 150));
}

TEST_F(MessageSyncTest, BackgroundCatchUpIsQuietAndGivesUpAfterThreeFailures)
{
    rooms().addMessages(kRoom, 3);
    run(kRoom, sync().adoptRoomSeq(kRoom, 1));
    bool everShown = false;
    // Watches each change instead of checking at the end, since progress could be shown and
    // cleared again while the catch-up runs.
    QObject::connect(&sync(), &MessageSyncService::changed, &sync(), [&] {
        everShown = everShown || sync().isHistorySyncing(kRoom) || sync().isHistorySyncDone(kRoom);
    });
    run(kRoom, sync().backgroundCatchUp(kRoom));
    EXPECT_EQ(deliveredSeqs(kRoom), (QList<qint64>{2, 3}));
    EXPECT_FALSE(everShown);

    rooms().setFailureShare(1.0, 1, {SyncRooms::Failure::rejected});
    for (int i = 0; i < 4; ++i)
        run(kRoom, sync().backgroundCatchUp(kRoom));
    // One call from the successful catch-up and three failures; the fourth catch-up sends nothing.
    EXPECT_EQ(rooms().calls().size(), 1 + 3);

    // A successful request of the room lets catch-ups run again.
    rooms().setFailureShare(0, 1);
    EXPECT_TRUE(run(kRoom, sync().syncIncremental(kRoom)));
    run(kRoom, sync().backgroundCatchUp(kRoom));
    // Two more calls: the incremental sync, whose success clears the failures, and the catch-up it
    // lets through.
    EXPECT_EQ(rooms().calls().size(), 1 + 3 + 2);
}

TEST_F(MessageSyncTest, SyncRoomsOrderAndBrowsingMode)
{
    for (const char *room : {"G1", "G2", "G3", "G4", "G5"})
        rooms().addMessages(QString::fromLatin1(room), 3);
    for (const char *room : {"G1", "G2", "G3", "G5"})
        run(QString::fromLatin1(room), sync().adoptRoomSeq(QString::fromLatin1(room), 1));
    rooms().setFailureShare(1.0, 1, {SyncRooms::Failure::rejected});
    // Requests are rejected just for this step, so G4 ends with 3 as its known number and 2 still
    // pending.
    note({1, 3}, QStringLiteral("G4")); // G4 keeps a pending gap
    ASSERT_TRUE(settle(QStringLiteral("G4")));
    rooms().setFailureShare(0, 1);
    rooms().clearCalls();
    sync().setCurrentRoom(QStringLiteral("G3"));

    run(QStringLiteral("G4"), sync().syncRooms({QStringLiteral("G2"), QStringLiteral("G1")}));
    QStringList order;
    for (const Json &body : sent())
        order << QString::fromStdString(body["room_id"].get<std::string>());
    // Each room: its gaps first, then what came after its last number.
    EXPECT_EQ(order, (QStringList{"G2", "G1", "G3", "G4", "G4"}));
    EXPECT_TRUE(sent()[3].contains("missing_sequences"));
    EXPECT_FALSE(sent()[4].contains("missing_sequences"));

    // Browsing: only the enabled rooms and the current one sync; live gaps elsewhere are not queued.
    setBrowsing();
    ASSERT_TRUE(sync().isBrowsingMode());
    rooms().clearCalls();
    run(QStringLiteral("G5"), sync().enableRoomSync(QStringLiteral("G5")));
    run(QStringLiteral("G1"), sync().syncRooms({QStringLiteral("G1"), QStringLiteral("G5")}));
    order.clear();
    for (const Json &body : sent())
        order << QString::fromStdString(body["room_id"].get<std::string>());
    // G1 is listed but not enabled and is left out; G3 is not listed but is the current room and
    // is synced.
    EXPECT_EQ(order, (QStringList{"G5", "G3"}));

    rooms().addMessages(QStringLiteral("G2"), 5);
    note({8}, QStringLiteral("G2"));
    EXPECT_FALSE(sync().hasPendingGaps(QStringLiteral("G2")));
    // The number still moves from 3 to 8, although 4..7 are neither queued nor fetched.
    EXPECT_EQ(sync().lastSeqFor(QStringLiteral("G2")), 8);
    rooms().addMessages(QStringLiteral("G5"), 5);
    note({8}, QStringLiteral("G5"));
    EXPECT_EQ(sync().runningSyncs(QStringLiteral("G5")), 1);
    ASSERT_TRUE(settle(QStringLiteral("G5")));
    // The same step from 3 to 8 as in G2, but G5 is enabled, so 4..7 are asked for.
    EXPECT_EQ(missingOf(sent().last()), range(4, 7));
}

TEST_F(MessageSyncTest, SyncPointsAndEnabledRoomsAreReadBackAfterARestart)
{
    rooms().addMessages(kRoom, 30);
    run(kRoom, sync().adoptRoomSeq(kRoom, 10));
    EXPECT_TRUE(run(kRoom, sync().syncIncremental(kRoom)));
    run(QStringLiteral("G9"), sync().enableRoomSync(QStringLiteral("G9")));

    // A new process: fresh services over the same files.
    ASSERT_TRUE(waitUntil([this] { return savesInFlight == 0; }));
    // Drops what the services hold in memory. The wait before it matters: a save still running
    // might not be in the files that the new services read.
    ServiceRegistry::destroyAllForTests();
    processEvents();
    LocalMessageStore::instance().setScope(server->httpUrl(), uid);
    signIn();
    // This list belongs to the fixture and outlives the services, so the earlier messages would
    // mix with the new ones.
    deliveries.clear();
    EXPECT_EQ(sync().lastSeqFor(kRoom), std::nullopt);
    const std::optional<qint64> stored = await(LocalMessageStore::instance().readSyncSeq(kRoom));
    ASSERT_EQ(stored, 30);
    // The service does not read the stored number by itself; until it is handed over here, the
    // room has no starting point.
    sync().raiseSeq(kRoom, *stored);
    rooms().addMessages(kRoom, 2);
    rooms().clearCalls();
    EXPECT_TRUE(run(kRoom, sync().syncIncremental(kRoom)));
    EXPECT_EQ(sent().first()["last_seq"], 30);
    EXPECT_EQ(deliveredSeqs(kRoom), (QList<qint64>{31, 32}));

    setBrowsing();
    // The file already names G9, but the set has not been loaded into the new service.
    EXPECT_FALSE(sync().isRoomSyncEnabled(QStringLiteral("G9")));
    run(QStringLiteral("G9"), sync().loadSyncEnabledRooms());
    EXPECT_TRUE(sync().isRoomSyncEnabled(QStringLiteral("G9")));
    EXPECT_FALSE(sync().isRoomSyncEnabled(QStringLiteral("G8")));
    sync().setCurrentRoom(QStringLiteral("G8"));
    // The current room counts as enabled without being in the stored set.
    EXPECT_TRUE(sync().isRoomSyncEnabled(QStringLiteral("G8")));

    // Without a store the set stays unloaded, and the next load tries again.
    sync().reset();
    LocalMessageStore::instance().clearScope();
    run(QStringLiteral("G9"), sync().loadSyncEnabledRooms());
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Warning,
                                      QStringLiteral("MessageSyncService: load sync-enabled rooms failed ")),
              1);
    // A failed load must not be remembered as an empty set, or the load after setScope() would
    // have nothing left to do.
    EXPECT_FALSE(sync().isRoomSyncEnabled(QStringLiteral("G9")));
    LocalMessageStore::instance().setScope(server->httpUrl(), uid);
    run(QStringLiteral("G9"), sync().loadSyncEnabledRooms());
    EXPECT_TRUE(sync().isRoomSyncEnabled(QStringLiteral("G9")));

    // The reset forgets the set until it is loaded again.
    sync().setCurrentRoom(std::nullopt);
    sync().reset();
    EXPECT_FALSE(sync().isRoomSyncEnabled(QStringLiteral("G9")));
    run(QStringLiteral("G9"), sync().loadSyncEnabledRooms());
    EXPECT_TRUE(sync().isRoomSyncEnabled(QStringLiteral("G9")));
}

TEST_F(MessageSyncTest, ExplicitSyncMarkLastsItsDuration)
{
    EXPECT_FALSE(sync().explicitSyncWithin(kRoom, 30'000));
    sync().markExplicitSync(kRoom);
    advance(29'999);
    EXPECT_TRUE(sync().explicitSyncWithin(kRoom, 30'000));
    EXPECT_FALSE(sync().explicitSyncWithin(QStringLiteral("G2"), 30'000));
    // The limit is exclusive: at 29,999 ms the mark still counts, at exactly 30,000 ms it no
    // longer does.
    advance(1);
    EXPECT_FALSE(sync().explicitSyncWithin(kRoom, 30'000));
    sync().markExplicitSync(kRoom);
    // No time passes after the new mark, so the reset alone must clear it.
    sync().reset();
    EXPECT_FALSE(sync().explicitSyncWithin(kRoom, 30'000));
}

TEST_F(MessageSyncTest, ResetStopsRunningSyncsAndTimers)
{
    rooms().addMessages(kRoom, 250);
    run(kRoom, sync().adoptRoomSeq(kRoom, 1));
    auto paging = sync().syncIncremental(kRoom);
    ASSERT_TRUE(waitUntil([&] { return sync().syncsBetweenPages(kRoom) == 1; }, 20'000));
    // Set while the first room is paused between pages, so the rejection hits the other room's gap
    // and leaves a retry timer behind.
    rooms().setFailureShare(1.0, 1, {SyncRooms::Failure::rejected});
    note({250}, QStringLiteral("G2"));
    // 250 was that room's first number, so this opens the gap 251..259.
    note({260}, QStringLiteral("G2"));
    ASSERT_TRUE(settle(QStringLiteral("G2")));
    ASSERT_TRUE(sync().hasRetryScheduled(QStringLiteral("G2")));

    QSignalSpy changes(&sync(), &MessageSyncService::changed);
    sync().reset();
    EXPECT_EQ(changes.count(), 1);
    // A single signal with an empty room stands for all rooms; there is not one for each.
    EXPECT_EQ(changes.first().first().toString(), QString());
    // Ready without the clock moving: the reset ends the sync inside its pause instead of letting
    // the pause run out.
    EXPECT_TRUE(paging.isReady());
    EXPECT_EQ(sync().runningSyncs(kRoom), 0);
    EXPECT_EQ(sync().lastSeqFor(kRoom), std::nullopt);
    EXPECT_FALSE(sync().hasPendingGaps(QStringLiteral("G2")));
    EXPECT_FALSE(sync().isHistorySyncing(kRoom));
    const qsizetype calls = rooms().calls().size();
    // Ten minutes is longer than both the page pause and the longest retry delay, so a surviving
    // timer would send a request.
    advance(600'000);
    EXPECT_EQ(rooms().calls().size(), calls);
    // The first page had already been fetched; the reset discards its messages rather than
    // delivering part of a sync.
    EXPECT_TRUE(deliveries.isEmpty());
}

} // namespace
