// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: bringing a message into view and flashing it, the jump that loads
// older pages until it finds its message, the listener of the room's list, and the title bar's
// chat info, call and essence actions.
#include "ChatDetailState.h"

#include "MessageScrollController.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/CallService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/root/ClientAppState.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {
const LocalizedText kJumpTexts[] = {
    {"noMatch", "No matching messages found", "未找到相关消息", "未得相關消息"},
};
} // namespace

// Ends whatever the timers would have finished later: the flash, the fresh row marks and the
// pending group refresh. The old state is noted before clearing, so the signals go out after the
// fields are empty, and just for what was really showing. Forgetting the message keys means the
// next scroll to a message waits a frame again.
void ChatDetailState::cancelJumpTimers()
{
    m_highlightTimer.stop();
    m_freshKeysTimer.stop();
    m_groupRefreshTimer.stop();
    const bool flashed = m_highlightedMid.has_value();
    const bool fresh = !m_freshKeys.isEmpty();
    m_highlightedMid.reset();
    m_freshKeys.clear();
    m_messageKeys.clear();
    if (flashed)
        emit highlightChanged();
    if (fresh)
        emit freshKeysChanged();
}

// --- Flash and row keys ------------------------------------------------------------------------

void ChatDetailState::highlightMessage(std::optional<qint64> mid)
{
    if (!mid)
        return;
    // A running flash is stopped first, so a second call gives the new message its full kFlashMs
    // instead of the rest of the old one.
    m_highlightTimer.stop();
    m_highlightedMid = mid;
    emit highlightChanged();
    m_highlightTimer.start(kFlashMs);
}

// Returns true the first time a mid is asked for and false afterwards. The scroll methods wait one
// frame on true and then call themselves again. The false they get on that second call is what
// ends the recursion.
bool ChatDetailState::ensureMessageKey(qint64 mid)
{
    if (m_messageKeys.contains(mid))
        return false;
    m_messageKeys.insert(mid);
    return true;
}

// --- Bringing a message into view --------------------------------------------------------------

void ChatDetailState::scrollToMessage(qint64 mid)
{
    if (m_disposed)
        return;
    // Sticking to the bottom has to end before the view moves to an older message.
    if (m_stickToBottom) {
        m_stickToBottom = false;
        emit changed();
    }
    highlightMessage(mid);
    const ChatMessageList list = roomMessages();
    const auto it = std::find_if(list.cbegin(), list.cend(), [mid](const ChatMessage &m) { return m.mid() == mid; });
    // The flash is already set here, so a message missing from the list leaves the highlight on
    // its mid but does not scroll.
    if (it == list.cend())
        return;
    const int position = int(it - list.cbegin());
    // First request for this row: give the view a frame to take up the key, then start over with a
    // freshly read list and position.
    if (ensureMessageKey(mid)) {
        afterFrame([this, mid] { scrollToMessage(mid); });
        return;
    }
    MessageScrollController *controller = scrollController();
    if (!controller)
        return;
    if (controller->isRowBuilt(mid)) {
        controller->reveal(mid, kRevealAlignment, true);
        return;
    }
    // Rows count from the newest message while the list counts from the oldest. With 50 messages,
    // position 10 is row 50 - 1 - 10 = 39.
    if (controller->hasPosition())
        controller->revealRow(int(list.size()) - 1 - position, kRevealAlignment, true);
}

// Like scrollToMessage, but for a position in the list, which also serves messages without a mid.
// Where the row is not built yet, it walks there by estimates instead of asking the controller for
// the row.
void ChatDetailState::scrollToIndex(int position)
{
    const ChatMessageList list = roomMessages();
    if (m_disposed || position < 0 || position >= list.size())
        return;
    if (m_stickToBottom) {
        m_stickToBottom = false;
        emit changed();
    }
    const ChatMessage message = list.at(position);
    const std::optional<qint64> mid = message.mid();
    highlightMessage(mid);
    if (mid && ensureMessageKey(*mid)) {
        // The message is kept rather than its position, because an older page arriving within that
        // frame shifts the positions. If the message is gone by then, nothing is scrolled.
        afterFrame([this, message] {
            const int now = findMessageIndex(message);
            if (now >= 0)
                scrollToIndex(now);
        });
        return;
    }
    MessageScrollController *controller = scrollController();
    if (mid && controller && controller->isRowBuilt(*mid)) {
        controller->reveal(*mid, kRevealAlignment, false);
        return;
    }
    // The flag goes up before the walk, since onScroll and onMessagesChanged read it: while it is
    // set, scrolling loads no older pages and new messages do not pull the view down.
    setNavigating(true);
    scheduleEstimatedScroll(position, mid);
}

