// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomStateRegistry.h"

#include "core/Log.h"

#include <stdexcept>

namespace pm {

namespace {

// Builds the holder families the chat screens share and supplies the default for loading older
// pages. The message family's factory copies m_loadOlderPage at the moment a room's member is
// created, so a member keeps the loader it was born with. A gallery is created on a watched member
// of the message family, so both work on the same message holder.
QCoro::Task<MessagePage> olderPagesNotBuilt(QString roomKey)
{
    appLogger().warning(QStringLiteral("RoomMessagesNotifier.loadOlder not built yet for ") + roomKey);
    throw std::runtime_error("loading older messages is not built yet");
    // Never reached, but it makes the function a coroutine: the exception is kept in the task and
    // thrown where the caller awaits it, not at the call.
    co_return MessagePage{};
}

} // namespace

RoomStateRegistry::RoomStateRegistry()
    : m_loadOlderPage(olderPagesNotBuilt),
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
    // An empty std::function would throw std::bad_function_call when called, so an empty loader
    // brings the default back.
    m_loadOlderPage = loader ? std::move(loader) : OlderPageLoader(olderPagesNotBuilt);
}

} // namespace pm
