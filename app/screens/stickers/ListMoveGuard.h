// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <utility>

namespace pm {

/// Keeps a reorderable list's loads and moves apart. Only the newest load's answer is shown; a
/// move drops the answer of every load already on its way (it would put the old order back) and
/// asks for one more load once the move is saved. A refused move always loads the server's order.
class ListMoveGuard {
public:
    /// A load starts: its ticket.
    [[nodiscard]] quint64 loadStarted()
    {
        ++m_running;
        return ++m_generation;
    }
    /// The load of that ticket answered: whether its answer may be shown.
    [[nodiscard]] bool loadAnswered(quint64 ticket)
    {
        --m_running;
        return ticket == m_generation;
    }
    void moved()
    {
        ++m_generation;
        if (m_running > 0)
            m_loadAfterSave = true;
    }
    /// The move's save answered: whether a load must follow.
    [[nodiscard]] bool loadAfterSave(bool saved) { return std::exchange(m_loadAfterSave, false) || !saved; }

private:
    quint64 m_generation = 0;
    int m_running = 0;
    bool m_loadAfterSave = false;
};

} // namespace pm
