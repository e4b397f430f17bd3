// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Detached.h"
#include "TestApp.h"
#include "TestLog.h"

#include <coroutine>
#include <memory>
#include <stdexcept>

using namespace pm;

namespace {

// Suspends until the test resumes it by hand, so no timer or event loop decides when a task ends.
struct Gate {
    struct Awaiter {
        Gate *gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { gate->waiting = h; }
        void await_resume() const noexcept {}
    };
    std::coroutine_handle<> waiting;
    Awaiter wait() { return Awaiter{this}; }
    void open() { std::exchange(waiting, {}).resume(); }
};

QCoro::Task<int> waitThenMaybeThrow(Gate &gate, std::shared_ptr<int> held, bool fail)
{
    co_await gate.wait();
    if (fail)
        throw std::runtime_error("disk full");
    co_return *held;
}

QCoro::Task<void> throwsAtOnce()
{
    throw 42; // not a std::exception
    co_return;
}

class DetachedTest : public test::AppTest {};

} // namespace

TEST_F(DetachedTest, FailureIsLoggedWithItsNameAndTextEvenAfterSuspending)
{
    appLogger().clearRecent();
    Gate gate;
    runDetached(waitThenMaybeThrow(gate, std::make_shared<int>(1), true), QStringLiteral("Export.write"));
    EXPECT_EQ(test::countLogged(LogLevel::Warning, QStringLiteral("Export.write failed")), 0);
    gate.open();

    const auto entries = appLogger().recent();
    ASSERT_EQ(test::countLogged(LogLevel::Warning, QStringLiteral("Export.write failed")), 1);
    EXPECT_EQ(entries.back().error, QStringLiteral("disk full"));

    runDetached(throwsAtOnce(), QStringLiteral("Probe"));
    ASSERT_EQ(test::countLogged(LogLevel::Warning, QStringLiteral("Probe failed")), 1);
    EXPECT_EQ(appLogger().recent().back().error, QStringLiteral("unknown failure"));
}

TEST_F(DetachedTest, TaskStaysAliveUntilItEndsAndASuccessLogsNothing)
{
    appLogger().clearRecent();
    Gate gate;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    runDetached(waitThenMaybeThrow(gate, std::move(held), false), QStringLiteral("Sync"));

    // The caller dropped everything; the suspended frame still owns its arguments.
    EXPECT_FALSE(watch.expired());
    gate.open();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(appLogger().recent().isEmpty());
}
