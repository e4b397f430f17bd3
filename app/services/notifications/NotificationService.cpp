// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationService.h"

#include "AppNotificationService.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/FriendsApi.h"
#include "services/api/GroupsApi.h"
#include "services/api/NotificationLocalStore.h"
#include "services/api/NotificationsApi.h"
#include "services/api/session/AuthState.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/ChatWsService.h"
#include "services/settings/PrefsKeys.h"

#include <algorithm>

namespace pm {

namespace {

// Strictly greater, so entries of equal time count as equivalent; the stable sorts and upper_bound
// below then keep them in the order they arrived.
bool newerFirst(const ServerNotification &a, const ServerNotification &b) { return a.timeStamp > b.timeStamp; }

bool isEssenceEvent(const QString &event)
{
    return event == QLatin1String("group.essence.add") || event == QLatin1String("group.essence.remove");
}

// The events after which mergeIncremental removes the group's room before it reloads the contacts.
bool isGroupGoneEvent(const QString &event)
{
    return event == QLatin1String("group.left") || event == QLatin1String("group.member.removed")
        || event == QLatin1String("group.deleted");
}

// "friend.accepted" is absent because mergeIncremental handles it separately, by adding that one
// contact.
bool reloadsContacts(const QString &event)
{
    return isGroupGoneEvent(event) || event == QLatin1String("group.invited")
        || event == QLatin1String("group.join.approved") || event == QLatin1String("friend.request");
}

// Key, read time and lock state in one string, so that a change of any of them makes two snapshots
// differ. 17 significant digits keep distinct doubles distinct. An unread, unlocked entry with key
// "k" gives "k||false".
QString stateSignature(const ServerNotification &n)
{
    return n.dedupeKey() + QLatin1Char('|') + (n.readAt ? QString::number(*n.readAt, 'g', 17) : QString())
        + QLatin1Char('|') + (n.locked ? QStringLiteral("true") : QStringLiteral("false"));
}

// Folds "no channel" and "channel not available" into null, so callers have a single case to test.
platform::PreferencesChannel *preferences()
{
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    return prefs && prefs->isAvailable() ? prefs : nullptr;
}

// Returns copies in the order of the input, so the selectors further down inherit the inbox order,
// newest first.
QList<ServerNotification> selectWhere(const QList<ServerNotification> &entries,
                                      const std::function<bool(const ServerNotification &)> &keep)
{
    QList<ServerNotification> out;
    for (const ServerNotification &n : entries) {
        if (keep(n))
            out.append(n);
    }
    return out;
}

} // namespace

qsizetype countUnreadNotifications(const QList<ServerNotification> &entries)
{
    return std::count_if(entries.cbegin(), entries.cend(), [](const ServerNotification &n) { return !n.readAt; });
}

// Only wires the timers. Polling begins in start(), and the save timer runs when
// scheduleCacheSave() arms it.
NotificationService::NotificationService() : m_pollTimer(new Timer(this)), m_saveTimer(new Timer(this))
{
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &Timer::timeout, this,
            [this] { runDetached(fetchNotifications(), QStringLiteral("NotificationService.fetchNotifications")); });
    m_saveTimer->setSingleShot(true);
    connect(m_saveTimer, &Timer::timeout, this, [this] {
        if (!m_saveScope)
            return;
        // The scope is taken and cleared in one step, so one request leads to one save. The list
        // is read now, not when the save was requested, so changes made during the delay are
        // included.
        const auto [base, uid] = *std::exchange(m_saveScope, std::nullopt);
        NotificationLocalStore::instance().save(base, uid, m_notifications);
    });
}

NotificationService::~NotificationService()
{
    *m_alive = false;
    // The destructor has already lowered *m_alive. Suspended coroutines hold their own shared_ptr
    // to that flag, so they can still read it after this object is gone and return without
    // touching members.
    QObject::disconnect(m_packets);
    QObject::disconnect(m_socketState);
}

void NotificationService::attach(const SessionContext &context)
{
    m_session = context;
    start();
}

// The timers and connections stop before the session is dropped. The inbox itself stays in memory;
// a fetch under another uid or base URL replaces it through switchScope().
void NotificationService::detach()
{
    stop();
    m_session.reset();
}

// Nothing is sent without an attached session, a positive uid and a password value. Only an absent
// password is refused: an empty one is passed on.
std::optional<NotificationService::Signer> NotificationService::signer() const
{
    if (!m_session || m_session->uid <= 0)
        return std::nullopt;
    const std::optional<QString> credential = AuthState::instance().password();
    if (!credential)
        return std::nullopt;
    return Signer{m_session->uid, *credential, m_session->baseUrl};
}

