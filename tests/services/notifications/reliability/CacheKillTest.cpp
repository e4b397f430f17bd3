// SPDX-License-Identifier: GPL-3.0-or-later
// 200 SIGKILLs of a process writing the notification cache, at random points: every time the
// cache loads afterwards, whole, from the last round written or the one being written.
#include "TestApp.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "plugins/JsonFilePreferences.h"
#include "services/api/NotificationLocalStore.h"

#include <QThread>

#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pm::test {
namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:8000");
// Fewer than the cache holds: what is at stake is the write, not its length.
constexpr int kEntries = 60;

class CacheKillTest : public AppTest {
protected:
    bool registerPlugins() const override { return false; }
};

/// The writer: round after round, kEntries entries tagged with the round, stored as the cache does,
/// each round's number written to the pipe once it is on disk. Never returns.
[[noreturn]] void writeRounds(qint64 first, int pipe)
{
    runner::JsonFilePreferences prefs(platform::names::kPreferences);
    const QString key = NotificationLocalStore::cacheKey(kBase, 7);
    for (qint64 round = first;; ++round) {
        QList<ServerNotification> entries;
        for (int i = 0; i < kEntries; ++i) {
            ServerNotification n;
            n.id = i + 1;
            n.timeStamp = 1'700'000'000.0 + double(round) * 1000 - i;
            n.event = QStringLiteral("friend.request");
            n.content = QStringLiteral("round %1").arg(round);
            n.sender = QStringLiteral("U%1").arg(i);
            entries.append(n);
        }
        prefs.setValue(key, NotificationLocalStore::cacheText(entries));
        prefs.flush(); // the round is reported once it is on disk
        const qint64 written = round;
        if (::write(pipe, &written, sizeof written) != sizeof written)
            ::_exit(3);
    }
}

TEST_F(CacheKillTest, TheCacheAlwaysLoadsOldOrNew)
{
    std::mt19937 random(20261227);
    qint64 lastSeen = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        SCOPED_TRACE(attempt);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeRounds(lastSeen + 1, fds[1]);
        }
        ::close(fds[1]);
        // None or one whole round (one at the first start), then a kill somewhere in the next.
        const int rounds = attempt == 0 ? 1 : int(random() % 2);
        qint64 lastWritten = lastSeen;
        for (int r = 0; r < rounds; ++r)
            ASSERT_EQ(::read(fds[0], &lastWritten, sizeof lastWritten), ssize_t(sizeof lastWritten));
        QThread::usleep(random() % 3000);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        qint64 later = 0;
        while (::read(fds[0], &later, sizeof later) == ssize_t(sizeof later))
            lastWritten = later;
        ::close(fds[0]);

        runner::JsonFilePreferences prefs(platform::names::kPreferences); // reads the file afresh
        const QList<ServerNotification> loaded = NotificationLocalStore::readCacheText(
            prefs.value(NotificationLocalStore::cacheKey(kBase, 7)).toString());
        ASSERT_EQ(loaded.size(), kEntries);
        const QString round = loaded.first().content;
        for (const ServerNotification &n : loaded)
            ASSERT_EQ(n.content, round);
        const qint64 number = round.mid(6).toLongLong();
        // The round written last, or the one it was writing when it died.
        EXPECT_TRUE(number == lastWritten || number == lastWritten + 1) << number << " after " << lastWritten;
        EXPECT_GE(number, lastSeen);
        lastSeen = number;
    }
}

} // namespace
} // namespace pm::test
