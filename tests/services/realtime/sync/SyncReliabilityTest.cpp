// SPDX-License-Identifier: GPL-3.0-or-later
// One room of 5,000 messages reaches the client with 300 holes in its live stream while the server
// fails a fifth of the sync requests and goes down once mid-sync. After every run the store holds
// the whole history exactly once and nothing the server has was given up as missing.
// PM_SYNC_RUNS sets the number of runs (a few by default, 100 under the stress label).
#include "SyncTestSupport.h"

#include <QRegularExpression>

#include <random>
#include <set>

using namespace pm;
using namespace pm::test;

namespace {

constexpr int kHistory = 5000;
constexpr int kLiveGaps = 300;

class SyncReliabilityTest : public SyncTest {
protected:
    struct Run {
        QString room;
        std::mt19937 random;
        QList<qint64> triggers; // fake times at which the client started a sync round itself
        qsizetype restartAtCall = 0;
        bool restarted = false;
        qsizetype restartedCall = -1; // its answer never left
    };

    int pick(Run &run, int low, int high) { return std::uniform_int_distribution<int>(low, high)(run.random); }

    void buildHistory(Run &run)
    {
        int messages = 0;
        while (messages < kHistory) {
            const int roll = pick(run, 0, 999);
            const qint64 current = rooms().room(run.room).currentSeq;
            if (roll < 10 && current > 0) {
                rooms().skipSeq(run.room); // a number the server does not have
                continue;
            }
            if (roll < 14 && current > 10) {
                const qint64 target = pick(run, 1, static_cast<int>(current));
                if (rooms().message(run.room, target) && rooms().recall(run.room, target) > 0) {
                    ++messages;
                    continue;
                }
            }
            rooms().addMessage(run.room);
            ++messages;
        }
    }

    /// The live stream up to cut, without kLiveGaps random holes; seq 1 always comes.
    QList<qint64> liveSeqs(Run &run, qint64 cut)
    {
        std::set<qint64> holes;
        int made = 0;
        while (made < kLiveGaps) {
            const qint64 start = pick(run, 2, static_cast<int>(cut) - 1);
            const int length = pick(run, 1, 6);
            if (holes.count(start - 1) || holes.count(start + length))
                continue; // keep the holes apart, so there are kLiveGaps of them
            bool clash = false;
            for (qint64 n = start; n < start + length; ++n)
                clash = clash || holes.count(n) > 0 || n >= cut;
            if (clash)
                continue;
            for (qint64 n = start; n < start + length; ++n)
                holes.insert(n);
            ++made;
        }
        QList<qint64> out;
        for (qint64 seq : rooms().seqs(run.room)) {
            if (seq <= cut && !holes.count(seq))
                out.append(seq);
        }
        return out;
    }

