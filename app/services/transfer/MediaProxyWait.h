// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"

#include <QCoreApplication>
#include <QObject>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace pm::mediaproxy {

/// Waits for the first of some Qt signals or a time-out on the app clock (0: none), then resumes
/// the awaiting coroutine from the event loop, never from inside the signal. ready() is asked
/// first, so an event that already happened does not wait. True unless it timed out.
///   EventWait wait([&] { return reply->bytesAvailable() > 0; }, 60'000);
///   wait.on(reply, &QNetworkReply::readyRead);
///   const bool inTime = co_await wait;
class EventWait {
public:
    explicit EventWait(std::function<bool()> ready, qint64 timeoutMs = 0)
        : m_ready(std::move(ready)), m_timeoutMs(timeoutMs), m_state(std::make_shared<State>())
    {}

    /// Any emission of signal by sender ends the wait.
    template <typename Sender, typename Signal>
    EventWait &on(Sender *sender, Signal signal)
    {
        m_hooks.push_back([sender, signal](const std::function<void()> &fire) {
            return QObject::connect(sender, signal, [fire] { fire(); });
        });
        return *this;
    }

    [[nodiscard]] bool await_ready() const { return m_ready(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->handle = handle;
        std::weak_ptr<State> weak = m_state;
        auto fire = [weak](bool timedOut) {
            const std::shared_ptr<State> s = weak.lock();
            if (!s || s->fired)
                return;
            s->fired = true;
            s->timedOut = timedOut;
            for (const auto &c : s->connections)
                QObject::disconnect(c);
            if (s->timer)
                s->timer->stop();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h = s->handle] { h.resume(); }, Qt::QueuedConnection);
        };
        const std::function<void()> onEvent = [fire] { fire(false); };
        for (const auto &hook : m_hooks)
            m_state->connections.push_back(hook(onEvent));
        if (m_timeoutMs > 0) {
            m_state->timer = std::make_unique<Timer>();
            m_state->timer->setSingleShot(true);
            QObject::connect(m_state->timer.get(), &Timer::timeout, [fire] { fire(true); });
            m_state->timer->start(m_timeoutMs);
        }
    }

    [[nodiscard]] bool await_resume() const { return !m_state->timedOut; }

private:
    struct State {
        std::coroutine_handle<> handle;
        bool fired = false;
        bool timedOut = false;
        std::vector<QMetaObject::Connection> connections;
        std::unique_ptr<Timer> timer;
    };
    std::function<bool()> m_ready;
    qint64 m_timeoutMs;
    std::vector<std::function<QMetaObject::Connection(const std::function<void()> &)>> m_hooks;
    std::shared_ptr<State> m_state;
};

} // namespace pm::mediaproxy
