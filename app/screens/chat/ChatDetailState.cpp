// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: lifecycle, the per-room reset, listeners and the title.
#include "ChatDetailState.h"
#include "RoomMessageListModel.h"

#include "MessageScrollController.h"
#include "RoomStateRegistry.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/notifications/AppNotificationService.h"
#include "services/notifications/NotificationService.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/ChatWsService.h"
#include "services/realtime/PresenceService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/store/MessageSyncService.h"
#include "shell/window/WindowFocusNotifier.h"

#include <QQuickWindow>

namespace pm {

namespace {
// Each row holds a lookup key, then the English text and two Chinese variants. texts() hands over
// the whole table and localText() picks a single key, so a key must match its callers exactly. The
// %1 in failedMany is a placeholder that every translation has to keep.
const LocalizedText kTexts[] = {
    {"loadError", "Failed to load messages", "消息加载失败", "消息載入失敗"},
    {"retry", "Retry", "重试", "重試"},
    {"backToBottom", "Back to bottom", "回到底部", "返至底部"},
    {"composerHint", "Message", "消息", "消息"},
    {"empty", "No messages yet\nSend a message to start chatting", "暂无消息\n发送一条消息开始聊天吧",
     "暫無消息\n發送一則以啟聊"},
    {"loadingTitle", "Loading...", "加载中...", "載中…"},
    {"groupChat", "Group Chat", "群聊", "群聊"},
    {"exitSelection", "Exit selection", "退出多选", "退出多選"},
    {"copy", "Copy", "复制", "複製"},
    {"mergeForward", "Merge forward", "合并转发", "合併轉發"},
    {"forwardHere", "Forward to this chat", "转发到当前会话", "轉發至此會話"},
    {"actionsTitle", "Message Actions", "消息操作", "消息之操"},
    {"send", "Send", "发送", "發送"},
    {"attach", "Send a file", "发送文件", "發送檔案"},
    {"resend", "Send again", "重新发送", "重發"},
    {"retryAll", "Retry all", "全部重发", "全部重送"},
    {"failedOne", "1 message not sent", "1 条未发出", "1 則未送出"},
    {"failedMany", "%1 messages not sent", "%1 条未发出", "%1 則未送出"},
    {"forwardTitle", "Forward", "转发", "轉發"},
    {"pinned", "Pinned", "已置顶", "已置頂"},
    {"viewAll", "View all", "查看全部", "查看全部"},
    {"unpin", "Unpin", "取消置顶", "取消置頂"},
    {"chatInfo", "Chat info", "聊天信息", "聊天之資"},
    {"call", "Video call", "视频通话", "視訊通話"},
    {"essence", "Essence", "精华消息", "精華訊息"},
    {"close", "Close", "关闭", "關閉"},
};

// These two look at the first character only, so "U" alone or "Uabc" also counts as a user key.
// Code that needs the number goes through roomKeyId and checks the optional it returns.
bool isUserKey(const QString &key) { return key.startsWith(u'U'); }
bool isGroupKey(const QString &key) { return key.startsWith(u'G'); }

/// A peer's profile as a mention candidate: its uid without the room key's "U".
MentionCandidate candidateOf(const UserProfile &profile)
{
    QString uid = profile.uid;
    // Strips one leading "U" at most: "U42" becomes "42", and a uid that is already bare stays as
    // it is.
    if (uid.startsWith(u'U'))
        uid.remove(0, 1);
    return MentionCandidate{uid, profile.username, profile.avatarUrl()};
}
} // namespace

// Shows the source list upside down and hides repeated messages. The sort(0) call is what switches
// sorting on, since a QSortFilterProxyModel keeps the source order until it is asked to sort; the
// dynamic flag then keeps later inserts in order.
NewestFirstRows::NewestFirstRows(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    sort(0);
}

// Compares source positions, not message contents. With five source rows, row 4 sorts first and
// becomes proxy row 0, so a message appended to the source appears at the top of the proxy.
bool NewestFirstRows::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return left.row() > right.row();
}

