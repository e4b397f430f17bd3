// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/realtime/OneShot.h"

#include <optional>
#include <utility>

namespace pm::groups {

/// The answer a page waits for from its view (a dialog's text, a picked member): one at a time;
/// a new question, a cancel and the page's end answer the open one with none.
template <typename T>
class PendingAnswer {
public:
    PendingAnswer() = default;
    PendingAnswer(const PendingAnswer &) = delete;
    PendingAnswer &operator=(const PendingAnswer &) = delete;
    ~PendingAnswer() { cancel(); }

    /// Opens a new question; await the result's wait().
    [[nodiscard]] realtime::OneShot<std::optional<T>> open()
    {
        cancel();
        const realtime::OneShot<std::optional<T>> answer;
        m_open = answer;
        return answer;
    }
    void answer(T value)
    {
        if (m_open)
            std::exchange(m_open, std::nullopt)->complete(std::move(value));
    }
    void cancel()
    {
        if (m_open)
            std::exchange(m_open, std::nullopt)->complete(std::nullopt);
    }

private:
    std::optional<realtime::OneShot<std::optional<T>>> m_open;
};

} // namespace pm::groups