// Moves towards a row that is not built yet, one step per frame. The target offset is worked out
// again in each frame, because the extent can change as rows get built on the way. The walk ends
// once the row is built, the target is within one step, or the list stops moving.
void ChatDetailState::scheduleEstimatedScroll(int position, std::optional<qint64> mid, int attempt)
{
    if (m_disposed || position < 0 || position >= roomMessages().size())
        return;
    afterFrame([this, position, mid, attempt] {
        const qsizetype count = roomMessages().size();
        if (position >= count)
            return;
        MessageScrollController *controller = scrollController();
        if (!controller || !controller->hasPosition()) {
            // A view that is not attached yet gets kMaxAttachFrames further frames before the walk
            // gives up. A step that did move starts this count again from 0.
            if (attempt >= kMaxAttachFrames) {
                setNavigating(false);
                return;
            }
            scheduleEstimatedScroll(position, mid, attempt + 1);
            return;
        }
        if (mid && controller->isRowBuilt(*mid)) {
            controller->reveal(*mid, kRevealAlignment, false);
            setNavigating(false);
            return;
        }
        // Offsets count from the newest message: the row's share of the list from that end.
        const double f = count > 1 ? double(count - position - 1) / double(count - 1) : 0;
        const double min = controller->minExtent();
        const double max = std::max(min, controller->maxExtent());
        const double target = controller->maxExtent() * f;
        const double current = controller->offset();
        const double step = kEstimateStepViewports * controller->viewportHeight();
        // Long ways are split up so that rows get built and measured in between. With a step of
        // 1000, an offset of 500 and a target of 4000, the list goes to 1500, 2500 and 3500, and
        // the last 500 fall to the direct jump below.
        if (step > 0 && std::abs(target - current) > step && target > 0) {
            const double next = std::clamp(target > current ? current + step : current - step, min, max);
            controller->jumpTo(next);
            // A list that cannot move any further (an extent that stopped growing) ends the walk.
            if (next == current) {
                setNavigating(false);
                return;
            }
            scheduleEstimatedScroll(position, mid, 0);
            return;
        }
        controller->jumpTo(std::clamp(target, min, max));
        // The estimate lands near the row, not exactly on it. A frame later the row may be built,
        // and reveal then aligns it properly.
        afterFrame([this, position, mid] {
            if (position >= roomMessages().size())
                return;
            setNavigating(false);
            MessageScrollController *c = scrollController();
            if (mid && c && c->isRowBuilt(*mid))
                c->reveal(*mid, kRevealAlignment, false);
        });
    });
}

// Matches by the strongest identity the target has. A target with a mid is compared by mid alone,
// with no fallback. Otherwise the id is tried, and then the clientMid, which can still match when
// the id has changed. Returns -1 when nothing fits.
int ChatDetailState::findMessageIndex(const ChatMessage &target) const
{
    const ChatMessageList list = roomMessages();
    const auto indexWhere = [&](auto same) {
        const auto it = std::find_if(list.cbegin(), list.cend(), same);
        return it == list.cend() ? -1 : int(it - list.cbegin());
    };
    if (const std::optional<qint64> mid = target.mid())
        return indexWhere([&](const ChatMessage &m) { return m.mid() == mid; });
    if (const int byId = indexWhere([&](const ChatMessage &m) { return m.id() == target.id(); }); byId >= 0)
        return byId;
    if (target.clientMid())
        return indexWhere([&](const ChatMessage &m) { return m.clientMid() == target.clientMid(); });
    return -1;
}

void ChatDetailState::setNavigating(bool on)
{
    if (m_roomState)
        m_roomState->setNavigating(on);
}

void ChatDetailState::showNoMatchToast()
{
    SnackbarService::instance().show(lookupText(kJumpTexts, QStringLiteral("noMatch")), SnackbarService::Info);
}

// --- The jump ----------------------------------------------------------------------------------

void ChatDetailState::jumpToMessageJson(const QVariantMap &message)
{
    // The uid is passed along for reading the message, with 0 when nobody is logged in. A map that
    // does not parse starts no jump.
    const std::optional<ChatMessage> target = ChatMessage::fromJson(json::fromVariant(message),
                                                                    AuthState::instance().uid().value_or(0));
    if (target)
        runDetached(jumpToMessage(*target), QStringLiteral("ChatDetail.jumpToMessage"));
}

