// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomWatch.h"

#include "RoomStateRegistry.h"

namespace pm {

namespace {

template <class H>
void holdMember(HolderHandle<H> &held, HolderFamily<H> &family, const QString &key)
{
    // The new member first: a key set to the one held keeps the member and its state.
    HolderHandle<H> next = key.isEmpty() ? nullptr : family.watch(key);
    held = std::move(next);
}

} // namespace

void RoomWatch::setRoomKey(const QString &key)
{
    if (key == m_roomKey)
        return;
    m_roomKey = key;
    emit roomKeyChanged();
    rehold();
}

void RoomWatch::componentComplete()
{
    m_complete = true;
    rehold();
}

void RoomWatch::rehold()
{
    // Bindings settle before the first hold, so a view never creates a member for a passing key.
    if (!m_complete)
        return;
    hold(m_roomKey);
    emit holderChanged();
}

void ChatRoomStateWatch::hold(const QString &key)
{
    holdMember(m_holder, RoomStateRegistry::instance().chatRoomStateProvider(), key);
}

void RoomMessagesWatch::hold(const QString &key)
{
    holdMember(m_holder, RoomStateRegistry::instance().roomMessagesProvider(), key);
}

void ImageGalleryWatch::hold(const QString &key)
{
    holdMember(m_holder, RoomStateRegistry::instance().imageGalleryProvider(), key);
}

void UnreadCountWatch::hold(const QString &key)
{
    if (m_holder)
        disconnect(m_holder.get(), nullptr, this, nullptr);
    holdMember(m_holder, RoomStateRegistry::instance().unreadCountProvider(), key);
    if (m_holder)
        connect(m_holder.get(), &UnreadCountHolder::countChanged, this, &UnreadCountWatch::countChanged);
    emit countChanged();
}

} // namespace pm
