// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatDataListeners.h"
#include "ChatPreferencesApi.h"
#include "ChatWsPacket.h"
#include "FrameCoalescer.h"
#include "ProfileCache.h"
#include "core/Service.h"
#include "models/ChatMessage.h"
#include "models/RoomRecords.h"
#include "models/ServerNotification.h"
#include "models/UserProfile.h"
#include "services/api/session/SessionScoped.h"
#include "services/api/session/SingleFlight.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pm {

class LocalMessageStore;
class Timer;

/// The in-memory chat store: the chat list, the contacts, each room's cached messages (oldest
/// first), the room preferences and the cached profiles, with the listeners screens learn of
/// changes through. Every message written into the cache is also written to the local store,
/// without waiting. One instance for the process; a sign-out empties it.
class ChatDataService : public QObject, public Service<ChatDataService>, public SessionScoped {
    Q_OBJECT
    Q_PROPERTY(int readStateRevision READ readStateRevision NOTIFY readStateRevisionChanged)
    friend class Service<ChatDataService>;
    ChatDataService();

public:
    ~ChatDataService() override;

    static constexpr int kMaxProfiles = 3000;

    // --- Session ----------------------------------------------------------------------------
    [[nodiscard]] QString name() const override { return QStringLiteral("ChatDataService"); }
    void attach(const SessionContext &context) override { attachToSession(context); }
    void detach() override { reset(); }
    /// A session stands: the previous one's caches, profiles, indexes and chat list go.
    void attachToSession(const SessionContext &context);
    /// Sign-out: everything of the session goes, room listeners included; the general
    /// listeners stay and are told.
    void reset();

    // --- Reads ------------------------------------------------------------------------------
    [[nodiscard]] const QList<ChatRoomSummary> &rooms() const { return m_rooms; }
    [[nodiscard]] const QList<ContactEntry> &contacts() const { return m_contacts; }
    [[nodiscard]] bool isLoadingRooms() const { return m_isLoadingRooms; }
    [[nodiscard]] std::optional<qint64> attachedUid() const { return m_attachedUid; }
    [[nodiscard]] qint64 sessionGeneration() const { return m_sessionGeneration; }
    [[nodiscard]] qint64 roomListGeneration() const { return m_roomListGeneration; }
    [[nodiscard]] int readStateRevision() const { return m_readStateRevision; }
    /// Room keys least recently used first.
    [[nodiscard]] const QStringList &roomLru() const { return m_roomLru; }
    [[nodiscard]] bool isRoomCached(const QString &roomKey) const { return m_roomMessages.contains(roomKey); }
    [[nodiscard]] int cachedRoomCount() const { return static_cast<int>(m_roomMessages.size()); }
    [[nodiscard]] std::optional<QString> roomOfMid(qint64 mid) const;
    [[nodiscard]] QSet<QString> roomsOfFileHash(const QString &fileHash) const;
    [[nodiscard]] std::optional<QString> roomOfClientMid(const QString &clientMid) const;

    // --- Rooms and caches -------------------------------------------------------------------
    /// The room's alias without surrounding white space when it has one, else fallback.
    [[nodiscard]] QString roomDisplayName(const QString &roomKey, const QString &fallback) const;
    /// The stored preferences, else the defaults (not stored).
    [[nodiscard]] RoomMeta roomMeta(const QString &roomKey) const;
    /// The room's cached list, marking the room as just used; an uncached room gives an empty
    /// list and stays uncached.
    ChatMessageList messagesFor(const QString &roomKey);
    /// Replaces the room's list, keeps the cache within its limit, saves the list and tells
    /// the room's listeners and then everyone.
    void putRoomMessages(const QString &roomKey, ChatMessageList messages);
    void touchRoom(const QString &roomKey);
    /// Drops the least recently used rooms, with their index entries, while more than
    /// maxCachedRooms (at least 1) are cached; then keeps the profiles within their cap.
    void evictRoomCaches();
    void trimProfileCache();
    /// Indexes the room under each message's mid and media file hash.
    void indexRoomMessages(const QString &roomKey, const ChatMessageList &messages);
    void clearMessageIndexes();
    /// The room a locally sent message went to, until its acknowledgement.
    void rememberClientMidRoom(const QString &clientMid, const QString &roomKey);
    /// Removes the message from the room's cache and the local store.
    void removeMessage(const QString &roomKey, const ChatMessage &message);
    /// A group left or gone: its row, contact, cache, profile, preferences and stored messages.
    QCoro::Task<void> removeRoom(QString roomKey);
    /// Deletes every stored message and empties the message cache; the chat list stays.
    /// The store's failure is passed on, and then the cache stays as it was.
    QCoro::Task<void> clearAllMessages();
    void clearUnread(const QString &roomKey);
    /// Pinned first, then the newest last message, then the larger last mid, then the key.
    void sortRooms();
    /// The chat list and contacts as a load worked them out, put in room-list order.
    void replaceRoomList(QList<ChatRoomSummary> rooms, QList<ContactEntry> contacts);
    /// The room preferences as they were read.
    void replaceRoomMetas(QHash<QString, RoomMeta> metas);
    /// A page of messages brought by sync.
    void applySyncedMessages(const QString &roomKey, const ChatMessageList &messages);

