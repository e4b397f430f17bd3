// SPDX-License-Identifier: GPL-3.0-or-later
// The chat store's side of the realtime stream: packets in, cache, store and listeners out.
#include "AlertDecision.h"
#include "ChatDataService.h"
#include "ChatWsService.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/MessageLists.h"
#include "models/RecordReaders.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"
#include "services/notifications/AppNotificationService.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"

#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace pm {

namespace {

// Puts the packet type and the reason into one warning line. handlePacket calls it from both catch
// blocks, so a malformed packet is dropped with a log entry and the next one is handled as usual.
void logSkipped(const QString &type, const QString &why)
{
    appLogger().warning(QStringLiteral("ChatDataService skipped a bad ") + type + QStringLiteral(" packet: ") + why);
}

/// First position whose entry does not compare below the message.
qsizetype sortedPosition(const ChatMessageList &list, const ChatMessage &message)
{
    // The search is binary, so the list must already be sorted by messageLess. A message that
    // compares equal to an entry gets the position in front of it; one greater than everything
    // gets list.size().
    const auto it = std::lower_bound(list.cbegin(), list.cend(), message, messageLess);
    return it - list.cbegin();
}

// A message sent now goes after everything the room shows, even when this machine's clock lags
// the server's: the list is ordered by time, and the message is to stay where it was sent.
ChatMessage sentAfterNewest(const ChatMessageList &list, const ChatMessage &message)
{
    // The comparison is strict: a message with the same time as the newest entry also has to move,
    // or the two would tie on time.
    if (list.isEmpty() || message.timestampMs() > list.last().timestampMs())
        return message;
    // With a newest entry at 5000 and a local clock reading 4800, the copy is stamped 5001 and
    // sorts last by time.
    return message.copyWith({.timestampMs = list.last().timestampMs() + 1});
}

// Keeps the order that sortedPosition relies on. Appending instead would break the binary search
// for later inserts as well as the order on screen.
void insertSorted(ChatMessageList &list, const ChatMessage &message)
{
    list.insert(sortedPosition(list, message), message);
}

// The entry is removed and inserted again rather than overwritten, because a merged or
// acknowledged message can carry a new time or sequence and so belong elsewhere. The index must be
// valid for the list; the caller's list stays unchanged since the work is done on a copy.
ChatMessageList replaceMessageAt(const ChatMessageList &list, qsizetype index, const ChatMessage &message)
{
    ChatMessageList copy = list;
    copy.removeAt(index);
    insertSorted(copy, message);
    return copy;
}

// Decides whether two copies are the same message. A message with a client mid is looked up by it;
// one without is looked up by id, among entries that have no client mid either. The server mid is
// the second chance in both cases: an incoming copy with mid 7 and no client mid still finds the
// local entry that was sent with a client mid and has since learned mid 7.
std::optional<qsizetype> findMessageIndex(const ChatMessageList &list, const ChatMessage &message)
{
    const bool byClient = message.hasClientMid();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ChatMessage &entry = list[i];
        if (byClient ? entry.clientMid() == message.clientMid() : (!entry.hasClientMid() && entry.id() == message.id()))
            return i;
        if (message.mid() && entry.mid() == message.mid())
            return i;
    }
    return std::nullopt;
}

/// Only the identity fields of the incoming copy are taken; nullopt when nothing changes.
std::optional<ChatMessage> mergeKnownMessage(const ChatMessage &existing, const ChatMessage &incoming)
{
    // The local entry is still waiting for its server identity. It takes id, mid and sequence
    // together, while text, status and the other members stay as they are locally.
    if (!existing.mid() && !existing.roomSeq() && incoming.mid() && incoming.roomSeq()) {
        ChatMessageChanges c{
            .id = QString::number(*incoming.mid()), .mid = incoming.mid(), .roomSeq = incoming.roomSeq()};
        // A time of zero or below counts as unknown, and the local time is kept.
        if (incoming.timestampMs() > 0)
            c.timestampMs = incoming.timestampMs();
        return existing.copyWith(c);
    }
    // Reached when the incoming copy has a mid but no sequence, or the entry already had a
    // sequence. The id follows the mid, so that later lookups by id agree with lookups by mid.
    if (!existing.mid() && incoming.mid())
        return existing.copyWith({.id = QString::number(*incoming.mid()), .mid = incoming.mid()});
    // Falling through to nullopt means a plain duplicate. The callers then skip the store write
    // and the room notification for it.
    if (incoming.roomSeq() && incoming.roomSeq() != existing.roomSeq())
        return existing.copyWith({.roomSeq = incoming.roomSeq()});
    return std::nullopt;
}

// The pointer leads into the list itself, so it holds just until the list is next changed: a
// prepend, removal or sort can leave it dangling or on another room. Use it at once and look the
// room up again afterwards. Null means the room is not listed.
ChatRoomSummary *findRoom(QList<ChatRoomSummary> &rooms, const QString &key)
{
    for (ChatRoomSummary &room : rooms) {
        if (room.key == key)
            return &room;
    }
    return nullptr;
}

/// The URL with its "v" query parameter set; none for a missing or empty URL.
std::optional<QString> withAvatarVersion(const std::optional<QString> &url, qint64 version)
{
    if (!url || url->isEmpty())
        return std::nullopt;
    QUrl parsed(*url);
    QUrlQuery query(parsed);
    // The old version goes first so that the query holds a single "v". For version 4,
    // "a.png?v=3&s=64" becomes "a.png?s=64&v=4", and the other parameters survive.
    query.removeAllQueryItems(QStringLiteral("v"));
    query.addQueryItem(QStringLiteral("v"), QString::number(version));
    parsed.setQuery(query);
    return parsed.toString();
}

/// The members of a socket or notification packet that the store reads; a present member of
/// another type throws rec::ReadError.
struct NotificationEvent {
    QString event;
    std::optional<qint64> senderUid;
    std::optional<qint64> groupId;
};

// Throws rec::ReadError when a member has the wrong type. handlePacket catches that, so the caller
// handleNotification needs no error path of its own.
NotificationEvent readNotificationEvent(const Json &packet)
{
    if (!packet.is_object())
        rec::fail("notification", "an object");
    // The server's form nests the event, sender and meta in "info"; a flat entry is read as it is.
    const Json *info = rec::get(packet, "info");
    const Json &data = info && info->is_object() ? *info : packet;
    NotificationEvent n;
    n.event = rec::text(data, "event").value_or(QString());
    // A temporary ServerNotification is filled with just the sender and meta, so that its own
    // senderUid() and metaGroupId() do the parsing and this reader cannot drift from them.
    ServerNotification sender;
    if (const Json *s = rec::get(data, "sender")) {
        if (s->is_string())
            sender.sender = json::toQt(s->get<std::string>());
        else if (s->is_number())
            sender.sender = QString::number(parseLooseInt(*s).value_or(0));
        else
            rec::fail("sender", "text or a number");
    }
    n.senderUid = sender.senderUid();
    // Without a meta object groupId stays empty. The group events in handleNotification then skip
    // their per-group step but still reload the rooms.
    if (const Json *meta = rec::get(data, "meta"); meta && meta->is_object()) {
        sender.meta = *meta;
        n.groupId = sender.metaGroupId();
    }
    return n;
}

