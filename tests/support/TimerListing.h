// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace pm::test {

/// The fake clock as the code sees it, listing every timer still waiting on it with the object
/// it was scheduled for, so a test can tell that nothing of a closed view is still scheduled.
/// Install it before anything arms a timer (a timer armed on the bare fake clock cannot be
/// cancelled through this one); AppTest calls registerPlugins() right after its clock stands.
class TimerListingClock final : public Clock {
public:
    explicit TimerListingClock(FakeClock &inner) : m_inner(inner) {}

    qint64 nowMs() const override { return m_inner.nowMs(); }
    qint64 nowUs() const override { return m_inner.nowUs(); }
    qint64 elapsedMs() const override { return m_inner.elapsedMs(); }

    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override
    {
        auto id = std::make_shared<TimerId>(0);
        const TimerId scheduled = m_inner.schedule(delayMs, context, [this, id, fn = std::move(fn)] {
            m_pending.erase(*id);
            fn();
        });
        *id = scheduled;
        m_pending[scheduled] = Entry{m_inner.nowUs() + std::max<qint64>(delayMs, 0) * 1000, context, context != nullptr,
                                     context ? describe(context) : QStringLiteral("(no context)")};
        return scheduled;
    }
    void cancel(TimerId id) override
    {
        m_pending.erase(id);
        m_inner.cancel(id);
    }

    /// Waiting timers scheduled for root or an object below it.
    [[nodiscard]] int pendingWithin(const QObject *root) const
    {
        int count = 0;
        for (const auto &[id, entry] : m_pending) {
            for (const QObject *o = entry.context; o; o = o->parent())
                if (o == root) {
                    ++count;
                    break;
                }
        }
        return count;
    }
    /// Timers still waiting whose object went without cancelling them: they outlived it.
    [[nodiscard]] QStringList orphaned() const
    {
        QStringList out;
        for (const auto &[id, entry] : m_pending)
            if (entry.hasContext && !entry.context && entry.dueUs > m_inner.nowUs())
                out << entry.what;
        return out;
    }

private:
    struct Entry {
        qint64 dueUs = 0;
        QPointer<QObject> context;
        bool hasContext = false;
        QString what;
    };
    static QString describe(const QObject *o)
    {
        QString out = QString::fromLatin1(o->metaObject()->className());
        for (const QObject *p = o->parent(); p; p = p->parent())
            out += QStringLiteral(" < ") + QString::fromLatin1(p->metaObject()->className());
        return out;
    }

    FakeClock &m_inner;
    std::map<TimerId, Entry> m_pending;
};

} // namespace pm::test
