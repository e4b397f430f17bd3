// SPDX-License-Identifier: GPL-3.0-or-later
// The chat store's loads: the chat list and contacts, the room preferences record, the sync
// starting points, and the history pages of a room.
#include "ChatDataService.h"
#include "ChatListApi.h"
#include "MessageHistoryApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/MessageLists.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/session/AuthState.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"

#include <QPointer>

#include <algorithm>

namespace pm {

namespace {

constexpr int kPageSize = api::kHistoryPageSize;

// The record's key is built from the server and the user, so it has no fixed typed key; these
// two are its only reader and writer.
const QString kRoomPrefsPrefix = QStringLiteral("chat_room_prefs_");

platform::PreferencesChannel *preferences()
{
    return platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

std::optional<QString> readRoomPrefsText(const QString &scope)
{
    platform::PreferencesChannel *prefs = preferences();
    if (!prefs || !prefs->isAvailable())
        return std::nullopt;
    const QVariant value = prefs->value(kRoomPrefsPrefix + scope);
    // Anything but a text was not written by us: read as no record.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool writeRoomPrefsText(const QString &scope, const QString &text)
{
    platform::PreferencesChannel *prefs = preferences();
    return prefs && prefs->isAvailable() && prefs->setValue(kRoomPrefsPrefix + scope, text);
}

/// Reads members until the first one that fails; the metas before it are kept.
QHash<QString, RoomMeta> readRoomPrefs(const QString &text)
{
    QHash<QString, RoomMeta> metas;
    try {
        const std::optional<Json> value = json::parse(text);
        if (!value || !value->is_object())
            throw std::runtime_error("the room preferences are not a JSON object");
        for (const auto &[key, member] : value->items()) {
            if (!member.is_object())
                continue;
            const std::optional<RoomMeta> meta = RoomMeta::fromJson(member);
            if (!meta)
                throw std::runtime_error("the preferences of room " + key + " do not read");
            metas.insert(json::toQt(key), *meta);
        }
    } catch (...) {
        appLogger().error(QStringLiteral("ChatDataService load room preferences failed"), currentFailureText());
    }
    return metas;
}

QString roomPrefsText(const QHash<QString, RoomMeta> &metas)
{
    // Sorted, so the same preferences always give the same text and no rewrite.
    QStringList keys = metas.keys();
    keys.sort();
    Json object = Json::object();
    for (const QString &key : keys)
        object[json::toStd(key)] = metas.value(key).toJson();
    return json::dumpString(object);
}

/// Whom a room's history is asked of: a peer, or a group (target uid 0).
struct HistoryTarget {
    qint64 targetUid = 0;
    std::optional<qint64> groupId;
    [[nodiscard]] bool isValid() const { return targetUid > 0 || groupId; }
};

HistoryTarget historyTarget(const QString &roomKey)
{
    const qint64 target = roomKeyTargetId(roomKey);
    if (target < 0)
        return {0, -target};
    return {target, std::nullopt};
}

/// A page the server sent is kept even when the store fails; the page still shows.
QCoro::Task<void> savePage(LocalMessageStore &store, QString roomKey, ChatMessageList page, QString operation)
{
    QCoro::Task<void> saving = store.saveMessages(roomKey, std::move(page));
    try {
        co_await saving;
    } catch (...) {
        appLogger().warning(operation + QStringLiteral(": saving the page failed for ") + roomKey,
                            currentFailureText());
    }
}

/// The reply's room reaches up to the message: by room sequence where both have one, else by mid.
bool isCoveredBy(const std::optional<qint64> &roomSeq, const std::optional<qint64> &mid, const ChatListEntry &e)
{
    if (roomSeq && e.lastSeq)
        return *roomSeq <= *e.lastSeq;
    return mid && e.lastMid && *mid <= *e.lastMid;
}

std::optional<qint64> lowestMid(const ChatMessageList &messages)
{
    std::optional<qint64> lowest;
    for (const ChatMessage &m : messages) {
        if (m.mid() && (!lowest || *m.mid() < *lowest))
            lowest = m.mid();
    }
    return lowest;
}

} // namespace

std::optional<QString> ChatDataService::sessionPassword() const
{
    return m_passwordSource ? m_passwordSource() : AuthState::instance().password();
}

QString ChatDataService::roomPrefsScope(const QString &baseUrl, qint64 uid)
{
    const QByteArray encoded = baseUrl.toUtf8().toBase64(QByteArray::Base64UrlEncoding);
    return QString::fromLatin1(encoded) + QLatin1Char(':') + QString::number(uid);
}

std::optional<qint64> ChatDataService::roomLastSeq(const QString &roomKey) const
{
    const auto it = m_roomLastSeq.constFind(roomKey);
    return it == m_roomLastSeq.constEnd() ? std::nullopt : std::optional(*it);
}

// --- Attach ---------------------------------------------------------------------------------

QCoro::Task<void> ChatDataService::reloadRoomsAndSync()
{
    QPointer self(this);
    const SessionStamp stamp = sessionStamp();
    QCoro::Task<void> loading = loadContactsAndRooms();
    co_await loading;
    if (!self || !isCurrent(stamp))
        co_return;
    QCoro::Task<void> priming = primeRoomSync();
    co_await priming;
}

// --- Chat list ------------------------------------------------------------------------------

QCoro::Task<void> ChatDataService::loadContactsAndRooms()
{
    SharedResult<bool> run = m_roomsLoadInFlight;
    if (!run.isSet()) {
        QPointer self(this);
        const quint64 id = ++m_roomsLoadRun;
        run = SharedResult<bool>::start(
            [self, id]() -> QCoro::Task<bool> {
                if (!self)
                    co_return false;
                QCoro::Task<void> loading = self->runContactsAndRooms();
                co_await loading;
                if (self && self->m_roomsLoadRun == id)
                    self->m_roomsLoadInFlight = {};
                co_return true;
            },
            false);
        // A run that ended before it ever waited has nothing left to share.
        if (!run.isSettled())
            m_roomsLoadInFlight = run;
    }
    (void)co_await run.wait();
}

QCoro::Task<void> ChatDataService::runContactsAndRooms()
{
    QPointer self(this);
    const std::optional<qint64> uid = currentUid();
    const std::optional<QString> password = sessionPassword();
    if (!uid || !password) {
        appLogger().warning(QStringLiteral("ChatDataService.loadContactsAndRooms: skipped (uid=%1, hasPassword=%2)")
                                .arg(uid ? QString::number(*uid) : QStringLiteral("null"),
                                     password ? QStringLiteral("true") : QStringLiteral("false")));
        co_return;
    }
    const SessionStamp stamp = sessionStamp();
    const qint64 listGeneration = ++m_roomListGeneration;
    auto current = [&] { return self && isCurrent(stamp) && m_roomListGeneration == listGeneration; };
    m_isLoadingRooms = true;
    notifyChanged();

    std::exception_ptr failure;
    try {
        cacheOwnProfile();
        QCoro::Task<void> readingPrefs = loadRoomPreferences();
        co_await readingPrefs;
        if (current()) {
            appLogger().info(
                QStringLiteral("ChatDataService.loadContactsAndRooms: calling /chat/list for uid=%1").arg(*uid));
            QHash<QString, qint64> unreadBefore;
            for (const ChatRoomSummary &room : m_rooms)
                unreadBefore.insert(room.key, room.unreadCount);
            m_unreadArrivals.clear();
            m_unreadArrivalsRun = listGeneration;
            QCoro::Task<std::optional<QList<ChatListEntry>>> query = api::queryChatList(*uid, *password);
            const std::optional<QList<ChatListEntry>> entries = co_await query;
            if (current() && !entries) {
                appLogger().warning(
                    QStringLiteral("ChatDataService.loadContactsAndRooms: /chat/list failed, keeping %1 cached rooms")
                        .arg(m_rooms.size()));
            } else if (current()) {
                appLogger().info(QStringLiteral("ChatDataService.loadContactsAndRooms: got %1 items from server")
                                     .arg(entries->size()));
                applyChatList(*entries, m_session->baseUrl, unreadBefore);
                QCoro::Task<void> savingPrefs = saveRoomPreferences();
                co_await savingPrefs;
                if (current()) {
                    sortRooms();
                    notifyChanged();
                    appLogger().info(
                        QStringLiteral("ChatDataService.loadContactsAndRooms: loaded %1 rooms, %2 contacts")
                            .arg(m_rooms.size())
                            .arg(m_contacts.size()));
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        appLogger().error(QStringLiteral("ChatDataService loadContactsAndRooms error"), describeFailure(failure));
    if (self && m_unreadArrivalsRun == listGeneration) {
        m_unreadArrivalsRun.reset();
        m_unreadArrivals.clear();
    }
    // A run that was superseded leaves the flag to the run that superseded it.
    if (current()) {
        m_isLoadingRooms = false;
        notifyChanged();
    }
}

void ChatDataService::applyChatList(const QList<ChatListEntry> &entries, const QString &base,
                                    const QHash<QString, qint64> &unreadBefore)
{
    const qint64 uid = currentUid().value_or(0);
    QHash<QString, ChatRoomSummary> current;
    for (const ChatRoomSummary &room : m_rooms)
        current.insert(room.key, room);

    QList<ChatRoomSummary> rooms;
    QList<ContactEntry> contacts;
    rooms.reserve(entries.size());
    for (const ChatListEntry &e : entries) {
        const bool isGroup = e.roomType == QLatin1String("group");
        if (e.partnerUid == uid || (e.partnerUid < 0 && !isGroup))
            continue;
        const QString &key = e.roomId;
        const auto existing = current.constFind(key);
        const bool known = existing != current.constEnd();

        if (e.isPinned || e.notifyLevel || e.alias || e.description)
            m_roomMetas.insert(key, roomMeta(key).copyWith(e.alias, e.description, e.isPinned, e.notifyLevel));

        std::optional<qint64> lastTimeMs;
        if (e.lastTime)
            lastTimeMs = static_cast<qint64>(*e.lastTime * 1000);
        std::optional<QString> avatarUrl;
        if (e.avatar && !e.avatar->isEmpty())
            avatarUrl = base + *e.avatar;

        storeProfile(key, placeholderProfile(key, e.username, QStringLiteral("user"), avatarUrl));
        const QString name = roomDisplayName(key, e.username);
        if (!isGroup && e.isFriend)
            contacts.append({key, name, avatarUrl});

        qint64 unread = e.unreadCount;
        // Messages that came in while the request ran are added, unless the reply lists the
        // room up to them already: the server stored them before it counted, so they are in.
        if (known && existing->unreadCount > unreadBefore.value(key, 0)) {
            const QList<UnreadArrival> arrivals = m_unreadArrivals.value(key);
            const qint64 counted = std::count_if(arrivals.cbegin(), arrivals.cend(), [&e](const UnreadArrival &a) {
                return isCoveredBy(a.roomSeq, a.mid, e);
            });
            unread += std::max<qint64>(0, existing->unreadCount - unreadBefore.value(key, 0) - counted);
        }

        m_roomLastSeq.insert(key, e.lastSeq.value_or(0));

        ChatRoomSummary room;
        room.key = key;
        room.name = name;
        room.avatarUrl = avatarUrl;
        room.type = isGroup ? ChatType::group : ChatType::direct;
        if (e.lastDeleted)
            room.lastText = QString();
        else if (e.lastContent)
            room.lastText = e.lastContent;
        else if (known)
            room.lastText = existing->lastText;
        room.lastTimeMs = lastTimeMs ? lastTimeMs : (known ? existing->lastTimeMs : std::nullopt);
        room.lastMid = e.lastMid;
        room.lastSeq = e.lastSeq;
        room.unreadCount = unread;
        room.isPinned = roomMeta(key).isPinned;
        rooms.append(std::move(room));
    }
    m_rooms = std::move(rooms);
    m_contacts = std::move(contacts);
    notifyChanged();
}

void ChatDataService::noteUnreadArrival(const QString &roomKey, const ChatMessage &message)
{
    if (m_unreadArrivalsRun)
        m_unreadArrivals[roomKey].append({message.roomSeq(), message.mid()});
}

// --- Room preferences -----------------------------------------------------------------------

QCoro::Task<void> ChatDataService::loadRoomPreferences()
{
    const std::optional<qint64> uid = currentUid();
    if (!uid) {
        m_roomMetas.clear();
        m_prefsUid.reset();
        m_prefsScope.reset();
        m_lastPrefsJson.reset();
        co_return;
    }
    const QString scope = roomPrefsScope(m_session->baseUrl, *uid);
    if (m_prefsUid == uid && m_prefsScope == scope)
        co_return;
    const std::optional<QString> text = readRoomPrefsText(scope);
    QHash<QString, RoomMeta> metas;
    if (text && !text->isEmpty())
        metas = readRoomPrefs(*text);
    if (currentUid() != uid)
        co_return;
    m_roomMetas = std::move(metas);
    m_prefsUid = uid;
    m_prefsScope = scope;
    m_lastPrefsJson = text;
}

QCoro::Task<void> ChatDataService::saveRoomPreferences()
{
    if (!m_prefsScope)
        co_return;
    const QString text = roomPrefsText(m_roomMetas);
    if (text == m_lastPrefsJson)
        co_return;
    if (!writeRoomPrefsText(*m_prefsScope, text)) {
        appLogger().warning(QStringLiteral("ChatDataService: the room preferences could not be written"));
        co_return;
    }
    m_lastPrefsJson = text;
}

QCoro::Task<void> ChatDataService::updateRoomMeta(QString roomKey, RoomMeta meta, bool clearUnread)
{
    QPointer self(this);
    m_roomMetas.insert(roomKey, meta);
    QCoro::Task<void> saving = saveRoomPreferences();
    co_await saving;
    if (!self)
        co_return;
    const std::optional<UserProfile> profile = profileFor(roomKey);
    for (ChatRoomSummary &room : m_rooms) {
        if (room.key != roomKey)
            continue;
        const QString base = profile ? profile->username : room.name;
        ChatRoomSummaryChanges changes{.name = roomDisplayName(roomKey, base), .isPinned = meta.isPinned};
        if (clearUnread)
            changes.unreadCount = 0;
        room = room.copyWith(changes);
        break;
    }
    for (ContactEntry &contact : m_contacts) {
        if (contact.roomKey != roomKey)
            continue;
        const QString base = profile ? profile->username : contact.name;
        contact = {roomKey, roomDisplayName(roomKey, base), contact.avatarUrl};
        break;
    }
    sortRooms();
    notifyRoomListeners(roomKey);
    notifyChanged();
}

// --- Sync starting points -------------------------------------------------------------------

QCoro::Task<void> ChatDataService::primeRoomSync()
{
    QPointer self(this);
    if (!currentUid() || !sessionPassword())
        co_return;
    const SessionStamp stamp = sessionStamp();
    auto current = [&] { return self && isCurrent(stamp); };
    MessageSyncService &sync = MessageSyncService::instance();
    QCoro::Task<void> loadingEnabled = sync.loadSyncEnabledRooms();
    co_await loadingEnabled;
    if (!current())
        co_return;

    const QList<ChatRoomSummary> rooms = m_rooms;
    for (const ChatRoomSummary &room : rooms) {
        if (!current())
            co_return;
        const QString key = room.key;
        const qint64 lastSeq = room.lastSeq.value_or(0);
        if (!sync.isRoomSyncEnabled(key)) {
            if (lastSeq >= 1) {
                QCoro::Task<void> adopting = sync.adoptRoomSeq(key, lastSeq);
                co_await adopting;
            }
            continue;
        }
        QCoro::Task<std::optional<qint64>> readingSeq = m_store.readSyncSeq(key);
        const qint64 storedSeq = (co_await readingSeq).value_or(0);
        if (!current())
            co_return;
        if (storedSeq >= 1) {
            sync.raiseSeq(key, storedSeq);
            continue;
        }
        QCoro::Task<std::optional<qint64>> readingMid = m_store.readSyncMid(key);
        const qint64 storedMid = (co_await readingMid).value_or(0);
        if (!current())
            co_return;
        const qint64 lastMid = room.lastMid.value_or(0);
        if (storedMid >= 1) {
            QCoro::Task<bool> syncing = sync.syncIncremental(key, storedMid);
            co_await syncing;
        } else if (lastSeq >= 1) {
            QCoro::Task<void> adopting = sync.adoptRoomSeq(key, lastSeq);
            co_await adopting;
        } else if (lastMid >= 1) {
            QCoro::Task<bool> syncing = sync.syncIncremental(key, lastMid);
            co_await syncing;
        } else {
            QCoro::Task<void> baseline = sync.establishBaseline(key);
            co_await baseline;
        }
    }
    if (!current())
        co_return;
    QStringList keys;
    for (const ChatRoomSummary &room : rooms)
        keys.append(room.key);
    QCoro::Task<void> syncing = sync.syncRooms(keys);
    co_await syncing;
}

// --- History pages --------------------------------------------------------------------------

QCoro::Task<MessagePage> ChatDataService::loadRoomMessages(QString roomKey)
{
    QPointer self(this);
    const std::optional<qint64> uid = currentUid();
    const std::optional<QString> password = sessionPassword();
    if (!uid || !password)
        co_return MessagePage{};
    const SessionStamp stamp = sessionStamp();
    auto current = [&] { return self && isCurrent(stamp); };
    const HistoryTarget target = historyTarget(roomKey);

    ChatMessageList serverPage;
    if (target.isValid()) {
        QCoro::Task<ChatMessageList> query = api::queryMessageHistory(*uid, *password, target.targetUid, target.groupId,
                                                                      0);
        serverPage = co_await query;
        if (!current())
            co_return MessagePage{};
    }
    serverPage = fillSenderInfo(serverPage);
    QCoro::Task<QList<ChatMessage>> reading = m_store.loadMessages(roomKey, std::nullopt, kPageSize);
    const ChatMessageList storePage = co_await reading;
    if (!current())
        co_return MessagePage{};

    const auto cached = m_roomMessages.constFind(roomKey);
    const bool wasCached = cached != m_roomMessages.constEnd();
    const std::optional<ChatMessageList> held = wasCached ? std::optional(*cached) : std::nullopt;
    ChatMessageList merged = mergeMessageLists(serverPage, storePage, held);
    std::stable_sort(merged.begin(), merged.end(), messageLess);
    // Sends of an earlier run come out of the store still pending: their answer is lost.
    merged = failLeftovers(roomKey, std::move(merged));
    // What the room holds stays in: a message pushed or sent while the pages were asked for is on
    // neither of them, and its store write may not have landed yet.
    ChatMessageList shown = merged;
    if (held) {
        shown = mergeMessageLists(merged, *held, held);
        std::stable_sort(shown.begin(), shown.end(), messageLess);
    }
    if (!shown.isEmpty() || !wasCached) {
        m_roomMessages.insert(roomKey, shown);
        touchRoom(roomKey);
        evictRoomCaches();
        indexRoomMessages(roomKey, shown);
        notifyRoomListeners(roomKey);
    }
    fetchMissingSenderProfiles(merged, roomKey);
    if (!serverPage.isEmpty()) {
        QCoro::Task<void> saving = savePage(m_store, roomKey, serverPage,
                                            QStringLiteral("ChatDataService.loadRoomMessages"));
        co_await saving;
        if (!current())
            co_return MessagePage{};
    }
    notifyChanged();
    MessagePage page;
    page.messages = merged.size() > kPageSize ? merged.mid(merged.size() - kPageSize) : merged;
    page.hasMore = serverPage.size() == kPageSize || storePage.size() == kPageSize;
    co_return page;
}

QCoro::Task<MessagePage> ChatDataService::loadOlderMessages(QString roomKey)
{
    QPointer self(this);
    const std::optional<qint64> uid = currentUid();
    const std::optional<QString> password = sessionPassword();
    const auto cached = m_roomMessages.constFind(roomKey);
    if (!uid || !password || cached == m_roomMessages.constEnd() || cached->isEmpty())
        co_return MessagePage{};
    const SessionStamp stamp = sessionStamp();
    auto current = [&] { return self && isCurrent(stamp); };
    const ChatMessage oldest = cached->first();
    const std::optional<qint64> beforeMid = lowestMid(*cached);

    QCoro::Task<QList<ChatMessage>> reading = m_store.loadMessages(roomKey, oldest, kPageSize);
    const ChatMessageList storePage = co_await reading;
    if (!current())
        co_return MessagePage{};
    ChatMessageList serverPage;
    const HistoryTarget target = historyTarget(roomKey);
    if (beforeMid && target.isValid()) {
        QCoro::Task<ChatMessageList> query = api::queryMessageHistory(*uid, *password, target.targetUid, target.groupId,
                                                                      *beforeMid);
        serverPage = co_await query;
        if (!current())
            co_return MessagePage{};
    }
    serverPage = fillSenderInfo(serverPage);

    const ChatMessageList existing = m_roomMessages.value(roomKey);
    const ChatMessageList merged = mergeOlderPage(existing, serverPage, storePage);
    m_roomMessages.insert(roomKey, merged);
    touchRoom(roomKey);
    indexRoomMessages(roomKey, merged);
    if (!serverPage.isEmpty()) {
        QCoro::Task<void> saving = savePage(m_store, roomKey, serverPage,
                                            QStringLiteral("ChatDataService.loadOlderMessages"));
        co_await saving;
        if (!current())
            co_return MessagePage{};
    }
    fetchMissingSenderProfiles(serverPage, roomKey);
    notifyRoomListeners(roomKey);
    if (merged.size() != existing.size())
        notifyChanged();
    MessagePage page;
    page.messages = merged;
    page.hasMore = serverPage.size() == kPageSize || storePage.size() == kPageSize;
    co_return page;
}

QCoro::Task<std::optional<ChatMessage>> ChatDataService::findMessageByMid(QString roomKey, qint64 mid)
{
    QPointer self(this);
    if (const auto cached = m_roomMessages.constFind(roomKey); cached != m_roomMessages.constEnd()) {
        for (const ChatMessage &m : *cached) {
            if (m.mid() == mid)
                co_return ChatMessage(m);
        }
    }
    const SessionStamp stamp = sessionStamp();
    auto current = [&] { return self && isCurrent(stamp); };
    QCoro::Task<std::optional<ChatMessage>> finding = m_store.findMessageByMid(roomKey, mid);
    const std::optional<ChatMessage> stored = co_await finding;
    if (stored)
        co_return stored;
    if (!current())
        co_return std::nullopt;

    const std::optional<qint64> uid = currentUid();
    const std::optional<QString> password = sessionPassword();
    const HistoryTarget target = historyTarget(roomKey);
    if (!uid || !password || !target.isValid())
        co_return std::nullopt;
    qint64 beforeMid = 0;
    for (int pageNo = 0; pageNo < kMaxFindPages; ++pageNo) {
        QCoro::Task<ChatMessageList> query = api::queryMessageHistory(*uid, *password, target.targetUid, target.groupId,
                                                                      beforeMid);
        const ChatMessageList page = co_await query;
        if (!current() || page.isEmpty())
            co_return std::nullopt;
        const auto found = std::find_if(page.cbegin(), page.cend(),
                                        [mid](const ChatMessage &m) { return m.mid() == mid; });
        if (found != page.cend()) {
            const ChatMessageList filled = fillSenderInfo({*found});
            fetchMissingSenderProfiles(filled, roomKey);
            QCoro::Task<void> saving = m_store.saveMessages(roomKey, filled);
            co_await saving;
            co_return ChatMessage(filled.first());
        }
        const std::optional<qint64> lowest = lowestMid(page);
        if (page.size() < kPageSize || !lowest)
            break;
        beforeMid = *lowest;
    }
    co_return std::nullopt;
}

QCoro::Task<QList<MessageSearchHit>> ChatDataService::searchMessages(QString query)
{
    QCoro::Task<QList<MessageSearchHit>> searching = m_store.searchMessages(std::move(query));
    co_return co_await searching;
}

} // namespace pm