// Relies on Qt calling slots in the order they were connected. For an insert or a data change the
// sequence is: mark the index stale, let the base class filter the touched rows, then recheck for
// duplicates. Moving either group of connections across the base call breaks that sequence.
void NewestFirstRows::setSourceModel(QAbstractItemModel *source)
{
    // Only the connections made by this class are dropped here; the base class looks after its own
    // when the source is replaced.
    for (const QMetaObject::Connection &c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    m_midsStale = true;
    // Connected before the proxy's own handlers, so the index is stale when they filter.
    const auto stale = [this] { m_midsStale = true; };
    if (source) {
        m_sourceConnections << connect(source, &QAbstractItemModel::rowsInserted, this, stale)
                            << connect(source, &QAbstractItemModel::rowsRemoved, this, stale)
                            << connect(source, &QAbstractItemModel::rowsMoved, this, stale)
                            << connect(source, &QAbstractItemModel::modelReset, this, stale)
                            << connect(source, &QAbstractItemModel::layoutChanged, this, stale)
                            << connect(source, &QAbstractItemModel::dataChanged, this, stale);
    }
    // The base class connects its handlers inside this call, which is why the stale marks come
    // before it and the recheck after it.
    QSortFilterProxyModel::setSourceModel(source);
    if (!source)
        return;
    // A duplicate may hide a row the proxy did not look at again: then all rows are filtered anew.
    const auto recheck = [this] {
        indexMids();
        // Example: mid 7 is shown from source row 3 and another 7 is inserted at row 1. The proxy
        // filters just the new row and accepts it, while the old one, now at row 4, has to
        // disappear, which takes a full new filter pass.
        if (m_hasDuplicates)
            invalidateFilter();
    };
    m_sourceConnections << connect(source, &QAbstractItemModel::rowsInserted, this, recheck)
                        << connect(source, &QAbstractItemModel::dataChanged, this, recheck);
}

// Rebuilds the map from mid to its lowest source row, but only when a source signal has marked it
// stale, so filtering many rows costs one scan. Rows without a mid are left out. Mids 5, none, 7,
// 5 give 5 at row 0 and 7 at row 2, with m_hasDuplicates set.
void NewestFirstRows::indexMids() const
{
    if (!m_midsStale)
        return;
    // Cleared before the null check, so with no source the index counts as fresh and empty.
    m_midsStale = false;
    m_firstRowOfMid.clear();
    m_hasDuplicates = false;
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return;
    const int rows = source->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QVariant mid = source->index(row, 0).data(RoomMessageListModel::MidRole);
        if (!mid.isValid() || mid.isNull())
            continue;
        if (m_firstRowOfMid.contains(mid.toLongLong()))
            m_hasDuplicates = true;
        else
            m_firstRowOfMid.insert(mid.toLongLong(), row);
    }
}

// Keeps the first row of each mid. With mids 5, none, 7, 5 it rejects row 3, because 5 is indexed
// at row 0. Without duplicates it accepts at once and reads no row data.
bool NewestFirstRows::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    indexMids();
    if (!m_hasDuplicates)
        return true;
    const QVariant mid = sourceModel()->index(sourceRow, 0, sourceParent).data(RoomMessageListModel::MidRole);
    // Rows without a mid have nothing to be compared by, so several of them can be shown side by
    // side.
    if (!mid.isValid() || mid.isNull())
        return true;
    // The default value is the row itself, so a mid that is absent from the index is accepted
    // rather than hidden.
    return m_firstRowOfMid.value(mid.toLongLong(), sourceRow) == sourceRow;
}

// Sets up timers and signal forwarding only. No room is loaded and no socket or data listener is
// attached here; that starts with initialise() or setRoomId(), through resetForRoom().
ChatDetailState::ChatDetailState(QObject *parent)
    : QObject(parent), m_newestFirst(this), m_remoteTyping(new RemoteTyping(this))
{
    m_draftSaveTimer.setSingleShot(true);
    m_draftSaveTimer.setInterval(kDraftSaveDelayMs);
    connect(&m_draftSaveTimer, &Timer::timeout, this, [this] { saveDraftNow(); });
    connect(&L10n::instance(), &L10n::languageChanged, this, &ChatDetailState::textsChanged);
    m_attachments = new AttachmentUploader(attachmentCallbacks(), this);

    m_highlightTimer.setSingleShot(true);
    connect(&m_highlightTimer, &Timer::timeout, this, [this] {
        if (m_disposed)
            return;
        m_highlightedMid.reset();
        emit highlightChanged();
    });
    m_freshKeysTimer.setSingleShot(true);
    connect(&m_freshKeysTimer, &Timer::timeout, this, [this] {
        // If the timer fires while the screen is inactive, the keys stay as they are and no signal
        // goes out.
        if (m_disposed || !m_isActive)
            return;
        m_freshKeys.clear();
        emit freshKeysChanged();
    });
    m_groupRefreshTimer.setSingleShot(true);
    // One expiry reloads pins, essence and read counts together, and does nothing on an inactive
    // or disposed screen.
    connect(&m_groupRefreshTimer, &Timer::timeout, this, [this] {
        if (m_disposed || !m_isActive)
            return;
        loadPinnedMessages();
        loadEssence();
        refreshGroupReadCounts();
    });
    // The pinned bar is derived from both the room state and the message list, so a change in
    // either is passed on as a change of the bar.
    connect(this, &ChatDetailState::changed, this, &ChatDetailState::pinnedBarChanged);
    connect(this, &ChatDetailState::messagesChanged, this, &ChatDetailState::pinnedBarChanged);
    connect(m_remoteTyping, &RemoteTyping::typingVersionChanged, this, &ChatDetailState::typingChanged);
    connect(&L10n::instance(), &L10n::languageChanged, this, &ChatDetailState::typingChanged);
}