// Both scope members are unset until the first switchScope(), so the comparison is false then and
// the first fetch sets the scope.
bool NotificationService::inScope(const Signer &s) const { return m_scopeUid == s.uid && m_scopeBase == s.baseUrl; }

bool NotificationService::isPolling() const { return m_pollTimer->isActive(); }

// --- Lifecycle --------------------------------------------------------------------------------

void NotificationService::start()
{
    m_pollTimer->stop();
    // Toasts are held back while a first or forced full load is due, before the fetch below
    // begins.
    if (m_initialLoad || m_forceFull)
        AppNotificationService::instance().suppressToasts();
    ChatWsService &socket = ChatWsService::instance();
    // The stored connection handles let start() run repeatedly without connecting a slot twice.
    if (!m_packets)
        m_packets = connect(&socket, &ChatWsService::packetReceived, this, &NotificationService::onPacket);
    if (!m_socketState) {
        m_socketState = connect(&socket, &ChatWsService::stateChanged, this,
                                &NotificationService::onSocketStateChanged);
        // Records the present state, so that a first stateChanged on an already authenticated
        // socket does not look like a reconnect.
        m_socketAuthenticated = socket.isAuthenticated();
    }
    // One fetch runs at once whatever the socket state; the polling timer then follows only if the
    // socket is not authenticated.
    runDetached(fetchNotifications(), QStringLiteral("NotificationService.fetchNotifications"));
    updatePolling();
}

void NotificationService::stop()
{
    m_pollTimer->stop();
    m_saveTimer->stop();
    // A save that has not run yet is dropped with its scope.
    m_saveScope.reset();
    QObject::disconnect(m_packets);
    // Emptied handles are what start() tests before it connects again, and onSocketStateChanged()
    // ignores calls while m_socketState is empty.
    m_packets = {};
    QObject::disconnect(m_socketState);
    m_socketState = {};
    m_socketAuthenticated = false;
    // Punishments that are still unread can be presented again in the next session.
    m_presentedPunishmentKeys.clear();
}

void NotificationService::updatePolling()
{
    // Polling stands in for the socket: off while it is authenticated, on otherwise. The timer is
    // touched only when its state has to change, so repeated calls neither restart the interval
    // nor log the pause twice.
    if (ChatWsService::instance().isAuthenticated()) {
        if (m_pollTimer->isActive()) {
            m_pollTimer->stop();
            appLogger().info(QStringLiteral("NotificationService: WS authenticated, polling paused"));
        }
    } else if (!m_pollTimer->isActive()) {
        m_pollTimer->start();
    }
}

void NotificationService::onSocketStateChanged()
{
    if (!m_socketState)
        return;
    const bool wasPolling = m_pollTimer->isActive();
    const bool wasAuthenticated = m_socketAuthenticated;
    m_socketAuthenticated = ChatWsService::instance().isAuthenticated();
    updatePolling();
    if (!wasPolling && m_pollTimer->isActive())
        appLogger().info(QStringLiteral("NotificationService: WS offline, polling resumed"));
    // Reacts to the change from unauthenticated to authenticated, not to the state itself. The
    // fetch collects what was missed while no packets arrived; a second stateChanged with the
    // socket still authenticated fetches nothing.
    if (m_socketAuthenticated && !wasAuthenticated) {
        appLogger().info(QStringLiteral("NotificationService: WS re-authenticated, catching up"));
        runDetached(fetchNotifications(), QStringLiteral("NotificationService.fetchNotifications"));
    }
}

// --- The inbox list ---------------------------------------------------------------------------

void NotificationService::rebuildKeys()
{
    // m_keys mirrors the dedupe keys of m_notifications and is what the duplicate checks consult.
    // A change to the list that leaves it stale would hide new entries or let doubles in.
    m_keys.clear();
    m_keys.reserve(m_notifications.size());
    for (const ServerNotification &n : std::as_const(m_notifications))
        m_keys.insert(n.dedupeKey());
}

void NotificationService::setInbox(QList<ServerNotification> entries)
{
    m_notifications = std::move(entries);
    sortInbox();
    rebuildKeys();
}

void NotificationService::sortInbox() { std::stable_sort(m_notifications.begin(), m_notifications.end(), newerFirst); }