// The arguments are taken by value because the coroutine goes on after the caller's expression has
// ended, when references could dangle. Each failure ends in nullopt: no reply, a reply that does
// not parse, a refusal, or a receipt that does not read.
QCoro::Task<std::optional<ReadReceipt>> queryReadReceipt(qint64 uid, QString password, QString roomKey, qint64 mid)
{
    Json body = Json::object();
    body["room_id"] = json::toStd(roomKey);
    body["mid"] = mid;
    auto posting = PmApiClient::instance().secretPost(QStringLiteral("/message/read_receipt"), std::move(body), uid,
                                                      std::move(password));
    const std::optional<QString> reply = co_await posting;
    if (!reply)
        co_return std::nullopt;
    const std::optional<Json> parsed = json::parse(*reply);
    if (!parsed || !parsed->is_object()) {
        appLogger().error(QStringLiteral("queryReadReceipt parse failed"));
        co_return std::nullopt;
    }
    const Json *success = rec::get(*parsed, "success");
    // The value has to be a JSON boolean. A missing "success", or a number such as 1, is treated
    // as a refusal, and a refusal is not logged.
    if (!success || !success->is_boolean() || !success->get<bool>())
        co_return std::nullopt;
    std::optional<ReadReceipt> receipt = ReadReceipt::fromJson(*parsed);
    if (!receipt)
        appLogger().error(QStringLiteral("queryReadReceipt parse failed"));
    co_return receipt;
}

} // namespace

// --- Subscriptions --------------------------------------------------------------------------

void ChatDataService::subscribePackets()
{
    // Dropping the old connections first makes a second call harmless: with two live connections
    // each packet would be handled twice. It also starts the new subscription with empty read
    // state and empty buffers.
    unsubscribePackets();
    auto &socket = ChatWsService::instance();
    m_packetSubscription = connect(&socket, &ChatWsService::packetReceived, this, &ChatDataService::handlePacket);
    m_socketStateSubscription = connect(&socket, &ChatWsService::stateChanged, this,
                                        &ChatDataService::onSocketStateChanged);
}

// Ends the connections and forgets what was gathered through them. Buffered store writes are
// discarded here, not saved; flushStoreWrites is the method that saves them.
void ChatDataService::unsubscribePackets()
{
    disconnect(m_packetSubscription);
    disconnect(m_socketStateSubscription);
    m_peerReadSeqs.clear();
    m_groupReadCounts.clear();
    m_groupReadOrder.clear();
    m_queuedRoomNotifications.clear();
    m_bufferedStoreWrites.clear();
    m_bufferedRoomOrder.clear();
    m_bufferingStoreWrites = false;
}

void ChatDataService::onSocketStateChanged()
{
    // The signal reports state changes in general, so the ones that leave the socket
    // unauthenticated are filtered out before the reload is started.
    if (!ChatWsService::instance().isAuthenticated())
        return;
    runDetached(reloadRoomsAndSync(), QStringLiteral("ChatDataService.onSocketStateChanged"));
}

// --- Dispatch -------------------------------------------------------------------------------

void ChatDataService::handlePacket(const ChatWsPacket &packet)
{
    // Packets can still arrive with no session set; they are dropped before anything is read.
    // Below, the type is compared case-sensitively, and a type that matches no branch is ignored
    // without a log line.
    if (!m_session)
        return;
    const Json &data = packet.data;
    const QString &type = packet.type;
    try {
        if (type == QLatin1String("message.ack")) {
            if (!data.is_object())
                rec::fail("packet", "an object");
            const auto clientMid = rec::text(data, "client_mid");
            const auto mid = rec::integer(data, "mid");
            const auto roomSeq = rec::integer(data, "room_seq");
            // A missing status counts as sent, and so does any text other than "failed". An
            // acknowledgement without a client mid is ignored, since there would be nothing to
            // match it to.
            const QString status = rec::text(data, "status").value_or(QStringLiteral("sent"));
            const auto error = rec::text(data, "error");
            if (clientMid)
                applyMessageAck(*clientMid, error, roomSeq, mid,
                                status == QLatin1String("failed") ? MessageStatus::failed : MessageStatus::sent);
        } else if (type == QLatin1String("MESSAGE.RECALLED")) {
            if (!data.is_object())
                rec::fail("message", "an object");
            auto mid = rec::integer(data, "mid");
            // "recalled_mid" is read when "mid" is absent; when both are there, "mid" wins. With
            // neither, no recall is applied.
            if (!mid)
                mid = rec::integer(data, "recalled_mid");
            std::optional<qint64> deletedAt;
            if (const Json *at = rec::get(data, "deleted_at"))
                deletedAt = parseServerTime(*at);
            const auto deletedBy = rec::integer(data, "deleted_by");
            if (mid)
                applyRecall(*mid, deletedAt, deletedBy);
        } else if (type == QLatin1String("message.read")) {
            if (!data.is_object())
                rec::fail("packet", "an object");
            const auto uid = rec::integer(data, "uid");
            const QString room = rec::text(data, "room_id").value_or(QString());
            const auto lastSeq = rec::integer(data, "last_seq");
            // The first test on uid matters: without it, a packet with no uid would compare equal
            // to an empty currentUid(). Marks of other users are passed over, because this branch
            // changes the account's own unread count.
            if (uid && uid == currentUid() && !room.isEmpty() && lastSeq) {
                if (!isValidRoomKey(room))
                    rec::fail("room_id", "a room key");
                applyOwnReadMark(room, *lastSeq);
            }
        } else if (type == QLatin1String("message.read_receipt")) {
            if (!data.is_object())
                rec::fail("packet", "an object");
            const QString room = rec::text(data, "room_id").value_or(QString());
            const auto lastSeq = rec::integer(data, "last_seq");
            if (!room.isEmpty() && lastSeq) {
                if (!isValidRoomKey(room))
                    rec::fail("room_id", "a room key");
                setPeerReadSeq(room, *lastSeq);
            }
        } else if (type == QLatin1String("PRIVACY.UPDATED")) {
            runDetached(AuthState::instance().refreshProfile(), QStringLiteral("ChatDataService.refreshProfile"));
        } else if (type == QLatin1String("FILE.MEDIA_READY")) {
            if (data.is_object()) {
                if (const Json *items = rec::get(data, "items"); items && items->is_array())
                    applyMediaReady(*items);
            }
        } else if (type == QLatin1String("PREFERENCES.UPDATED")) {
            // applyRoomPreferences is a coroutine that waits partway, and it takes its own copy of
            // the data, so it does not depend on this packet reference. It also catches its own
            // read errors, which come up after this try block has been left.
            if (data.is_object() && rec::text(data, "scope") == QStringLiteral("room"))
                runDetached(applyRoomPreferences(data), QStringLiteral("ChatDataService.applyRoomPreferences"));
        } else if (type == QLatin1String("MESSAGE.NEW")) {
            handleMessageNew(data);
        } else if (type == QLatin1String("NOTIFICATION.NEW")) {
            handleNotification(data);
        }
    } catch (const rec::ReadError &e) {
        logSkipped(type, QString::fromUtf8(e.what()));
    } catch (const Json::exception &e) {
        // A second handler, because the JSON library throws its own exception type, for example
        // from a get<>() on a value of another type.
        logSkipped(type, QString::fromUtf8(e.what()));
    }
}