// Polls until no page load is due or running, and gives false once kLoadIdleWaitMs has passed. A
// disposed screen also ends the wait, whatever the result, so jumpToMessage checks for that itself
// afterwards.
QCoro::Task<bool> ChatDetailState::waitForLoadIdle()
{
    QPointer self(this);
    const qint64 deadline = nowMs() + kLoadIdleWaitMs;
    while (self && !self->m_disposed && (self->m_firstPageDue || self->m_loadingMessages || self->m_loadingOlder)) {
        if (nowMs() >= deadline)
            co_return false;
        co_await sleepFor(kLoadIdlePollMs);
    }
    if (!self || self->m_firstPageDue || self->m_loadingMessages)
        co_return false;
    co_return !self->m_loadingOlder;
}

QCoro::Task<void> ChatDetailState::jumpToMessage(ChatMessage target)
{
    QPointer self(this);
    if (m_disposed)
        co_return;
    if (m_stickToBottom) {
        m_stickToBottom = false;
        emit changed();
    }
    const QString key = m_roomKey;
    const int generation = m_loadGeneration;
    // Already in the list: no page is needed, and the scroll does the rest.
    if (const int at = findMessageIndex(target); at >= 0) {
        scrollToIndex(at);
        co_return;
    }
    // Paging back looks for a mid, so a target without one, or a deleted one, is reported as not
    // found without loading anything.
    if (!target.mid() || target.isDeleted()) {
        showNoMatchToast();
        co_return;
    }
    // The order matters: self is tested before its members are read. A changed generation means
    // the screen has been reopened or reloaded, and this jump no longer concerns it.
    const auto live = [&] { return self && !self->m_disposed && self->m_loadGeneration == generation; };
    // Quiet is the end without a message to the user: the screen went away, the wait timed out or
    // the passes ran out. Just notFound shows the toast.
    enum class End { quiet, notFound, found };
    End end = End::quiet;
    // The flag belongs to the room the jump started in, whatever the screen shows by its end.
    const HolderHandle<ChatRoomStateNotifier> roomState = m_roomState;
    if (roomState)
        roomState->setNavigating(true);
    try {
        // A pass either loads one older page or waits for a load someone else started, so
        // kMaxJumpPages limits both together.
        for (int pass = 0; pass < kMaxJumpPages && end == End::quiet; ++pass) {
            if (!live())
                break;
            if (!m_firstPageDue && !m_loadingMessages && !m_loadingOlder) {
                if (!m_hasMoreOlder) {
                    end = End::notFound;
                    break;
                }
                // Held here: the list stays alive while its page loads, whatever the screen does.
                const HolderHandle<RoomMessagesNotifier> holder = m_messages;
                // While this is up, loadMessages and loadOlderMessages both return at once, so two
                // page loads cannot overlap.
                m_loadingOlder = true;
                emit changed();
                // An empty value stands for a failed load, which differs from false, the sign that
                // the history has ended.
                std::optional<bool> more;
                try {
                    QCoro::Task<bool> loading = holder->loadOlder();
                    const bool hasMore = co_await loading;
                    more = hasMore;
                } catch (...) {
                    appLogger().error(QStringLiteral("Jump-to-message: load older failed"), currentFailureText());
                }
                if (!self || self->m_disposed)
                    break;
                if (!more) {
                    // The flag is lowered just for the generation that raised it. After a change
                    // it may belong to a newer load.
                    if (self->m_loadGeneration == generation) {
                        self->m_loadingOlder = false;
                        emit self->changed();
                        end = End::notFound;
                    }
                    break;
                }
                if (self->m_loadGeneration != generation || roomKeyForRouteId(self->m_roomId) != key)
                    break;
                self->m_loadingOlder = false;
                self->m_hasMoreOlder = *more;
                emit self->changed();
                // The page is in the list by now, so the search is repeated. The flags are lowered
                // before it, so that scrollToIndex works on a screen that is no longer loading.
                if (const int at = self->findMessageIndex(target); at >= 0) {
                    self->scrollToIndex(at);
                    end = End::found;
                    break;
                }
                // With more history left, the end stays quiet and the next pass loads the page
                // before this one.
                if (!*more || self->roomMessages().isEmpty())
                    end = End::notFound;
                continue;
            }
            QCoro::Task<bool> waiting = waitForLoadIdle();
            const bool idle = co_await waiting;
            if (!live())
                break;
            // The load that was waited for may have brought the target in. This is checked before
            // the timeout, so a found message counts even if the screen is still busy.
            if (const int at = self->findMessageIndex(target); at >= 0) {
                self->scrollToIndex(at);
                end = End::found;
                break;
            }
            if (!idle)
                break;
        }
    } catch (...) {
        // The room's flag must not stay up after an error, or its list would stop following new
        // messages. The error itself goes on to runDetached.
        if (roomState)
            roomState->setNavigating(false);
        throw;
    }
    if (end == End::found)
        co_return;
    if (roomState)
        roomState->setNavigating(false);
    if (end == End::notFound && self && !self->m_disposed)
        self->showNoMatchToast();
}