// dispose() returns at once when it has already run, so an earlier explicit call does no harm.
ChatDetailState::~ChatDetailState() { dispose(); }

// Turns a route id into a room key. "U42" and "G7" pass unchanged, "42" becomes "U42", and "0042"
// also becomes "U42" because the number is printed anew. Other text, an empty id, or digits too
// large for 64 bits come back untouched.
QString ChatDetailState::roomKeyForRouteId(const QString &routeId)
{
    if (routeId.startsWith(u'U') || routeId.startsWith(u'G'))
        return routeId;
    // The empty check is needed because all_of is true for an empty range. Only ASCII digits
    // count, so "-5" is not taken for a number.
    const bool digits = !routeId.isEmpty()
        && std::all_of(routeId.cbegin(), routeId.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const qint64 n = digits ? routeId.toLongLong(&ok) : 0;
    return ok ? QStringLiteral("U") + QString::number(n) : routeId;
}

QVariantMap ChatDetailState::texts() const { return L10n::instance().texts(kTexts); }

QString ChatDetailState::localText(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }

// An empty string stands both for a room with no summary yet and for one without a picture.
QString ChatDetailState::avatarUrl() const
{
    return m_roomSummary && m_roomSummary->avatarUrl ? *m_roomSummary->avatarUrl : QString();
}

QVariantList ChatDetailState::mentionCandidateList() const
{
    QVariantList out;
    for (const MentionCandidate &c : m_mentionCandidates)
        out << QVariantMap{{QStringLiteral("uid"), c.uid},
                           {QStringLiteral("name"), c.name},
                           {QStringLiteral("avatarUrl"), c.avatarUrl.value_or(QString())}};
    return out;
}

// --- Lifecycle ---------------------------------------------------------------------------------

void ChatDetailState::initialise()
{
    // Set before the guard: if the room id is still empty, this lets setRoomId() know that it must
    // start the room itself once the id arrives.
    m_resolved = true;
    if (m_initialised || m_disposed || m_roomId.isEmpty())
        return;
    m_roomKey = roomKeyForRouteId(m_roomId);
    resetForRoom();
    m_initialised = true;
}

// Before initialisation this only stores the id, and starts the room if initialise() has already
// been tried. Afterwards it is a room switch: save the old draft, change the key, reset
// everything. An unchanged id does nothing.
void ChatDetailState::setRoomId(const QString &id)
{
    if (id == m_roomId || m_disposed)
        return;
    if (!m_initialised) {
        m_roomId = id;
        emit roomKeyChanged();
        // The view hands the route's id over after it was built.
        if (m_resolved)
            initialise();
        return;
    }
    // The draft must be saved while m_roomKey and m_composerText still belong to the old room;
    // after the next lines the old text would be filed under the new key. Stopping the timer first
    // drops the delayed save that is now redundant.
    m_draftSaveTimer.stop();
    saveDraftFor(m_roomKey, m_composerText);
    m_roomId = id;
    m_roomKey = roomKeyForRouteId(id);
    resetForRoom();
}

// Pauses the screen without giving up the room: the message list, scroll state and composer text
// stay held, so reactivate() can go on from them.
void ChatDetailState::deactivate()
{
    if (m_disposed)
        return;
    // Must change before updateViewedRoom(), which reads the flag to decide whether the room is
    // still in front.
    m_isActive = false;
    updateViewedRoom();
    detachListeners();
    unsubscribeSendFailures();
    emit changed();
}

void ChatDetailState::reactivate()
{
    if (m_disposed)
        return;
    m_isActive = true;
    // Before initialisation there is no room to listen for; connectAndLoad() attaches the
    // listeners later. attachListeners() ignores a second call.
    if (m_initialised)
        attachListeners();
    if (signedIn() && !m_sendFailureSubscription)
        subscribeSendFailures();
    // Socket changes were not heard while the listeners were detached, so the stored state is read
    // afresh.
    m_socketAuthenticated = ChatWsService::instance().isAuthenticated();
    updateViewedRoom();
    emit changed();
}

void ChatDetailState::dispose()
{
    if (m_disposed)
        return;
    // Set first, because updateViewedRoom() reads it to withdraw the room and the timer and
    // listener callbacks check it before they act.
    m_disposed = true;
    updateViewedRoom();
    cancelJumpTimers();
    // The sync service's current room is cleared only while it still names this one, so a room set
    // since then by another screen is kept. The exists() test avoids calling on the service when
    // it is not there, for example late in shutdown.
    if (MessageSyncService::exists() && MessageSyncService::instance().currentRoom() == m_roomKey && m_initialised)
        MessageSyncService::instance().setCurrentRoom(std::nullopt);
    detachListeners();
    unsubscribeSendFailures();
    m_draftSaveTimer.stop();
    cancelWeakNetworkTimer();
    stopTyping();
    if (m_initialised)
        saveDraftNow();
    // The scroll controller is reached through m_roomState, so its connections are cut before that
    // handle is released below.
    detachScrollListener();
    // The proxy lets go of the model before the handle that keeps the message list is released.
    m_newestFirst.setSourceModel(nullptr);
    // Another screen may keep the room's list alive: it must not reach this one any more.
    if (m_messages)
        disconnect(m_messages.get(), nullptr, this, nullptr);
    m_messages.reset();
    if (m_roomState)
        disconnect(m_roomState.get(), nullptr, this, nullptr);
    m_roomState.reset();
}

// Tells the notification service which room is in front. A room counts as such only while the
// screen is active, not disposed, on the current route and has a key. m_viewedRoom remembers what
// was last reported, so exactly that room is withdrawn later.
void ChatDetailState::updateViewedRoom()
{
    const bool inFront = !m_disposed && m_isActive && m_routeCurrent && !m_roomKey.isEmpty();
    // With nothing reported, or no service left to tell, there is nothing to withdraw, and the
    // service is not touched.
    if (!inFront && (m_viewedRoom.isEmpty() || !AppNotificationService::exists())) {
        m_viewedRoom.clear();
        return;
    }
    AppNotificationService &notifications = AppNotificationService::instance();
    // On a switch from U1 to U2 this withdraws U1 before U2 is reported; with the same room still
    // in front it is skipped.
    if (!m_viewedRoom.isEmpty() && (!inFront || m_viewedRoom != m_roomKey)) {
        notifications.clearViewedRoom(m_viewedRoom);
        m_viewedRoom.clear();
    }
    if (inFront) {
        notifications.setViewedRoom(m_roomKey);
        m_viewedRoom = m_roomKey;
    }
}

void ChatDetailState::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    m_window = window;
    emit windowChanged();
}