    // --- Listeners --------------------------------------------------------------------------
    ListenerId addRoomListener(const QString &roomKey, std::function<void()> callback);
    void removeRoomListener(const QString &roomKey, ListenerId id);
    /// Calls the room's listeners now, in order; one that throws is logged and the rest run.
    void notifyRoomListeners(const QString &roomKey);
    ListenerId addListener(std::function<void()> callback);
    void removeListener(ListenerId id);
    /// Tells the general listeners once at the end of this event-loop turn, however often it
    /// is called in the turn.
    void notifyChanged();

    // --- Profiles and group info ------------------------------------------------------------
    [[nodiscard]] std::optional<UserProfile> profileFor(const QString &key) const;
    [[nodiscard]] int profileCount() const { return m_profiles.size(); }
    /// Cache keys oldest first.
    [[nodiscard]] QStringList profileKeys() const { return m_profiles.keys(); }
    /// Under its uid and, when that is a number, under the user's room key.
    void cacheProfile(const UserProfile &profile);
    void cacheOwnProfile();
    [[nodiscard]] std::optional<QString> profileUsername(qint64 uid) const;
    [[nodiscard]] std::optional<QString> profileAvatarUrl(qint64 uid) const;
    /// The first cached profile, oldest first, with this user name in any letter case.
    [[nodiscard]] std::optional<UserProfile> findProfileByUsername(const QString &username) const;
    /// The cached user name, else "User " and the uid.
    [[nodiscard]] QString displayNameForUid(qint64 uid) const;
    /// Sender names and avatars that messages lack, from cached profiles.
    [[nodiscard]] ChatMessageList fillSenderInfo(const ChatMessageList &messages) const;
    void updateRoomIdentity(const QString &roomKey, const QString &name, const std::optional<QString> &avatarUrl);
    /// Fills the missing sender data of this user's messages in one cached room.
    void patchSenderInfo(const QString &roomKey, qint64 uid, const QString &name,
                         const std::optional<QString> &avatarUrl);
    /// Starts a background fetch of a user's profile unless one is cached or being fetched.
    void fetchProfileIfMissing(const QString &key, const std::optional<QString> &roomKey = std::nullopt);
    void fetchMissingSenderProfiles(const ChatMessageList &messages, const QString &roomKey);
    [[nodiscard]] bool isProfileFetchRunning(const QString &key) const { return m_profileFetches.contains(key); }
    /// Loads a missing user profile; callers asking while it loads wait for the same request.
    QCoro::Task<void> ensureUserProfile(qint64 uid);
    /// Names a group room from its group info when it has no name yet; one request at a time.
    QCoro::Task<void> refreshGroupRoom(QString roomKey);
    QCoro::Task<void> fetchGroupInfo(QString gid);

    /// The stand-in profile of a chat-list row ("user") or a group ("group").
    [[nodiscard]] static UserProfile placeholderProfile(const QString &roomKey, const QString &name,
                                                        const QString &stat, const std::optional<QString> &avatarUrl);

