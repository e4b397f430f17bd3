// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatRoomState.h"

namespace pm {

// Derives a changed state from an old one and decides whether two states count as equal, which is
// what lets a caller drop a change that alters nothing.
ChatRoomState ChatRoomState::copyWith(const ChatRoomStateChanges &changes) const
{
    ChatRoomState next = *this;
    // There are two levels of none here: an empty function keeps the old target, while a function
    // that returns nullopt clears it.
    if (changes.replyTarget)
        next.m_replyTarget = changes.replyTarget();
    if (changes.selectionMode)
        next.m_selectionMode = *changes.selectionMode;
    if (changes.selectedKeys)
        next.m_selectedKeys = *changes.selectedKeys;
    if (changes.pinnedIndex)
        next.m_pinnedIndex = *changes.pinnedIndex;
    if (changes.navigatingToMessage)
        next.m_navigatingToMessage = *changes.navigatingToMessage;
    return next;
}

bool ChatRoomState::isSameTarget(const std::optional<ChatMessage> &a, const std::optional<ChatMessage> &b)
{
    // Comparing has_value first means b is dereferenced only when both hold a message.
    return a.has_value() == b.has_value() && (!a || a->isSameRecord(*b));
}

bool ChatRoomState::operator==(const ChatRoomState &other) const
{
    return m_roomKey == other.m_roomKey && m_scrollController == other.m_scrollController
        && isSameTarget(m_replyTarget, other.m_replyTarget) && m_selectionMode == other.m_selectionMode
        && m_selectedKeys == other.m_selectedKeys && m_pinnedIndex == other.m_pinnedIndex
        && m_navigatingToMessage == other.m_navigatingToMessage;
}

} // namespace pm