void ChatDetailState::setRouteCurrent(bool current)
{
    if (current == m_routeCurrent)
        return;
    m_routeCurrent = current;
    updateViewedRoom();
    emit routeCurrentChanged();
}

// Records that the picture could not be shown. The flag goes back to false whenever a new room
// summary is stored.
void ChatDetailState::setAvatarFailed(bool failed)
{
    if (failed == m_avatarFailed)
        return;
    m_avatarFailed = failed;
    emit changed();
}

// Runs fn once after the window has presented its next frame, or through the event loop when there
// is no exposed window. fn is dropped if the screen has been destroyed or disposed by then.
void ChatDetailState::afterFrame(std::function<void()> fn)
{
    QPointer self(this);
    auto run = [self, fn = std::move(fn)] {
        if (self && !self->m_disposed)
            fn();
    };
    if (m_window && m_window->isExposed()) {
        // The connection has to be cut from inside its own slot, but its handle exists only after
        // connect() returns, so both sides share it through this pointer.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_window, &QQuickWindow::frameSwapped, this, [once, run] {
            QObject::disconnect(*once);
            run();
        });
        // Asks for a frame, because an idle window might not swap one and fn would keep waiting.
        m_window->update();
        return;
    }
    QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
}

std::optional<qint64> ChatDetailState::ownUid() const { return AuthState::instance().uid(); }