// Works from the envelope to the message: recalls are applied at once, then only plain and file
// messages go on, then the room key is settled, and last the message itself is read. A packet
// whose envelope, room key or message does not read is logged and dropped; an event of another
// kind is dropped silently.
void ChatDataService::handleMessageNew(const Json &data)
{
    const auto uid = currentUid();
    if (!uid)
        return;
    const std::optional<ServerNotification> envelope = ServerNotification::fromMessagePacket(data);
    if (!envelope) {
        logSkipped(QStringLiteral("MESSAGE.NEW"), QStringLiteral("the envelope does not read"));
        return;
    }
    const QString &event = envelope->event;
    if (event == QLatin1String("message.recalled") || event == QLatin1String("message.recall")) {
        if (envelope->recalledMid)
            applyRecall(*envelope->recalledMid, envelope->deletedAtMs, envelope->deletedBy);
        return;
    }
    if (event != QLatin1String("message.plain") && event != QLatin1String("message.file"))
        return;
    const auto sender = envelope->senderUid();
    if (!sender)
        return;
    // An echo of an own direct message that names no room.
    if (*sender == *uid && !envelope->groupId && !envelope->roomId)
        return;
    const QString roomKey = incomingRoomKey(*envelope, uid);
    if (!isValidRoomKey(roomKey)) {
        logSkipped(QStringLiteral("MESSAGE.NEW"), QStringLiteral("room key ") + roomKey);
        return;
    }
    // The packet is combined with the sender's avatar and name as this service currently knows
    // them. Either may still be unknown; addIncomingMessage asks for the profile when the avatar
    // is missing.
    const std::optional<ChatMessage> message = ChatMessage::fromSocketPacket(data, *uid, profileAvatarUrl(*sender),
                                                                             profileUsername(*sender));
    if (!message) {
        logSkipped(QStringLiteral("MESSAGE.NEW"), QStringLiteral("the message does not read"));
        return;
    }
    // The sequence is reported before the insert, so it is counted even when addIncomingMessage
    // recognises a duplicate and returns early.
    MessageSyncService::instance().noteRoomSeq(roomKey, *message);
    addIncomingMessage(roomKey, *message);
}

void ChatDataService::handleNotification(const Json &data)
{
    const NotificationEvent n = readNotificationEvent(data);
    if (n.event == QLatin1String("friend.accepted")) {
        if (n.senderUid)
            runDetached(addFriendContact(*n.senderUid), QStringLiteral("ChatDataService.addFriendContact"));
        return;
    }
    // The order of this list is part of the logic: positions 0 to 2 fetch the group's info,
    // positions 3 to 5 drop the room. "group.invited" is at 1 and fetches, "group.left" is at 3
    // and drops. A new name must go into the right half, and the boundary below must move with it.
    static const QStringList groupEvents{QStringLiteral("friend.request"),       QStringLiteral("group.invited"),
                                         QStringLiteral("group.join.approved"),  QStringLiteral("group.left"),
                                         QStringLiteral("group.member.removed"), QStringLiteral("group.deleted")};
    const qsizetype index = groupEvents.indexOf(n.event);
    if (index >= 0) {
        if (n.groupId && *n.groupId > 0) {
            // Someone else took us out: the row goes, the history stays for a later reload.
            if (index >= 3)
                dropRoomFromList(QStringLiteral("G") + QString::number(*n.groupId));
            else
                runDetached(fetchGroupInfo(QString::number(*n.groupId)),
                            QStringLiteral("ChatDataService.fetchGroupInfo"));
        }
        // Runs for all six events, with or without a usable group id, so "friend.request" ends in
        // a reload as well.
        reloadRoomsAfterEvent();
        return;
    }
    if (n.event == QLatin1String("messages.pinned") || n.event == QLatin1String("messages.unpinned"))
        notifyChanged();
}

void ChatDataService::reloadRoomsAfterEvent()
{
    runDetached(loadContactsAndRooms(), QStringLiteral("ChatDataService.loadContactsAndRooms"));
}

// Tries the sources from most to least specific: the room named by the packet, the group, the
// sender, then the signed-in user. A message with group id 12 and no room goes to "G12"; one with
// just a sender goes to that sender's direct room. The result can be empty or malformed, so the
// caller checks it with isValidRoomKey.
QString ChatDataService::incomingRoomKey(const ServerNotification &notification, std::optional<qint64> currentUid)
{
    if (notification.roomId && !notification.roomId->isEmpty())
        return *notification.roomId;
    if (notification.groupId)
        return QStringLiteral("G") + QString::number(*notification.groupId);
    if (const auto sender = notification.senderUid())
        return userRoomKey(*sender);
    return currentUid ? userRoomKey(*currentUid) : QString();
}

// Clears the room from the lists, the message cache and the lookup tables in one go, so that none
// of them still points at a room the others have lost. The stored messages are not touched.
void ChatDataService::dropRoomFromList(const QString &roomKey)
{
    ++m_roomListGeneration;
    m_rooms.removeIf([&roomKey](const ChatRoomSummary &r) { return r.key == roomKey; });
    m_contacts.removeIf([&roomKey](const ContactEntry &c) { return c.roomKey == roomKey; });
    m_roomMessages.remove(roomKey);
    m_roomLru.removeAll(roomKey);
    m_profiles.remove(roomKey);
    // A mid left here would lead roomOfMid to a room that no longer has a cached list.
    m_midRooms.removeIf([&roomKey](const auto &entry) { return entry.value() == roomKey; });
    // Several rooms can share a file hash, so just this room leaves the set, and the entry goes
    // once its set is empty. erase() returns the next iterator; advancing the erased one instead
    // would be undefined behaviour.
    for (auto it = m_fileHashRooms.begin(); it != m_fileHashRooms.end();) {
        it->remove(roomKey);
        it = it->isEmpty() ? m_fileHashRooms.erase(it) : std::next(it);
    }
    notifyRoomListeners(roomKey);
    notifyChanged();
}

// --- Messages -------------------------------------------------------------------------------

qint64 ChatDataService::roomNotifyLevel(const QString &roomKey) const { return roomMeta(roomKey).notifyLevel; }

// Gathers the inputs and leaves the verdict to decideAlert. The same answer drives both the unread
// count and the presented notification, so the two cannot disagree about a message.
bool ChatDataService::alertsFor(const QString &roomKey, const ChatMessage &message) const
{
    AlertInput in;
    in.isMe = message.isMe();
    in.serverHint = message.shouldAlert();
    in.signedInUid = currentUid();
    if (const auto &own = AuthState::instance().profile())
        in.username = own->username;
    in.notifyLevel = roomNotifyLevel(roomKey);
    in.text = message.text();
    return decideAlert(in);
}

// The two limits keep trimming rare: nothing happens up to kTrimAbove, then the list is cut down
// to kTrimTo, and it has to grow back before the next cut. A list of kTrimAbove + 1 messages loses
// kTrimAbove + 1 - kTrimTo. The list must be sorted, as entries are taken from the front, where
// the oldest are.
ChatMessageList ChatDataService::trimRoomMessages(const QString &roomKey, ChatMessageList messages)
{
    if (messages.size() <= kTrimAbove)
        return messages;
    const qsizetype drop = messages.size() - kTrimTo;
    for (qsizetype i = 0; i < drop; ++i) {
        const ChatMessage &m = messages[i];
        if (m.mid()) {
            // The index entry is removed only if it still names this room, so that a mid indexed
            // for another room keeps its entry.
            const auto it = m_midRooms.find(*m.mid());
            if (it != m_midRooms.end() && *it == roomKey)
                m_midRooms.erase(it);
        }
        if (m.media() && m.media()->fileHash) {
            const auto it = m_fileHashRooms.find(*m.media()->fileHash);
            if (it != m_fileHashRooms.end()) {
                it->remove(roomKey);
                if (it->isEmpty())
                    m_fileHashRooms.erase(it);
            }
        }
    }
    messages.remove(0, drop);
    return messages;
}

void ChatDataService::queueRoomNotification(const QString &roomKey)
{
    // Outside a batch the listeners hear at once. Inside batchRoomNotifications the room is noted
    // a single time, in the order first seen, so a page of fifty messages for one room leads to
    // one notification.
    if (!m_batchingRoomNotifications) {
        notifyRoomListeners(roomKey);
        return;
    }
    if (!m_queuedRoomNotifications.contains(roomKey))
        m_queuedRoomNotifications.append(roomKey);
}

// Writes directly, or collects while applySyncedMessages is merging a page. m_bufferedRoomOrder
// must gain a room together with its first write, because flushStoreWrites walks that list and not
// the hash.
void ChatDataService::persistMessage(const QString &roomKey, const ChatMessage &message)
{
    if (!m_bufferingStoreWrites) {
        runDetached(m_store.saveMessage(roomKey, message), QStringLiteral("ChatDataService.saveMessage"));
        return;
    }
    if (!m_bufferedStoreWrites.contains(roomKey))
        m_bufferedRoomOrder.append(roomKey);
    // Keyed by the message's cache key: when a page touches the same message twice, the later copy
    // replaces the earlier one and one write remains.
    m_bufferedStoreWrites[roomKey].insert(message.cacheKey(), message);
}