    // --- Loading: the chat list, room preferences and history pages ------------------------
    /// Where the loads' password comes from; the session's (AuthState) unless a test sets one.
    void setPasswordSource(std::function<std::optional<QString>()> source) { m_passwordSource = std::move(source); }
    /// The chat list, then the sync starting points of its rooms.
    QCoro::Task<void> reloadRoomsAndSync();
    /// The chat list and contacts from the server; a call while one runs waits for that run.
    QCoro::Task<void> loadContactsAndRooms();
    /// Hands each listed room's starting point to message sync, then syncs the listed rooms.
    QCoro::Task<void> primeRoomSync();
    /// Reads the room preferences record of this server and user, once per scope.
    QCoro::Task<void> loadRoomPreferences();
    /// Writes the record, only when its text changed.
    QCoro::Task<void> saveRoomPreferences();
    QCoro::Task<void> updateRoomMeta(QString roomKey, RoomMeta meta, bool clearUnread);
    /// The newest page, the server's merged with the stored one.
    QCoro::Task<MessagePage> loadRoomMessages(QString roomKey);
    /// The page before the oldest cached message; messages is the whole new list.
    QCoro::Task<MessagePage> loadOlderMessages(QString roomKey);
    /// Cache, then store, then at most kMaxFindPages server pages; a find is not cached.
    QCoro::Task<std::optional<ChatMessage>> findMessageByMid(QString roomKey, qint64 mid);
    QCoro::Task<QList<MessageSearchHit>> searchMessages(QString query);
    /// One room's messages whose text holds the query (trimmed, any letter case), newest first:
    /// the stored hits merged with the cached ones (a cached copy wins). A room with neither
    /// stored nor cached messages searches the server's latest page instead.
    QCoro::Task<ChatMessageList> searchRoomMessages(QString roomKey, QString query);
    /// The given room settings at the server, then in the local room preferences (a notify level
    /// other than 0 also clears the room's unread count). False, with nothing changed locally,
    /// without a signed-in user or credential, when the server refuses, or when the session
    /// moved on meanwhile.
    QCoro::Task<bool> updateRoomPreferences(QString roomKey, api::RoomPreferenceChanges changes);
    /// The room preferences scope of a server and user: the base URL in URL-safe Base64, ":", the uid.
    /// Pins or unpins the room at the server and, on success, in the chat list.
    QCoro::Task<bool> setRoomPinned(QString roomKey, bool pinned);
    /// Drops the room's cached and stored messages; the room stays in the chat list and its
    /// history is fetched again when it is opened. The store's failure is passed on.
    QCoro::Task<void> clearLocalRoomData(QString roomKey);
    [[nodiscard]] static QString roomPrefsScope(const QString &baseUrl, qint64 uid);
    [[nodiscard]] std::optional<qint64> roomLastSeq(const QString &roomKey) const;
    static constexpr int kMaxFindPages = 3;

private:
    QCoro::Task<void> runContactsAndRooms();
    [[nodiscard]] std::optional<QString> sessionPassword() const;
    /// A message that raised its room's unread count while a chat-list request ran.
    struct UnreadArrival {
        std::optional<qint64> roomSeq;
        std::optional<qint64> mid;
    };
    void applyChatList(const QList<ChatListEntry> &entries, const QString &base,
                       const QHash<QString, qint64> &unreadBefore);
    /// Notes the arrival while a chat-list request runs; the reply's count may hold it already.
    void noteUnreadArrival(const QString &roomKey, const ChatMessage &message);

    std::function<std::optional<QString>()> m_passwordSource;
    SharedResult<bool> m_roomsLoadInFlight;
    quint64 m_roomsLoadRun = 0; // tells a finished run whether the in-flight slot is still its own
    QHash<QString, qint64> m_roomLastSeq;
    // Set from the chat-list request until its reply was applied: what came in meanwhile.
    std::optional<qint64> m_unreadArrivalsRun;
    QHash<QString, QList<UnreadArrival>> m_unreadArrivals;
    std::optional<qint64> m_prefsUid;
    std::optional<QString> m_prefsScope;
    std::optional<QString> m_lastPrefsJson;

signals:
    /// After the general listeners were called.
    void changed();
    void readStateRevisionChanged();

