// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomMessagesNotifier.h"

#include "services/realtime/ChatDataService.h"

namespace pm {

RoomMessagesNotifier::RoomMessagesNotifier(const QString &roomKey, OlderPageLoader loadOlderPage, QObject *parent)
    : RoomHolder(roomKey, parent), m_loadOlderPage(std::move(loadOlderPage)), m_data(&ChatDataService::instance())
{
    listenToRoom();
    m_sessionListener = m_data->addListener([this] { followSession(); });
    m_messages = m_data->messagesFor(roomKey);
    m_model.setRows(m_messages);
}

void RoomMessagesNotifier::listenToRoom()
{
    if (m_listener)
        m_data->removeRoomListener(roomKey(), *m_listener);
    m_listener = m_data->addRoomListener(roomKey(), [this] { refreshFromStore(); });
    m_sessionGeneration = m_data->sessionGeneration();
}

void RoomMessagesNotifier::followSession()
{
    // A sign-out drops every room listener, and the list shown belongs to the account that left.
    if (!m_data || !m_listener || m_data->sessionGeneration() == m_sessionGeneration)
        return;
    listenToRoom();
    refreshFromStore();
}

RoomMessagesNotifier::~RoomMessagesNotifier() { release(); }

void RoomMessagesNotifier::release()
{
    // The store may be gone already (tests free the services before the views).
    if (m_data) {
        if (m_listener)
            m_data->removeRoomListener(roomKey(), *m_listener);
        if (m_sessionListener)
            m_data->removeListener(*m_sessionListener);
    }
    m_listener.reset();
    m_sessionListener.reset();
}

bool RoomMessagesNotifier::sameMessages(const ChatMessageList &a, const ChatMessageList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a.at(i).equals(b.at(i)))
            return false;
    return true;
}

void RoomMessagesNotifier::refreshFromStore()
{
    if (!m_data)
        return;
    ChatMessageList fresh = m_data->messagesFor(roomKey());
    if (sameMessages(fresh, m_messages))
        return;
    m_messages = std::move(fresh);
    m_model.setRows(m_messages);
    emit messagesChanged();
}

QCoro::Task<bool> RoomMessagesNotifier::loadOlder()
{
    QPointer self(this);
    // A copy in this frame: the loader's captures must outlive the wait even if this holder goes.
    const OlderPageLoader loader = m_loadOlderPage;
    QCoro::Task<MessagePage> loading = loader(roomKey());
    const MessagePage page = co_await std::move(loading);
    if (self)
        self->refreshFromStore();
    co_return page.hasMore;
}

} // namespace pm
