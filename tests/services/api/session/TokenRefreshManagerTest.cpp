// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/session/TokenRefreshManager.h"
#include "AwaitTask.h"
#include "SessionTestSupport.h"
#include "TestApp.h"

#include <QCoro/QCoroSignal>

#include <deque>

using namespace pm;
using namespace pm::test;

namespace {

// Tests the timing of access token renewal with a scripted session and a clock that moves only as
// the tests advance it. The manager asks the fake session for its tokens, starts a renewal and
// plans the next one from the outcome: a new expiry after success, a growing delay after a
// failure. The gate holds a renewal open, so that a test can add callers or stop the manager in
// the middle of it. The manager is a singleton, and the fixture points it at a new fake session
// before each test.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

/// The session as the manager sees it: answers come from a script, or wait at a gate.
class FakeSession : public TokenRefreshTarget {
public:
    std::optional<QString> refreshToken = QStringLiteral("r1");
    std::optional<qint64> expiresAtS;
    std::deque<RefreshOutcome> script; // next answers; empty: keep the last one
    RefreshOutcome fallback = RefreshOutcome::refused;
    qint64 renewedLifetimeS = 3600; // a renewal moves the expiry this far ahead
    Gate *gate = nullptr;           // when set, renewals wait for it
    int calls = 0;
    int expired = 0;
    std::vector<qint64> callTimesMs;

    std::optional<QString> currentRefreshToken() const override { return refreshToken; }
    std::optional<qint64> currentTokenExpiresAt() const override { return expiresAtS; }
    QCoro::Task<RefreshOutcome> renewAccessToken() override
    {
        // Counted before the wait at the gate, so a renewal that is still held up already shows in
        // calls.
        ++calls;
        callTimesMs.push_back(nowMs());
        if (gate)
            co_await qCoro(gate, &Gate::opened);
        // Chosen only after the gate has opened, so a test can still change the answer while the
        // renewal waits. Once the script is empty, this fallback is used, not the last scripted
        // answer.
        RefreshOutcome o = fallback;
        if (!script.empty()) {
            o = script.front();
            script.pop_front();
        }
        if (o == RefreshOutcome::renewed)
            expiresAtS = nowMs() / 1000 + renewedLifetimeS;
        co_return o;
    }
    void expireSession() override { ++expired; }
};

class TokenRefreshManagerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Logger::instance().clearRecent();
        manager().setTarget(&session);
    }
    static TokenRefreshManager &manager() { return TokenRefreshManager::instance(); }
    // Rounds down to whole seconds, the unit of the expiry times. Exact millisecond checks on a
    // delay therefore need the clock to stand on a full second.
    qint64 nowS() { return clock().nowMs() / 1000; }
    FakeSession session;
};

} // namespace

