// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

namespace detail {
/// Wakes the waiting side of answerWithin: the answer or the time-out, whichever comes first.
class AnswerRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void settled();
};
} // namespace detail

/// The task's value when it ends within ms on pm::Clock, else none. The task runs on after a
/// time-out, but nothing it hands back reaches the caller then; onTimeOut runs at the moment
/// the wait is given up, before the caller resumes. A throw is logged as "<what> failed" and
/// answers none at once.
///   const std::optional<Secrets> got = co_await answerWithin(readSecrets(), 5'000, "Foo.read");
template <typename T>
QCoro::Task<std::optional<T>> answerWithin(QCoro::Task<T> task, qint64 ms, QString what,
                                           std::function<void()> onTimeOut = {})
{
    auto answer = std::make_shared<std::optional<T>>();
    auto settled = std::make_shared<bool>(false);
    detail::AnswerRelay relay;
    runDetached(
        [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> into, std::shared_ptr<bool> done,
           QPointer<detail::AnswerRelay> wake, QString name) -> QCoro::Task<void> {
            try {
                T value = co_await running;
                if (!*done)
                    *into = std::move(value);
            } catch (...) {
                appLogger().warning(name + QStringLiteral(" failed"), currentFailureText());
            }
            if (!*done && wake) {
                *done = true;
                emit wake->settled();
            }
        }(std::move(task), answer, settled, QPointer(&relay), what),
        what);
    if (!*settled) {
        Timer::singleShot(ms, &relay, [&relay, settled, onTimeOut] {
            if (*settled)
                return;
            *settled = true;
            if (onTimeOut)
                onTimeOut();
            emit relay.settled();
        });
        co_await qCoro(&relay, &detail::AnswerRelay::settled);
    }
    co_return std::optional<T>(*answer);
}

} // namespace pm
