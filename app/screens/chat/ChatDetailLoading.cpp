// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: the room's sync start, page loading, the scroll rules, read reports and
// group read counts.
#include "ChatDetailState.h"

#include "MessageScrollController.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/info/FeatureFlags.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/ChatWsService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"
#include "shell/window/WindowFocusNotifier.h"

namespace pm {

// Spaces around the number are allowed, so " 30 " gives 30. Empty text, or text that is not a
// whole number, gives the default.
int ChatDetailState::cooldownSeconds(const QString &text)
{
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    return ok ? seconds : kDefaultCooldownSeconds;
}

// --- Sync start --------------------------------------------------------------------------------

void ChatDetailState::startRoomSync()
{
    MessageSyncService &sync = MessageSyncService::instance();
    sync.setCurrentRoom(m_roomKey);
    runDetached(sync.enableRoomSync(m_roomKey), QStringLiteral("ChatDetail.enableRoomSync"));
    runDetached(initSync(m_roomKey), QStringLiteral("ChatDetail.initSync"));
}

// Touches no screen state: the sync belongs to the room, whatever the screen shows by then.
QCoro::Task<void> ChatDetailState::initSync(QString roomKey)
{
    try {
        MessageSyncService &sync = MessageSyncService::instance();
        // No known sequence means this room has not been synced in this run, so a starting point
        // is needed: the stored mid first, then the newest mid in the room list.
        if (!sync.lastSeqFor(roomKey)) {
            std::optional<qint64> start = co_await LocalMessageStore::instance().readSyncMid(roomKey);
            if (!start) {
                for (const ChatRoomSummary &room : ChatDataService::instance().rooms()) {
                    if (room.key == roomKey && room.lastMid) {
                        start = room.lastMid;
                        break;
                    }
                }
            }
            // The login may have ended while the store was read, and a sync without credentials
            // must not start.
            if (!holdsCredentials())
                co_return;
            MessageSyncService &current = MessageSyncService::instance();
            // Without a usable mid there is nothing to continue from, so a baseline is set. A
            // start of 120, by contrast, asks for what came after it.
            if (!start || *start < 1) {
                co_await current.establishBaseline(roomKey);
            } else {
                const bool synced = co_await current.syncIncremental(roomKey, start);
                Q_UNUSED(synced)
            }
            co_return;
        }
        const bool force = SettingsStore::instance().get(settings::forceExplicitSync);
        const int cooldown = cooldownSeconds(SettingsStore::instance().get(settings::explicitSyncCooldownSeconds));
        // A full sync runs when the setting forces it, when gaps are known, or when the last one
        // is older than the cooldown. Otherwise the lighter catch-up is enough. The cooldown is
        // widened to qint64 before it becomes milliseconds, so a large setting does not overflow
        // int.
        if (force || sync.hasPendingGaps(roomKey) || !sync.explicitSyncWithin(roomKey, qint64(cooldown) * 1000)) {
            // Marked before the await, so reopening the room while this sync runs already falls
            // within the cooldown.
            sync.markExplicitSync(roomKey);
            co_await sync.syncRooms();
        } else {
            co_await sync.backgroundCatchUp(roomKey);
        }
    } catch (...) {
        appLogger().error(QStringLiteral("ChatDetailScreen sync init failed for ") + roomKey, currentFailureText());
    }
}

// --- Pages -------------------------------------------------------------------------------------

void ChatDetailState::runLoadMessages() { runDetached(loadMessages(), QStringLiteral("ChatDetail.loadMessages")); }

void ChatDetailState::runLoadOlderMessages()
{
    runDetached(loadOlderMessages(), QStringLiteral("ChatDetail.loadOlderMessages"));
}

QCoro::Task<void> ChatDetailState::loadMessages()
{
    if (m_disposed || m_loadingMessages || m_loadingOlder)
        co_return;
    QPointer self(this);
    const QString key = m_roomKey;
    const int generation = m_loadGeneration;
    // Set before the first await, so a second call returns at the check above.
    m_loadingMessages = true;
    m_loadError.reset();
    emit changed();

    std::optional<MessagePage> page;
    QString failure;
    try {
        MessagePage loaded = co_await ChatDataService::instance().loadRoomMessages(key);
        page = std::move(loaded);
    } catch (...) {
        // The text has to be read here, as the exception is current just inside the catch block.
        failure = currentFailureText();
    }
    // A page of a room left meanwhile, or of an earlier opening, changes nothing.
    if (!self || !self->stillShows(key, generation))
        co_return;
    if (!page) {
        appLogger().error(QStringLiteral("ChatDetail load messages failed"), failure);
        // The first-page flag is not lowered on failure, so paging back stays blocked until a load
        // succeeds.
        self->m_loadingMessages = false;
        self->m_loadError = localText(QStringLiteral("loadError"));
        emit self->changed();
        co_return;
    }
    // The flags change together before the single changed(). The steps after it then see a loaded
    // room that sticks to its newest message.
    self->refreshRoom();
    self->m_loadingMessages = false;
    self->m_firstPageDue = false;
    self->m_hasMoreOlder = page->hasMore;
    self->m_stickToBottom = true;
    emit self->changed();
    self->markReadIfNewest();
    self->refreshGroupReadCounts();
    self->refreshPeerPresence();
    self->scheduleFillViewport();
}

QCoro::Task<void> ChatDetailState::loadOlderMessages()
{
    // Before the room's first page is in there is nothing to page back from: the answer would
    // read as the end of the history, and a load running then turns the first page away.
    if (m_disposed || m_firstPageDue || m_loadingMessages || m_loadingOlder || !m_hasMoreOlder || !m_messages
        || m_messages->count() == 0)
        co_return;
    QPointer self(this);
    // Held here: the room's list stays alive while its page loads, even if the screen moves on.
    const HolderHandle<RoomMessagesNotifier> holder = m_messages;
    // Remembered so that the end of the method can tell whether the page really added messages.
    const int before = holder->count();
    const QString key = m_roomKey;
    const int generation = m_loadGeneration;
    m_loadingOlder = true;
    emit changed();

    std::optional<bool> more;
    QString failure;
    try {
        const bool hasMore = co_await holder->loadOlder();
        more = hasMore;
    } catch (...) {
        failure = currentFailureText();
    }
    if (!self)
        co_return;
    if (!more)
        appLogger().error(QStringLiteral("ChatDetail load older messages failed"), failure);
    // Another room's flags are its own: a late answer ends only the load it belongs to.
    if (!self->stillShows(key, generation))
        co_return;
    self->m_loadingOlder = false;
    // After a failure the old value stays, so scrolling up can try the same page again.
    if (more)
        self->m_hasMoreOlder = *more;
    emit self->changed();
    // A page that added nothing does not ask for the next one. Otherwise a server answering with
    // empty pages would keep this loop running.
    if (more && self->m_hasMoreOlder && holder->count() > before)
        self->scheduleFillViewport();
}

// A list shorter than the viewport cannot be scrolled, so onScroll would not ask for more. This
// loads a page, loadOlderMessages calls back here, and the two repeat until the list overflows or
// the history ends. The checks run after the frame because the extent is known once the rows are
// laid out.
void ChatDetailState::scheduleFillViewport()
{
    afterFrame([this] {
        const MessageScrollController *controller = scrollController();
        if (m_firstPageDue || m_loadingMessages || m_loadingOlder || !m_hasMoreOlder || !controller
            || !controller->hasPosition())
            return;
        if (controller->maxExtent() <= 0)
            runLoadOlderMessages();
    });
}

// --- Scrolling ---------------------------------------------------------------------------------

bool ChatDetailState::isNearBottom() const
{
    const MessageScrollController *controller = scrollController();
    if (!controller || !controller->hasPosition())
        return true;
    return controller->offset() <= controller->minExtent() + kNearBottomPx;
}

// The same test with its own limit, used by onScroll to decide when the list sticks to the bottom
// again.
bool ChatDetailState::isAtBottom() const
{
    const MessageScrollController *controller = scrollController();
    if (!controller || !controller->hasPosition())
        return true;
    return controller->offset() <= controller->minExtent() + kAtBottomPx;
}

void ChatDetailState::onScroll()
{
    const MessageScrollController *controller = scrollController();
    if (m_disposed || !controller || !controller->hasPosition())
        return;
    bool shownChanged = false;
    const bool away = !isNearBottom();
    if (away != m_showBackToBottom) {
        m_showBackToBottom = away;
        shownChanged = true;
    }
    // Scrolling turns sticking on but not off. Leaving the bottom by hand just shows the button.
    if (isAtBottom() && !m_stickToBottom) {
        m_stickToBottom = true;
        shownChanged = true;
    }
    if (shownChanged)
        emit changed();
    markRead();
    updatePinnedIndex();
    if ((m_roomState && m_roomState->navigatingToMessage()) || m_firstPageDue || m_loadingMessages || m_loadingOlder
        || !m_hasMoreOlder)
        return;
    // Loads once the view is within kOlderLoadPx of the oldest end. If that were 600, a maximum
    // extent of 4000 would load from just above 3400. An extent of 0 passes straight through, as
    // the list is too short to scroll.
    if (controller->maxExtent() > 0 && controller->offset() <= controller->maxExtent() - kOlderLoadPx)
        return;
    runLoadOlderMessages();
}

void ChatDetailState::scrollToBottom(bool animate)
{
    if (!m_stickToBottom) {
        m_stickToBottom = true;
        emit changed();
    }
    // The move waits a frame, so the extent already includes rows that were just added.
    afterFrame([this, animate] {
        MessageScrollController *controller = scrollController();
        if (!controller || !controller->hasPosition())
            return;
        if (animate)
            controller->animateTo(controller->minExtent());
        else
            controller->jumpTo(controller->minExtent());
    });
}

// Asks again after the frame, since the user may have scrolled up in between. The scroll itself
// then waits for one frame more.
void ChatDetailState::followNewest()
{
    afterFrame([this] {
        if (isNearBottom())
            scrollToBottom(true);
    });
}

// --- Read reports ------------------------------------------------------------------------------

bool ChatDetailState::canMarkRead() const
{
    return !m_disposed && m_isActive && WindowFocusNotifier::instance().value() && m_routeCurrent && isNearBottom();
}

void ChatDetailState::markRead()
{
    if (!m_messages || !canMarkRead())
        return;
    const ChatMessageList &list = m_messages->messages();
    if (list.isEmpty())
        return;
    const ChatMessage &newest = list.last();
    // The user's own message needs no report, and one without a mid has nothing to report.
    if (newest.isMe() || !newest.mid())
        return;
    const qint64 mid = *newest.mid();
    // Reports go forward only: after 120, a newest mid of 118 or 120 is not sent again. This also
    // keeps onScroll, which calls here on every movement, from repeating itself.
    if (m_lastReadMidReported && *m_lastReadMidReported >= mid)
        return;
    m_lastReadMidReported = mid;
    reportRead(mid);
}

void ChatDetailState::reportRead(qint64 mid)
{
    ChatDataService::instance().clearUnread(m_roomKey);
    if (m_socketAuthenticated)
        ChatWsService::instance().sendMessageRead(m_roomKey, mid);
}

// Skips the report when the newest message is the one that was there before, as after an older
// page or a removal further up.
void ChatDetailState::markReadIfNewest(const std::optional<QString> &previousNewestId)
{
    if (!m_messages || m_messages->messages().isEmpty())
        return;
    if (previousNewestId && m_messages->messages().last().id() == *previousNewestId)
        return;
    markRead();
}

void ChatDetailState::refreshGroupReadCounts()
{
    if (m_disposed || !m_messages || !FeatureFlags::instance().readReceipt())
        return;
    const ChatMessageList &list = m_messages->messages();
    std::optional<qint64> mid;
    // Walks back from the newest message to the user's last one that is sent and not deleted. Its
    // count is the one refreshed.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (it->isMe() && !it->isDeleted() && it->mid()) {
            mid = it->mid();
            break;
        }
    }
    if (!mid || !m_readCountThrottle.shouldRefresh(*mid, nowMs()))
        return;
    runDetached(refreshReadCount(m_roomKey, m_loadGeneration, *mid), QStringLiteral("ChatDetail.refreshReadCount"));
}

QCoro::Task<void> ChatDetailState::refreshReadCount(QString roomKey, int generation, qint64 mid)
{
    QPointer self(this);
    try {
        co_await ChatDataService::instance().refreshReadReceipt(roomKey, mid);
    } catch (...) {
        appLogger().warning(QStringLiteral("ChatDetail read count refresh failed"), currentFailureText());
    }
    // The throttle was reset for another room meanwhile: this refresh is not the one it waits for.
    if (self && self->stillShows(roomKey, generation))
        self->m_readCountThrottle.finished();
}

} // namespace pm
