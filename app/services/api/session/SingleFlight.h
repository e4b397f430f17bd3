// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pm {

/// One pending result handed to every caller until it completes: the first caller starts the
/// work, later callers wait for the same answer. settle() answers all waiters early (a stop
/// or logout); the work's own answer is then ignored.
///
/// A waiter is registered by its awaiter, which lives in the waiting coroutine's frame: a frame
/// destroyed while it waits takes its registration with it, so the answer never reaches it.
template <typename T>
class SharedResult {
    struct State;

public:
    /// What co_await suspends on: resumes with a copy of the answer (or its error).
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        // GCC copies the awaiter into the frame before it suspends; a copy never carries a registration.
        Awaiter(const Awaiter &other) : m_state(other.m_state) {}
        Awaiter &operator=(const Awaiter &) = delete;
        ~Awaiter()
        {
            if (m_registered)
                std::erase(m_state->waiters, this);
        }

        bool await_ready() const noexcept { return m_state->isSettled(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_handle = handle;
            m_registered = true;
            m_state->waiters.push_back(this);
        }
        T await_resume() const
        {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            return T(*m_state->value);
        }

    private:
        friend class SharedResult;
        std::shared_ptr<State> m_state;
        std::coroutine_handle<> m_handle;
        bool m_registered = false;
    };

    SharedResult() = default;

    /// Starts work at once and shares its answer; a throw from work answers onError.
    static SharedResult start(std::function<QCoro::Task<T>()> work, T onError)
    {
        SharedResult r;
        r.m_state = std::make_shared<State>();
        run(r.m_state, std::move(work), std::optional<T>(std::move(onError)));
        return r;
    }
    /// Starts work at once and shares its answer; a throw from work reaches every waiter.
    static SharedResult start(std::function<QCoro::Task<T>()> work)
    {
        SharedResult r;
        r.m_state = std::make_shared<State>();
        run(r.m_state, std::move(work), std::nullopt);
        return r;
    }

    [[nodiscard]] bool isSet() const { return m_state != nullptr; }
    [[nodiscard]] bool isSettled() const { return m_state && m_state->isSettled(); }
    [[nodiscard]] bool sameAs(const SharedResult &other) const { return m_state == other.m_state; }

    /// co_await it for the answer (at once when it is known). The state lives as long as a waiter does.
    [[nodiscard]] Awaiter wait() const { return Awaiter(m_state); }

    void settle(T value) const { settleState(m_state, std::move(value), {}); }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<Awaiter *> waiters;
        [[nodiscard]] bool isSettled() const { return value.has_value() || error; }
    };

    static void settleState(const std::shared_ptr<State> &state, std::optional<T> value, std::exception_ptr error)
    {
        if (!state || state->isSettled())
            return;
        state->value = std::move(value);
        state->error = std::move(error);
        // Waiters resume from the event loop, never inside the settling call (a stop, a destructor).
        // Without an application there is no loop left to resume them.
        std::weak_ptr<State> weak = state;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [weak] { resumeWaiters(weak.lock()); }, Qt::QueuedConnection);
    }
    static void resumeWaiters(std::shared_ptr<State> state)
    {
        // One at a time: a resumed waiter may end other waiting frames, which then leave the list.
        while (state && !state->waiters.empty()) {
            Awaiter *next = state->waiters.front();
            state->waiters.erase(state->waiters.begin());
            next->m_registered = false;
            next->m_handle.resume();
        }
    }
    static QCoro::Task<void> run(std::shared_ptr<State> state, std::function<QCoro::Task<T>()> work,
                                 std::optional<T> onError)
    {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value = co_await work();
        } catch (...) {
            if (onError)
                value = std::move(onError);
            else
                error = std::current_exception();
        }
        settleState(state, std::move(value), error);
    }

    std::shared_ptr<State> m_state;
};

} // namespace pm