// Needs a list that is already sorted and a key that is not yet in m_keys. With times 50, 40, 30 a
// new 40 lands at index 2, behind the known 40.
void NotificationService::insertSorted(ServerNotification entry, QString key)
{
    // After every entry of the same time, as an append and a stable sort would place it.
    const auto at = std::upper_bound(m_notifications.begin(), m_notifications.end(), entry, newerFirst);
    m_keys.insert(std::move(key));
    m_notifications.insert(at, std::move(entry));
}

// Leaves the list out of order, so the caller runs sortInbox() after its last append, as
// switchScope() and loadOlder() do.
void NotificationService::appendUnsorted(ServerNotification entry)
{
    // The key is read first, because the next line moves the entry away.
    m_keys.insert(entry.dedupeKey());
    m_notifications.append(std::move(entry));
}

void NotificationService::removeWhere(const std::function<bool(const ServerNotification &)> &match)
{
    const qsizetype removed = m_notifications.removeIf(match);
    // The keys are rebuilt from the remaining entries, and only when something was removed.
    if (removed > 0)
        rebuildKeys();
}

// Compares as sets, so a different order is no difference. Sizes are checked first because a set
// would hide repeated entries. Only key, read time and lock state count; other fields do not
// trigger a replacement.
bool NotificationService::sameSnapshot(const QList<ServerNotification> &result) const
{
    if (result.size() != m_notifications.size())
        return false;
    QSet<QString> mine;
    mine.reserve(m_notifications.size());
    for (const ServerNotification &n : m_notifications)
        mine.insert(stateSignature(n));
    QSet<QString> theirs;
    theirs.reserve(result.size());
    for (const ServerNotification &n : result)
        theirs.insert(stateSignature(n));
    return mine == theirs;
}

void NotificationService::switchScope(const Signer &s)
{
    // Coroutines keep the generation they started with and compare it after each server reply, so
    // a reply for the previous account is discarded even if the same account has come back since.
    ++m_scopeGeneration;
    m_scopeUid = s.uid;
    m_scopeBase = s.baseUrl;
    m_notifications.clear();
    m_keys.clear();
    m_handledFriendUids.clear();
    m_dismissedInviteKeys.clear();
    m_lastFetchTime = 0;
    // The first fetch in a new scope is a full one, even when a saved fetch time is found below.
    m_needFull = true;
    m_initialLoad = true;
    // A pending save belongs to the old scope and would otherwise write the new list under the old
    // key.
    m_saveTimer->stop();
    m_saveScope.reset();
    // Reads its preference key from m_scopeBase and m_scopeUid, so those have to be set before
    // this call.
    readSavedLastFetchTime();
    // The cache of this scope, until the server answers.
    const QList<ServerNotification> cached = NotificationLocalStore::instance().load(s.baseUrl, s.uid);
    if (cached.isEmpty())
        return;
    for (const ServerNotification &n : cached) {
        // The cache may hold the same key twice; the first one wins.
        if (!m_keys.contains(n.dedupeKey()))
            appendUnsorted(n);
    }
    sortInbox();
    emit changed();
}

void NotificationService::readSavedLastFetchTime()
{
    double saved = 0;
    if (auto *prefs = preferences()) {
        if (const std::optional<QString> key = NotificationLocalStore::lastFetchTimeKey(*m_scopeBase, *m_scopeUid))
            saved = prefs::asDouble(prefs::rawValue(*prefs, *key)).value_or(0);
    }
    // No preferences, no key and no stored value all end as 0, which forces a full load because
    // there is no time to ask from.
    m_lastFetchTime = saved;
    if (saved == 0)
        m_forceFull = true;
}

void NotificationService::saveLastFetchTime(double newest, quint64 scopeGeneration)
{
    // The time only moves forward, and only for the scope the reply came from. With 100 stored, a
    // newest of 100 or less writes nothing.
    if (scopeGeneration != m_scopeGeneration || newest <= m_lastFetchTime)
        return;
    // The time in memory advances even if the preference write fails; the failure is logged and
    // the next greater time tries the write again.
    m_lastFetchTime = newest;
    auto *prefs = preferences();
    const std::optional<QString> key = NotificationLocalStore::lastFetchTimeKey(*m_scopeBase, *m_scopeUid);
    if (prefs && key && !prefs::rawSet(*prefs, *key, newest))
        appLogger().warning(QStringLiteral("NotificationService: the last fetch time was not saved"));
}

