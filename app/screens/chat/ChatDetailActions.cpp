// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: the operations its other parts call on the room's state and messages,
// and which pin the pinned bar shows.
#include "ChatDetailState.h"

#include "MessageScrollController.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/session/AuthState.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/MessageActionsApi.h"

namespace pm {

// Gives the screen's other parts guarded access to the room's state and messages, and keeps the
// group's pins and essence list up to date. Message changes go through ChatDataService, by room
// key and client id. The loaders follow one pattern: mark the room as loading, remember room and
// generation, wait, clear the mark, and apply the answer only if the screen still shows that room.
// Loaded pins then have their messages resolved one by one, while updatePinnedIndex() picks the
// bar's pin from the scroll position.
std::optional<ChatRoomState> ChatDetailState::roomState() const
{
    return m_roomState ? std::optional<ChatRoomState>(m_roomState->state()) : std::nullopt;
}

ChatMessageList ChatDetailState::roomMessages() const
{
    return m_messages ? m_messages->messages() : ChatMessageList{};
}

void ChatDetailState::setReplyTarget(const std::optional<ChatMessage> &message)
{
    if (m_roomState)
        m_roomState->setReplyTarget(message);
}

void ChatDetailState::startReply(const ChatMessage &message)
{
    // A reply needs the server id, so a message still being sent or already recalled is ignored
    // without notice.
    if (message.mid() && !message.isDeleted())
        setReplyTarget(message);
}

void ChatDetailState::setPinnedIndex(int index)
{
    if (m_roomState)
        m_roomState->setPinnedIndex(index);
}

bool ChatDetailState::canRecallMessage(const ChatMessage &message) const
{
    // These two conditions bind everyone, managers and admins included; the role checks below only
    // widen whose messages may be recalled.
    if (!message.mid() || message.isDeleted())
        return false;
    if (message.isMe())
        return true;
    const std::optional<UserProfile> &own = AuthState::instance().profile();
    if (own && own->isAdminRole())
        return true;
    return isGroup() && m_isGroupManager;
}

namespace {
/// The index of the room's cached message with that client id.
qsizetype indexOfClientMid(const ChatMessageList &list, const QString &clientMid)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).clientMid() == clientMid)
            return i;
    return -1;
}
} // namespace

void ChatDetailState::updateMessageStatus(const QString &clientMid, MessageStatus status,
                                          const std::optional<QString> &ackError, std::optional<qint64> mid)
{
    // Uses the room shown now. storeMessageStatus() takes the key as an argument, so a caller can
    // settle a message in a room other than the current one.
    storeMessageStatus(m_roomKey, clientMid, status, ackError, mid);
}

void ChatDetailState::storeMessageStatus(const QString &roomKey, const QString &clientMid, MessageStatus status,
                                         const std::optional<QString> &ackError, std::optional<qint64> mid)
{
    // The store takes it too when the room has left the cache: no send stays undecided there.
    ChatDataService::instance().settleSend(roomKey, clientMid, status, ackError, mid);
}

void ChatDetailState::updateMessageMedia(const QString &clientMid, const MessageMedia &media)
{
    storeMessageMedia(m_roomKey, clientMid, media);
}

void ChatDetailState::storeMessageMedia(const QString &roomKey, const QString &clientMid, const MessageMedia &media)
{
    ChatDataService &data = ChatDataService::instance();
    ChatMessageList list = data.messagesFor(roomKey);
    const qsizetype at = indexOfClientMid(list, clientMid);
    // The message may have left the cached list in the meantime; then nothing is written back.
    if (at < 0)
        return;
    // Only the media is replaced, the other fields are carried over. The change is made on a local
    // list, so it reaches the store only through putRoomMessages().
    list[at] = list.at(at).copyWith({.media = media});
    data.putRoomMessages(roomKey, std::move(list));
}

void ChatDetailState::removeLocalMessage(const ChatMessage &message)
{
    // Its wait for an answer ends with it (ChatDataService::removeMessage).
    if (m_roomState && m_roomState->state().replyTarget()) {
        const ChatMessage &target = *m_roomState->state().replyTarget();
        // Client ids are compared only when both messages have one, otherwise the general id
        // decides. A reply to the message being removed is cleared first, so the input does not
        // keep a target that is gone.
        const bool same = message.hasClientMid() && target.hasClientMid() ? target.clientMid() == message.clientMid()
                                                                          : target.id() == message.id();
        if (same)
            clearReplyAndForward();
    }
    ChatDataService::instance().removeMessage(m_roomKey, message);
}

