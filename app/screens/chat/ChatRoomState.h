// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ChatMessage.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace pm {

class MessageScrollController;

/// Values for ChatRoomState::copyWith; each one given replaces the old value. The reply target
/// comes from a function so that "no target" can be given as well.
struct ChatRoomStateChanges {
    std::function<std::optional<ChatMessage>()> replyTarget = {};
    std::optional<bool> selectionMode = std::nullopt;
    std::optional<QSet<QString>> selectedKeys = std::nullopt;
    std::optional<int> pinnedIndex = std::nullopt;
    std::optional<bool> navigatingToMessage = std::nullopt;
};

/// The small UI state the parts of one room's chat screen share. An immutable value; the room
/// key and the scroll controller never change.
class ChatRoomState {
public:
    ChatRoomState(QString roomKey, MessageScrollController *scrollController)
        : m_roomKey(std::move(roomKey)), m_scrollController(scrollController)
    {}

    [[nodiscard]] ChatRoomState copyWith(const ChatRoomStateChanges &changes) const;

    [[nodiscard]] const QString &roomKey() const { return m_roomKey; }
    [[nodiscard]] MessageScrollController *scrollController() const { return m_scrollController; }
    [[nodiscard]] const std::optional<ChatMessage> &replyTarget() const { return m_replyTarget; }
    [[nodiscard]] bool selectionMode() const { return m_selectionMode; }
    [[nodiscard]] const QSet<QString> &selectedKeys() const { return m_selectedKeys; }
    [[nodiscard]] int pinnedIndex() const { return m_pinnedIndex; }
    /// A jump to a message runs: the screen neither sticks to the bottom nor loads older pages.
    [[nodiscard]] bool navigatingToMessage() const { return m_navigatingToMessage; }

    /// The controller and the reply target count as equal only when they are the very same
    /// objects: a reply target rebuilt from the same message is a new target.
    bool operator==(const ChatRoomState &other) const;
    /// Both none, or the very same message object.
    [[nodiscard]] static bool isSameTarget(const std::optional<ChatMessage> &a, const std::optional<ChatMessage> &b);

private:
    QString m_roomKey;
    MessageScrollController *m_scrollController = nullptr;
    std::optional<ChatMessage> m_replyTarget;
    bool m_selectionMode = false;
    QSet<QString> m_selectedKeys;
    int m_pinnedIndex = 0;
    bool m_navigatingToMessage = false;
};

} // namespace pm
