// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/session/MultiInstanceGuard.h"
#include "SessionTestSupport.h"
#include "TestApp.h"
#include "core/Json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace pm;
using namespace pm::test;

namespace {

/// A second client process sharing this test's home folder.
class Peer {
public:
    // Runs the helper program that lies beside the test executable, with the home folder as its
    // only argument. This waits for the process to start, not for it to be ready; the first send()
    // does that by waiting for a reply.
    explicit Peer(const QString &home)
    {
        m_process.setProgram(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("session_guard_peer")));
        m_process.setArguments({home});
        // The peer's error output goes to the test's own, which leaves its standard output to the
        // replies that send() reads.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted(10'000)) << m_process.errorString().toStdString();
    }
    // Kills a peer that is still running without asking it to release, so an entry it holds stays
    // in the registry. After kill() the process is no longer running and nothing is left to do.
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10'000);
        }
    }
    // One command line out, one reply line back. Data can arrive in pieces, so the loop waits
    // until a whole line is buffered; the 20 seconds apply to each wait, not to the total. The
    // text returned on a timeout matches no expected reply, so the caller's comparison fails.
    QString send(const QString &command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(10'000);
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20'000))
                return QStringLiteral("<no answer>");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }

private:
    QProcess m_process;
};

class MultiInstanceGuardTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The peer runs on the real clock, so this process's fake clock starts at real time.
        clock().setNowMs(QDateTime::currentMSecsSinceEpoch());
        Logger::instance().clearRecent();
    }
    // Has to come before acquire(): with the setting off, every pair is granted and the registry
    // is not used.
    void enable() { prefs().setValue(QStringLiteral("allowMultipleInstances"), true); }
    static MultiInstanceGuard &guard() { return MultiInstanceGuard::instance(); }
    static std::vector<Json> registry() { return MultiInstanceGuard::readRegistry(); }
    // Counts the entries that carry this process's instance id. An entry without one reads as an
    // empty string and is not counted.
    int ownEntries()
    {
        int n = 0;
        for (const Json &e : registry())
            n += e.value("inst", std::string()) == guard().instanceId().toStdString();
        return n;
    }
};

} // namespace

TEST_F(MultiInstanceGuardTest, SettingOffGrantsEverythingAndTouchesNoFile)
{
    EXPECT_TRUE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    // The same pair is granted twice, since nothing is recorded while the setting is off.
    EXPECT_TRUE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    EXPECT_FALSE(guard().heartbeatRunning());
    guard().release();
    const QString support = QFileInfo(prefs().filePath()).absolutePath();
    EXPECT_FALSE(QFile::exists(QDir(support).filePath(QStringLiteral("multi_instance_registry.json"))));
    EXPECT_FALSE(QFile::exists(QDir(support).filePath(QStringLiteral("multi_instance_registry.lock"))));
}

TEST_F(MultiInstanceGuardTest, SecondProcessIsRefusedOnlyTheSameServerAndUser)
{
    enable();
    Peer peer(homePath());
    ASSERT_EQ(peer.send(QStringLiteral("acquire chat.example:7001 7 alice")), QStringLiteral("granted"));

    struct Case {
        const char *server;
        qint64 uid;
        bool granted;
    };
    // The cases build on each other. The first is refused while this process holds nothing, and
    // each later grant replaces the one before, so "chat.example" with uid 7 is what is held after
    // the loop.
    const Case cases[] = {
        {"chat.example:7001", 7, false}, // held by the peer
        {"chat.example:7001", 8, true},  // another account on that server
        {"other.example:7001", 7, true}, // the same account on another server
        {"chat.example", 7, true},       // another port is another server
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.server) + " uid " + std::to_string(c.uid));
        EXPECT_EQ(guard().acquire(QString::fromLatin1(c.server), c.uid, QStringLiteral("u")), c.granted);
        // A process keeps one entry at most: a new grant replaces its previous one.
        EXPECT_EQ(ownEntries(), c.granted ? 1 : (guard().ownEntry() ? 1 : 0));
    }
    // The peer, in turn, cannot take the pair this process holds now.
    EXPECT_EQ(peer.send(QStringLiteral("acquire chat.example 7 alice")), QStringLiteral("refused"));
    // The count is 1 because only the first case was refused here; the peer's own refusal is
    // logged in its process.
    EXPECT_EQ(
        logCount(QStringLiteral("MultiInstanceGuard: (server=chat.example:7001, uid=7) is already held by another "
                                "instance; rejecting.")),
        1);
}