// --- Pins and essence ---------------------------------------------------------------------------

void ChatDetailState::setPinnedMessages(QList<PinnedMessage> pins)
{
    m_pinnedMessages = std::move(pins);
    cachePinnedFromList();
    emit changed();
}

void ChatDetailState::loadPinnedMessages()
{
    runDetached(loadPinned(), QStringLiteral("ChatDetail.loadPinnedMessages"));
}

void ChatDetailState::loadEssence() { runDetached(loadEssenceList(), QStringLiteral("ChatDetail.loadEssence")); }

void ChatDetailState::clearLoading(const QPointer<ChatDetailState> &self,
                                   std::optional<QString> ChatDetailState::*marker, const QString &roomKey)
{
    // Reached after a wait, hence the test of self. The marker is reset only if it still names
    // this room: when a load for room B began while A's was running, A's end must leave B's marker
    // in place.
    if (self && (self->*marker) == roomKey)
        (self->*marker).reset();
}

QCoro::Task<void> ChatDetailState::loadPinned()
{
    const std::optional<GroupCall> call = groupCall();
    // One load per room at a time; a second request for the same room returns at once and relies
    // on the one in flight.
    if (!call || m_pinnedLoadingRoom == call->roomKey)
        co_return;
    const QString roomKey = call->roomKey;
    m_pinnedLoadingRoom = roomKey;
    const int generation = m_loadGeneration;
    QPointer self(this);
    std::optional<QList<PinnedMessage>> pins;
    try {
        QCoro::Task<QList<PinnedMessage>> loading = api::getPinnedMessages(call->creds.uid, call->creds.password,
                                                                           call->gid);
        pins = co_await std::move(loading);
    } catch (...) {
        appLogger().warning(QStringLiteral("ChatDetail pinned load failed"), currentFailureText());
    }
    // Runs after success and failure alike and before the early return below. A marker left behind
    // would block further loads of this room.
    clearLoading(self, &ChatDetailState::m_pinnedLoadingRoom, roomKey);
    // A failed request leaves pins without a value and the old list stays, while an empty list
    // from the server is a valid answer and clears the bar.
    if (!self || !pins || !self->stillShows(roomKey, generation))
        co_return;
    // The bar keeps the pin it shows when that pin is still there, else it moves to the last one.
    const QList<PinnedMessage> old = self->m_pinnedMessages;
    const int at = self->m_roomState ? self->m_roomState->pinnedIndex() : 0;
    const std::optional<qint64> shown = at >= 0 && at < old.size() ? std::optional(old.at(at).messageId) : std::nullopt;
    int index = 0;
    if (!pins->isEmpty()) {
        // With old pins 10, 20, 30 and 20 shown, a new list 20, 30, 40 starts at index 2 and then
        // finds 20 at index 0. If the new list is 30, 40, the index stays at the last one, 1.
        index = int(pins->size()) - 1;
        for (int i = 0; shown && i < pins->size(); ++i)
            if (pins->at(i).messageId == *shown) {
                index = i;
                break;
            }
    }
    // The list goes in before the index, because the index counts in the new list.
    self->setPinnedMessages(*pins);
    self->setPinnedIndex(index);
    self->afterFrame([self] { self->updatePinnedIndex(); });
    runDetached(self->resolvePinnedMessages(*pins), QStringLiteral("ChatDetail.resolvePinnedMessages"));
}

// The list is a copy of its own, so the loop stays valid when a reload replaces m_pinnedMessages
// during one of the waits.
QCoro::Task<void> ChatDetailState::resolvePinnedMessages(QList<PinnedMessage> pins)
{
    QPointer self(this);
    const QString roomKey = m_roomKey;
    const int generation = m_loadGeneration;
    const QString findKey = roomKeyForRouteId(m_roomId);
    for (const PinnedMessage &pin : std::as_const(pins)) {
        if (!self || !self->stillShows(roomKey, generation))
            co_return;
        // Entries noted as gone count as present too, so those pins are not looked up again.
        if (self->m_pinnedMessageCache.contains(pin.messageId))
            continue;
        QCoro::Task<std::optional<ChatMessage>> finding = ChatDataService::instance().findMessageByMid(findKey,
                                                                                                       pin.messageId);
        const std::optional<ChatMessage> found = co_await std::move(finding);
        if (!self || !self->stillShows(roomKey, generation))
            co_return;
        // Checked again because another run may have filled the entry during the wait. A message
        // that was not found leaves no entry, so a later run can try it again.
        if (self->m_pinnedMessageCache.contains(pin.messageId) || !found)
            continue;
        if (found->isDeleted()) {
            // Noted as gone, so a server that keeps the pin of a recalled message is asked once,
            // not again after every reload.
            self->m_pinnedMessageCache.insert(pin.messageId, std::nullopt);
            const QList<PinnedMessage> &now = self->m_pinnedMessages;
            if (std::any_of(now.cbegin(), now.cend(),
                            [&](const PinnedMessage &p) { return p.messageId == pin.messageId; }))
                self->loadPinnedMessages();
            continue;
        }
        self->m_pinnedMessageCache.insert(pin.messageId, *found);
        // Emitted for each message, so the bar fills in as they arrive and does not wait for the
        // slowest lookup.
        emit self->changed();
    }
}

