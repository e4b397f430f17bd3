// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: what the pinned bar, the essence strip and the enter hint show.
#include "ChatDetailState.h"

#include "core/Detached.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/DraftStore.h"

namespace pm {

namespace {
// The %1 is filled in by essenceText with the number of essences.
const LocalizedText kHeaderTexts[] = {
    {"essenceOne", "1 essence", "1 条精华消息", "1 條精華訊息"},
    {"essenceMany", "%1 essences", "%1 条精华消息", "%1 條精華訊息"},
};
} // namespace

// Looks in the pinned cache first, then in the room's loaded list. A cache entry may exist without
// a message, and in that case the list is still searched. With no message found, both message and
// sender stay empty, which the callers report as loaded = false.
ChatDetailState::PinnedPreview ChatDetailState::pinnedPreview(const PinnedMessage &pin) const
{
    PinnedPreview out;
    const auto cached = m_pinnedMessageCache.constFind(pin.messageId);
    if (cached != m_pinnedMessageCache.constEnd() && cached.value()) {
        out.message = cached.value();
    } else if (m_messages) {
        for (const ChatMessage &m : m_messages->messages())
            if (m.mid() == pin.messageId) {
                out.message = m;
                break;
            }
    }
    if (!out.message)
        return out;
    const ChatMessage &m = *out.message;
    // The name carried by the message wins, unless it is blank after trimming. Next comes the
    // user's own profile, then the cached profile of the sender, for example "U7" for uid 7. If
    // none of them answers, the sender stays empty.
    if (m.senderName() && !m.senderName()->trimmed().isEmpty()) {
        out.sender = *m.senderName();
    } else if (m.isMe()) {
        const std::optional<UserProfile> &own = AuthState::instance().profile();
        out.sender = own ? own->username : QString();
    } else if (m.senderUid()) {
        const std::optional<UserProfile> profile = ChatDataService::instance().profileFor(
            QStringLiteral("U") + QString::number(*m.senderUid()));
        out.sender = profile ? profile->username : QString();
    }
    return out;
}

// Copies pinned messages out of the loaded list, so that pinnedPreview finds them in the cache
// even when the list no longer holds them.
void ChatDetailState::cachePinnedFromList()
{
    if (m_pinnedMessages.isEmpty() || !m_messages)
        return;
    // std::as_const keeps the loop from detaching the shared Qt container.
    for (const PinnedMessage &pin : std::as_const(m_pinnedMessages)) {
        // An entry stays: a message, or the note that the server's copy is gone.
        if (m_pinnedMessageCache.contains(pin.messageId))
            continue;
        for (const ChatMessage &m : m_messages->messages())
            if (m.mid() == pin.messageId && !m.isDeleted()) {
                m_pinnedMessageCache.insert(pin.messageId, m);
                break;
            }
    }
}

QVariantMap ChatDetailState::pinnedBar() const
{
    if (m_pinnedMessages.isEmpty())
        return {};
    const int n = int(m_pinnedMessages.size());
    // The stored index can lie past the end after pins were removed: index 4 with three pins
    // becomes 2. The clamp needs n to be at least 1, which the empty check above ensures.
    const int index = std::clamp(m_roomState ? m_roomState->pinnedIndex() : 0, 0, n - 1);
    const PinnedMessage &pin = m_pinnedMessages.at(index);
    const PinnedPreview preview = pinnedPreview(pin);
    // The index counts from 0 and the position shown from 1, so index 2 of 3 pins gives " · 3/3".
    // A single pin shows no position.
    QVariantMap bar{{QStringLiteral("index"), index},
                    {QStringLiteral("count"), n},
                    {QStringLiteral("position"), n < 2 ? QString() : QStringLiteral(" · %1/%2").arg(index + 1).arg(n)},
                    {QStringLiteral("mid"), pin.messageId},
                    {QStringLiteral("loaded"), preview.message.has_value()},
                    {QStringLiteral("sender"), preview.sender},
                    {QStringLiteral("text"), QString()},
                    {QStringLiteral("attachment"), false},
                    {QStringLiteral("attachmentName"), QString()}};
    if (preview.message) {
        const ChatMessage &m = *preview.message;
        // Text goes before media: a file sent with text shows that text, and the attachment fields
        // keep their defaults.
        if (!m.text().isEmpty()) {
            bar.insert(QStringLiteral("text"), m.text());
        } else if (m.media()) {
            const QString name = m.media()->fileName.value_or(QString());
            bar.insert(QStringLiteral("attachment"), true);
            bar.insert(QStringLiteral("attachmentName"), name.isEmpty() ? QStringLiteral("Attachment") : name);
        }
    }
    return bar;
}

// Takes the mid from pinnedBar rather than from the stored index, so the message opened is the one
// the bar shows, after the same clamping.
void ChatDetailState::openPinnedBarMessage()
{
    const QVariantMap bar = pinnedBar();
    if (!bar.isEmpty())
        scrollToMessage(bar.value(QStringLiteral("mid")).toLongLong());
}

// A pin whose message is not at hand still gets its row, with empty text and loaded = false, so
// the view can tell it from a message without text. The right to manage pins comes from the role
// that loadGroupInfo read.
QVariantMap ChatDetailState::pinnedSheet() const
{
    QVariantList pins;
    for (const PinnedMessage &pin : m_pinnedMessages) {
        const PinnedPreview preview = pinnedPreview(pin);
        pins << QVariantMap{{QStringLiteral("pinId"), pin.pinId},
                            {QStringLiteral("mid"), pin.messageId},
                            {QStringLiteral("pinnedByUid"), pin.pinnedByUid},
                            {QStringLiteral("createdAt"), pin.createdAt},
                            {QStringLiteral("sender"), preview.sender},
                            {QStringLiteral("text"), preview.message ? preview.message->text() : QString()},
                            {QStringLiteral("loaded"), preview.message.has_value()}};
    }
    return {{QStringLiteral("pins"), pins},
            {QStringLiteral("mayManage"), m_isGroupManager},
            {QStringLiteral("roomKey"), m_roomKey}};
}

// One has its own text, and every other count takes the plural, so zero gives "0 essences".
QString ChatDetailState::essenceText() const
{
    const qsizetype n = m_essenceMids.size();
    if (n == 1)
        return lookupText(kHeaderTexts, QStringLiteral("essenceOne"));
    return lookupText(kHeaderTexts, QStringLiteral("essenceMany")).arg(n);
}

// The hint is hidden at once, without waiting for the store. The acknowledgement carries the group
// and the hint's text, the same pair that loadGroupInfo asks about before it shows a hint. A
// second call returns early because the flag is already down.
void ChatDetailState::dismissEnterHint()
{
    if (m_disposed || !m_showEnterHint)
        return;
    m_showEnterHint = false;
    emit changed();
    if (const std::optional<qint64> gid = groupIdOf(m_roomKey))
        runDetached(DraftStore::instance().ackEnterHint(*gid, m_groupEnterHint),
                    QStringLiteral("ChatDetail.storeEnterHintAck"));
}

QVariantMap ChatDetailState::roomSummaryMap() const
{
    if (!m_roomSummary)
        return {};
    // The flag in the room list takes precedence over the summary held by the screen. The
    // summary's value serves when the list has no such room.
    bool pinned = m_roomSummary->isPinned;
    for (const ChatRoomSummary &room : ChatDataService::instance().rooms())
        if (room.key == m_roomKey) {
            pinned = room.isPinned;
            break;
        }
    return {{QStringLiteral("key"), m_roomKey},
            {QStringLiteral("name"), m_roomSummary->name},
            {QStringLiteral("pinned"), pinned},
            {QStringLiteral("isGroup"), isGroup()}};
}

} // namespace pm