void NotificationService::scheduleCacheSave()
{
    if (!m_scopeUid || !m_scopeBase)
        return;
    // The scope is noted together with the request, and restarting the timer merges a burst of
    // changes into one write, kSaveDelayMs after the last of them.
    m_saveScope = std::pair(*m_scopeBase, *m_scopeUid);
    m_saveTimer->stop();
    m_saveTimer->start(kSaveDelayMs);
}

// --- Socket packets -----------------------------------------------------------------------------

void NotificationService::onPacket(const ChatWsPacket &packet)
{
    if (packet.type != QLatin1String("NOTIFICATION.NEW"))
        return;
    QString why;
    std::optional<ServerNotification> entry = ServerNotification::fromServerJson(packet.data, &why);
    if (!entry) {
        appLogger().debug(QStringLiteral("NotificationService: NOTIFICATION.NEW dropped: ") + why);
        return;
    }
    QString key = entry->dedupeKey();
    // The same notification may already have come through a fetch; it must not be shown or counted
    // twice.
    if (m_keys.contains(key))
        return;
    if (isEssenceEvent(entry->event)) {
        if (const std::optional<qint64> gid = entry->metaGroupId()) {
            // The signal goes out before the level is checked, so listeners learn of the change
            // even when the room's level, anything but 0, keeps the entry out of the inbox, the
            // toasts and the unread count.
            emit essenceChanges(*gid);
            if (ChatDataService::instance().roomNotifyLevel(QStringLiteral("G") + QString::number(*gid)) != 0)
                return;
        }
    }
    // Has to come before the insertion, which moves the entry away.
    handToAppNotifications(*entry);
    insertSorted(std::move(*entry), std::move(key));
    // A local estimate that keeps the number current between fetches; refreshUnreadCount()
    // replaces it with the server's count.
    ++m_unreadCount;
    emit changed();
}

void NotificationService::handToAppNotifications(const ServerNotification &entry)
{
    NotificationContent content = entry.toContent(m_routeKnown);
    // A path such as "/a.png" gets the session's base URL in front; other addresses pass
    // unchanged, as does a path while no session is attached.
    if (content.avatarUrl && content.avatarUrl->startsWith(u'/') && m_session)
        content = content.withAvatarUrl(m_session->baseUrl + *content.avatarUrl);
    AppNotificationService::instance().present(content);
}

// --- Fetching -----------------------------------------------------------------------------------

QCoro::Task<void> NotificationService::fetchNotifications()
{
    const std::optional<Signer> s = signer();
    // One fetch at a time: m_isLoading is raised before the first suspension, so a call made
    // meanwhile by the timer, the socket or the user returns here.
    if (!s || m_isLoading)
        co_return;
    if (!inScope(*s))
        switchScope(*s);
    m_isLoading = true;
    m_error.reset();
    // m_needFull is used up now, whereas m_forceFull stays raised until a reply has arrived, so a
    // forced load that fails is full again next time.
    const bool full = m_needFull || m_forceFull;
    m_needFull = false;
    // Both are copied before suspending: the generation detects a change of account, and the
    // shared flag detects the destruction of this object.
    const quint64 scope = m_scopeGeneration;
    const std::shared_ptr<bool> alive = m_alive;
    try {
        std::optional<QList<ServerNotification>> result;
        // A full query also runs when no fetch time is known. Unless full was set, its result is
        // merged like an incremental one.
        if (full || m_lastFetchTime <= 0) {
            result = co_await api::queryAllNotifications(s->uid, s->credential);
        } else {
            result = co_await api::queryNotificationsAfter(s->uid, s->credential, m_lastFetchTime);
        }
        // Must precede every use of a member, since this object may have been destroyed during the
        // wait.
        if (!*alive)
            co_return;
        // The account changed during the wait, so the reply is dropped unread. The loading flag
        // still has to fall, or no later fetch would get past the guard.
        if (scope != m_scopeGeneration) {
            m_isLoading = false;
            emit changed();
            co_return;
        }
        // The list and the fetch time stay as they were, so an incremental fetch asks from the
        // same moment again.
        if (!result) {
            appLogger().warning(QStringLiteral("NotificationService: fetch failed, keep local cache"));
            m_isLoading = false;
            emit changed();
            co_return;
        }
        appLogger().info(QStringLiteral("NotificationService: fetched %1 notifications").arg(result->size()));
        if (full) {
            m_forceFull = false;
            // The size of the reply serves as a hint: a large one suggests that older entries
            // remain, which is what lets loadOlder() run.
            m_hasMore = result->size() >= kFullPageHint;
            // An unchanged snapshot leaves the list alone and saves the sorting and the key
            // rebuild.
            if (!sameSnapshot(*result))
                setInbox(*result);
        } else if (!result->isEmpty()) {
            m_forceFull = false;
            mergeIncremental(*result);
        }
        // Gets the whole reply, not just the new entries; its own key set prevents repeats.
        presentPunishments(*result);
        scheduleCacheSave();
        m_forceFull = false;
        m_initialLoad = false;
        // Starting from the present value lets an empty reply change nothing. With 100 stored,
        // times 90 and 120 give 120.
        double newest = m_lastFetchTime;
        for (const ServerNotification &n : std::as_const(*result))
            newest = std::max(newest, n.timeStamp);
        // Saved before the unread count is awaited, so a failure there does not lose the progress
        // of this fetch.
        saveLastFetchTime(newest, scope);
        co_await refreshUnreadCount();
        if (!*alive)
            co_return;
        m_error.reset();
    } catch (...) {
        // An exception may also arrive after destruction, so the flag is tested here too before
        // m_error is written.
        if (!*alive)
            co_return;
        appLogger().error(QStringLiteral("NotificationService.fetchNotifications failed"), currentFailureText());
        m_error = QStringLiteral("loadFailed");
    }
    m_isLoading = false;
    emit changed();
}

