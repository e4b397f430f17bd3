// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatRoomState.h"
#include "HolderFamily.h"
#include "MessageScrollController.h"

#include <QStringList>

namespace pm {

/// Holds one room's ChatRoomState. Each operation applies copyWith to the current state and
/// publishes the result; QML sees each field through its own property, told only when that
/// field changed, so a view that reads one of them is not rebuilt for another.
class ChatRoomStateNotifier : public RoomHolder {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("watched through ChatRoomStateWatch")
    Q_PROPERTY(pm::MessageScrollController *scrollController READ scrollController CONSTANT)
    Q_PROPERTY(bool hasReplyTarget READ hasReplyTarget NOTIFY replyTargetChanged)
    Q_PROPERTY(QString replyTargetKey READ replyTargetKey NOTIFY replyTargetChanged)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionModeChanged)
    Q_PROPERTY(QStringList selectedKeys READ selectedKeyList NOTIFY selectedKeysChanged)
    Q_PROPERTY(int pinnedIndex READ pinnedIndex WRITE setPinnedIndex NOTIFY pinnedIndexChanged)
    Q_PROPERTY(bool navigatingToMessage READ navigatingToMessage NOTIFY navigatingToMessageChanged)
public:
    explicit ChatRoomStateNotifier(const QString &roomKey, QObject *parent = nullptr);

    [[nodiscard]] const ChatRoomState &state() const { return m_state; }

    [[nodiscard]] MessageScrollController *scrollController() const { return m_state.scrollController(); }
    [[nodiscard]] bool hasReplyTarget() const { return m_state.replyTarget().has_value(); }
    /// The reply target's cache key, "" without one.
    [[nodiscard]] QString replyTargetKey() const;
    [[nodiscard]] bool selectionMode() const { return m_state.selectionMode(); }
    /// The selected keys in sorted order.
    [[nodiscard]] QStringList selectedKeyList() const;
    [[nodiscard]] int pinnedIndex() const { return m_state.pinnedIndex(); }
    [[nodiscard]] bool navigatingToMessage() const { return m_state.navigatingToMessage(); }
    Q_INVOKABLE [[nodiscard]] bool isSelected(const QString &key) const { return m_state.selectedKeys().contains(key); }

    void setReplyTarget(const std::optional<ChatMessage> &target);
    Q_INVOKABLE void clearReplyTarget() { setReplyTarget(std::nullopt); }
    Q_INVOKABLE void setPinnedIndex(int index);
    /// Adds the key, or removes it when selected; the mode stays as it is.
    Q_INVOKABLE void toggleSelection(const QString &key);
    Q_INVOKABLE void enterSelection(const QString &key);
    Q_INVOKABLE void exitSelection();
    /// Drops the selected keys whose messages are gone from the room.
    void retainSelection(const QSet<QString> &present);
    Q_INVOKABLE void setNavigating(bool on);

signals:
    /// After a new state was published.
    void stateChanged();
    void replyTargetChanged();
    void selectionModeChanged();
    void selectedKeysChanged();
    void pinnedIndexChanged();
    void navigatingToMessageChanged();

private:
    void publish(const ChatRoomState &next);

    ChatRoomState m_state;
};

} // namespace pm