void ChatDataService::flushStoreWrites()
{
    // Lowered before the writes are handed over, so that a message persisted from here on goes
    // straight to the store and not into buffers that are about to be cleared.
    m_bufferingStoreWrites = false;
    for (const QString &room : std::as_const(m_bufferedRoomOrder)) {
        const QHash<QString, ChatMessage> writes = m_bufferedStoreWrites.value(room);
        if (writes.isEmpty())
            continue;
        ChatMessageList messages = writes.values();
        // QHash returns its values in no particular order, so the room's messages are put back
        // into list order before they are appended.
        std::sort(messages.begin(), messages.end(), messageLess);
        runDetached(m_store.appendMessages(room, std::move(messages)),
                    QStringLiteral("ChatDataService.flushStoreWrites"));
    }
    m_bufferedStoreWrites.clear();
    m_bufferedRoomOrder.clear();
    // mergeSyncedMessage skips sorting while writes are buffered; this one sort makes up for it
    // for the whole page.
    sortRooms();
}

// Builds a list row for a room that has none yet. It goes to the front whatever its time or pin,
// so the callers sort the rooms afterwards; when a page is being merged, flushStoreWrites does
// that.
void ChatDataService::insertRoomForMessage(const QString &roomKey, const ChatMessage &message, qint64 unread)
{
    const bool group = isGroupRoomKey(roomKey);
    const std::optional<UserProfile> profile = profileFor(roomKey);
    if (!group && !profile && roomKeyId(roomKey))
        fetchProfileIfMissing(roomKey);
    // The name used until a better one is known: without a profile, "G12" gives "Group 12" and
    // "U7" gives "User 7". roomDisplayName has the final word on what is shown.
    const QString fallback = profile ? profile->username
                                     : (group ? QStringLiteral("Group ") : QStringLiteral("User ")) + roomKey.mid(1);
    ChatRoomSummary room;
    room.key = roomKey;
    room.name = roomDisplayName(roomKey, fallback);
    room.avatarUrl = profile ? profile->avatarUrl() : std::nullopt;
    room.type = group ? ChatType::group : ChatType::direct;
    room.lastText = message.text();
    room.lastTimeMs = message.timestampMs();
    room.lastMid = message.mid();
    room.unreadCount = unread;
    room.isPinned = roomMeta(roomKey).isPinned;
    m_rooms.prepend(room);
}

void ChatDataService::presentAlert(const QString &roomKey, const ChatMessage &message)
{
    const bool group = isGroupRoomKey(roomKey);
    const SettingsStore &settingsStore = SettingsStore::instance();
    if (!kindAlertEnabled(group, settingsStore.get(settings::privateChat), settingsStore.get(settings::groupChat)))
        return;
    // The title comes from the room's row, so the row has to exist by now. addIncomingMessage
    // therefore presents the alert last, after it has updated or inserted the room; with no row,
    // nothing is shown.
    const ChatRoomSummary *room = findRoom(m_rooms, roomKey);
    if (!room)
        return;
    NotificationContent content;
    // Room and message together, such as "G12:345", so two messages of one room get separate ids
    // while threadKey stays the same for both.
    content.id = roomKey + QLatin1Char(':') + message.id();
    content.title = room->name;
    content.body = message.text();
    content.avatarUrl = message.senderAvatar() ? message.senderAvatar() : room->avatarUrl;
    content.route = QStringLiteral("/chat/") + roomKey;
    content.kind = group ? QStringLiteral("message.group") : QStringLiteral("message.private");
    content.threadKey = roomKey;
    content.roomId = roomKey;
    AppNotificationService::instance().present(content);
}

// Handles a live message in one of two ways. A message the room already holds is merged, without
// touching the unread count or alerting. A new one goes into the cache, the index, the store and
// the room's row, and may raise an alert.
void ChatDataService::addIncomingMessage(const QString &roomKey, const ChatMessage &message)
{
    ChatMessageList list = m_roomMessages.value(roomKey);
    // This is where the server's echo of an own message meets the local entry; a packet delivered
    // twice lands here too. Without the check the room would show the message twice.
    if (const auto index = findMessageIndex(list, message)) {
        const std::optional<ChatMessage> merged = mergeKnownMessage(list[*index], message);
        if (!merged)
            return;
        m_roomMessages.insert(roomKey, replaceMessageAt(list, *index, *merged));
        touchRoom(roomKey);
        evictRoomCaches();
        indexRoomMessages(roomKey, {*merged});
        runDetached(m_store.saveMessage(roomKey, *merged), QStringLiteral("ChatDataService.saveMessage"));
        notifyChanged();
        queueRoomNotification(roomKey);
        return;
    }
    insertSorted(list, message);
    // Trimming removes index entries of the messages it drops, so it runs before the new message
    // is indexed below.
    m_roomMessages.insert(roomKey, trimRoomMessages(roomKey, std::move(list)));
    touchRoom(roomKey);
    evictRoomCaches();
    indexRoomMessages(roomKey, {message});
    runDetached(m_store.saveMessage(roomKey, message), QStringLiteral("ChatDataService.saveMessage"));

    if (!message.isMe() && !message.senderAvatar() && message.senderUid())
        fetchProfileIfMissing(userRoomKey(*message.senderUid()), roomKey);

    // Asked once and used three times: for noteUnreadArrival, for the unread count and for the
    // notification. A message that does not alert therefore leaves the unread count as it was.
    const bool alert = alertsFor(roomKey, message);
    if (alert)
        noteUnreadArrival(roomKey, message);
    if (ChatRoomSummary *room = findRoom(m_rooms, roomKey)) {
        *room = room->copyWith({.lastText = message.text(),
                                .lastTimeMs = message.timestampMs(),
                                .lastMid = message.mid(),
                                .unreadCount = room->unreadCount + (alert ? 1 : 0)});
        // In copyWith an empty optional means "leave as it is", so an absent mid has to be cleared
        // by hand. Otherwise the row would pair the new text with the previous message's mid, and
        // a recall of that previous message would blank the wrong preview in applyRecall.
        if (!message.mid())
            room->lastMid.reset();
    } else {
        insertRoomForMessage(roomKey, message, alert ? 1 : 0);
    }
    queueRoomNotification(roomKey);
    runDetached(refreshGroupRoom(roomKey), QStringLiteral("ChatDataService.refreshGroupRoom"));
    sortRooms();
    notifyChanged();
    if (alert)
        presentAlert(roomKey, message);
}

