// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <utility>

namespace pm {

namespace detail {
void logDetachedFailure(const QString &what, const std::exception_ptr &failure);
} // namespace detail

/// Runs a task nobody awaits. The task lives until it ends; whatever it throws is logged as
/// "<what> failed" with the error text instead of vanishing with the discarded task.
template <typename T>
void runDetached(QCoro::Task<T> &&task, QString what)
{
    // Parameters are moved into the frame, so the task outlives the caller's statement.
    [](QCoro::Task<T> running, QString name) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await running;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            detail::logDetachedFailure(name, failure);
    }(std::move(task), std::move(what));
}

} // namespace pm