    // --- Packet handling --------------------------------------------------------------------
public:
    void handlePacket(const ChatWsPacket &packet);
    /// Each move to signed-in reloads the rooms and catches up.
    void onSocketStateChanged();
    void addIncomingMessage(const QString &roomKey, const ChatMessage &message);
    /// A message made on this device, usually still pending.
    void addOutgoingMessage(const QString &roomKey, const ChatMessage &message);
    void applyMessageAck(const QString &clientMid, const std::optional<QString> &error, std::optional<qint64> roomSeq,
                         std::optional<qint64> mid, MessageStatus status);
    void applyRecall(qint64 mid, std::optional<qint64> deletedAtMs, std::optional<qint64> deletedBy,
                     const std::optional<QString> &roomHint = std::nullopt);
    /// The same account read the room on another device.
    void applyOwnReadMark(const QString &roomKey, qint64 lastSeq);
    void setPeerReadSeq(const QString &roomKey, qint64 seq);
    void clearPeerReadSeq(const QString &roomKey);
    void setGroupReadCount(qint64 mid, qint64 count);
    void applyReadReceipt(const QString &roomKey, qint64 mid, const ReadReceipt &receipt);
    QCoro::Task<void> refreshReadReceipt(QString roomKey, qint64 mid);
    [[nodiscard]] const QHash<qint64, qint64> &groupReadCounts() const { return m_groupReadCounts; }
    /// Mids of the group read counts, oldest first.
    [[nodiscard]] const QList<qint64> &groupReadCountOrder() const { return m_groupReadOrder; }
    [[nodiscard]] std::optional<qint64> peerReadSeq(const QString &roomKey) const;
    void applyMediaReady(const Json &items);
    QCoro::Task<void> applyRoomPreferences(Json packet);
    QCoro::Task<void> addFriendContact(qint64 uid);
    void updateGroupAvatarVersion(qint64 gid, const QList<qint64> &memberUids, qint64 version);
    /// Room listeners run once per touched room when the action ends, even when it throws.
    void batchRoomNotifications(const std::function<void()> &action);
    [[nodiscard]] qint64 roomNotifyLevel(const QString &roomKey) const;
    /// Where a MESSAGE.NEW belongs: its room id, else its group, else its sender (else us).
    [[nodiscard]] static QString incomingRoomKey(const ServerNotification &notification,
                                                 std::optional<qint64> currentUid);

    static constexpr int kTrimAbove = 2300;
    static constexpr int kTrimTo = 2000;
    static constexpr int kMaxGroupReadCounts = 500;

    // --- Sends awaiting their outcome (ChatDataSending.cpp) ----------------------------------
    // The service, not a screen, waits for a socket send's acknowledgement: leaving the chat or
    // closing the window leaves no send undecided.
    static constexpr qint64 kAckTimeoutMs = 15'000;
    /// What the one HTTP fallback of a socket send posts.
    struct HttpFallback {
        QString roomKey;
        QString clientMid;
        QString content; // the text, or a file message's hash
        QString contentType = QStringLiteral("plain");
        qint64 forwardedMid = -1;
        qint64 quoteMid = -1;
        QString fileHash;
        std::optional<qint64> durationMs = std::nullopt;
    };
    /// A message packet went out: without its acknowledgement within 15 s the fallback runs.
    /// A new wait replaces the client id's old one.
    void awaitAck(HttpFallback request);
    /// The one HTTP send of a socket-sent message: at most once per client id until
    /// forgetSend(); only for a message still pending, or failed with media. A file message the
    /// socket refused gets it from here too, whether or not its chat is still open.
    QCoro::Task<void> sendViaHttpFallback(HttpFallback request);
    /// A resend or a local delete: the client id's wait ends and its fallback may run again.
    void forgetSend(const QString &clientMid);
    [[nodiscard]] bool awaitsAck(const QString &clientMid) const { return m_ackTimers.contains(clientMid); }
    [[nodiscard]] bool httpFallbackSent(const QString &clientMid) const
    {
        return m_httpFallbackSent.contains(clientMid);
    }
    /// A send's outcome onto its message, in the cache or, for a room no longer cached, in the
    /// store; its wait ends. No ackError on a sent message clears the old one.
    void settleSend(const QString &roomKey, const QString &clientMid, MessageStatus status,
                    const std::optional<QString> &ackError = std::nullopt, std::optional<qint64> mid = std::nullopt);
    /// Sends of an earlier run still pending in the store learn no answer any more: they fail
    /// with "send.network", so they offer the resend (which reuses their client id).
    QCoro::Task<void> failLeftoverSends();

signals:
    void sendFailed(const QString &clientMid, const QString &error);
    /// The HTTP fallback of a send ended without the server taking the message.
    void fallbackFailed(const QString &roomKey, const QString &clientMid, const QString &code);

private:
    void subscribePackets();
    /// Ends the subscriptions and forgets the read state and any half-done batch.
    void unsubscribePackets();
    void mergeSyncedMessage(const QString &roomKey, const ChatMessage &message);
    void persistMessage(const QString &roomKey, const ChatMessage &message);
    void flushStoreWrites();
    void queueRoomNotification(const QString &roomKey);
    ChatMessageList trimRoomMessages(const QString &roomKey, ChatMessageList messages);
    void insertRoomForMessage(const QString &roomKey, const ChatMessage &message, qint64 unread);
    [[nodiscard]] bool alertsFor(const QString &roomKey, const ChatMessage &message) const;
    void presentAlert(const QString &roomKey, const ChatMessage &message);
    QCoro::Task<void> persistRecall(QString roomKey, qint64 mid, std::optional<qint64> deletedAtMs,
                                    std::optional<qint64> deletedBy);
    /// The room leaves the list and the caches; its stored history stays for a later reload.
    void dropRoomFromList(const QString &roomKey);
    void handleMessageNew(const Json &data);
    void handleNotification(const Json &data);
    void reloadRoomsAfterEvent();
    /// A pending message of this device that no wait of this session covers.
    [[nodiscard]] bool isLeftoverSend(const ChatMessage &message) const;
    /// A loaded page with its leftover sends failed ("send.network") and stored so.
    ChatMessageList failLeftovers(const QString &roomKey, ChatMessageList messages);
    void stopAckTimer(const QString &clientMid);
    void stopAllAckTimers();
    /// A failed acknowledgement of a file message: its one HTTP send.
    void fallBackAfterRefusal(const QString &clientMid);
    /// The changes of a settled send onto a message that only the store holds.
    QCoro::Task<void> settleStored(QString roomKey, QString clientMid, ChatMessageChanges changes);
    qint64 m_attachedAtUs = 0;
    QHash<QString, Timer *> m_ackTimers;
    QHash<QString, QString> m_awaitedRooms;       // client id -> room, while its outcome is open
    QHash<QString, HttpFallback> m_fileFallbacks; // client id -> the HTTP form of a file send on the socket
    QSet<QString> m_httpFallbackSent;

