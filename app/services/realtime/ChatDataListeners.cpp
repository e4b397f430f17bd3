// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatDataListeners.h"

#include "core/Errors.h"

#include <algorithm>

namespace pm {

namespace {
ListenerId nextListenerId()
{
    static ListenerId next = 0;
    return ++next;
}
} // namespace

ListenerId ListenerList::add(std::function<void()> callback)
{
    auto entry = std::make_shared<Registration>();
    entry->id = nextListenerId();
    entry->callback = std::move(callback);
    m_entries.push_back(entry);
    return entry->id;
}

bool ListenerList::remove(ListenerId id)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const auto &e) { return e->id == id; });
    if (it == m_entries.end())
        return false;
    (*it)->removed = true;
    m_entries.erase(it);
    return true;
}

void ListenerList::clear()
{
    for (const auto &entry : m_entries)
        entry->removed = true;
    m_entries.clear();
}

void ListenerList::callAll(const std::function<void(const QString &)> &onFailure) const
{
    const auto snapshot = m_entries;
    for (const auto &entry : snapshot) {
        if (entry->removed)
            continue;
        try {
            entry->callback();
        } catch (...) {
            onFailure(currentFailureText());
        }
    }
}

} // namespace pm