void NotificationService::mergeIncremental(const QList<ServerNotification> &result)
{
    ChatDataService &chat = ChatDataService::instance();
    QList<ServerNotification> fresh;
    fresh.reserve(result.size());
    for (const ServerNotification &n : result) {
        QString key = n.dedupeKey();
        if (m_keys.contains(key))
            continue; // known, or earlier in this reply
        // Added inside the loop, so a second copy within the same reply is caught as well. Keys of
        // entries that miss the cap are taken out again at the end.
        m_keys.insert(std::move(key));
        if (isEssenceEvent(n.event)) {
            if (const std::optional<qint64> gid = n.metaGroupId())
                emit essenceChanges(*gid);
        }
        fresh.append(n);
        // An accepted friend needs one contact added, not a reload of everything. Without a sender
        // uid nothing is run for this event.
        if (n.event == QLatin1String("friend.accepted") && n.senderUid()) {
            runDetached(chat.addFriendContact(*n.senderUid()), QStringLiteral("ChatDataService.addFriendContact"));
        } else if (reloadsContacts(n.event)) {
            if (isGroupGoneEvent(n.event)) {
                if (const std::optional<qint64> gid = n.metaGroupId())
                    runDetached(chat.removeRoom(QStringLiteral("G") + QString::number(*gid)),
                                QStringLiteral("ChatDataService.removeRoom"));
            }
            runDetached(chat.loadContactsAndRooms(), QStringLiteral("ChatDataService.loadContactsAndRooms"));
        }
    }
    // The inbox is in order already: the new entries go in as an append and a stable sort would
    // put them (after the known ones of the same time), and only the newest 300 stay.
    std::stable_sort(fresh.begin(), fresh.end(), newerFirst);
    QList<ServerNotification> merged;
    merged.reserve(std::min(m_notifications.size() + fresh.size(), kIncrementalCap));
    auto known = m_notifications.begin();
    auto added = fresh.begin();
    while (merged.size() < kIncrementalCap && (known != m_notifications.end() || added != fresh.end())) {
        // On equal times the known entry goes first. Known 50, 40 and new 60, 40 merge to 60, 50,
        // the known 40, the new 40.
        const bool takeAdded = known == m_notifications.end() || (added != fresh.end() && newerFirst(*added, *known));
        merged.append(std::move(takeAdded ? *added++ : *known++));
    }
    // What is left in either list fell beyond the cap. With 298 known and 5 new entries the three
    // oldest go, and their keys with them; a key left behind would make loadOlder() skip that
    // entry as already listed.
    for (; known != m_notifications.end(); ++known)
        m_keys.remove(known->dedupeKey());
    for (; added != fresh.end(); ++added)
        m_keys.remove(added->dedupeKey());
    m_notifications = std::move(merged);
}

void NotificationService::presentPunishments(const QList<ServerNotification> &received)
{
    for (const ServerNotification &n : received) {
        // Read punishments are passed over, and an unread one is presented once until stop()
        // clears the keys, although full fetches keep returning it.
        if (!n.event.startsWith(QLatin1String("punishment.")) || n.readAt)
            continue;
        const QString key = n.dedupeKey();
        if (m_presentedPunishmentKeys.contains(key))
            continue;
        m_presentedPunishmentKeys.insert(key);
        AppNotificationService::instance().presentPunishment(n.toContent(m_routeKnown));
    }
}

