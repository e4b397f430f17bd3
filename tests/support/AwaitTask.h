// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace pm::test {

/// Runs the event loop until the task completes or the deadline (real time) passes.
/// Returns nullopt on time-out; an exception thrown by the task is rethrown here.
template <typename T>
std::optional<T> awaitTask(QCoro::Task<T> task, int deadlineMs = 5000)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done) {
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    return done ? std::move(result) : std::nullopt;
}

/// Task<void> form: true when it completed before the deadline.
inline bool awaitVoid(QCoro::Task<void> task, int deadlineMs = 5000)
{
    auto finished = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await t;
        co_return true;
    };
    return awaitTask(finished(std::move(task)), deadlineMs).has_value();
}

/// Spins the event loop until pred() holds or the deadline passes.
template <typename Pred>
bool waitUntil(Pred pred, int deadlineMs = 5000)
{
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    bool ok = pred();
    if (ok)
        return true;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred()) {
            ok = true;
            loop.quit();
        }
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    deadline.setSingleShot(true);
    deadline.start(deadlineMs);
    loop.exec();
    return ok;
}

} // namespace pm::test