// Asks for a profile and a uid, whereas holdsCredentials() and credentials() ask for a uid and a
// password. The two tests can therefore give different answers.
bool ChatDetailState::signedIn() const
{
    const AuthState &auth = AuthState::instance();
    return auth.profile() && auth.uid();
}

bool ChatDetailState::holdsCredentials()
{
    const AuthState &auth = AuthState::instance();
    return auth.uid() && auth.password();
}

std::optional<ChatDetailState::Credentials> ChatDetailState::credentials()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    if (!uid || !password)
        return std::nullopt;
    return Credentials{*uid, *password};
}

// "G7" gives 7; a user key such as "U7" gives nothing, even though it holds a number.
std::optional<qint64> ChatDetailState::groupIdOf(const QString &roomKey)
{
    return isGroupKey(roomKey) ? roomKeyId(roomKey) : std::nullopt;
}

// Collects what a group request needs in one snapshot, or nothing if the screen is disposed,
// credentials are missing or the room is not a group. The copied room key still names the right
// room if m_roomKey changes later.
std::optional<ChatDetailState::GroupCall> ChatDetailState::groupCall() const
{
    std::optional<Credentials> creds = credentials();
    const std::optional<qint64> gid = groupIdOf(m_roomKey);
    if (m_disposed || !creds || !gid)
        return std::nullopt;
    return GroupCall{std::move(*creds), m_roomKey, *gid};
}

// Null until watchRoom() has run for the first time, and again after dispose().
MessageScrollController *ChatDetailState::scrollController() const
{
    return m_roomState ? m_roomState->scrollController() : nullptr;
}

// --- The per-room start ------------------------------------------------------------------------

void ChatDetailState::watchRoom()
{
    RoomStateRegistry &registry = RoomStateRegistry::instance();
    const QString key = m_roomKey;
    // The new room's members first, so a room opened again does not drop and rebuild its own.
    HolderHandle<ChatRoomStateNotifier> roomState = registry.chatRoomStateProvider().watch(key);
    HolderHandle<RoomMessagesNotifier> messages = registry.roomMessagesProvider().watch(key);
    // Opening the same room again yields the same notifier, so the model and its connections stay
    // and no second handler is added.
    if (messages != m_messages) {
        m_newestFirst.setSourceModel(messages->model());
        if (m_messages)
            disconnect(m_messages.get(), nullptr, this, nullptr);
        // Starts as the list at connection time, so messages that are already loaded do not count
        // as new in the first comparison. The handler shares this value across its calls.
        auto previous = std::make_shared<std::optional<ChatMessageList>>(messages->messages());
        connect(messages.get(), &RoomMessagesNotifier::messagesChanged, this, [this, previous] {
            m_pinnedIndexSource.reset();
            // Copied out before it is overwritten. The stored list is updated before
            // onMessagesChanged() runs, so a change raised from in there is compared with the
            // current list and not the older one.
            const std::optional<ChatMessageList> before = *previous;
            const ChatMessageList now = m_messages->messages();
            *previous = now;
            cachePinnedFromList();
            onMessagesChanged(before, now);
            emit messagesChanged();
        });
    }
    if (roomState != m_roomState) {
        if (m_roomState)
            disconnect(m_roomState.get(), nullptr, this, nullptr);
        connect(roomState.get(), &ChatRoomStateNotifier::pinnedIndexChanged, this, &ChatDetailState::pinnedBarChanged);
    }
    // Assigning here releases the previous room's handles, after their signals have been
    // disconnected and the proxy has moved to the new model.
    m_messages = std::move(messages);
    m_roomState = std::move(roomState);
    emit roomKeyChanged();
    emit messagesChanged();
}

// Follows the controller of the current room. The same controller is left alone, since connecting
// again would call onScroll() twice for each movement.
void ChatDetailState::attachScrollListener()
{
    MessageScrollController *controller = scrollController();
    if (controller == m_attachedScrollController)
        return;
    detachScrollListener();
    if (!controller)
        return;
    m_scrollConnections << connect(controller, &MessageScrollController::offsetChanged, this,
                                   &ChatDetailState::onScroll)
                        << connect(controller, &MessageScrollController::hasPositionChanged, this,
                                   &ChatDetailState::onScroll);
    m_attachedScrollController = controller;
}

void ChatDetailState::detachScrollListener()
{
    for (const QMetaObject::Connection &c : std::as_const(m_scrollConnections))
        disconnect(c);
    m_scrollConnections.clear();
    m_attachedScrollController = nullptr;
}

