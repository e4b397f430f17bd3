// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileCache.h"

namespace pm {

// Pairs a hash for lookup with a list that holds the key order. Each entry keeps its key's list
// position, so both containers must change together. Pointers from find and findFirst point into
// the hash and must not be kept across a later put, remove, trimTo or clear.
void ProfileCache::put(const QString &key, const UserProfile &profile)
{
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        it->profile = profile;
        return;
    }
    m_order.push_back(key);
    m_entries.insert(key, Entry{profile, std::prev(m_order.end())});
}

const UserProfile *ProfileCache::find(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? nullptr : &it->profile;
}

void ProfileCache::remove(const QString &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // The list node goes first because its iterator is stored in the entry erased next.
    m_order.erase(it->place);
    m_entries.erase(it);
}

void ProfileCache::trimTo(int cap)
{
    // With a negative cap the size test never fails, so the empty list ends the loop.
    while (static_cast<int>(m_entries.size()) > cap && !m_order.empty()) {
        m_entries.remove(m_order.front());
        m_order.pop_front();
    }
}

void ProfileCache::clear()
{
    m_entries.clear();
    m_order.clear();
}

const UserProfile *ProfileCache::findFirst(const std::function<bool(const UserProfile &)> &pred) const
{
    for (const QString &key : m_order) {
        // Dereferenced unchecked, which relies on every listed key having an entry.
        const UserProfile &p = m_entries.find(key)->profile;
        if (pred(p))
            return &p;
    }
    return nullptr;
}

QStringList ProfileCache::keys() const { return QStringList(m_order.begin(), m_order.end()); }

} // namespace pm
