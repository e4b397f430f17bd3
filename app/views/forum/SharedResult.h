// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace pm::forum {

/// A result that many coroutines may await: the first fetch of a post's comments or an author's
/// profile, shared by every card that asks meanwhile. Waiters resume from the event loop, never
/// inside the call that completes it.
template <typename T>
class SharedResult {
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    void complete(T value) const
    {
        if (m_state->value)
            return;
        m_state->value = std::move(value);
        for (const std::coroutine_handle<> handle : std::exchange(m_state->waiters, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle, keep = m_state] { handle.resume(); }, Qt::QueuedConnection);
    }
    [[nodiscard]] bool isDone() const { return m_state->value.has_value(); }
    [[nodiscard]] bool sameAs(const SharedResult &other) const { return m_state == other.m_state; }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const { return *state->value; }
    };
    [[nodiscard]] Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace pm::forum