    QMetaObject::Connection m_packetSubscription;
    QMetaObject::Connection m_socketStateSubscription;
    QHash<QString, qint64> m_peerReadSeqs;
    QHash<qint64, qint64> m_groupReadCounts;
    QList<qint64> m_groupReadOrder;
    bool m_batchingRoomNotifications = false;
    QStringList m_queuedRoomNotifications;
    bool m_bufferingStoreWrites = false;
    // Room -> cache key -> the message's last state in the batch.
    QHash<QString, QHash<QString, ChatMessage>> m_bufferedStoreWrites;
    QStringList m_bufferedRoomOrder;
    /// The identities the room of a synced page held and took so far (a superset): a message
    /// that none of them names is new without a scan of the room's whole list.
    struct PageIdentities {
        QString roomKey;
        QSet<QString> ids;
        QSet<QString> clientMids;
        QSet<qint64> mids;
        void add(const ChatMessage &message);
        [[nodiscard]] bool mayHold(const ChatMessage &message) const;
    };
    std::optional<PageIdentities> m_pageIdentities;

private:
    /// What asynchronous work checks after each wait: the session it started in.
    struct SessionStamp {
        qint64 generation = 0;
        std::optional<qint64> uid;
    };
    [[nodiscard]] SessionStamp sessionStamp() const;
    [[nodiscard]] bool isCurrent(const SessionStamp &stamp) const;
    [[nodiscard]] std::optional<qint64> currentUid() const;
    void storeProfile(const QString &key, const UserProfile &profile);
    void flushChanged();
    QCoro::Task<void> fetchProfile(QString key, std::optional<QString> roomKey, qint64 uid);
    QCoro::Task<bool> loadEnsuredProfile(QString key, qint64 uid);
    QCoro::Task<bool> loadGroupInfo(QString roomKey, qint64 gid);

    LocalMessageStore &m_store;
    std::optional<SessionContext> m_session;
    std::optional<qint64> m_attachedUid;
    qint64 m_sessionGeneration = 0;
    qint64 m_roomListGeneration = 0;
    int m_readStateRevision = 0;
    bool m_isLoadingRooms = false;

    QList<ChatRoomSummary> m_rooms;
    QList<ContactEntry> m_contacts;
    QHash<QString, ChatMessageList> m_roomMessages;
    QStringList m_roomLru;
    ProfileCache m_profiles;
    QHash<QString, RoomMeta> m_roomMetas;
    QHash<QString, QString> m_clientMidRooms;
    QHash<qint64, QString> m_midRooms;
    QHash<QString, QSet<QString>> m_fileHashRooms;

    QHash<QString, ListenerList> m_roomListeners;
    ListenerList m_listeners;

    // Keys whose fetch runs; kept across a reset, whose generation drops the late answers.
    QSet<QString> m_profileFetches;
    QHash<QString, SharedResult<bool>> m_profileEnsures;
    QHash<QString, SharedResult<bool>> m_groupInfoFetches;

    // Last: it goes first, and its queued flush with it.
    FrameCoalescer m_changeNotice;
};

} // namespace pm
