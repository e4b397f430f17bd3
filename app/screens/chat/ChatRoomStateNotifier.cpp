// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatRoomStateNotifier.h"

#include "MessageScrollController.h"

#include <algorithm>
#include <utility>

namespace pm {

// Turns each requested change to a room's chat state into a new value and announces only what
// differs. The setters build that value with copyWith from m_state and hand it to publish, which
// compares, stores and then emits. The state is replaced whole, so the scroll controller, created
// here as a child of the notifier, is carried along by pointer.
ChatRoomStateNotifier::ChatRoomStateNotifier(const QString &roomKey, QObject *parent)
    : RoomHolder(roomKey, parent), m_state(roomKey, new MessageScrollController(this))
{}

QString ChatRoomStateNotifier::replyTargetKey() const
{
    return m_state.replyTarget() ? m_state.replyTarget()->cacheKey() : QString();
}

QStringList ChatRoomStateNotifier::selectedKeyList() const
{
    // A QSet has no defined order, so without the sort the same selection could be listed
    // differently.
    QStringList keys(m_state.selectedKeys().cbegin(), m_state.selectedKeys().cend());
    std::sort(keys.begin(), keys.end());
    return keys;
}

void ChatRoomStateNotifier::setReplyTarget(const std::optional<ChatMessage> &target)
{
    // Capturing by reference is enough, because copyWith calls the function before this statement
    // ends.
    publish(m_state.copyWith({.replyTarget = [&target] { return target; }}));
}

void ChatRoomStateNotifier::setPinnedIndex(int index) { publish(m_state.copyWith({.pinnedIndex = index})); }

void ChatRoomStateNotifier::toggleSelection(const QString &key)
{
    QSet<QString> keys = m_state.selectedKeys();
    // remove returns false when the key was not in the set, which is the case where it has to be
    // added.
    if (!keys.remove(key))
        keys.insert(key);
    publish(m_state.copyWith({.selectedKeys = keys}));
}

void ChatRoomStateNotifier::enterSelection(const QString &key)
{
    publish(m_state.copyWith({.selectionMode = true, .selectedKeys = QSet<QString>{key}}));
}

void ChatRoomStateNotifier::retainSelection(const QSet<QString> &present)
{
    QSet<QString> keys = m_state.selectedKeys();
    // Selection mode stays on even when this removes the last key.
    if (keys.removeIf([&](const QString &key) { return !present.contains(key); }) > 0)
        publish(m_state.copyWith({.selectedKeys = keys}));
}

void ChatRoomStateNotifier::exitSelection()
{
    publish(m_state.copyWith({.selectionMode = false, .selectedKeys = QSet<QString>{}}));
}

void ChatRoomStateNotifier::setNavigating(bool on) { publish(m_state.copyWith({.navigatingToMessage = on})); }

void ChatRoomStateNotifier::publish(const ChatRoomState &next)
{
    if (next == m_state)
        return;
    // The new state is stored before the first signal, so a slot that reads the notifier back
    // finds every field up to date.
    const ChatRoomState previous = std::exchange(m_state, next);
    if (!ChatRoomState::isSameTarget(previous.replyTarget(), next.replyTarget()))
        emit replyTargetChanged();
    if (previous.selectionMode() != next.selectionMode())
        emit selectionModeChanged();
    if (previous.selectedKeys() != next.selectedKeys())
        emit selectedKeysChanged();
    if (previous.pinnedIndex() != next.pinnedIndex())
        emit pinnedIndexChanged();
    if (previous.navigatingToMessage() != next.navigatingToMessage())
        emit navigatingToMessageChanged();
    emit stateChanged();
}

} // namespace pm