TEST_F(TokenRefreshManagerTest, SchedulesFiveMinutesBeforeExpiry)
{
    session.fallback = RefreshOutcome::renewed;
    manager().schedule(nowS() + 3600);
    // 3600 s of life less the 300 s lead gives 3300 s, which is 55 minutes.
    EXPECT_EQ(manager().scheduledInMs(), 55 * 60'000);
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: scheduled refresh in 55 minutes")), 1);
    advance(55 * 60'000 - 1);
    EXPECT_EQ(session.calls, 0);
    advance(1);
    EXPECT_EQ(session.calls, 1);
    // Success plans the next round from the new expiry.
    EXPECT_EQ(manager().scheduledInMs(), 55 * 60'000);
    advance(55 * 60'000);
    EXPECT_EQ(session.calls, 2);
}

TEST_F(TokenRefreshManagerTest, ExpiryTooCloseInThePastOrUnknown)
{
    session.fallback = RefreshOutcome::renewed;
    manager().schedule(nowS() + 180); // 3 minutes: at once
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: token expires soon, refreshing immediately")), 1);
    // Advancing by nothing lets a timer that is already due fire; schedule() itself hasn't called
    // the session yet.
    advance(0);
    EXPECT_EQ(session.calls, 1);

    // The renewal above has planned another round, so an expired token must also cancel that plan
    // and not merely skip making a new one.
    manager().schedule(nowS() - 1);
    EXPECT_FALSE(manager().isScheduled());
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: token already expired")), 1);

    manager().schedule(std::nullopt);
    EXPECT_FALSE(manager().isScheduled());
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: no expires_at, auto-refresh disabled")), 1);
    // A whole day passes to show that no earlier timer is still waiting.
    advance(24 * 3600'000);
    EXPECT_EQ(session.calls, 1);
}

TEST_F(TokenRefreshManagerTest, AFreshTokenIsRenewedOncePerLifeAtLeastTenSecondsOn)
{
    session.fallback = RefreshOutcome::renewed;
    struct Case {
        qint64 lifetimeS, nextInMs;
    };
    // The delay is the latest of three: the life less 300 s, nine tenths of the life, and 10 s.
    // For 400 s these are 100, 360 and 10, so 360 s; for 8 s the first is negative and the second
    // is 7.2, so 10 s.
    const Case cases[] = {
        {3600, 55 * 60'000}, // the lead time is the later one
        {400, 360'000},      // a short life: a tenth of it before it ends
        {20, 18'000},
        {8, 10'000}, // never sooner than 10 s
    };
    // As a sign-in hands it over: no renewal at once.
    for (const Case &c : cases) {
        manager().stop();
        // Moves to the next full second, so that nowS() loses nothing: at 12,345 ms it advances
        // 655 ms. A clock already on a full second moves on by 1000 ms.
        advance(1000 - clock().nowMs() % 1000);
        manager().scheduleFreshToken(nowS() + c.lifetimeS);
        EXPECT_EQ(manager().scheduledInMs(), c.nextInMs) << c.lifetimeS;
    }
    // As a renewal hands it over.
    for (const Case &c : cases) {
        session.renewedLifetimeS = c.lifetimeS;
        session.calls = 0;
        manager().stop();
        advance(1000 - clock().nowMs() % 1000); // expiries are whole seconds
        manager().schedule(nowS() + 60);        // inside the lead time: at once
        advance(0);
        ASSERT_EQ(session.calls, 1) << c.lifetimeS;
        EXPECT_EQ(manager().scheduledInMs(), c.nextInMs) << c.lifetimeS;
        // Stops one millisecond short of the planned time; a token with a short life must not set
        // off renewals one after another.
        advance(c.nextInMs - 1);
        EXPECT_EQ(session.calls, 1) << c.lifetimeS;
    }
}

TEST_F(TokenRefreshManagerTest, BackoffDoublesWithinItsBounds)
{
    struct Case {
        int n;
        qint64 low;  // r = 0.8
        qint64 high; // r just below 1.2
    };
    // The base is 30 s doubled for each further failure, multiplied by r, cut to whole seconds and
    // then held between 30 and 600 s. For n = 1 and r = 0.8 the 24 s are raised to 30; for n = 5
    // just below 1.2 it is 575. For n = 6 even 960 × 0.8 = 768 exceeds the cap, so r no longer
    // matters.
    const Case cases[] = {{1, 30, 35},   {2, 48, 71},   {3, 96, 143},  {4, 192, 287},
                          {5, 384, 575}, {6, 600, 600}, {12, 600, 600}};
    for (const Case &c : cases) {
        EXPECT_EQ(TokenRefreshManager::backoffMs(c.n, 0.8), c.low * 1000) << c.n;
        EXPECT_EQ(TokenRefreshManager::backoffMs(c.n, 1.2 - 1e-9), c.high * 1000) << c.n;
        EXPECT_EQ(TokenRefreshManager::backoffMs(c.n, 1.0), std::min<qint64>(30 << (c.n - 1), 600) * 1000) << c.n;
        // Without a given r the delay is random, so many draws are checked against the bounds.
        for (int i = 0; i < 200; ++i) {
            const qint64 d = TokenRefreshManager::backoffMs(c.n);
            EXPECT_GE(d, c.low * 1000);
            EXPECT_LE(d, c.high * 1000);
            EXPECT_EQ(d % 1000, 0);
        }
    }
}

TEST_F(TokenRefreshManagerTest, TenRefusalsInARowExpireTheSession)
{
    session.fallback = RefreshOutcome::refused;
    manager().schedule(nowS() + 60);
    advance(0);
    ASSERT_EQ(session.calls, 1);
    // Bounds for the nine delays between ten attempts, in seconds. Index i holds the delay after
    // refusal i + 1, and from the sixth on the cap leaves just one value.
    const qint64 lows[] = {30, 48, 96, 192, 384, 600, 600, 600, 600};
    const qint64 highs[] = {35, 71, 143, 287, 575, 600, 600, 600, 600};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const qint64 delay = manager().scheduledInMs();
        EXPECT_GE(delay, lows[i] * 1000);
        EXPECT_LE(delay, highs[i] * 1000);
        // Checked before each further attempt, so the session is known to survive nine refusals
        // and end on the tenth.
        EXPECT_EQ(session.expired, 0);
        advance(delay);
        EXPECT_EQ(session.calls, i + 2);
    }
    EXPECT_EQ(session.expired, 1);
    EXPECT_FALSE(manager().isScheduled());
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: max failures reached, triggering session expiry")), 1);
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: refresh failed (10/10)")), 1);
}

TEST_F(TokenRefreshManagerTest, HoursOfflineNeverSignTheUserOut)
{
    session.fallback = RefreshOutcome::unreachable;
    manager().schedule(nowS() + 60);
    const qint64 start = clock().nowMs();
    advance(0);
    // Each delay is at most 600 s, so three hours hold at least 18 attempts, well over the 15
    // required below.
    while (clock().nowMs() - start < 3 * 3600'000) {
        const qint64 delay = manager().scheduledInMs();
        ASSERT_GT(delay, 0);
        ASSERT_LE(delay, 600'000);
        advance(delay);
    }
    EXPECT_GT(session.calls, 15);
    EXPECT_EQ(session.expired, 0);
    // Refusals are counted apart from failures: an unreachable server lengthens the delay but
    // doesn't bring the session closer to its end.
    EXPECT_EQ(manager().refusals(), 0);

    // Back online: one renewal and the normal rhythm again.
    session.fallback = RefreshOutcome::renewed;
    advance(manager().scheduledInMs());
    EXPECT_EQ(manager().failures(), 0);
    EXPECT_EQ(manager().scheduledInMs(), 55 * 60'000);

    // Refusals after a stretch offline still end the session after ten of them.
    session.fallback = RefreshOutcome::refused;
    // Refused and unreachable answers alternate, starting with a refusal, so the tenth refusal
    // comes at i = 18. If an unreachable answer reset the count, the loop would run out at 40 with
    // the session still alive.
    for (int i = 0; i < 40 && !session.expired; ++i) {
        session.fallback = (i % 2) ? RefreshOutcome::unreachable : RefreshOutcome::refused;
        advance(manager().scheduledInMs());
    }
    EXPECT_EQ(session.expired, 1);
}

TEST_F(TokenRefreshManagerTest, ConcurrentCallersShareOneRenewal)
{
    Gate gate;
    session.gate = &gate;
    session.fallback = RefreshOutcome::renewed;
    manager().schedule(nowS() + 3600);

    std::vector<std::optional<bool>> answers(3);
    // QCoro tasks start at once, so each call below runs until it first has to wait. The lambda
    // must stay alive as long as its coroutines, which use its captures after they resume.
    auto caller = [&](int i) -> QCoro::Task<void> { answers[i] = co_await manager().runRefresh(); };
    auto a = caller(0);
    auto b = caller(1);
    auto c = caller(2);
    // The first caller is held at the gate inside the session; the other two wait for its result
    // without a call of their own.
    EXPECT_EQ(session.calls, 1);
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: refresh already in progress, waiting")), 2);
    emit gate.opened();
    ASSERT_TRUE(waitUntil([&] { return answers[0] && answers[1] && answers[2]; }));
    for (const auto &answer : answers)
        EXPECT_EQ(answer, true);

    // Right after a failed run, another caller within 10 s is turned away without reaching the session.
    session.gate = nullptr;
    session.fallback = RefreshOutcome::refused;
    // This run reaches the session although a renewal has just succeeded, so the 10 s limit
    // doesn't apply after a success.
    EXPECT_EQ(awaitTask(manager().runRefresh()), false);
    EXPECT_EQ(session.calls, 2);
    // 9 s is inside the limit and also short of the 30 s minimum backoff, so the manager's own
    // retry can't add a call here.
    advance(9'000);
    EXPECT_EQ(awaitTask(manager().runRefresh()), false);
    EXPECT_EQ(session.calls, 2);
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: rate limited, last attempt 9s ago")), 1);
}

TEST_F(TokenRefreshManagerTest, StopAnswersWaitersAndDropsTheRunningAttempt)
{
    Gate gate;
    session.gate = &gate;
    // A refusal, so that the late answer would show up in the refusal count if the manager still
    // listened to it.
    session.fallback = RefreshOutcome::refused;
    manager().schedule(nowS() + 60);
    std::optional<bool> answer;
    auto waiter = [&]() -> QCoro::Task<void> { answer = co_await manager().runRefresh(); };
    auto w = waiter();
    ASSERT_EQ(session.calls, 1);

    // The gate is still closed, so the waiter can get its false only from stop(), not from the
    // session.
    manager().stop();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, false);
    emit gate.opened(); // the server answers after the logout
    // Gives the held renewal the chance to resume and deliver its answer, before the checks that
    // it changed nothing.
    processEvents();
    processEvents();
    EXPECT_FALSE(manager().isScheduled());
    EXPECT_EQ(manager().refusals(), 0);
    EXPECT_EQ(awaitTask(manager().runRefresh()), false);
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: skipped, manager stopped")), 1);
    EXPECT_EQ(session.calls, 1);

    // A new sign-in brings it back.
    session.gate = nullptr;
    session.fallback = RefreshOutcome::renewed;
    // Scheduling also lifts the stopped state, in which runRefresh() above was turned away.
    manager().schedule(nowS() + 60);
    advance(0);
    EXPECT_EQ(session.calls, 2);
}

TEST_F(TokenRefreshManagerTest, WithoutRefreshTokenNothingIsTried)
{
    // The optional holds a null string and isn't nullopt, so the manager has to treat an empty
    // token as none. It plans no retry either, as waiting wouldn't produce a token.
    session.refreshToken = QString();
    manager().schedule(nowS() + 60);
    advance(0);
    EXPECT_EQ(session.calls, 0);
    EXPECT_FALSE(manager().isScheduled());
    EXPECT_EQ(logCount(QStringLiteral("TokenRefreshManager: no refresh token available")), 1);
}

#include "TokenRefreshManagerTest.moc"