// Shows a message before the server has answered. Its client mid is the thread that
// applyMessageAck later follows to fill in mid, sequence and status.
void ChatDataService::addOutgoingMessage(const QString &roomKey, const ChatMessage &sent)
{
    // Remembers the room so that applyMessageAck can search one list. It is set even when the
    // message is already in the list.
    if (sent.hasClientMid())
        m_clientMidRooms.insert(*sent.clientMid(), roomKey);
    ChatMessageList list = m_roomMessages.value(roomKey);
    const ChatMessage message = sentAfterNewest(list, sent);
    // A message that is already there is not inserted or stored again, but the room's row below is
    // still refreshed.
    if (!findMessageIndex(list, message)) {
        insertSorted(list, message);
        m_roomMessages.insert(roomKey, list);
        touchRoom(roomKey);
        evictRoomCaches();
        indexRoomMessages(roomKey, {message});
        runDetached(m_store.saveMessage(roomKey, message), QStringLiteral("ChatDataService.saveMessage"));
        queueRoomNotification(roomKey);
    }
    if (ChatRoomSummary *room = findRoom(m_rooms, roomKey)) {
        // The mid comes with the acknowledgement.
        *room = room->copyWith({.lastText = message.text(), .lastTimeMs = message.timestampMs()});
    } else {
        // An own message adds nothing to unread. A direct room that had no row may also lack a
        // contact, so one is added below unless it exists; groups get none here.
        insertRoomForMessage(roomKey, message, 0);
        const bool hasContact = std::any_of(m_contacts.cbegin(), m_contacts.cend(),
                                            [&roomKey](const ContactEntry &c) { return c.roomKey == roomKey; });
        if (!isGroupRoomKey(roomKey) && !hasContact) {
            const std::optional<UserProfile> profile = profileFor(roomKey);
            ContactEntry contact;
            contact.roomKey = roomKey;
            contact.name = roomDisplayName(roomKey, profile ? profile->username : QString());
            contact.avatarUrl = profile ? profile->avatarUrl() : std::nullopt;
            m_contacts.append(contact);
        }
    }
    runDetached(refreshGroupRoom(roomKey), QStringLiteral("ChatDataService.refreshGroupRoom"));
    sortRooms();
    notifyChanged();
}

// Settles a sent message with the server's answer. If the message is still cached, the entry, its
// index, the store and the room's row are updated; if not, the stored copy is. Both ways end by
// dropping the file fallback and, for a failure with an error text, emitting sendFailed.
void ChatDataService::applyMessageAck(const QString &clientMid, const std::optional<QString> &error,
                                      std::optional<qint64> roomSeq, std::optional<qint64> mid, MessageStatus status)
{
    QStringList searched;
    const auto remembered = m_clientMidRooms.constFind(clientMid);
    // The remembered room is used only while it is still cached. Otherwise all cached rooms are
    // searched, which costs more but still finds a message whose room was not remembered.
    if (remembered != m_clientMidRooms.constEnd() && m_roomMessages.contains(*remembered))
        searched << *remembered;
    else
        searched = m_roomMessages.keys();
    QString roomKey;
    qsizetype index = -1;
    for (const QString &key : std::as_const(searched)) {
        const ChatMessageList &list = m_roomMessages[key];
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].clientMid() == clientMid) {
                roomKey = key;
                index = i;
                break;
            }
        }
        if (index >= 0)
            break;
    }
    // The bookkeeping is cleared before the outcome is looked at, so the timer is stopped for a
    // found message and for a missing one alike. The awaited room has to be taken out here, since
    // the branch below depends on it.
    m_clientMidRooms.remove(clientMid);
    stopAckTimer(clientMid);
    const QString awaitedRoom = m_awaitedRooms.take(clientMid);
    if (index < 0) {
        // The room left the cache while the send waited: its stored copy takes the answer.
        if (!awaitedRoom.isEmpty()) {
            // Members left empty keep their stored value. For the error that is not enough: a
            // retry that succeeds must remove the old text, hence the separate clearAckError flag.
            ChatMessageChanges changes{.id = mid ? std::optional(QString::number(*mid)) : std::nullopt,
                                       .mid = mid,
                                       .status = status,
                                       .ackError = error,
                                       .roomSeq = roomSeq,
                                       .clearAckError = !error};
            runDetached(settleStored(awaitedRoom, clientMid, changes), QStringLiteral("ChatDataService.settleStored"));
            if (roomSeq && status == MessageStatus::sent)
                MessageSyncService::instance().noteOwnSeq(awaitedRoom, *roomSeq);
            // The fallback runs while the m_fileFallbacks entry still exists; the entry is removed
            // after this block. Swapping the two would take it away first.
            if (status == MessageStatus::failed)
                fallBackAfterRefusal(clientMid);
            if (status == MessageStatus::failed && error)
                emit sendFailed(clientMid, *error);
        }
        m_fileFallbacks.remove(clientMid);
        return;
    }

    const ChatMessageList list = m_roomMessages.value(roomKey);
    const ChatMessage &old = list[index];
    // What the answer leaves out is kept from the old entry. An answer with mid 88 and no sequence
    // sets the id to "88" and the mid to 88, and leaves the sequence alone.
    ChatMessageChanges changes{.id = mid ? QString::number(*mid) : old.id(),
                               .mid = mid ? mid : old.mid(),
                               .status = status,
                               .ackError = error,
                               .roomSeq = roomSeq ? roomSeq : old.roomSeq(),
                               .clearAckError = !error};
    const ChatMessage acked = old.copyWith(changes);
    ChatMessageList updated;
    // With the sequence unchanged the entry keeps its place and is overwritten there. A new
    // sequence can change where it sorts, so it is then removed and inserted again.
    if (!roomSeq || roomSeq == old.roomSeq()) {
        updated = list;
        updated[index] = acked;
    } else {
        updated = replaceMessageAt(list, index, acked);
    }
    m_roomMessages.insert(roomKey, updated);
    indexRoomMessages(roomKey, {acked});
    // A failed send is not reported to the sync service, even if the answer carries a sequence.
    if (roomSeq && status == MessageStatus::sent)
        MessageSyncService::instance().noteOwnSeq(roomKey, *roomSeq);
    runDetached(m_store.saveMessage(roomKey, acked), QStringLiteral("ChatDataService.saveMessage"));
    // The row's lastMid follows the newest message. An answer for an earlier one must not replace
    // it, or the row would point at the wrong message. last() is valid here because the list holds
    // at least the acknowledged entry.
    if (mid && updated.last().clientMid() == clientMid) {
        if (ChatRoomSummary *room = findRoom(m_rooms, roomKey))
            *room = room->copyWith({.lastMid = mid});
    }
    if (status == MessageStatus::failed)
        fallBackAfterRefusal(clientMid);
    m_fileFallbacks.remove(clientMid);
    if (status == MessageStatus::failed && error)
        emit sendFailed(clientMid, *error);
    queueRoomNotification(roomKey);
    notifyChanged();
}

// --- Recalls and read state -----------------------------------------------------------------

