// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatRoomStateNotifier.h"
#include "HolderFamily.h"
#include "ImageGalleryNotifier.h"
#include "RoomMessagesNotifier.h"
#include "UnreadCountHolder.h"
#include "core/Service.h"

#include <QObject>

namespace pm {

/// The per-room state the chat screens share, one family per kind, each member keyed by the room
/// key. A member lives while something holds it (a HolderHandle in C++, a *Watch element in QML)
/// and is dropped, with its listeners, when the last holder lets go: opening the room again
/// starts from a fresh state.
class RoomStateRegistry : public QObject, public Service<RoomStateRegistry> {
    Q_OBJECT
    friend class Service<RoomStateRegistry>;
    RoomStateRegistry();

public:
    [[nodiscard]] HolderFamily<ChatRoomStateNotifier> &chatRoomStateProvider() { return m_chatRoomStates; }
    [[nodiscard]] HolderFamily<RoomMessagesNotifier> &roomMessagesProvider() { return m_roomMessages; }
    [[nodiscard]] HolderFamily<UnreadCountHolder> &unreadCountProvider() { return m_unreadCounts; }
    /// Each member holds the room's roomMessagesProvider member while it lives.
    [[nodiscard]] HolderFamily<ImageGalleryNotifier> &imageGalleryProvider() { return m_imageGalleries; }

    /// How older pages of a room are loaded; members created from now on use it. Until it is
    /// set, loading older pages fails with a log line.
    void setOlderPageLoader(OlderPageLoader loader);

private:
    OlderPageLoader m_loadOlderPage;
    HolderFamily<ChatRoomStateNotifier> m_chatRoomStates;
    HolderFamily<RoomMessagesNotifier> m_roomMessages;
    HolderFamily<UnreadCountHolder> m_unreadCounts;
    HolderFamily<ImageGalleryNotifier> m_imageGalleries;
};

} // namespace pm