void ChatDetailState::cancelWeakNetworkTimer()
{
    if (!m_weakNetworkTimer)
        return;
    m_weakNetworkTimer->stop();
    delete m_weakNetworkTimer;
    m_weakNetworkTimer = nullptr;
}

void ChatDetailState::resetForRoom()
{
    // Raised before anything else, so replies to requests started earlier are recognised as
    // outdated, even when the same room is opened again.
    ++m_loadGeneration;
    cancelJumpTimers();
    // Has to precede attachScrollListener(), which takes its controller from the room state
    // fetched here.
    watchRoom();
    attachScrollListener();

    m_roomSummary.reset();

    m_avatarFailed = false;
    m_loadingOlder = false;
    m_loadingMessages = false;
    m_firstPageDue = true;
    m_loadError.reset();
    m_hasMoreOlder = true;
    m_groupEnterHint.clear();
    m_showEnterHint = true;
    m_stickToBottom = true;
    m_showBackToBottom = false;
    m_isGroupManager = false;
    m_essenceMids.clear();
    m_essenceEnabled = true;
    m_essenceLoadingRoom.reset();

    clearRemoteTyping(true);

    m_readCountThrottle = ReadCountThrottle{};
    m_lastReadMidReported.reset();

    // Emptying the composer runs through the same path as typing and would start the draft timer.
    // Suppressing it keeps the reset from counting as an edit, just before the room's stored draft
    // is restored.
    m_suppressDraftSave = true;
    setComposerText(QString());
    m_suppressDraftSave = false;
    runDetached(restoreDraft(m_roomKey), QStringLiteral("ChatDetail.restoreDraft"));

    ChatDataService::instance().clearUnread(m_roomKey);
    updateViewedRoom();

    loadRoomHeader();
    connectAndLoad();
    startRoomSync();

    cancelWeakNetworkTimer();
    clearRemoteTyping(false);
    // The setting is read at each room reset, and the timer is built anew for the new room.
    if (SettingsStore::instance().get(settings::weakNetworkMode)) {
        m_weakNetworkTimer = new Timer(this);
        m_weakNetworkTimer->setInterval(kWeakNetworkSyncMs);
        // Captured by value, so the timer syncs the room it was made for and does not read
        // m_roomKey.
        const QString key = m_roomKey;
        connect(m_weakNetworkTimer, &Timer::timeout, this, [key] {
            runDetached(MessageSyncService::instance().syncRooms({key}), QStringLiteral("ChatDetail.weakNetworkSync"));
        });
        m_weakNetworkTimer->start();
    }
    emit changed();
}

// --- Listeners ---------------------------------------------------------------------------------

void ChatDetailState::attachListeners()
{
    // Both connectAndLoad() and reactivate() come here, the former for each room; without the
    // guard every handler would be connected twice.
    if (m_listenersAttached)
        return;
    ChatWsService &socket = ChatWsService::instance();
    ChatDataService &data = ChatDataService::instance();
    m_listenerConnections << connect(&socket, &ChatWsService::stateChanged, this,
                                     &ChatDetailState::onSocketStateChanged)
                          << connect(&WindowFocusNotifier::instance(), &WindowFocusNotifier::valueChanged, this,
                                     &ChatDetailState::onWindowFocusChanged)
                          << connect(&NotificationService::instance(), &NotificationService::essenceChanges, this,
                                     &ChatDetailState::onEssenceChanged);
    // This is a plain callback, not a Qt connection, so it is not removed by itself when the
    // object dies. The guarded pointer turns a late call into a no-op.
    QPointer self(this);
    m_dataListener = data.addListener([self] {
        if (self)
            self->onDataChanged();
    });
    // The callback id means something only to the service that issued it, so that service is
    // remembered for the removal.
    m_dataListenerOwner = &data;
    attachTypingListeners();
    m_listenersAttached = true;
}

void ChatDetailState::detachListeners()
{
    if (!m_listenersAttached)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_listenerConnections))
        disconnect(c);
    m_listenerConnections.clear();
    if (m_dataListener && m_dataListenerOwner)
        m_dataListenerOwner->removeListener(*m_dataListener);
    m_dataListener.reset();
    m_dataListenerOwner = nullptr;
    detachTypingListeners();
    m_listenersAttached = false;
}

void ChatDetailState::onSocketStateChanged()
{
    if (m_disposed)
        return;
    const bool now = ChatWsService::instance().isAuthenticated();
    // Stores the new state and returns the old one, so the block below runs only on the step from
    // not authenticated to authenticated.
    const bool before = std::exchange(m_socketAuthenticated, now);
    emit changed();
    if (now && !before) {
        // A new connection: the server may not have the last report, so the newest goes again.
        m_lastReadMidReported.reset();
        markRead();
        refreshGroupReadCounts();
    }
}

