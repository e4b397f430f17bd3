// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HolderFamily.h"
#include "RoomMessageListModel.h"
#include "models/RoomRecords.h"
#include "services/realtime/ChatDataListeners.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

namespace pm {

class ChatDataService;

/// Loads the next older page of a room into the chat store.
using OlderPageLoader = std::function<QCoro::Task<MessagePage>(QString roomKey)>;

/// One room's messages as the screen shows them: a copy of the chat store's list for the room,
/// republished only when the store's list differs from it by ChatMessage::equals, so the many
/// room notices that change nothing visible rebuild nothing.
class RoomMessagesNotifier : public RoomHolder {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("watched through RoomMessagesWatch")
    Q_PROPERTY(pm::ListModelBase *model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY messagesChanged)
public:
    RoomMessagesNotifier(const QString &roomKey, OlderPageLoader loadOlderPage, QObject *parent = nullptr);
    ~RoomMessagesNotifier() override;

    /// Oldest first; a copy, never the store's own list.
    [[nodiscard]] const ChatMessageList &messages() const { return m_messages; }
    [[nodiscard]] ListModelBase *model() { return &m_model; }
    [[nodiscard]] int count() const { return int(m_messages.size()); }

    /// Publishes the store's list of the room unless it equals the one published.
    void refreshFromStore();
    /// Loads the next older page and publishes what it added; true while older messages
    /// remain. A failure reaches the caller and the list stays as it was.
    QCoro::Task<bool> loadOlder();

    /// Stops listening to the room; the messages stay as they were.
    void release() override;

    /// Same length and every pair at the same index equal.
    [[nodiscard]] static bool sameMessages(const ChatMessageList &a, const ChatMessageList &b);

signals:
    void messagesChanged();

private:
    void listenToRoom();
    void followSession();

    const OlderPageLoader m_loadOlderPage;
    QPointer<ChatDataService> m_data;
    std::optional<ListenerId> m_listener;
    std::optional<ListenerId> m_sessionListener;
    qint64 m_sessionGeneration = 0;
    ChatMessageList m_messages;
    RoomMessageListModel m_model;
};

} // namespace pm
