// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace pm {

namespace {
Clock *g_override = nullptr;

SystemClock &systemClock()
{
    static SystemClock *clock = new SystemClock();
    return *clock;
}
} // namespace

Clock &Clock::current() { return g_override ? *g_override : systemClock(); }
void Clock::setCurrent(Clock *clock) { g_override = clock; }

// --- SystemClock

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 SystemClock::nowUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

qint64 SystemClock::elapsedMs() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

Clock::TimerId SystemClock::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    const TimerId id = m_next++;
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, guard, hasContext, fn = std::move(fn)] {
        m_timers.erase(id);
        timer->deleteLater();
        if (hasContext && !guard)
            return;
        fn();
    });
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, [this, id, timer] {
            m_timers.erase(id);
            timer->deleteLater();
        });
    m_timers[id] = timer;
    timer->start(static_cast<int>(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->deleteLater();
    static_cast<QTimer *>(it->second)->stop();
    m_timers.erase(it);
}

// --- FakeClock

FakeClock::FakeClock(qint64 startMs) : m_nowUs(startMs * 1000) {}
FakeClock::~FakeClock()
{
    if (g_override == this)
        g_override = nullptr;
}

Clock::TimerId FakeClock::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    const TimerId id = m_next++;
    m_timers[id] = Pending{m_nowUs + std::max<qint64>(delayMs, 0) * 1000, context, context != nullptr, std::move(fn)};
    return id;
}

void FakeClock::cancel(TimerId id) { m_timers.erase(id); }

void FakeClock::advance(qint64 ms) { advanceUs(ms * 1000); }

void FakeClock::advanceUs(qint64 us)
{
    const qint64 target = m_nowUs + us;
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            // Ties fire in the order they were scheduled (ids grow).
            if (it->second.dueUs <= target && (next == m_timers.end() || it->second.dueUs < next->second.dueUs))
                next = it;
        }
        if (next == m_timers.end())
            break;
        Pending pending = std::move(next->second);
        m_timers.erase(next);
        m_nowUs = std::max(m_nowUs, pending.dueUs);
        if (pending.hasContext && !pending.context)
            continue;
        pending.fn();
    }
    m_nowUs = target;
}

// --- Timer

Timer::Timer(QObject *parent) : QObject(parent) {}
Timer::~Timer() { stop(); }

void Timer::start(qint64 ms)
{
    stop();
    m_interval = ms;
    arm();
}

void Timer::arm()
{
    m_clock = &Clock::current();
    m_id = m_clock->schedule(m_interval, this, [this] {
        m_id = 0;
        if (!m_singleShot)
            arm();
        emit timeout();
    });
}

void Timer::stop()
{
    // A test may have replaced its fake clock since this timer was armed; that clock is gone.
    if (m_id != 0 && m_clock == &Clock::current())
        m_clock->cancel(m_id);
    m_id = 0;
}

void Timer::singleShot(qint64 ms, QObject *context, std::function<void()> fn)
{
    Clock::current().schedule(ms, context, std::move(fn));
}

void SleepAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    // A context that dies first leaves the coroutine suspended for good, like a QCoro task whose receiver is gone.
    Clock::current().schedule(ms, context.data(), [handle] { handle.resume(); });
}

} // namespace pm
