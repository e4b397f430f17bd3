// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/UserProfile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>

namespace pm {

/// Profiles by key in the order the keys were first stored: storing a key again replaces its
/// profile in place, and trimming drops the oldest keys first.
class ProfileCache {
public:
    void put(const QString &key, const UserProfile &profile);
    [[nodiscard]] const UserProfile *find(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const { return m_entries.contains(key); }
    void remove(const QString &key);
    /// Drops the oldest keys until at most cap remain.
    void trimTo(int cap);
    void clear();
    [[nodiscard]] int size() const { return static_cast<int>(m_entries.size()); }
    /// The first profile, oldest key first, for which pred holds.
    [[nodiscard]] const UserProfile *findFirst(const std::function<bool(const UserProfile &)> &pred) const;
    /// Keys oldest first.
    [[nodiscard]] QStringList keys() const;

private:
    struct Entry {
        UserProfile profile;
        std::list<QString>::iterator place;
    };
    std::list<QString> m_order;
    QHash<QString, Entry> m_entries;
};

} // namespace pm