TEST_F(MultiInstanceGuardTest, ReleasedPairIsFreeAtOnce)
{
    enable();
    Peer peer(homePath());
    ASSERT_EQ(peer.send(QStringLiteral("acquire chat.example:7001 7 alice")), QStringLiteral("granted"));
    EXPECT_FALSE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    ASSERT_EQ(peer.send(QStringLiteral("release")), QStringLiteral("released"));
    EXPECT_TRUE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    EXPECT_EQ(peer.send(QStringLiteral("acquire chat.example:7001 7 alice")), QStringLiteral("refused"));

    // Release both stops the heartbeat and removes the entry, so the peer gets at once the pair it
    // was refused a moment ago.
    guard().release();
    EXPECT_FALSE(guard().heartbeatRunning());
    EXPECT_EQ(ownEntries(), 0);
    EXPECT_EQ(peer.send(QStringLiteral("acquire chat.example:7001 7 alice")), QStringLiteral("granted"));
}

TEST_F(MultiInstanceGuardTest, KilledProcessBlocksUntilItsEntryIsStale)
{
    enable();
    Peer peer(homePath());
    ASSERT_EQ(peer.send(QStringLiteral("acquire chat.example:7001 7 alice")), QStringLiteral("granted"));
    peer.kill(); // no release: its entry stays behind
    // The peer stamped its entry with real time, so the fake clock is brought up to real time
    // again and advance() then measures the entry's age.
    clock().setNowMs(QDateTime::currentMSecsSinceEpoch());

    EXPECT_FALSE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    // At 44 seconds the entry still blocks and at 46 it no longer does, which puts the limit
    // between the two. The refused attempts in between must not renew it.
    advance(44'000);
    EXPECT_FALSE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    advance(2'000);
    EXPECT_TRUE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    ASSERT_EQ(registry().size(), 1u); // the stale entry was pruned
}

TEST_F(MultiInstanceGuardTest, HeartbeatKeepsTheEntryFreshEvery15Seconds)
{
    enable();
    ASSERT_TRUE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    // The fake clock moves only when told to, so this is also the time stamped by acquire().
    const qint64 t0 = clock().nowMs();
    EXPECT_TRUE(guard().heartbeatRunning());

    // One millisecond short of the beat the stamp is still t0; the next millisecond brings it to
    // t0 + 15,000.
    advance(14'999);
    EXPECT_EQ(registry().at(0)["ts"].get<qint64>(), t0);
    advance(1);
    EXPECT_EQ(registry().at(0)["ts"].get<qint64>(), t0 + 15'000);

    // Someone wiped the registry: the next beat puts the entry back.
    writeFile(MultiInstanceGuard::registryPath(), "[]");
    advance(15'000);
    ASSERT_EQ(ownEntries(), 1);
    EXPECT_EQ(registry().at(0)["ts"].get<qint64>(), t0 + 30'000);

    // A long-lived holder is never taken for stale by a peer.
    advance(60'000);
    // Fake time has run on by 90 seconds in all, so the last stamp lies ahead of the real clock
    // the peer reads. Such an entry must still count as live.
    clock().setNowMs(QDateTime::currentMSecsSinceEpoch());
    Peer peer(homePath());
    EXPECT_EQ(peer.send(QStringLiteral("acquire chat.example:7001 7 alice")), QStringLiteral("refused"));

    guard().release();
    // Two beats would have fallen due in this time.
    advance(30'000);
    EXPECT_EQ(ownEntries(), 0); // a stopped heartbeat writes nothing
}

TEST_F(MultiInstanceGuardTest, DamagedRegistryCountsAsEmptyAndIsOverwritten)
{
    enable();
    const QString now = QString::number(clock().nowMs());
    // `granted` is the expected answer of acquire(), and `unreadable` tells whether the warning
    // about the registry must be logged.
    struct Case {
        QByteArray content;
        bool granted;
        bool unreadable;
    };
    // "{}" is sound JSON but no array: it counts as empty without a warning, whereas the cut-off
    // array, the garbage bytes and the empty file do warn. An object that names the server but has
    // no uid or time blocks nobody.
    const Case cases[] = {
        {"{}", true, false},
        {"[1, \"x\", null", true, true},
        {"\xff\xfe garbage", true, true},
        {"", true, true},
        {"[1, \"x\", [], {\"server\":\"chat.example:7001\"}]", true, false},
        // non-objects are skipped but a live object among them still counts
        {"[1, \"x\", {\"inst\":\"other\",\"server\":\"chat.example:7001\",\"uid\":7,\"user\":\"a\",\"ts\":"
             + now.toUtf8() + "}]",
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        // Release comes first because it may rewrite the registry and write to the log; the log is
        // then cleared and the damaged content put in place for acquire() to find.
        guard().release();
        Logger::instance().clearRecent();
        writeFile(MultiInstanceGuard::registryPath(), c.content);
        EXPECT_EQ(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")), c.granted);
        EXPECT_EQ(logCount(QStringLiteral("MultiInstanceGuard registry unreadable; treating as empty.")),
                  c.unreadable ? 1 : 0);
        if (c.granted) {
            // A grant must leave a sound array behind, whatever stood in the file before.
            const auto written = json::parse(QByteArrayView(readFile(MultiInstanceGuard::registryPath())));
            ASSERT_TRUE(written && written->is_array());
            EXPECT_EQ(ownEntries(), 1);
        }
    }
}

TEST_F(MultiInstanceGuardTest, EntryLayoutIsCompactAndOrdered)
{
    enable();
    ASSERT_TRUE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    // The comparison is byte for byte, so field order and the lack of spaces both count. The clock
    // has not moved since acquire(), which makes its present time the expected stamp.
    const QByteArray expected = "[{\"inst\":\"" + guard().instanceId().toUtf8()
        + "\",\"server\":\"chat.example:7001\",\"uid\":7,\"user\":\"alice\",\"ts\":"
        + QByteArray::number(clock().nowMs()) + "}]";
    EXPECT_EQ(readFile(MultiInstanceGuard::registryPath()), expected);
    // The id starts with the process id and a dash, so entries of processes running side by side
    // differ.
    EXPECT_TRUE(
        guard().instanceId().startsWith(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')));
}

TEST_F(MultiInstanceGuardTest, LockHeldElsewhereRefusesTheSignInButNeverBreaksTheSession)
{
    enable();
    Peer peer(homePath());
    ASSERT_TRUE(guard().acquire(QStringLiteral("chat.example:7001"), 7, QStringLiteral("alice")));
    // Taken before the peer locks the registry, to show later that nothing was written while the
    // lock was held.
    const QByteArray before = readFile(MultiInstanceGuard::registryPath());
    ASSERT_EQ(peer.send(QStringLiteral("lock")), QStringLiteral("locked"));

    // The other process may be taking this very account: an acquisition that cannot take the
    // lock after a short retry refuses, writing nothing.
    EXPECT_FALSE(guard().acquire(QStringLiteral("other.example:7001"), 9, QStringLiteral("bob")));
    EXPECT_EQ(logCount(QStringLiteral("MultiInstanceGuard.acquire: the registry stays locked; rejecting.")), 1);
    EXPECT_EQ(logCount(QStringLiteral("allowing anyway")), 0);
    // The session already held goes on: its heartbeat and release only skip.
    advance(15'000);
    EXPECT_EQ(logCount(QStringLiteral("MultiInstanceGuard heartbeat refresh failed.")), 1);
    guard().release();
    EXPECT_EQ(logCount(QStringLiteral("MultiInstanceGuard.release failed.")), 1);
    // The refused acquisition, the heartbeat and the release have all left the file untouched.
    EXPECT_EQ(readFile(MultiInstanceGuard::registryPath()), before);

    ASSERT_EQ(peer.send(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    // The entry that could not be removed stays until it goes stale.
    EXPECT_EQ(peer.send(QStringLiteral("acquire chat.example:7001 7 alice")), QStringLiteral("refused"));
}
