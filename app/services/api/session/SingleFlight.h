// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

/// Fires once when a shared pending result is settled.
class PendingResultSignal : public QObject {
    Q_OBJECT
signals:
    void settled();
};

/// One pending result handed to every caller until it completes: the first caller starts the
/// work, later callers wait for the same answer. settle() answers all waiters early (a stop
/// or logout); the work's own answer is then ignored.
template <typename T>
class SharedResult {
public:
    SharedResult() = default;

    /// Starts work at once and shares its answer; a throw from work answers onError.
    static SharedResult start(std::function<QCoro::Task<T>()> work, T onError)
    {
        SharedResult r;
        r.m_state = std::make_shared<State>();
        run(r.m_state, std::move(work), std::move(onError));
        return r;
    }

    [[nodiscard]] bool isSet() const { return m_state != nullptr; }
    [[nodiscard]] bool isSettled() const { return m_state && m_state->value.has_value(); }
    [[nodiscard]] bool sameAs(const SharedResult &other) const { return m_state == other.m_state; }

    /// Waits for the answer (at once when it is known). The state lives as long as a waiter does.
    QCoro::Task<T> wait() const
    {
        auto state = m_state;
        if (!state->value)
            co_await qCoro(&state->signal, &PendingResultSignal::settled);
        // QCoro moves from a co_returned lvalue: hand it a copy, every waiter gets the answer.
        T answer = *state->value;
        co_return answer;
    }

    void settle(T value) const { settleState(m_state, std::move(value)); }

private:
    struct State {
        std::optional<T> value;
        PendingResultSignal signal;
    };
    static void settleState(const std::shared_ptr<State> &state, T value)
    {
        if (!state || state->value)
            return;
        state->value = std::move(value);
        emit state->signal.settled();
    }
    static QCoro::Task<void> run(std::shared_ptr<State> state, std::function<QCoro::Task<T>()> work, T onError)
    {
        std::optional<T> value;
        try {
            value = co_await work();
        } catch (...) {
            value = std::move(onError);
        }
        settleState(state, std::move(*value));
    }

    std::shared_ptr<State> m_state;
};

} // namespace pm
