// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a task to its end from a benchmark's plain loop: a local event loop spins until the task
// is done (benchmarks have no test harness to await with).

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>
#include <optional>
#include <utility>

namespace pm::bench {

template <typename T>
T wait(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<void> {
        result.emplace(co_await task);
        loop.quit();
    };
    auto running = run();
    if (!result)
        loop.exec();
    return std::move(*result);
}

inline void wait(QCoro::Task<void> task)
{
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<void> {
        co_await task;
        done = true;
        loop.quit();
    };
    auto running = run();
    if (!done)
        loop.exec();
}

/// Handles events until done() holds; false when deadlineMs passed first.
inline bool spinUntil(const std::function<bool()> &done, int deadlineMs = 30'000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > deadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace pm::bench
