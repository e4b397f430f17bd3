// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace pm {

/// Names one registration; the same callback added twice is two registrations.
using ListenerId = quint64;

/// Callbacks in the order they were added, each call over a snapshot: a callback added during a
/// call waits for the next one, and one removed during a call is skipped (its owner may be gone).
class ListenerList {
public:
    ListenerId add(std::function<void()> callback);
    /// false when the id is not registered here.
    bool remove(ListenerId id);
    /// Removes every registration; a call under way skips them too.
    void clear();
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    [[nodiscard]] int size() const { return static_cast<int>(m_entries.size()); }
    /// A callback that throws is reported to onFailure with the failure's text; the rest still run.
    void callAll(const std::function<void(const QString &failure)> &onFailure) const;

private:
    struct Registration {
        ListenerId id = 0;
        std::function<void()> callback;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Registration>> m_entries;
};

} // namespace pm
