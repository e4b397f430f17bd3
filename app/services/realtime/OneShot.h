// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>

namespace pm::realtime {

/// A value completed at most once and awaited by one coroutine: the socket's "ready" and
/// "signed in" answers, which a signal, a timer or a teardown may give first. The waiter
/// resumes from the event loop, never inside the completing call (a socket's own signal).
template <typename T>
class OneShot {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

public:
    /// Answers the waiter; false when an answer was given before.
    bool complete(T value) const
    {
        if (m_state->value)
            return false;
        m_state->value = std::move(value);
        if (const std::coroutine_handle<> handle = std::exchange(m_state->waiter, {})) {
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [handle, keep = m_state] { handle.resume(); }, Qt::QueuedConnection);
            else
                handle.resume();
        }
        return true;
    }
    [[nodiscard]] bool isDone() const { return m_state->value.has_value(); }
    [[nodiscard]] bool sameAs(const OneShot &other) const { return m_state == other.m_state; }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
        T await_resume() const { return *state->value; }
    };
    [[nodiscard]] Awaiter wait() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace pm::realtime