void ChatDetailState::onDataChanged()
{
    if (m_disposed || !m_isActive)
        return;
    // While the view is travelling to a message, data changes do not touch the header.
    if (m_roomState && m_roomState->navigatingToMessage())
        return;
    refreshRoom();
}

void ChatDetailState::onWindowFocusChanged()
{
    // The signal comes for losing focus as well as gaining it, hence the check of the value.
    // Messages are marked read only when this route is the current one.
    if (m_disposed || !m_isActive || !WindowFocusNotifier::instance().value() || !m_routeCurrent)
        return;
    refreshGroupReadCounts();
    markRead();
}

void ChatDetailState::onEssenceChanged(qint64 gid)
{
    // Gid 7 is compared as "G7", so a direct chat never matches and other groups are ignored.
    if (m_roomKey == QStringLiteral("G") + QString::number(gid))
        loadEssence();
}

void ChatDetailState::connectAndLoad()
{
    // Signed out, nothing is attached or loaded; the header and draft set up by resetForRoom()
    // still stand.
    if (!signedIn())
        return;
    ChatWsService &socket = ChatWsService::instance();
    // Recorded before listening and connecting, so a later authentication is seen as a change and
    // triggers the read report. The listeners must be in place before connect() starts, or its
    // state changes could be missed.
    m_socketAuthenticated = socket.isAuthenticated();
    attachListeners();
    if (!m_socketAuthenticated)
        runDetached(socket.connect(), QStringLiteral("ChatDetail.connect"));
    unsubscribeSendFailures();
    subscribeSendFailures();
    // Loading waits until a frame has been shown, so the opening of the room is not held up by it.
    afterFrame([this] { runLoadMessages(); });
}

// --- Title -------------------------------------------------------------------------------------

void ChatDetailState::loadRoomHeader()
{
    ChatDataService &data = ChatDataService::instance();
    const QString key = m_roomKey;
    const std::optional<UserProfile> profile = data.profileFor(key);
    m_mentionCandidates.clear();
    m_pinnedMessages.clear();
    m_pinnedMessageCache.clear();
    m_pinnedLoadingRoom.reset();
    m_pinnedIndexSource.reset();
    m_messageIndexByMid.clear();

    if (isUserKey(key) && profile)
        m_mentionCandidates << candidateOf(*profile);
    // Fallback names without a cached profile: "G7" gives "Group 7", while "U42" is shown as it
    // is.
    const QString name = profile ? profile->username : isGroupKey(key) ? QStringLiteral("Group ") + key.mid(1) : key;
    ChatRoomSummary summary;
    summary.key = key;
    summary.name = data.roomDisplayName(key, name);
    summary.avatarUrl = profile ? profile->avatarUrl() : std::nullopt;
    summary.type = isGroupKey(key) ? ChatType::group : ChatType::direct;
    // A title from cached data appears at once; the requests started below may replace it when
    // they finish.
    m_roomSummary = summary;
    m_avatarFailed = false;
    emit changed();

    if (isUserKey(key)) {
        if (const std::optional<qint64> uid = roomKeyId(key))
            runDetached(fetchPeerProfile(key, m_loadGeneration, *uid, false),
                        QStringLiteral("ChatDetail.loadRoomHeader"));
        return;
    }
    if (isGroupKey(key)) {
        if (const std::optional<qint64> gid = roomKeyId(key)) {
            runDetached(data.fetchGroupInfo(QString::number(*gid)), QStringLiteral("ChatDetail.fetchGroupInfo"));
            runDetached(loadGroupInfo(*gid), QStringLiteral("ChatDetail.loadGroupInfo"));
        }
        loadEssence();
    }
}

// Writes to whatever room is current, so the caller must first make sure that the profile belongs
// to it. It does not emit changed(); that is also left to the caller.
void ChatDetailState::setRoomSummaryFromProfile(const UserProfile &profile)
{
    ChatRoomSummary summary;
    summary.key = m_roomKey;
    summary.name = ChatDataService::instance().roomDisplayName(m_roomKey, profile.username);
    summary.avatarUrl = profile.avatarUrl();
    summary.type = isGroupKey(m_roomKey) ? ChatType::group : ChatType::direct;
    m_roomSummary = summary;
    m_avatarFailed = false;
}