QCoro::Task<void> ChatDetailState::loadEssenceList()
{
    const std::optional<GroupCall> call = groupCall();
    if (!call || m_essenceLoadingRoom == call->roomKey)
        co_return;
    const QString roomKey = call->roomKey;
    m_essenceLoadingRoom = roomKey;
    const int generation = m_loadGeneration;
    QPointer self(this);
    std::optional<EssenceQueryResult> result;
    try {
        QCoro::Task<std::optional<EssenceQueryResult>> loading = api::queryEssence(call->creds.uid,
                                                                                   call->creds.password, call->gid);
        result = co_await std::move(loading);
    } catch (...) {
        appLogger().warning(QStringLiteral("ChatDetail essence load failed"), currentFailureText());
    }
    clearLoading(self, &ChatDetailState::m_essenceLoadingRoom, roomKey);
    if (!self || !result || !self->stillShows(roomKey, generation))
        co_return;
    // Both values come from the same answer and are set before changed is emitted, so readers do
    // not see new ids with the old enabled flag. After a failed load both keep their former
    // values.
    self->m_essenceMids = result->mids;
    self->m_essenceEnabled = result->enabled;
    emit self->changed();
}

void ChatDetailState::updatePinnedIndex()
{
    const MessageScrollController *controller = scrollController();
    const ChatMessageList list = roomMessages();
    // With fewer than two pins there is nothing to choose between, and at least two messages keep
    // the divisor "last" below from being 0.
    if (m_pinnedMessages.size() < 2 || !controller || !controller->hasPosition() || controller->maxExtent() <= 0
        || list.size() < 2)
        return;
    // The id map is rebuilt only when the list's buffer differs from the last one used. The copy
    // kept in m_pinnedIndexSource holds that buffer, so its address cannot be reused by another
    // list while it is compared.
    if (!m_pinnedIndexSource || m_pinnedIndexSource->constData() != list.constData()) {
        m_messageIndexByMid.clear();
        for (qsizetype i = 0; i < list.size(); ++i)
            if (const std::optional<qint64> &mid = list.at(i).mid())
                m_messageIndexByMid.insert(*mid, int(i));
        m_pinnedIndexSource = list;
    }
    // Offsets count from the newest message (0) up to the oldest loaded one (max); the bar shows
    // the nearest pin at or above the view's lower edge, else the oldest pin below it.
    const double max = controller->maxExtent();
    const double offset = controller->offset();
    const qsizetype last = list.size() - 1;
    std::optional<int> above;
    int abovePosition = -1;
    std::optional<int> below;
    int belowPosition = 0;
    for (int i = 0; i < m_pinnedMessages.size(); ++i) {
        const auto it = m_messageIndexByMid.constFind(m_pinnedMessages.at(i).messageId);
        // Pins of messages that are not loaded have no position and take no part in the choice.
        if (it == m_messageIndexByMid.constEnd())
            continue;
        const int position = it.value();
        // An estimate that treats all rows as equally high. With max 1000 and 11 messages,
        // position 10 (the newest) gives 0 and position 4 gives 600. At offset 500, pins at
        // positions 2, 4 and 8 give 800, 600 and 200: the second is the nearest one above and is
        // chosen. At offset 900 none is above, so the oldest, at position 2, is taken.
        const double estimate = max * double(last - position) / double(last);
        if (estimate >= offset) {
            if (position > abovePosition) {
                above = i;
                abovePosition = position;
            }
        } else if (!below || position < belowPosition) {
            below = i;
            belowPosition = position;
        }
    }
    // Falls back to the first pin when none of the pinned messages is loaded.
    const int index = above.value_or(below.value_or(0));
    if (m_roomState && index != m_roomState->pinnedIndex() && !m_disposed)
        setPinnedIndex(index);
}

} // namespace pm
