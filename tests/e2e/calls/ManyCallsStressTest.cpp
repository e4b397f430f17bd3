// SPDX-License-Identifier: GPL-3.0-or-later
// 200 calls in a row between the two processes, each ended at a random point, some with alice's
// socket dropped mid-call: every call ends on both sides, and threads, descriptors and media
// pipelines come back to what they were after the first call.
#include "TwoClientFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace pm;
using namespace pm::test;
using runner::RtcPeerSession;

namespace {

class ManyCallsStressTest : public TwoClientCallFixture {
protected:
    void SetUp() override
    {
        TwoClientCallFixture::SetUp();
        // 200 invites in a few minutes of this test's clock: past the server's usual rate limit.
        rt().enableCallRelay(fake::CallRelayRules{[](qint64, qint64) { return true; }, 1'000'000, {}});
    }
    /// What the open descriptors are, for a failure's message.
    static std::string descriptorKinds()
    {
        QMap<QString, int> kinds;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
            QString target = QFile::symLinkTarget(fds.filePath(fd));
            target.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("N"));
            ++kinds[target];
        }
        std::string out;
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
            out += std::to_string(it.value()) + " " + it.key().toStdString() + "\n";
        return out;
    }
    static qsizetype entries(const char *dir)
    {
        return QDir(QString::fromLatin1(dir)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    }
    /// bob's call is over (ended or failed), whatever the reason.
    bool bobFinished()
    {
        while (const std::optional<QString> line = peer->nextLineStartingWith(QStringLiteral("state "), 30'000)) {
            const int state = line->split(u' ').value(1).toInt();
            if (state == int(RtcCallState::ended) || state == int(RtcCallState::failed))
                return true;
        }
        return false;
    }
    bool connectedBothWays()
    {
        return waitUntil([] { return calls().state() == RtcCallState::connected; }, 30'000)
            && peer->waitLine(QStringLiteral("state %1 -1").arg(int(RtcCallState::connected)));
    }
    /// alice's socket goes and comes back on her own clock's reconnect delay.
    bool dropAlicesSocket()
    {
        for (int c : rt().connections())
            if (rt().signedInUid(c) == uid())
                rt().close(c);
        if (!waitUntil([] { return !socket().isAuthenticated(); }, 10'000))
            return false;
        for (int i = 0; i < 120 && !socket().isAuthenticated(); ++i)
            advance(500);
        return waitUntil([] { return socket().isAuthenticated(); }, 20'000);
    }
};

TEST_F(ManyCallsStressTest, TwoHundredCallsEndOnBothSidesAndLeaveNothingBehind)
{
    QRandomGenerator random(20261227);
    qsizetype threads = 0, descriptors = 0;
    for (int i = 0; i <= 200; ++i) {
        SCOPED_TRACE(i);
        callBob();
        const int way = i == 0 ? 2 : int(random.bounded(5));
        switch (way) {
        case 0: // alice gives up while it rings
            calls().hangUp();
            break;
        case 1: // bob declines
            peer->send("decline");
            break;
        default: // answered, then ended by alice, by bob, or by alice after her socket came back
            peer->send("accept");
            ASSERT_TRUE(connectedBothWays()) << peer->transcript().toStdString();
            if (way == 3) {
                peer->send("hangup");
                break;
            }
            if (way == 4) {
                ASSERT_TRUE(dropAlicesSocket());
            }
            calls().hangUp();
            break;
        }
        ASSERT_TRUE(waitUntil(finished, 20'000)) << way;
        ASSERT_TRUE(bobFinished()) << way << peer->transcript().right(2000).toStdString();
        ASSERT_TRUE(awaitVoid(calls().waitForTeardown(), 20'000));
        ASSERT_TRUE(waitUntil([] { return RtcPeerSession::livePipelines() == 0; }, 10'000));
        if (i == 0) {
            // GStreamer's and Qt's pools exist from the first call on: count from there.
            threads = entries("/proc/self/task");
            descriptors = entries("/proc/self/fd");
        }
    }
    // Idle pool threads made during the run go after 30 s. The fake server and the HTTP
    // keep-alive links live in this process too, so a few descriptors and threads come and go with
    // them; a leak of one per call would be two hundred.
    constexpr qsizetype kSlack = 4;
    EXPECT_TRUE(waitUntil([&] { return entries("/proc/self/task") <= threads + kSlack; }, 45'000))
        << entries("/proc/self/task") << " threads, " << threads << " after the first call";
    EXPECT_TRUE(waitUntil([&] { return entries("/proc/self/fd") <= descriptors + kSlack; }, 10'000))
        << entries("/proc/self/fd") << " descriptors, " << descriptors << " after the first call:\n"
        << descriptorKinds();
}

} // namespace
