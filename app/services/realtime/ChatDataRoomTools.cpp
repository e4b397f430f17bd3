// SPDX-License-Identifier: GPL-3.0-or-later
// The chat data service: one room's text search and the room settings the user changes.
#include "ChatDataService.h"

#include "models/MessageLists.h"
#include "services/store/LocalMessageStore.h"

#include <QPointer>

#include <algorithm>

namespace pm {

namespace {

ChatMessageList matching(const ChatMessageList &messages, const QString &needle)
{
    ChatMessageList out;
    for (const ChatMessage &m : messages)
        if (m.text().toLower().contains(needle))
            out.append(m);
    return out;
}

} // namespace

QCoro::Task<ChatMessageList> ChatDataService::searchRoomMessages(QString roomKey, QString query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        co_return ChatMessageList();
    QPointer self(this);
    const SessionStamp stamp = sessionStamp();
    QCoro::Task<RoomSearchResult> searching = m_store.searchRoomMessages(roomKey, needle);
    const RoomSearchResult stored = co_await searching;
    if (!self || !isCurrent(stamp))
        co_return ChatMessageList();
    const ChatMessageList cached = m_roomMessages.value(roomKey);
    ChatMessageList hits = mergeMessageLists(matching(cached, needle), stored.hits);
    if (hits.isEmpty() && cached.isEmpty() && !stored.roomHasMessages) {
        QCoro::Task<MessagePage> loading = loadRoomMessages(roomKey);
        const MessagePage page = co_await loading;
        if (!self || !isCurrent(stamp))
            co_return ChatMessageList();
        hits = matching(page.messages, needle);
    }
    std::sort(hits.begin(), hits.end(), messageLess);
    std::reverse(hits.begin(), hits.end());
    std::stable_sort(hits.begin(), hits.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return a.timestampMs() > b.timestampMs(); });
    co_return hits;
}

QCoro::Task<bool> ChatDataService::updateRoomPreferences(QString roomKey, api::RoomPreferenceChanges changes)
{
    QPointer self(this);
    const std::optional<qint64> uid = currentUid();
    const std::optional<QString> password = sessionPassword();
    const SessionStamp stamp = sessionStamp();
    if (!uid)
        co_return false;
    QCoro::Task<void> loading = loadRoomPreferences();
    co_await loading;
    if (!self || !isCurrent(stamp) || !password)
        co_return false;
    QCoro::Task<bool> sending = api::updateChatPreferences(*uid, *password, roomKey, changes);
    const bool accepted = co_await sending;
    if (!accepted || !self || !isCurrent(stamp))
        co_return false;
    // Applied to the settings as they stand now, so an update that finished meanwhile stays.
    const RoomMeta meta = roomMeta(roomKey).copyWith(changes.alias, changes.description, changes.isPinned,
                                                     changes.notifyLevel);
    QCoro::Task<void> storing = updateRoomMeta(roomKey, meta, changes.notifyLevel && *changes.notifyLevel != 0);
    co_await storing;
    co_return true;
}

} // namespace pm

namespace pm {

QCoro::Task<bool> ChatDataService::setRoomPinned(QString roomKey, bool pinned)
{
    api::RoomPreferenceChanges changes;
    changes.isPinned = pinned;
    const bool ok = co_await updateRoomPreferences(roomKey, changes);
    co_return ok;
}

QCoro::Task<void> ChatDataService::clearLocalRoomData(QString roomKey)
{
    QPointer self(this);
    const qint64 generation = m_sessionGeneration;
    m_roomMessages.remove(roomKey);
    m_roomLru.removeAll(roomKey);
    auto deleting = m_store.deleteRoomMessages(roomKey);
    co_await deleting;
    if (!self || generation != m_sessionGeneration)
        co_return;
    notifyRoomListeners(roomKey);
    notifyChanged();
}

} // namespace pm