void ChatDataService::applyRecall(qint64 mid, std::optional<qint64> deletedAtMs, std::optional<qint64> deletedBy,
                                  const std::optional<QString> &roomHint)
{
    // The sequence is accounted for: gap sync must not ask for it again.
    {
        // The indexed room goes first, as the likeliest place. The other cached rooms follow in
        // case the index has no entry or the match there carries no sequence. The search stops at
        // the first match that has one.
        QStringList order;
        if (const auto indexed = roomOfMid(mid))
            order << *indexed;
        order += m_roomMessages.keys();
        bool found = false;
        for (const QString &key : std::as_const(order)) {
            for (const ChatMessage &m : m_roomMessages.value(key)) {
                if (m.mid() == mid && m.roomSeq()) {
                    MessageSyncService::instance().markSeqUnavailable(key, *m.roomSeq());
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    bool changed = false;
    bool held = false;
    const QStringList keys = m_roomMessages.keys();
    for (const QString &key : keys) {
        const ChatMessageList list = m_roomMessages.value(key);
        const bool holds = std::any_of(list.cbegin(), list.cend(),
                                       [mid](const ChatMessage &m) { return m.mid() == mid; });
        held = held || holds;
        // Returns a list that still shares its data with the input when nothing was marked.
        // isSharedWith below uses that as a cheap change test, so a repeated recall causes no
        // store write and no notification.
        const ChatMessageList marked = markMessagesDeleted(list, {mid}, deletedAtMs, deletedBy);
        if (ChatRoomSummary *room = findRoom(m_rooms, key)) {
            // Two ways to tell that the preview shows the recalled message: it is the last cached
            // one, or the row itself names its mid. The second still works when the message is not
            // in the cached list.
            if ((!marked.isEmpty() && marked.last().mid() == mid) || room->lastMid == mid) {
                *room = room->copyWith({.lastText = QString()});
                changed = true;
            }
        }
        if (!marked.isSharedWith(list)) {
            m_roomMessages.insert(key, marked);
            runDetached(m_store.saveMessages(key, marked), QStringLiteral("ChatDataService.applyRecall"));
            queueRoomNotification(key);
            changed = true;
        }
    }
    // No cached list holds the message, but the caller knows the room, so the recall is written to
    // the stored history instead.
    if (roomHint && !held)
        runDetached(persistRecall(*roomHint, mid, deletedAtMs, deletedBy),
                    QStringLiteral("ChatDataService.persistRecall"));
    // The loop above visits rooms with cached messages; a listed room without any would otherwise
    // keep the recalled text as its preview.
    if (roomHint) {
        if (ChatRoomSummary *room = findRoom(m_rooms, *roomHint); room && room->lastMid == mid) {
            *room = room->copyWith({.lastText = QString()});
            changed = true;
        }
    }
    // While a synced page is being applied, applySyncedMessages notifies once at the end, so the
    // recalls inside it stay quiet.
    if (changed && !m_bufferingStoreWrites)
        notifyChanged();
}

QCoro::Task<void> ChatDataService::persistRecall(QString roomKey, qint64 mid, std::optional<qint64> deletedAtMs,
                                                 std::optional<qint64> deletedBy)
{
    std::exception_ptr failure;
    // The store outlives this service; nothing of the service is read after the wait.
    LocalMessageStore &store = m_store;
    try {
        auto loading = store.loadMessages(roomKey);
        const ChatMessageList stored = co_await loading;
        const ChatMessageList marked = markMessagesDeleted(stored, {mid}, deletedAtMs, deletedBy);
        // Nothing is written back when the stored history does not hold the message or already has
        // it marked.
        if (!marked.isSharedWith(stored)) {
            auto saving = store.saveMessages(roomKey, marked);
            co_await saving;
        }
    } catch (...) {
        // The failure is kept and logged after the handler, so it ends here and does not travel on
        // into the detached task.
        failure = std::current_exception();
    }
    if (failure)
        appLogger().error(QStringLiteral("ChatDataService persist recall failed for ") + roomKey,
                          describeFailure(failure));
}

// Applies the account's own read position, as reported by the server, to the unread count of one
// room.
void ChatDataService::applyOwnReadMark(const QString &roomKey, qint64 lastSeq)
{
    ChatRoomSummary *room = findRoom(m_rooms, roomKey);
    if (!room || room->unreadCount <= 0)
        return;
    const ChatMessageList list = m_roomMessages.value(roomKey);
    // Counts what others sent after the mark. Messages without a sequence cannot be placed against
    // it and are left out.
    const qint64 unreadAfter = std::count_if(list.cbegin(), list.cend(), [lastSeq](const ChatMessage &m) {
        return m.roomSeq() && *m.roomSeq() > lastSeq && !m.isMe();
    });
    // The mark can lower the count but not raise it. With 3 unread, a mark at 10 and others'
    // messages at 9, 11 and 12, the count becomes 2. The cap is needed because this counts
    // messages that never alerted and so were never part of unreadCount.
    const qint64 unread = std::min(unreadAfter, room->unreadCount);
    if (unread == room->unreadCount)
        return;
    *room = room->copyWith({.unreadCount = unread});
    notifyChanged();
}

std::optional<qint64> ChatDataService::peerReadSeq(const QString &roomKey) const
{
    const auto it = m_peerReadSeqs.constFind(roomKey);
    return it == m_peerReadSeqs.constEnd() ? std::nullopt : std::optional(*it);
}

// The position only moves forward: with 20 recorded, a late packet saying 15 is ignored. Lowering
// it takes clearPeerReadSeq, which forgets the value altogether.
void ChatDataService::setPeerReadSeq(const QString &roomKey, qint64 seq)
{
    if (roomKey.isEmpty() || seq <= 0)
        return;
    const auto it = m_peerReadSeqs.constFind(roomKey);
    if (it != m_peerReadSeqs.constEnd() && *it >= seq)
        return;
    m_peerReadSeqs.insert(roomKey, seq);
    notifyChanged();
    // Raised before the signal, so a slot that reads the revision already sees the new number.
    ++m_readStateRevision;
    emit readStateRevisionChanged();
}

void ChatDataService::clearPeerReadSeq(const QString &roomKey)
{
    // remove() tells whether there was a value. Clearing a room that had none causes no signal.
    if (!m_peerReadSeqs.remove(roomKey))
        return;
    notifyChanged();
    ++m_readStateRevision;
    emit readStateRevisionChanged();
}

// Keeps a bounded set of counts. m_groupReadOrder lists the mids from longest to most recently
// changed and must hold the same mids as the hash, since the limit is enforced by taking from its
// front.
void ChatDataService::setGroupReadCount(qint64 mid, qint64 count)
{
    if (count < 0)
        return;
    const auto it = m_groupReadCounts.constFind(mid);
    if (it != m_groupReadCounts.constEnd() && *it == count)
        return;
    // Moving the mid to the back protects it from being dropped next: with 5, 6, 7 in the list, a
    // new count for 5 gives 6, 7, 5, and 6 is now the first to go. An unchanged count returned
    // earlier and does not move its mid.
    m_groupReadOrder.removeOne(mid);
    m_groupReadOrder.append(mid);
    m_groupReadCounts.insert(mid, count);
    while (m_groupReadOrder.size() > kMaxGroupReadCounts)
        m_groupReadCounts.remove(m_groupReadOrder.takeFirst());
    notifyChanged();
    ++m_readStateRevision;
    emit readStateRevisionChanged();
}

// Direct rooms keep one read position for the peer, groups keep a count per message; the first
// letter of the key decides. A peer who hides read state has the known position removed, so an old
// one does not linger.
void ChatDataService::applyReadReceipt(const QString &roomKey, qint64 mid, const ReadReceipt &receipt)
{
    if (roomKey.startsWith(QLatin1Char('U'))) {
        if (receipt.hidden)
            clearPeerReadSeq(roomKey);
        else
            setPeerReadSeq(roomKey, receipt.readerLastSeq);
    } else if (roomKey.startsWith(QLatin1Char('G'))) {
        setGroupReadCount(mid, receipt.readCount);
    }
}

QCoro::Task<void> ChatDataService::refreshReadReceipt(QString roomKey, qint64 mid)
{
    QPointer self(this);
    const auto uid = currentUid();
    const auto password = AuthState::instance().password();
    if (!uid || !password)
        co_return;
    auto querying = queryReadReceipt(*uid, *password, roomKey, mid);
    const std::optional<ReadReceipt> receipt = co_await querying;
    // The wait can outlast the service or the sign-in. A destroyed service must not be touched,
    // hence the QPointer is tested first, and a receipt fetched for one account is not applied to
    // another.
    if (!self || !receipt || currentUid() != uid)
        co_return;
    applyReadReceipt(roomKey, mid, *receipt);
}

// --- Media, preferences, friends and groups -------------------------------------------------

void ChatDataService::applyMediaReady(const Json &items)
{
    // Keyed by hash so each message can be checked with one lookup. When a hash is listed twice,
    // the later item replaces the earlier. A hash that is not a string is turned into its JSON
    // text, so 123 becomes "123".
    QHash<QString, Json> byHash;
    for (const Json &item : items) {
        if (!item.is_object())
            continue;
        const Json *hash = rec::get(item, "hash");
        if (!hash)
            continue;
        const QString text = hash->is_string() ? json::toQt(hash->get<std::string>()) : json::toQt(hash->dump());
        if (!text.isEmpty())
            byHash.insert(text, item);
    }
    if (byHash.isEmpty())
        return;
    QSet<QString> visit;
    bool everyRoom = false;
    // The index narrows the search to rooms known to hold the files. A single hash it does not
    // know makes that incomplete, so the whole cache is searched: with one hash found in "U7" and
    // another unknown, all cached rooms are visited.
    for (auto it = byHash.cbegin(); it != byHash.cend(); ++it) {
        const QSet<QString> rooms = m_fileHashRooms.value(it.key());
        if (rooms.isEmpty()) {
            everyRoom = true;
            break;
        }
        visit.unite(rooms);
    }
    const QStringList rooms = everyRoom ? m_roomMessages.keys() : QStringList(visit.cbegin(), visit.cend());
    bool anyChanged = false;
    for (const QString &key : rooms) {
        const auto cached = m_roomMessages.constFind(key);
        // The index may name a room that is no longer cached. Skipping it avoids creating a list
        // for it.
        if (cached == m_roomMessages.constEnd())
            continue;
        ChatMessageList list = *cached;
        ChatMessageList changedMessages;
        for (ChatMessage &m : list) {
            if (const auto updated = ChatMessage::applyMediaReady(m, byHash)) {
                m = *updated;
                changedMessages.append(*updated);
            }
        }
        if (changedMessages.isEmpty())
            continue;
        m_roomMessages.insert(key, list);
        // Just the changed messages go to the store, not the whole room.
        runDetached(m_store.appendMessages(key, changedMessages), QStringLiteral("ChatDataService.applyMediaReady"));
        queueRoomNotification(key);
        anyChanged = true;
    }
    if (anyChanged)
        notifyChanged();
}

QCoro::Task<void> ChatDataService::applyRoomPreferences(Json packet)
{
    QPointer self(this);
    QString roomKey;
    // The room may arrive as text or as another JSON value such as a number; the latter is taken
    // by its JSON text and then has to pass the same key check.
    if (const Json *room = rec::get(packet, "room_id"))
        roomKey = room->is_string() ? json::toQt(room->get<std::string>()) : json::toQt(room->dump());
    if (roomKey.isEmpty() || !currentUid())
        co_return;
    if (!isValidRoomKey(roomKey)) {
        logSkipped(QStringLiteral("PREFERENCES.UPDATED"), QStringLiteral("room key ") + roomKey);
        co_return;
    }
    // Taken before the wait and compared after it. If the session has changed in between, this
    // packet belongs to the earlier one and is dropped.
    const SessionStamp stamp = sessionStamp();
    // The saved preferences are loaded first because the packet may carry only some members; the
    // rest are filled from roomMeta below, which should by then reflect what was saved.
    auto loading = loadRoomPreferences();
    co_await loading;
    if (!self || !isCurrent(stamp))
        co_return;
    std::optional<RoomMeta> meta;
    // This code runs after a wait, when handlePacket's try block is long gone, so read errors are
    // caught here. The changes are made on a copy, and one bad member therefore leaves all of the
    // room's preferences unchanged.
    try {
        RoomMeta next = roomMeta(roomKey);
        if (const auto pinned = rec::boolean(packet, "is_pinned"))
            next.isPinned = *pinned;
        if (const auto level = rec::integer(packet, "notify_level"))
            next.notifyLevel = *level;
        if (const auto alias = rec::text(packet, "alias"))
            next.alias = *alias;
        if (const auto description = rec::text(packet, "description"))
            next.description = *description;
        meta = next;
    } catch (const rec::ReadError &e) {
        logSkipped(QStringLiteral("PREFERENCES.UPDATED"), QString::fromUtf8(e.what()));
        co_return;
    }
    auto updating = updateRoomMeta(roomKey, *meta, meta->notifyLevel != 0);
    co_await updating;
}

// Adds a contact and an empty direct room for a newly accepted friend. It does nothing for the own
// uid, or when both already exist; if just one is missing, that one is added.
QCoro::Task<void> ChatDataService::addFriendContact(qint64 uid)
{
    QPointer self(this);
    if (!currentUid() || uid == *currentUid())
        co_return;
    const QString key = userRoomKey(uid);
    const bool hasContact = std::any_of(m_contacts.cbegin(), m_contacts.cend(),
                                        [&key](const ContactEntry &c) { return c.roomKey == key; });
    if (hasContact && findRoom(m_rooms, key))
        co_return;
    const SessionStamp stamp = sessionStamp();
    auto fetching = api::getUserByUid(m_session->baseUrl, uid);
    const std::optional<UserProfile> profile = co_await fetching;
    if (!self || !isCurrent(stamp))
        co_return;
    // A failed lookup does not stop the addition: the friend then appears with a fallback such as
    // "User 42" and no avatar.
    const QString name = roomDisplayName(key,
                                         profile ? profile->username : QStringLiteral("User ") + QString::number(uid));
    const std::optional<QString> avatar = profile ? profile->avatarUrl() : std::nullopt;
    if (profile)
        cacheProfile(*profile);
    // Both checks are made again after the wait, since a message or a room reload may have added
    // the contact or the room meanwhile, and a second row would appear without them.
    if (!std::any_of(m_contacts.cbegin(), m_contacts.cend(),
                     [&key](const ContactEntry &c) { return c.roomKey == key; }))
        m_contacts.append(ContactEntry{.roomKey = key, .name = name, .avatarUrl = avatar});
    if (!findRoom(m_rooms, key)) {
        ChatRoomSummary room;
        room.key = key;
        room.name = name;
        room.avatarUrl = avatar;
        room.type = ChatType::direct;
        room.isPinned = roomMeta(key).isPinned;
        m_rooms.prepend(room);
    }
    notifyChanged();
}

// Puts the new version into each place that holds an avatar: cached profiles, the group's row,
// contacts and cached messages. The changed URL makes it differ from the one images were loaded
// under before.
void ChatDataService::updateGroupAvatarVersion(qint64 gid, const QList<qint64> &memberUids, qint64 version)
{
    const QString groupKey = QStringLiteral("G") + QString::number(gid);
    const QSet<qint64> members(memberUids.cbegin(), memberUids.cend());
    for (const QString &key : profileKeys()) {
        const std::optional<UserProfile> p = profileFor(key);
        if (!p)
            continue;
        // toLongLong gives 0 for text that is not a number, so the flag is needed to keep such a
        // uid from being taken for member 0.
        bool numeric = false;
        const qint64 uid = p->uid.toLongLong(&numeric);
        if (key != groupKey && !(numeric && members.contains(uid)))
            continue;
        UserProfile updated = *p;
        updated.avatarVersion = version;
        storeProfile(key, updated);
    }
    if (ChatRoomSummary *room = findRoom(m_rooms, groupKey)) {
        // A row without an avatar URL has nothing to version and stays as it is.
        if (const auto url = withAvatarVersion(room->avatarUrl, version))
            *room = room->copyWith({.avatarUrl = url});
    }
    for (ContactEntry &contact : m_contacts) {
        const QString bare = contact.roomKey.startsWith(QLatin1Char('U'))
                || contact.roomKey.startsWith(QLatin1Char('G'))
            ? contact.roomKey.mid(1)
            : contact.roomKey;
        bool numeric = false;
        const qint64 uid = bare.toLongLong(&numeric);
        if (numeric && members.contains(uid))
            contact.avatarUrl = withAvatarVersion(contact.avatarUrl, version);
    }
    const QStringList keys = m_roomMessages.keys();
    for (const QString &key : keys) {
        ChatMessageList list = m_roomMessages.value(key);
        bool changed = false;
        for (ChatMessage &m : list) {
            if (!m.senderUid() || !members.contains(*m.senderUid()) || !m.senderAvatar())
                continue;
            changed = true;
            if (const auto url = withAvatarVersion(m.senderAvatar(), version))
                m = m.copyWith({.senderAvatar = url});
        }
        if (!changed)
            continue;
        m_roomMessages.insert(key, list);
        runDetached(m_store.saveMessages(key, list), QStringLiteral("ChatDataService.updateGroupAvatarVersion"));
        queueRoomNotification(key);
    }
    notifyChanged();
}

// --- Synced batches -------------------------------------------------------------------------

void ChatDataService::batchRoomNotifications(const std::function<void()> &action)
{
    // A nested call just runs its action. The outermost batch owns the flag and the queue, and
    // sends the notifications at its end.
    if (m_batchingRoomNotifications) {
        action();
        return;
    }
    m_batchingRoomNotifications = true;
    std::exception_ptr failure;
    try {
        action();
    } catch (...) {
        // The exception is held back so that the flag is still lowered and the rooms changed so
        // far are still announced. Left raised, the flag would keep later notifications queued
        // with nobody to send them. The exception is thrown on afterwards.
        failure = std::current_exception();
    }
    m_batchingRoomNotifications = false;
    // The queue is emptied before the listeners run, so a listener that changes a room or starts a
    // batch of its own does not alter the list being walked.
    const QStringList rooms = std::exchange(m_queuedRoomNotifications, {});
    for (const QString &room : rooms)
        notifyRoomListeners(room);
    if (failure)
        std::rethrow_exception(failure);
}

// Identities are added and not taken out, even when a message is later trimmed. A leftover one
// costs a needless search at worst, while a missing one would let a duplicate in.
void ChatDataService::PageIdentities::add(const ChatMessage &message)
{
    ids.insert(message.id());
    if (message.clientMid())
        clientMids.insert(*message.clientMid());
    if (message.mid())
        mids.insert(*message.mid());
}

// A quick test that spares mergeSyncedMessage the walk through the list. It may say yes wrongly
// but must not say no wrongly: a new way of matching in findMessageIndex has to be added here too,
// or known messages would be inserted twice.
bool ChatDataService::PageIdentities::mayHold(const ChatMessage &message) const
{
    // Whatever findMessageIndex could match by.
    const bool named = message.hasClientMid() ? clientMids.contains(*message.clientMid()) : ids.contains(message.id());
    return named || (message.mid() && mids.contains(*message.mid()));
}

// Merges a page of one room's history with the per-message costs gathered up: store writes are
// buffered, room listeners hear once, and sorting and the general notification happen at the end.
void ChatDataService::applySyncedMessages(const QString &roomKey, const ChatMessageList &messages)
{
    if (messages.isEmpty())
        return;
    batchRoomNotifications([&] {
        m_bufferingStoreWrites = true;
        // The previous set is kept and put back at the end, so a call made from within another one
        // does not leave the outer page with the wrong identities.
        const std::optional<PageIdentities> outer = std::exchange(m_pageIdentities,
                                                                  PageIdentities{roomKey, {}, {}, {}});
        // Starts from what the room already holds; mergeSyncedMessage then adds each message it
        // writes, so duplicates within the page are found too.
        for (const ChatMessage &m : m_roomMessages.value(roomKey))
            m_pageIdentities->add(m);
        std::exception_ptr failure;
        try {
            ChatMessageList collected;
            for (const ChatMessage &m : messages) {
                // Events are not shown as messages. A recall with a target is applied to it, using
                // the event's time and sender as the deletion's; other events are passed over.
                if (m.contentType() == QLatin1String("event")) {
                    if (m.eventKind() == QStringLiteral("message.recalled") && m.eventTargetMid())
                        applyRecall(*m.eventTargetMid(), m.timestampMs(), m.senderUid(), roomKey);
                } else if (m.isDeleted() && m.mid()) {
                    // A message that arrives already deleted is treated as a recall of the local
                    // copy and is not inserted as new.
                    applyRecall(*m.mid(), m.deletedAtMs(), m.deletedBy(), roomKey);
                } else {
                    collected.append(m);
                    mergeSyncedMessage(roomKey, m);
                }
            }
            // Once for the page: every message of it would ask for the same group.
            if (!collected.isEmpty())
                runDetached(refreshGroupRoom(roomKey), QStringLiteral("ChatDataService.refreshGroupRoom"));
            fetchMissingSenderProfiles(collected, roomKey);
        } catch (...) {
            failure = std::current_exception();
        }
        // These two steps run on failure as well, before the exception goes on: the messages
        // merged so far are already in the cache, and without the flush they would be missing from
        // the store.
        m_pageIdentities = outer;
        flushStoreWrites();
        if (failure)
            std::rethrow_exception(failure);
    });
    notifyChanged();
}

void ChatDataService::mergeSyncedMessage(const QString &roomKey, const ChatMessage &message)
{
    // The room's list changes where it stands: a copy of it for each message of a page would
    // make a page of a long room quadratic.
    const auto slot = m_roomMessages.find(roomKey);
    ChatMessageList list = slot != m_roomMessages.end() ? std::move(*slot) : ChatMessageList{};
    bool isNew = false;
    std::optional<ChatMessage> written;
    // The identities describe one room. For any other room, or outside a page, there is no
    // shortcut and the list is searched.
    PageIdentities *known = m_pageIdentities && m_pageIdentities->roomKey == roomKey ? &*m_pageIdentities : nullptr;
    const std::optional<qsizetype> index = !known || known->mayHold(message) ? findMessageIndex(list, message)
                                                                             : std::nullopt;
    if (index) {
        if (const auto merged = mergeKnownMessage(list[*index], message)) {
            list.removeAt(*index);
            insertSorted(list, *merged);
            written = merged;
        }
    } else {
        insertSorted(list, message);
        list = trimRoomMessages(roomKey, std::move(list));
        written = message;
        isNew = true;
    }
    // Put back even when nothing changed, because the list was moved out above. A room that had no
    // slot gets one only if something was written.
    if (slot != m_roomMessages.end())
        *slot = std::move(list);
    else if (written)
        m_roomMessages.insert(roomKey, std::move(list));
    if (known && written)
        known->add(*written);
    // Comes after the slot's last use: evicting caches may remove entries from m_roomMessages and
    // leave the iterator invalid.
    if (written) {
        touchRoom(roomKey);
        evictRoomCaches();
        indexRoomMessages(roomKey, {*written});
        persistMessage(roomKey, *written);
    }
    bool alert = false;
    if (isNew && !message.isMe()) {
        // Messages up to the room's last known sequence were accounted for earlier and do not
        // count as unread again. With 40 as the last, 38 stays silent and 41 goes to alertsFor. If
        // either number is missing, the message is treated as possibly new.
        const auto lastSeq = roomLastSeq(roomKey);
        if (!lastSeq || !message.roomSeq() || *message.roomSeq() > *lastSeq)
            alert = alertsFor(roomKey, message);
    }
    if (alert)
        noteUnreadArrival(roomKey, message);
    if (ChatRoomSummary *room = findRoom(m_rooms, roomKey)) {
        ChatRoomSummaryChanges changes;
        // The preview moves only forward in time, so a page of older history leaves the text of
        // the newest message in place.
        if (!room->lastTimeMs || message.timestampMs() > *room->lastTimeMs) {
            changes.lastText = message.text();
            changes.lastTimeMs = message.timestampMs();
            changes.lastMid = message.mid();
        }
        // Synced messages can raise the unread count, but unlike addIncomingMessage this method
        // does not call presentAlert, so catching up on a page does not show a notification for
        // each message.
        if (alert)
            changes.unreadCount = room->unreadCount + 1;
        *room = room->copyWith(changes);
    } else {
        insertRoomForMessage(roomKey, message, alert ? 1 : 0);
    }
    if (written)
        queueRoomNotification(roomKey);
    // Within a page these two are left to flushStoreWrites and applySyncedMessages, which do them
    // once.
    if (!m_bufferingStoreWrites) {
        sortRooms();
        notifyChanged();
    }
}

} // namespace pm
