// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnreadCountHolder.h"

#include "services/realtime/ChatDataService.h"

#include <algorithm>
#include <limits>

namespace pm {

// Keeps one room's unread count in step with the chat store. The constructor registers a listener
// and takes the first count directly, without a signal; after that each notice runs recompute,
// which signals only when the number differs. Once release has removed the listener the last count
// stays readable.
UnreadCountHolder::UnreadCountHolder(const QString &roomKey, QObject *parent)
    : RoomHolder(roomKey, parent), m_data(&ChatDataService::instance())
{
    m_listener = m_data->addListener([this] { recompute(); });
    m_count = currentCount();
}

// The listener captures this, so it must be gone before the object is; a second release finds
// m_listener empty and does nothing.
UnreadCountHolder::~UnreadCountHolder() { release(); }

void UnreadCountHolder::release()
{
    if (m_listener && m_data)
        m_data->removeListener(*m_listener);
    m_listener.reset();
}

qint64 UnreadCountHolder::unreadCountOf(const QList<ChatRoomSummary> &rooms, const QString &roomKey)
{
    qint64 sum = 0;
    for (const ChatRoomSummary &room : rooms)
        if (room.key == roomKey)
            sum += room.unreadCount;
    return sum;
}

int UnreadCountHolder::currentCount() const
{
    // A badge needs no more than an int holds.
    constexpr qint64 lowest = std::numeric_limits<int>::min();
    constexpr qint64 highest = std::numeric_limits<int>::max();
    // A sum of 3,000,000,000 becomes 2,147,483,647 here instead of wrapping to a negative number
    // in the cast.
    return int(std::clamp(unreadCountOf(m_data->rooms(), roomKey()), lowest, highest));
}

void UnreadCountHolder::recompute()
{
    if (!m_data)
        return;
    const int next = currentCount();
    if (next == m_count)
        return;
    m_count = next;
    emit countChanged();
}

} // namespace pm
