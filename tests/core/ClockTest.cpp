// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Clock.h"
#include "AwaitTask.h"
#include "TestApp.h"

#include <QCoro/QCoroTask>

using namespace pm;

class ClockTest : public test::AppTest {};

TEST_F(ClockTest, FakeClockFiresDueTimersInOrderAndNotEarly)
{
    QStringList fired;
    QObject context;
    clock().schedule(300'000, &context, [&] { fired << "300s"; });
    clock().schedule(15'000, &context, [&] { fired << "15s"; });
    clock().schedule(50'000, &context, [&] { fired << "50s"; });
    const qint64 start = clock().nowMs();

    clock().advance(14'999);
    EXPECT_TRUE(fired.isEmpty());
    clock().advance(1);
    EXPECT_EQ(fired, QStringList{"15s"});
    clock().advance(300'000);
    EXPECT_EQ(fired, (QStringList{"15s", "50s", "300s"}));
    EXPECT_EQ(clock().nowMs(), start + 315'000);
}

TEST_F(ClockTest, TimerScheduledWhileAdvancingFiresInTheSameAdvance)
{
    int count = 0;
    Timer timer;
    timer.setInterval(50'000);
    QObject::connect(&timer, &Timer::timeout, [&] { ++count; });
    timer.start();
    clock().advance(50'000 * 4);
    EXPECT_EQ(count, 4);
    timer.stop();
    clock().advance(500'000);
    EXPECT_EQ(count, 4);
}

TEST_F(ClockTest, DestroyedContextDropsTheCallback)
{
    bool fired = false;
    auto context = std::make_unique<QObject>();
    clock().schedule(10, context.get(), [&] { fired = true; });
    context.reset();
    clock().advance(20);
    EXPECT_FALSE(fired);
}

TEST_F(ClockTest, SleepForResumesOnlyWhenTheClockMoves)
{
    bool after = false;
    auto sleeper = [&]() -> QCoro::Task<void> {
        co_await sleepFor(15'000);
        after = true;
    };
    auto task = sleeper();
    processEvents();
    EXPECT_FALSE(after);
    advance(15'000);
    EXPECT_TRUE(after);
}

TEST(SystemClockTest, RealTimerFires)
{
    bool fired = false;
    QObject context;
    Clock::current().schedule(5, &context, [&] { fired = true; });
    EXPECT_TRUE(test::waitUntil([&] { return fired; }, 2000));
}
