// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>

namespace pm::test {

namespace detail {

template <typename T>
struct AwaitState {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

// Takes its state and task by value: after a time-out the caller's frame is gone, yet the
// task may still finish later and resume this coroutine.
template <typename T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        state->result.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

/// Runs the event loop until the task completes or the deadline (real time) passes.
/// Returns nullopt on time-out; an exception thrown by the task is rethrown here.
template <typename T>
std::optional<T> awaitTask(QCoro::Task<T> task, int deadlineMs = 5000)
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    QEventLoop loop;
    auto running = detail::runInto(std::move(task), state);
    if (!state->done) {
        state->loop = &loop;
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (state->error)
        std::rethrow_exception(state->error);
    return state->done ? std::move(state->result) : std::nullopt;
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