// The arguments are taken by value because the coroutine outlives the caller's locals. The room
// key and generation identify the visit that asked, and are compared again once the reply is in.
QCoro::Task<void> ChatDetailState::fetchPeerProfile(QString roomKey, int generation, qint64 uid, bool fromRefresh)
{
    const std::optional<SessionContext> session = AuthState::instance().sessionContext();
    // At most one request per room key runs at a time; without a session none is sent.
    if (!session || m_peerFetches.contains(roomKey))
        co_return;
    // The screen may be destroyed during the wait, so everything after it goes through this
    // pointer.
    QPointer self(this);
    m_peerFetches.insert(roomKey);
    std::optional<UserProfile> profile;
    // A failure is logged and leaves the profile empty, so control still reaches the line that
    // removes the key; otherwise this peer could not be fetched again.
    try {
        profile = co_await api::getUserByUid(session->baseUrl, uid);
    } catch (...) {
        appLogger().warning(QStringLiteral("ChatDetail profile fetch failed"), currentFailureText());
    }
    if (!self)
        co_return;
    self->m_peerFetches.remove(roomKey);
    if (!profile || self->m_disposed)
        co_return;
    appLogger().info((fromRefresh ? QStringLiteral("ChatDetail: refreshRoom fetched uid=")
                                  : QStringLiteral("ChatDetail: fetched profile uid="))
                     + profile->uid + QStringLiteral(" avatar=") + profile->avatarUrl().value_or(QString()));
    // Cached even if the user has moved to another room, since the profile itself is still valid;
    // only the title and mentions depend on the room.
    ChatDataService::instance().cacheProfile(*profile);
    // The title and mentions belong to the room the fetch was for.
    if (!self->stillShows(roomKey, generation))
        co_return;
    if (!fromRefresh)
        self->m_mentionCandidates = {candidateOf(*profile)};
    self->setRoomSummaryFromProfile(*profile);
    emit self->changed();
}

void ChatDetailState::refreshRoom()
{
    ChatDataService &data = ChatDataService::instance();
    const QString key = m_roomKey;
    const std::optional<UserProfile> profile = data.profileFor(key);
    // Without a cached profile the shown title stays, and only a request is started.
    if (!profile) {
        const std::optional<qint64> id = roomKeyId(key);
        if (isGroupKey(key) && id)
            runDetached(data.fetchGroupInfo(QString::number(*id)), QStringLiteral("ChatDetail.fetchGroupInfo"));
        else if (isUserKey(key) && id)
            runDetached(fetchPeerProfile(key, m_loadGeneration, *id, true), QStringLiteral("ChatDetail.refreshRoom"));
        return;
    }
    ChatRoomSummary summary;
    summary.key = key;
    summary.name = data.roomDisplayName(key, profile->username);
    summary.avatarUrl = profile->avatarUrl();
    summary.type = m_roomSummary ? m_roomSummary->type : ChatType::direct;
    // Data changes that leave name and picture alone end here. This also keeps m_avatarFailed, so
    // a picture that failed is not tried again on each change.
    if (m_roomSummary && m_roomSummary->name == summary.name && m_roomSummary->avatarUrl == summary.avatarUrl)
        return;
    m_avatarFailed = false;
    m_roomSummary = summary;
    if (!m_disposed)
        emit changed();
}

void ChatDetailState::refreshPeerPresence()
{
    // Applies to direct chats only; before the summary exists, or in a group, nothing is
    // requested.
    if (!m_roomSummary || m_roomSummary->type != ChatType::direct || !isUserKey(m_roomKey))
        return;
    if (const std::optional<qint64> uid = roomKeyId(m_roomKey))
        runDetached(PresenceService::instance().refreshFriends(QList<qint64>{*uid}),
                    QStringLiteral("ChatDetail.refreshPeerPresence"));
}

// --- The composer ------------------------------------------------------------------------------

void ChatDetailState::setComposerText(const QString &text)
{
    // An unchanged text emits nothing, which stops a two-way binding from echoing and keeps the
    // draft timer from starting.
    if (text == m_composerText)
        return;
    m_composerText = text;
    emit composerTextChanged();
    onComposerTextChanged();
}

void ChatDetailState::onComposerTextChanged()
{
    if (m_suppressDraftSave || m_disposed)
        return;
    // Each edit starts the delay anew, so a run of typing ends in one save after the last change.
    m_draftSaveTimer.start(kDraftSaveDelayMs);
}

} // namespace pm