QCoro::Task<void> NotificationService::refresh()
{
    // Forces a full load from an empty list. Lowering m_isLoading gets the call past the guard in
    // fetchNotifications(), and a fetch time of 0 lets the next reply set a new one. Dismissed
    // invites are kept, so they stay hidden.
    m_forceFull = true;
    m_needFull = true;
    m_isLoading = false;
    m_notifications.clear();
    m_keys.clear();
    m_handledFriendUids.clear();
    m_lastFetchTime = 0;
    co_await fetchNotifications();
}

QCoro::Task<bool> NotificationService::loadOlder()
{
    const std::optional<Signer> s = signer();
    if (m_isLoadingOlder || !m_hasMore || !s || m_notifications.isEmpty())
        co_return false;
    // The smallest time in the list is the point from which the server is asked for earlier
    // entries.
    double oldest = m_notifications.first().timeStamp;
    for (const ServerNotification &n : std::as_const(m_notifications))
        oldest = std::min(oldest, n.timeStamp);
    // Without this the times of one account's list would be used to query another account.
    if (!inScope(*s))
        co_return false;
    const quint64 scope = m_scopeGeneration;
    m_isLoadingOlder = true;
    emit changed();
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QList<ServerNotification>> result = co_await api::queryNotificationsBefore(
        s->uid, s->credential, oldest);
    if (!*alive)
        co_return false;
    // Lowered before the generation check, so that a reply for an old scope does not block paging
    // in the new one.
    m_isLoadingOlder = false;
    if (scope != m_scopeGeneration)
        co_return false;
    if (!result) {
        emit changed();
        co_return false;
    }
    if (result->isEmpty()) {
        m_hasMore = false;
        emit changed();
        co_return false;
    }
    int added = 0;
    for (const ServerNotification &n : *result) {
        // The page can overlap what is already listed, for instance at the boundary time.
        if (m_keys.contains(n.dedupeKey()))
            continue;
        appendUnsorted(n);
        ++added;
    }
    sortInbox();
    // Judged by the size of the reply, not by the entries added: a page below the limit is the
    // last one, even if it was all new.
    if (result->size() < api::kNotificationPageLimit)
        m_hasMore = false;
    appLogger().info(QStringLiteral("NotificationService: loaded %1 older notifications").arg(added));
    scheduleCacheSave();
    emit changed();
    // False does not always mean failure: a page whose entries were all known gives false as well.
    co_return added > 0;
}

QCoro::Task<void> NotificationService::refreshUnreadCount()
{
    const std::optional<Signer> s = signer();
    if (!s)
        co_return;
    const quint64 scope = m_scopeGeneration;
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<qint64> count = co_await api::unreadNotificationCount(s->uid, s->credential);
    if (!*alive)
        co_return;
    // A failed count keeps the last one: a false 0 would clear every badge until the next poll.
    if (count && signer() == s && scope == m_scopeGeneration && inScope(*s))
        m_unreadCount = *count;
}

// --- Selectors ----------------------------------------------------------------------------------

QList<ServerNotification> NotificationService::forumNotifications() const
{
    return selectWhere(m_notifications,
                       [](const ServerNotification &n) { return n.event.startsWith(QLatin1String("forum.")); });
}

QList<ServerNotification> NotificationService::announcementNotifications() const
{
    return selectWhere(m_notifications, [](const ServerNotification &n) { return n.isAnnouncement(); });
}

QList<ServerNotification> NotificationService::friendNotifications() const
{
    // Entries whose sender has been answered are hidden even if a fetch brings them back; those
    // without a sender uid stay visible.
    return selectWhere(m_notifications, [this](const ServerNotification &n) {
        if (!n.event.startsWith(QLatin1String("friend.")))
            return false;
        const std::optional<qint64> sender = n.senderUid();
        return !sender || !m_handledFriendUids.contains(*sender);
    });
}

QList<ServerNotification> NotificationService::inviteNotifications() const
{
    return selectWhere(m_notifications, [this](const ServerNotification &n) {
        const bool friendKind = n.event.startsWith(QLatin1String("friend."));
        // Every "friend." event counts as an invite here, plus three group events. Answered join
        // requests are hidden by key, friend entries by sender uid.
        const bool invite = friendKind || n.event == QLatin1String("group.invited")
            || n.event == QLatin1String("group.join.request") || n.event == QLatin1String("group.join.approved");
        if (!invite || m_dismissedInviteKeys.contains(n.dedupeKey()))
            return false;
        const std::optional<qint64> sender = n.senderUid();
        return !friendKind || !sender || !m_handledFriendUids.contains(*sender);
    });
}

