// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <map>

namespace pm {

/// The one source of "now" and of every timer. Services never read the system
/// clock or start a QTimer directly, so tests can swap in FakeClock and drive
/// 15 s, 50 s or 300 s timers instantly.
class Clock {
public:
    using TimerId = quint64;

    virtual ~Clock() = default;

    /// Wall-clock time since the epoch.
    [[nodiscard]] virtual qint64 nowMs() const = 0;
    [[nodiscard]] virtual qint64 nowUs() const = 0;
    /// Monotonic milliseconds, for measuring elapsed time.
    [[nodiscard]] virtual qint64 elapsedMs() const = 0;

    /// Runs fn once after delayMs on the event loop; dropped when context is destroyed first.
    virtual TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;

    static Clock &current();
    /// Tests install a FakeClock; nullptr restores the system clock.
    static void setCurrent(Clock *clock);
};

/// Shorthands used throughout the app.
inline qint64 nowMs() { return Clock::current().nowMs(); }
inline qint64 nowUs() { return Clock::current().nowUs(); }

/// QTimer's shape on top of Clock: single-shot or repeating, emits timeout().
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    void setInterval(qint64 ms) { m_interval = ms; }
    [[nodiscard]] qint64 interval() const { return m_interval; }
    void setSingleShot(bool on) { m_singleShot = on; }
    [[nodiscard]] bool isSingleShot() const { return m_singleShot; }
    [[nodiscard]] bool isActive() const { return m_id != 0; }

    void start(qint64 ms);
    void start() { start(m_interval); }
    void stop();

    /// One-shot helper that dies with its context.
    static void singleShot(qint64 ms, QObject *context, std::function<void()> fn);

signals:
    void timeout();

private:
    void arm();
    Clock *m_clock = nullptr;
    Clock::TimerId m_id = 0;
    qint64 m_interval = 0;
    bool m_singleShot = false;
};

/// co_await pm::sleepFor(ms): resumes after ms on the current clock.
struct SleepAwaiter {
    qint64 ms;
    QPointer<QObject> context;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}
};
inline SleepAwaiter sleepFor(qint64 ms, QObject *context = nullptr) { return SleepAwaiter{ms, context}; }

/// The clock the program runs on.
class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    qint64 nowUs() const override;
    qint64 elapsedMs() const override;
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    TimerId m_next = 1;
    std::map<TimerId, QObject *> m_timers;
};

/// Tests' clock: time stands still until advance() moves it, firing due timers in order.
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 startMs = 1'767'225'600'000); // 2026-01-01T00:00:00Z
    ~FakeClock() override;

    qint64 nowMs() const override { return m_nowUs / 1000; }
    qint64 nowUs() const override { return m_nowUs; }
    qint64 elapsedMs() const override { return m_nowUs / 1000; }
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    /// Moves time forward, firing every timer due on the way (also ones scheduled while advancing).
    void advance(qint64 ms);
    void advanceUs(qint64 us);
    void setNowMs(qint64 ms) { m_nowUs = ms * 1000; }
    [[nodiscard]] int pendingTimers() const { return static_cast<int>(m_timers.size()); }

private:
    struct Pending {
        qint64 dueUs;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };
    qint64 m_nowUs;
    TimerId m_next = 1;
    std::map<TimerId, Pending> m_timers;
};

} // namespace pm