// --- The list listener -------------------------------------------------------------------------

QStringList ChatDetailState::newlyAppendedKeys(const ChatMessageList &previous, const ChatMessageList &next)
{
    if (next.size() <= previous.size() || previous.isEmpty() || next.size() - previous.size() > kMaxFreshMessages)
        return {};
    for (qsizetype i = 0; i < previous.size(); ++i) {
        const ChatMessage &a = previous.at(i);
        const ChatMessage &b = next.at(i);
        // Either test is enough: a message whose selection key changed still counts as the same
        // one if isSameRecord says so.
        if (!a.isSameRecord(b) && messageSelectionKey(a) != messageSelectionKey(b))
            return {};
    }
    QStringList keys;
    for (qsizetype i = previous.size(); i < next.size(); ++i)
        keys << messageSelectionKey(next.at(i));
    return keys;
}

void ChatDetailState::onMessagesChanged(const std::optional<ChatMessageList> &previous, const ChatMessageList &next)
{
    if (m_disposed)
        return;
    // A selected message that left the room leaves the selection, so the count stays true.
    if (m_roomState && !m_roomState->state().selectedKeys().isEmpty()) {
        QSet<QString> present;
        present.reserve(next.size());
        for (const ChatMessage &m : next)
            present.insert(messageSelectionKey(m));
        m_roomState->retainSelection(present);
    }
    // The selection above is kept true even for an inactive screen. Fresh marks, following and
    // read reports are for the active one.
    if (!m_isActive)
        return;
    const QStringList fresh = newlyAppendedKeys(previous.value_or(ChatMessageList{}), next);
    if (!fresh.isEmpty()) {
        m_freshKeys = fresh;
        emit freshKeysChanged();
        m_freshKeysTimer.start(kFreshKeysMs);
    }
    // During a jump the list grows by older pages, and following the newest message would pull the
    // view away from its target.
    if (m_roomState && m_roomState->navigatingToMessage())
        return;
    const std::optional<QString> previousNewest = previous && !previous->isEmpty()
        ? std::optional<QString>(previous->last().id())
        : std::nullopt;
    const bool countChanged = (previous ? previous->size() : 0) != next.size();
    const bool newestChanged = !next.isEmpty() && next.last().id() != previousNewest;
    // An older page changes the count but not the newest id. It can still lead to followNewest
    // near the bottom, while markReadIfNewest sees the same newest id and reports nothing.
    if (countChanged || newestChanged) {
        if (isNearBottom())
            followNewest();
        markReadIfNewest(previousNewest);
    }
    if (isGroup())
        scheduleGroupRefresh();
}

// Restarting the timer folds a burst of messages into one refresh, kGroupRefreshMs after the last
// of them.
void ChatDetailState::scheduleGroupRefresh()
{
    m_groupRefreshTimer.stop();
    m_groupRefreshTimer.start(kGroupRefreshMs);
}

// --- Title bar actions -------------------------------------------------------------------------

void ChatDetailState::chatInfoClosed()
{
    if (m_disposed || !isGroup())
        return;
    if (const std::optional<qint64> gid = groupIdOf(m_roomKey)) {
        runDetached(loadGroupInfo(*gid), QStringLiteral("ChatDetail.loadGroupInfo"));
        loadEssence();
    }
}

// Needs a direct room with a key starting with U. The result tells whether the call started, not
// whether its page opened: without a router it is still true.
bool ChatDetailState::startVideoCall(QObject *router)
{
    if (m_disposed || !m_roomSummary || m_roomSummary->type != ChatType::direct || !m_roomKey.startsWith(u'U'))
        return false;
    const std::optional<qint64> uid = roomKeyId(m_roomKey);
    if (!uid || !CallService::instance().startCall(*uid))
        return false;
    if (router && !m_disposed)
        QMetaObject::invokeMethod(router, "push", Q_ARG(QString, root::ClientAppState::callRoutePath(*uid)),
                                  Q_ARG(QVariant, QVariant()));
    return true;
}

void ChatDetailState::openEssenceList()
{
    if (m_disposed || !isGroup())
        return;
    if (const std::optional<qint64> gid = groupIdOf(m_roomKey))
        emit essenceListRequested(*gid, m_roomSummary ? m_roomSummary->name : QString());
}

// The list may close after the screen has moved on, so the gid must fit the room shown: 42 reloads
// the essences for "G42" alone.
void ChatDetailState::essenceListClosed(qint64 gid)
{
    if (!m_disposed && m_roomKey == QStringLiteral("G") + QString::number(gid))
        loadEssence();
}

} // namespace pm
