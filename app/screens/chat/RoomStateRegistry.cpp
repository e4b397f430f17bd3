// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomStateRegistry.h"

#include "services/realtime/ChatDataService.h"

namespace pm {

namespace {

// The chat store's own older-page load, reached at each call (tests start from fresh stores).
QCoro::Task<MessagePage> olderPageFromStore(QString roomKey)
{
    return ChatDataService::instance().loadOlderMessages(std::move(roomKey));
}

} // namespace

RoomStateRegistry::RoomStateRegistry()
    : m_loadOlderPage(olderPageFromStore),
      m_chatRoomStates(QStringLiteral("chatRoomStateProvider"),
                       [](const QString &key) { return new ChatRoomStateNotifier(key); }),
      m_roomMessages(QStringLiteral("roomMessagesProvider"),
                     [this](const QString &key) { return new RoomMessagesNotifier(key, m_loadOlderPage); }),
      m_unreadCounts(QStringLiteral("unreadCountProvider"),
                     [](const QString &key) { return new UnreadCountHolder(key); }),
      m_imageGalleries(QStringLiteral("imageGalleryProvider"),
                       [this](const QString &key) { return new ImageGalleryNotifier(m_roomMessages.watch(key)); })
{}

void RoomStateRegistry::setOlderPageLoader(OlderPageLoader loader)
{
    m_loadOlderPage = loader ? std::move(loader) : OlderPageLoader(olderPageFromStore);
}

} // namespace pm