QList<ServerNotification> NotificationService::systemNotifications() const
{
    // Defined by exclusion, so an event with an unfamiliar prefix shows up here and is not lost.
    return selectWhere(m_notifications, [](const ServerNotification &n) {
        return !n.isMessage() && !n.event.startsWith(QLatin1String("friend."))
            && !n.event.startsWith(QLatin1String("forum.")) && !n.event.startsWith(QLatin1String("group."));
    });
}

// --- Actions ------------------------------------------------------------------------------------

QCoro::Task<bool> NotificationService::markRead(QList<ServerNotification> entries)
{
    // Entries already read, or without a positive id, have nothing to mark on the server. If none
    // remain, the result is false and no request is made.
    QList<qint64> ids;
    for (const ServerNotification &n : entries) {
        if (!n.readAt && n.id > 0)
            ids.append(n.id);
    }
    const std::optional<Signer> s = signer();
    if (!s || ids.isEmpty() || !inScope(*s))
        co_return false;
    const quint64 scope = m_scopeGeneration;
    const std::shared_ptr<bool> alive = m_alive;
    const bool accepted = co_await api::markNotificationsRead(s->uid, s->credential, ids);
    if (!*alive || !accepted)
        co_return false;
    // The server has accepted by now, so the result is true even if the account changed; only the
    // local update is skipped.
    if (signer() == s && scope == m_scopeGeneration && inScope(*s)) {
        // Read times are in seconds: 1500 ms becomes 1.5.
        const double now = static_cast<double>(nowMs()) / 1000.0;
        const QSet<qint64> marked(ids.cbegin(), ids.cend());
        qint64 changedCount = 0;
        for (ServerNotification &n : m_notifications) {
            // Entries that were marked read while the request ran are not counted again.
            if (!n.readAt && marked.contains(n.id)) {
                n.readAt = now;
                ++changedCount;
            }
        }
        // Held at 0, because the count may cover fewer entries than were marked: 2 unread less 3
        // gives 0. The server's count then replaces the estimate.
        m_unreadCount = std::max<qint64>(0, m_unreadCount - changedCount);
        emit changed();
        scheduleCacheSave();
        co_await refreshUnreadCount();
        if (!*alive)
            co_return true;
        emit changed();
    }
    co_return true;
}

QCoro::Task<bool> NotificationService::markOneRead(ServerNotification entry)
{
    QList<ServerNotification> entries{std::move(entry)};
    const bool ok = co_await markRead(std::move(entries));
    co_return ok;
}

QCoro::Task<bool> NotificationService::markForumNotificationsRead()
{
    // The selection is made at the time of the call, so entries that arrive during the request
    // stay unread. The other group methods below work the same way.
    const bool ok = co_await markRead(forumNotifications());
    co_return ok;
}

QCoro::Task<bool> NotificationService::markAnnouncementNotificationsRead()
{
    const bool ok = co_await markRead(announcementNotifications());
    co_return ok;
}

QCoro::Task<bool> NotificationService::markFriendNotificationsRead()
{
    const bool ok = co_await markRead(friendNotifications());
    co_return ok;
}

QCoro::Task<bool> NotificationService::markInviteNotificationsRead()
{
    const bool ok = co_await markRead(inviteNotifications());
    co_return ok;
}

QCoro::Task<bool> NotificationService::markSystemNotificationsRead()
{
    const bool ok = co_await markRead(systemNotifications());
    co_return ok;
}

