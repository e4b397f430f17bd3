// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatDataService.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "models/MessageLists.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"

#include <QPointer>

#include <algorithm>

namespace pm {

ChatDataService::ChatDataService() : m_store(LocalMessageStore::instance()), m_changeNotice([this] { flushChanged(); })
{}

ChatDataService::~ChatDataService() = default;

// --- Session --------------------------------------------------------------------------------

void ChatDataService::attachToSession(const SessionContext &context)
{
    ++m_sessionGeneration;
    m_session = context;
    // A load of the previous session must not be joined: it drops its own result.
    m_roomsLoadInFlight = {};
    m_roomMessages.clear();
    m_roomLru.clear();
    m_profiles.clear();
    clearMessageIndexes();
    m_rooms.clear();
    m_contacts.clear();
    m_roomLastSeq.clear();
    m_unreadArrivalsRun.reset();
    m_unreadArrivals.clear();
    m_attachedUid = context.uid;
    cacheOwnProfile();
    subscribePackets();
    notifyChanged();
    runDetached(reloadRoomsAndSync(), QStringLiteral("ChatDataService.attachToSession"));
    m_attachedAtUs = nowUs();
    runDetached(failLeftoverSends(), QStringLiteral("ChatDataService.failLeftoverSends"));
}

void ChatDataService::reset()
{
    ++m_sessionGeneration;
    m_session.reset();
    unsubscribePackets();
    MessageSyncService::instance().reset();
    m_attachedUid.reset();
    stopAllAckTimers();
    m_clientMidRooms.clear();
    m_roomMessages.clear();
    m_roomLru.clear();
    m_profiles.clear();
    clearMessageIndexes();
    m_roomMetas.clear();
    m_roomsLoadInFlight = {};
    m_roomLastSeq.clear();
    m_unreadArrivalsRun.reset();
    m_unreadArrivals.clear();
    m_prefsUid.reset();
    m_prefsScope.reset();
    m_lastPrefsJson.reset();
    ++m_readStateRevision;
    emit readStateRevisionChanged();
    m_rooms.clear();
    m_contacts.clear();
    for (ListenerList &listeners : m_roomListeners)
        listeners.clear();
    m_roomListeners.clear();
    m_isLoadingRooms = false;
    notifyChanged();
}

ChatDataService::SessionStamp ChatDataService::sessionStamp() const { return {m_sessionGeneration, currentUid()}; }

bool ChatDataService::isCurrent(const SessionStamp &stamp) const
{
    return stamp.generation == m_sessionGeneration && stamp.uid && stamp.uid == currentUid();
}

std::optional<qint64> ChatDataService::currentUid() const
{
    return m_session ? std::optional(m_session->uid) : std::nullopt;
}

// --- Reads ----------------------------------------------------------------------------------

std::optional<QString> ChatDataService::roomOfMid(qint64 mid) const
{
    const auto it = m_midRooms.constFind(mid);
    return it == m_midRooms.constEnd() ? std::nullopt : std::optional(*it);
}

QSet<QString> ChatDataService::roomsOfFileHash(const QString &fileHash) const
{
    return m_fileHashRooms.value(fileHash);
}

std::optional<QString> ChatDataService::roomOfClientMid(const QString &clientMid) const
{
    const auto it = m_clientMidRooms.constFind(clientMid);
    return it == m_clientMidRooms.constEnd() ? std::nullopt : std::optional(*it);
}

// --- Rooms and caches -----------------------------------------------------------------------

QString ChatDataService::roomDisplayName(const QString &roomKey, const QString &fallback) const
{
    const auto it = m_roomMetas.constFind(roomKey);
    if (it != m_roomMetas.constEnd()) {
        const QString alias = it->alias.trimmed();
        if (!alias.isEmpty())
            return alias;
    }
    return fallback;
}

RoomMeta ChatDataService::roomMeta(const QString &roomKey) const { return m_roomMetas.value(roomKey); }

ChatMessageList ChatDataService::messagesFor(const QString &roomKey)
{
    const auto it = m_roomMessages.constFind(roomKey);
    if (it == m_roomMessages.constEnd())
        return {};
    touchRoom(roomKey);
    return *it;
}

void ChatDataService::putRoomMessages(const QString &roomKey, ChatMessageList messages)
{
    m_roomMessages.insert(roomKey, messages);
    touchRoom(roomKey);
    evictRoomCaches();
    runDetached(m_store.saveMessages(roomKey, std::move(messages)), QStringLiteral("ChatDataService.putRoomMessages"));
    notifyRoomListeners(roomKey);
    notifyChanged();
}

void ChatDataService::touchRoom(const QString &roomKey)
{
    m_roomLru.removeOne(roomKey);
    m_roomLru.append(roomKey);
}

void ChatDataService::evictRoomCaches()
{
    // Never below one room: the room being written stays cached whatever the setting says.
    const qint64 limit = std::max<qint64>(1, SettingsStore::instance().get(settings::maxCachedRooms));
    while (m_roomMessages.size() > limit && !m_roomLru.isEmpty()) {
        const QString key = m_roomLru.takeFirst();
        m_roomMessages.remove(key);
        m_midRooms.removeIf([&key](const auto &entry) { return entry.value() == key; });
        for (auto it = m_fileHashRooms.begin(); it != m_fileHashRooms.end();) {
            it->remove(key);
            it = it->isEmpty() ? m_fileHashRooms.erase(it) : std::next(it);
        }
        m_clientMidRooms.removeIf([&key](const auto &entry) { return entry.value() == key; });
        appLogger().info(
            QStringLiteral("ChatDataService: evicted message cache for room %1 (limit=%2)").arg(key).arg(limit));
    }
    trimProfileCache();
}

void ChatDataService::trimProfileCache() { m_profiles.trimTo(kMaxProfiles); }

void ChatDataService::indexRoomMessages(const QString &roomKey, const ChatMessageList &messages)
{
    for (const ChatMessage &m : messages) {
        if (m.mid())
            m_midRooms.insert(*m.mid(), roomKey);
        if (m.media() && m.media()->fileHash && !m.media()->fileHash->isEmpty())
            m_fileHashRooms[*m.media()->fileHash].insert(roomKey);
    }
}

void ChatDataService::clearMessageIndexes()
{
    m_midRooms.clear();
    m_fileHashRooms.clear();
}

void ChatDataService::rememberClientMidRoom(const QString &clientMid, const QString &roomKey)
{
    m_clientMidRooms.insert(clientMid, roomKey);
}

void ChatDataService::removeMessage(const QString &roomKey, const ChatMessage &message)
{
    // An unsent message deleted here is never sent afterwards.
    if (message.hasClientMid() && message.status() != MessageStatus::sent)
        forgetSend(*message.clientMid());
    const auto cached = m_roomMessages.constFind(roomKey);
    if (cached == m_roomMessages.constEnd())
        return;
    ChatMessageList kept;
    kept.reserve(cached->size());
    for (const ChatMessage &m : *cached) {
        if (!sameMessage(m, message))
            kept.append(m);
    }
    if (kept.size() == cached->size())
        return;
    m_roomMessages.insert(roomKey, kept);
    runDetached(m_store.deleteMessage(roomKey, message), QStringLiteral("ChatDataService.removeMessage"));
    notifyRoomListeners(roomKey);
    for (ChatRoomSummary &room : m_rooms) {
        // A preview without a mid came from a local message: it follows the list.
        if (room.key == roomKey && !room.lastMid) {
            room = room.copyWith({.lastText = kept.isEmpty() ? QString() : kept.last().text()});
            break;
        }
    }
    notifyChanged();
}

QCoro::Task<void> ChatDataService::removeRoom(QString roomKey)
{
    QPointer self(this);
    ++m_roomListGeneration;
    m_rooms.removeIf([&roomKey](const ChatRoomSummary &r) { return r.key == roomKey; });
    m_contacts.removeIf([&roomKey](const ContactEntry &c) { return c.roomKey == roomKey; });
    m_roomMessages.remove(roomKey);
    m_roomLru.removeAll(roomKey);
    m_profiles.remove(roomKey);
    m_roomMetas.remove(roomKey);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> saving = saveRoomPreferences();
        co_await saving;
        if (!self)
            co_return;
        auto deleting = m_store.deleteRoomMessages(roomKey);
        co_await deleting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        appLogger().error(QStringLiteral("ChatDataService.removeRoom failed for ") + roomKey, describeFailure(failure));
    notifyChanged();
}

QCoro::Task<void> ChatDataService::clearAllMessages()
{
    QPointer self(this);
    const qint64 generation = m_sessionGeneration;
    auto deleting = m_store.deleteAllMessages();
    co_await deleting;
    // A sign-out meanwhile has emptied the cache already; the next session's stays.
    if (!self || generation != m_sessionGeneration)
        co_return;
    m_roomMessages.clear();
    clearMessageIndexes();
    notifyChanged();
}

void ChatDataService::clearUnread(const QString &roomKey)
{
    for (ChatRoomSummary &room : m_rooms) {
        if (room.key != roomKey)
            continue;
        if (room.unreadCount > 0) {
            room = room.copyWith({.unreadCount = 0});
            notifyChanged();
        }
        return;
    }
}

void ChatDataService::sortRooms()
{
    std::stable_sort(m_rooms.begin(), m_rooms.end(), [](const ChatRoomSummary &a, const ChatRoomSummary &b) {
        if (a.isPinned != b.isPinned)
            return a.isPinned;
        const qint64 timeA = a.lastTimeMs.value_or(0), timeB = b.lastTimeMs.value_or(0);
        if (timeA != timeB)
            return timeA > timeB;
        const qint64 midA = a.lastMid.value_or(0), midB = b.lastMid.value_or(0);
        if (midA != midB)
            return midA > midB;
        return a.key < b.key;
    });
}

void ChatDataService::replaceRoomList(QList<ChatRoomSummary> rooms, QList<ContactEntry> contacts)
{
    m_rooms = std::move(rooms);
    m_contacts = std::move(contacts);
    sortRooms();
    notifyChanged();
}

void ChatDataService::replaceRoomMetas(QHash<QString, RoomMeta> metas) { m_roomMetas = std::move(metas); }

// --- Listeners ------------------------------------------------------------------------------

ListenerId ChatDataService::addRoomListener(const QString &roomKey, std::function<void()> callback)
{
    return m_roomListeners[roomKey].add(std::move(callback));
}

void ChatDataService::removeRoomListener(const QString &roomKey, ListenerId id)
{
    const auto it = m_roomListeners.find(roomKey);
    if (it == m_roomListeners.end())
        return;
    it->remove(id);
    if (it->isEmpty())
        m_roomListeners.erase(it);
}

void ChatDataService::notifyRoomListeners(const QString &roomKey)
{
    const auto it = m_roomListeners.constFind(roomKey);
    if (it == m_roomListeners.constEnd())
        return;
    // A copy: the callbacks may add or remove listeners of this room, or reset the store.
    const ListenerList listeners = *it;
    listeners.callAll([&roomKey](const QString &failure) {
        appLogger().warning(QStringLiteral("Listener error for room ") + roomKey + QStringLiteral(": ") + failure);
    });
}

ListenerId ChatDataService::addListener(std::function<void()> callback) { return m_listeners.add(std::move(callback)); }

void ChatDataService::removeListener(ListenerId id) { m_listeners.remove(id); }

void ChatDataService::notifyChanged() { m_changeNotice.request(); }

void ChatDataService::flushChanged()
{
    const ListenerList listeners = m_listeners;
    listeners.callAll([](const QString &failure) {
        appLogger().warning(QStringLiteral("ChatDataService listener error: ") + failure);
    });
    emit changed();
}

} // namespace pm
