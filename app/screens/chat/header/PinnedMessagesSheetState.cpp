// SPDX-License-Identifier: GPL-3.0-or-later
#include "PinnedMessagesSheetState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"

#include <QDateTime>
#include <QPointer>

namespace pm {

namespace {

// Turns the pin list handed over by the chat screen into display rows, filling in the pinned
// messages as they are found. setSource() stores the pins, and once QML has completed the
// component each new source starts a fresh loadMessages() run: first the room's cache, then one
// awaited lookup per missing message. rows() is computed anew from m_pins and m_messages at each
// read, so every step that adds a message emits changed(). A shared flag per run tells a suspended
// lookup that its result is no longer wanted.
const LocalizedText kTexts[] = {
    {"title", "Pinned Messages", "置顶消息", "置頂訊息"},
    {"empty", "No pinned messages", "暂无置顶消息", "暫無置頂訊息"},
    {"unpin", "Unpin", "取消置顶", "取消置頂"},
    {"pinned", "Pinned", "已置顶", "已置頂"},
};

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

} // namespace

QString pinTimeLabel(qint64 nowMs, qint64 thenMs)
{
    // Counts elapsed 24-hour spans, not calendar days: 23:00 seen at 01:00 the next night is 0
    // days and shows only the time. 365 days still gives month and day, 366 adds the year. A time
    // in the future gives zero or less and also shows only the time.
    const qint64 days = (nowMs - thenMs) / kDayMs;
    const QDateTime then = QDateTime::fromMSecsSinceEpoch(thenMs).toLocalTime();
    if (days < 1)
        return then.toString(QStringLiteral("HH:mm"));
    if (days < 366)
        return then.toString(QStringLiteral("MM/dd HH:mm"));
    return then.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

PinnedMessagesSheetState::PinnedMessagesSheetState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &PinnedMessagesSheetState::changed);
    // Pinners' names arrive with the profile cache.
    connect(&ChatDataService::instance(), &ChatDataService::changed, this, &PinnedMessagesSheetState::changed);
}

// A suspended loadMessages() holds its own reference to the flag, so it can read false here after
// this object is gone and return without touching a member.
PinnedMessagesSheetState::~PinnedMessagesSheetState() { *m_alive = false; }

void PinnedMessagesSheetState::setSource(const QVariantMap &source)
{
    m_source = source;
    m_roomKey = source.value(QStringLiteral("roomKey")).toString();
    m_canManage = source.value(QStringLiteral("mayManage")).toBool();
    m_pins.clear();
    // Fields absent from a pin's map convert to 0, so such a pin still gets a row.
    for (const QVariant &v : source.value(QStringLiteral("pins")).toList()) {
        const QVariantMap p = v.toMap();
        PinnedMessage pin;
        pin.pinId = p.value(QStringLiteral("pinId")).toLongLong();
        pin.messageId = p.value(QStringLiteral("mid")).toLongLong();
        pin.pinnedByUid = p.value(QStringLiteral("pinnedByUid")).toLongLong();
        pin.createdAt = p.value(QStringLiteral("createdAt")).toDouble();
        m_pins.append(pin);
    }
    emit changed();
    // While QML is still setting the initial properties nothing is loaded; componentComplete()
    // starts the first run with all of them in place.
    if (m_started)
        restart();
}

void PinnedMessagesSheetState::componentComplete()
{
    if (m_started)
        return;
    m_started = true;
    restart();
}

void PinnedMessagesSheetState::restart()
{
    // The old run's flag must be cleared before m_alive is replaced; the other way round, the old
    // run would still read true and add its messages to the new source's map.
    stop();
    m_alive = std::make_shared<bool>(true);
    m_messages.clear();
    m_loaded = false;
    runDetached(loadMessages(), QStringLiteral("PinnedMessagesSheet.loadMessages"));
}

void PinnedMessagesSheetState::stop() { *m_alive = false; }

QCoro::Task<void> PinnedMessagesSheetState::loadMessages()
{
    const std::shared_ptr<bool> alive = m_alive;
    const QString roomKey = m_roomKey;
    for (const ChatMessage &m : ChatDataService::instance().messagesFor(roomKey))
        if (m.mid())
            m_messages.insert(*m.mid(), m);
    // Shows the cached messages at once, before the first lookup can suspend.
    emit changed();
    // The loop walks a copy, because setSource() may rebuild m_pins while a lookup is awaited.
    const QList<PinnedMessage> pins = m_pins;
    for (const PinnedMessage &pin : pins) {
        if (m_messages.contains(pin.messageId))
            continue;
        QCoro::Task<std::optional<ChatMessage>> finding = ChatDataService::instance().findMessageByMid(roomKey,
                                                                                                       pin.messageId);
        const std::optional<ChatMessage> found = co_await std::move(finding);
        // This test comes before any use of a member after the wait, since the object may be
        // destroyed by now. It reads the local flag, as m_alive may already belong to a newer run.
        if (!*alive)
            co_return;
        if (found && !m_messages.contains(pin.messageId)) {
            m_messages.insert(pin.messageId, *found);
            emit changed();
        }
    }
    // A run that was stopped returns earlier, so m_loaded then stays false. A message that was not
    // found does not hold it back.
    m_loaded = true;
    emit changed();
}

QVariantMap PinnedMessagesSheetState::texts() const { return L10n::instance().texts(kTexts); }

QVariantList PinnedMessagesSheetState::rows() const
{
    const QString language = L10n::instance().language();
    const qint64 now = nowMs();
    const ChatDataService &data = ChatDataService::instance();
    QVariantList out;
    for (const PinnedMessage &pin : m_pins) {
        const auto found = m_messages.constFind(pin.messageId);
        // Points into m_messages, which stays unchanged while the rows are built.
        const ChatMessage *m = found == m_messages.cend() ? nullptr : &*found;
        QString sender;
        if (m) {
            sender = m->senderName().value_or(QString());
            if (sender.isEmpty() && m->isMe())
                sender = QStringLiteral("You"); // the same in every language
        }
        QString body;
        bool attachment = false;
        if (m && !m->text().isEmpty()) {
            body = m->text();
        } else if (!m || !m->media()) {
            // Covers both a message not known yet and one with neither text nor media: mid 57
            // gives "MID: 57".
            body = QStringLiteral("MID: ") + QString::number(pin.messageId);
        } else {
            attachment = true;
            body = m->media()->fileName.value_or(QString());
            if (body.isEmpty())
                body = QStringLiteral("Attachment");
        }
        // Empty until the pinner's profile is cached; the service's change signal then makes QML
        // read the rows again.
        const std::optional<UserProfile> pinner = data.profileFor(QStringLiteral("U")
                                                                  + QString::number(pin.pinnedByUid));
        const QString pinnedBy = pinner && !pinner->username.isEmpty()
            ? lookupText(kTexts, QStringLiteral("pinned"), language) + QStringLiteral(" by ") + pinner->username
            : QString();
        // createdAt is in seconds with a fraction and the label takes milliseconds: 1700000000.5
        // becomes 1700000000500.
        out.append(QVariantMap{{QStringLiteral("pinId"), pin.pinId},
                               {QStringLiteral("mid"), pin.messageId},
                               {QStringLiteral("sender"), sender},
                               {QStringLiteral("time"), pinTimeLabel(now, qint64(pin.createdAt * 1000))},
                               {QStringLiteral("body"), body},
                               {QStringLiteral("attachment"), attachment},
                               {QStringLiteral("pinnedBy"), pinnedBy}});
    }
    return out;
}

} // namespace pm