QCoro::Task<bool> NotificationService::deleteNotification(ServerNotification entry)
{
    const std::optional<Signer> s = signer();
    // Locked entries and those without a server id cannot be deleted.
    if (!s || entry.id <= 0 || entry.locked)
        co_return false;
    const auto at = std::find_if(m_notifications.cbegin(), m_notifications.cend(),
                                 [&entry](const ServerNotification &n) { return n.id == entry.id; });
    if (at == m_notifications.cend())
        co_return false;
    // A copy, because removeAt() invalidates the iterator and the entry is needed again if the
    // server refuses.
    const ServerNotification removed = *at;
    const qsizetype index = at - m_notifications.cbegin();
    // Remembers whether the count was really lowered, so that undoing the deletion does not add
    // one that was never taken off.
    const bool countedUnread = !removed.readAt && m_unreadCount > 0;
    m_notifications.removeAt(index);
    m_keys.remove(removed.dedupeKey());
    if (countedUnread)
        --m_unreadCount;
    emit changed();
    scheduleCacheSave();
    const quint64 scope = m_scopeGeneration;
    const std::shared_ptr<bool> alive = m_alive;
    const QList<qint64> ids{removed.id};
    const bool deleted = co_await api::deleteNotifications(s->uid, s->credential, ids);
    if (!*alive)
        co_return deleted;
    // After a change of account the list belongs to someone else, and nothing is put back.
    if (!deleted && scope == m_scopeGeneration) {
        // The server kept it: so does the inbox, with its unread mark, where it was.
        if (QString key = removed.dedupeKey(); !m_keys.contains(key))
            insertSorted(removed, std::move(key));
        if (countedUnread)
            ++m_unreadCount;
        emit changed();
        scheduleCacheSave();
        co_await fetchNotifications();
        if (!*alive)
            co_return false;
        emit changed();
    }
    co_return deleted;
}

QCoro::Task<bool> NotificationService::acceptFriendRequest(ServerNotification entry)
{
    const bool ok = co_await handleFriendResponse(std::move(entry), QStringLiteral("allow"));
    co_return ok;
}

QCoro::Task<bool> NotificationService::rejectFriendRequest(ServerNotification entry)
{
    const bool ok = co_await handleFriendResponse(std::move(entry), QStringLiteral("reject"));
    co_return ok;
}

QCoro::Task<bool> NotificationService::handleFriendResponse(ServerNotification entry, QString answer)
{
    const std::optional<Signer> s = signer();
    const std::optional<qint64> sender = entry.senderUid();
    if (!s || !sender)
        co_return false;
    // Any answer other than "allow" is sent as a rejection.
    const bool allow = answer == QLatin1String("allow");
    const std::shared_ptr<bool> alive = m_alive;
    const bool ok = co_await api::dealFriendShip(s->uid, s->credential, *sender,
                                                 allow ? api::FriendAnswer::allow : api::FriendAnswer::reject);
    if (!*alive)
        co_return ok;
    appLogger().info(QStringLiteral("NotificationService._handleFriendResponse: stat=%1, senderUid=%2, success=%3")
                         .arg(answer)
                         .arg(*sender)
                         .arg(ok ? QStringLiteral("true") : QStringLiteral("false")));
    if (!ok)
        co_return false;
    // Hides the sender's other friend entries from the selectors too, until refresh() or a change
    // of account clears the set.
    m_handledFriendUids.insert(*sender);
    const QString key = entry.dedupeKey();
    removeWhere([&key](const ServerNotification &n) { return n.dedupeKey() == key; });
    if (entry.id > 0)
        runDetached(
            [](qint64 uid, QString credential, qint64 id) -> QCoro::Task<void> {
                const QList<qint64> ids{id};
                const bool marked = co_await api::markNotificationsRead(uid, credential, ids);
                Q_UNUSED(marked);
            }(s->uid, s->credential, entry.id),
            QStringLiteral("NotificationService.markNotificationsRead"));
    emit changed();
    if (allow) {
        appLogger().info(
            QStringLiteral("NotificationService._handleFriendResponse: calling addFriendToContacts(%1)").arg(*sender));
        runDetached(ChatDataService::instance().addFriendContact(*sender),
                    QStringLiteral("ChatDataService.addFriendContact"));
    }
    co_return true;
}

QCoro::Task<bool> NotificationService::handleGroupJoinRequest(ServerNotification entry, bool approve)
{
    const std::optional<Signer> s = signer();
    const std::optional<qint64> request = entry.requestId();
    if (!s || !request)
        co_return false;
    const std::shared_ptr<bool> alive = m_alive;
    const bool ok = co_await api::handleJoinRequest(s->uid, s->credential, *request, approve);
    // If this object is gone, the server's answer is still returned but no member is touched.
    if (!*alive || !ok)
        co_return ok;
    const QString key = entry.dedupeKey();
    // Keeps the request out of inviteNotifications() should a later fetch return it; the removal
    // below only affects the present list.
    m_dismissedInviteKeys.insert(key);
    removeWhere([&key](const ServerNotification &n) { return n.dedupeKey() == key; });
    emit changed();
    // An approval changes the group's membership, so contacts and rooms are reloaded; a refusal
    // needs no reload.
    if (approve)
        runDetached(ChatDataService::instance().loadContactsAndRooms(),
                    QStringLiteral("ChatDataService.loadContactsAndRooms"));
    co_return true;
}

} // namespace pm