    /// Drives the room until nothing runs and no retry is due: pauses and retries on the fake clock.
    ::testing::AssertionResult drive(Run &run)
    {
        for (int step = 0; step < 100'000; ++step) {
            if (sync().retryCount(run.room) > MessageSyncService::kMaxRetries)
                return ::testing::AssertionFailure() << "retry count " << sync().retryCount(run.room);
            const bool quiet = waitUntil(
                [&] { return sync().runningSyncs(run.room) == sync().syncsBetweenPages(run.room); }, 30'000);
            if (!quiet)
                return ::testing::AssertionFailure() << "a request never came back";
            if (sync().syncsBetweenPages(run.room) > 0)
                advance(MessageSyncService::kPagePauseMs);
            else if (sync().hasRetryScheduled(run.room))
                advance(1000);
            else
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "did not settle";
    }

    bool complete(const Run &run)
    {
        return sync().lastSeqFor(run.room).value_or(0) >= rooms().room(run.room).currentSeq
            && !sync().hasPendingGaps(run.room);
    }

    /// Numbers the service logged as permanently missing for the room.
    QSet<qint64> loggedMissing(const QString &room)
    {
        static const QRegularExpression line(
            QStringLiteral(R"(^MessageSyncService: dropped permanently missing seqs \[([0-9, ]*)\] in (\S+)$)"));
        QSet<qint64> out;
        for (const LogEntry &e : appLogger().recent()) {
            const auto match = line.match(e.message);
            if (!match.hasMatch() || match.captured(2) != room)
                continue;
            for (const QString &n : match.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts))
                out.insert(n.toLongLong());
        }
        return out;
    }

    void runOnce(int index)
    {
        Run run{QStringLiteral("G%1").arg(100 + index), std::mt19937(static_cast<quint32>(index + 1)), {}, 0, false};
        SCOPED_TRACE(("run " + std::to_string(index) + ", room " + run.room.toStdString()).c_str());
        Logger::instance().clearRecent();
        rooms().clearCalls();
        rooms().setFailureShare(0, 0);
        buildHistory(run);
        const qint64 current = rooms().room(run.room).currentSeq;
        const qint64 cut = current - pick(run, 150, 400); // the client was away for the last few hundred
        run.restartAtCall = pick(run, 1, 10);
        rooms().setFailureShare(0.2, static_cast<quint32>(1000 + index));
        // The server goes down and comes back while it answers a sync request: that answer never leaves.
        QObject scope; // the hook ends with this run
        QObject::connect(server.get(), &fake::FakeServer::requestHandled, &scope,
                         [this, &run](const QString &path, int) {
                             if (path != QLatin1String("/message/sync") || run.restarted
                                 || rooms().calls().size() < run.restartAtCall)
                                 return;
                             run.restarted = true;
                             run.restartedCall = rooms().calls().size() - 1;
                             EXPECT_TRUE(server->restart());
                         });

        // The live stream: stored as the chat store would, noted for gaps, with the network
        // running now and then in between.
        QList<ChatMessage> batch;
        const QList<qint64> seqs = liveSeqs(run, cut);
        for (qsizetype i = 0; i < seqs.size(); ++i) {
            const ChatMessage message = live(run.room, seqs.at(i));
            batch.append(message);
            sync().noteRoomSeq(run.room, message);
            if (batch.size() == 200 || i + 1 == seqs.size()) {
                save(run.room, batch);
                batch.clear();
                processEvents();
            }
        }

        const qsizetype liveCalls = rooms().calls().size();

        // Until the room is whole; the app starts a round again on reconnect or room entry.
        for (int round = 0; round < 100 && !complete(run); ++round) {
            ASSERT_TRUE(drive(run));
            if (complete(run))
                break;
            run.triggers.append(nowMs());
            runDetached(sync().syncRooms({run.room}), QStringLiteral("test.syncRooms"));
        }
        ASSERT_TRUE(drive(run));
        ASSERT_TRUE(complete(run));
        EXPECT_TRUE(run.restarted);

        // Every message of the history is stored once.
        const QList<ChatMessage> kept = stored(run.room);
        EXPECT_EQ(seqsOf(kept), rooms().seqs(run.room));
        QSet<QString> ids;
        for (const ChatMessage &m : kept)
            ids.insert(m.id());
        EXPECT_EQ(ids.size(), kept.size());

        // Nothing the server has was given up as missing.
        const QList<qint64> serverSeqs = rooms().seqs(run.room);
        const QSet<qint64> has(serverSeqs.begin(), serverSeqs.end());
        EXPECT_FALSE(loggedMissing(run.room).intersects(has)) << "a number the server has was dropped";
        EXPECT_FALSE(sync().unavailableSeqs(run.room).intersects(has));
        EXPECT_GT(rooms().calls().size(), 0);

        // Once the live stream is over, a failed gap request is asked again no sooner than the
        // first retry's wait, unless the client started a round itself in between. (A dropped
        // connection may be sent again at once by the HTTP stack itself.)
        const auto calls = rooms().calls();
        qsizetype lastFailedGap = -1;
        for (qsizetype i = liveCalls; i < calls.size(); ++i) {
            if (!calls[i].inner.contains("missing_sequences") && !calls[i].inner.contains("missing_sequence_ranges"))
                continue;
            if (lastFailedGap >= 0 && !calls[lastFailedGap].dropped && lastFailedGap != run.restartedCall) {
                const qint64 from = calls[lastFailedGap].atMs;
                const bool triggered = std::any_of(run.triggers.begin(), run.triggers.end(),
                                                   [&](qint64 t) { return t >= from && t <= calls[i].atMs; });
                if (!triggered) {
                    EXPECT_GE(calls[i].atMs - from, MessageSyncService::kRetryBaseMs) << "gap call " << i;
                }
            }
            lastFailedGap = calls[i].failed ? i : -1;
        }
    }
};

TEST_F(SyncReliabilityTest, WholeHistoryArrivesDespiteFailuresAndARestart)
{
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("PM_SYNC_RUNS", &ok);
    const int count = ok && runs > 0 ? runs : 3;
    for (int i = 0; i < count && !HasFatalFailure(); ++i)
        runOnce(i);
}

} // namespace
