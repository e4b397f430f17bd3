// SPDX-License-Identifier: GPL-3.0-or-later
// Sends awaiting their outcome: the acknowledgement wait of each socket send, its one HTTP
// fallback, the outcome written onto the message wherever it is kept, and the sends an earlier
// run left pending.
#include "ChatDataService.h"
#include "MessageSendApi.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Log.h"
#include "services/api/session/AuthState.h"
#include "services/store/LocalMessageStore.h"

#include <QPointer>

namespace pm {

namespace {

QString clientKey(const QString &clientMid) { return QStringLiteral("client:") + clientMid; }

std::optional<ChatMessage> withClientMid(const ChatMessageList &list, const QString &clientMid)
{
    for (const ChatMessage &m : list)
        if (m.clientMid() == clientMid)
            return m;
    return std::nullopt;
}

ChatMessageChanges statusChanges(MessageStatus status, const std::optional<QString> &ackError,
                                 std::optional<qint64> mid)
{
    ChatMessageChanges changes;
    changes.status = status;
    if (ackError)
        changes.ackError = ackError;
    else if (status == MessageStatus::sent)
        changes.clearAckError = true;
    if (mid) {
        changes.mid = mid;
        changes.id = QString::number(*mid);
    }
    return changes;
}

} // namespace

void ChatDataService::stopAckTimer(const QString &clientMid)
{
    if (Timer *timer = m_ackTimers.take(clientMid)) {
        timer->stop();
        timer->deleteLater();
    }
}

void ChatDataService::stopAllAckTimers()
{
    for (Timer *timer : std::as_const(m_ackTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_ackTimers.clear();
    m_awaitedRooms.clear();
    m_fileFallbacks.clear();
    m_httpFallbackSent.clear();
}

void ChatDataService::awaitAck(HttpFallback request)
{
    const QString clientMid = request.clientMid;
    stopAckTimer(clientMid);
    m_awaitedRooms.insert(clientMid, request.roomKey);
    if (request.contentType == QLatin1String("file") && !request.fileHash.isEmpty())
        m_fileFallbacks.insert(clientMid, request);
    else
        m_fileFallbacks.remove(clientMid);
    auto *timer = new Timer(this);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, this, [this, request = std::move(request)] {
        runDetached(sendViaHttpFallback(request), QStringLiteral("ChatDataService.httpFallback"));
    });
    m_ackTimers.insert(clientMid, timer);
    timer->start(kAckTimeoutMs);
}

void ChatDataService::forgetSend(const QString &clientMid)
{
    stopAckTimer(clientMid);
    m_awaitedRooms.remove(clientMid);
    m_fileFallbacks.remove(clientMid);
    m_httpFallbackSent.remove(clientMid);
}

void ChatDataService::fallBackAfterRefusal(const QString &clientMid)
{
    // The server may take over HTTP the file it refused on the socket; the refusal stands when it
    // does not. The wait for it was this service's, so no screen needs to be open for it.
    const std::optional<HttpFallback> request = m_fileFallbacks.contains(clientMid)
        ? std::optional(m_fileFallbacks.take(clientMid))
        : std::nullopt;
    if (request)
        runDetached(sendViaHttpFallback(*request), QStringLiteral("ChatDataService.httpFallback"));
}

QCoro::Task<void> ChatDataService::sendViaHttpFallback(HttpFallback request)
{
    const QString clientMid = request.clientMid;
    const QString roomKey = request.roomKey;
    // A failed ack may run it before the timer: the timer would only find the id sent.
    stopAckTimer(clientMid);
    if (m_httpFallbackSent.contains(clientMid))
        co_return;
    m_httpFallbackSent.insert(clientMid);
    const SessionStamp stamp = sessionStamp();
    if (!stamp.uid)
        co_return;
    QPointer self(this);
    std::optional<ChatMessage> message = withClientMid(m_roomMessages.value(roomKey), clientMid);
    if (!message) {
        // The room left the cache meanwhile: its stored copy tells what became of the send.
        QCoro::Task<std::optional<ChatMessage>> reading = m_store.findMessageByKey(roomKey, clientKey(clientMid));
        message = co_await std::move(reading);
        if (!self || !isCurrent(stamp))
            co_return;
    }
    if (!message || message->status() == MessageStatus::sent)
        co_return;
    if (message->status() == MessageStatus::failed && !message->media())
        co_return;
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    if (!uid || !password || uid != stamp.uid)
        co_return;
    QCoro::Task<api::SendResult> sending = api::sendMessage(
        *uid, *password, request.content, roomKey,
        api::SendOptions{.clientMid = clientMid,
                         .fileHash = request.fileHash.isEmpty() ? std::nullopt : std::optional(request.fileHash),
                         .contentType = request.contentType,
                         .quote = request.quoteMid,
                         .forwarded = request.forwardedMid,
                         .durationMs = request.durationMs});
    const api::SendResult result = co_await std::move(sending);
    if (!self || !isCurrent(stamp))
        co_return;
    if (result.isSent()) {
        settleSend(roomKey, clientMid, MessageStatus::sent, std::nullopt, result.mid);
        co_return;
    }
    // The socket's ack may have come while the request ran: a sent message stays sent.
    const std::optional<ChatMessage> now = withClientMid(m_roomMessages.value(roomKey), clientMid);
    if (now && now->status() == MessageStatus::sent)
        co_return;
    const QString code = result.outcome == api::SendResult::Outcome::refused ? result.error
                                                                             : QStringLiteral("send.rejected");
    settleSend(roomKey, clientMid, MessageStatus::failed, code);
    emit fallbackFailed(roomKey, clientMid, code);
}

void ChatDataService::settleSend(const QString &roomKey, const QString &clientMid, MessageStatus status,
                                 const std::optional<QString> &ackError, std::optional<qint64> mid)
{
    stopAckTimer(clientMid);
    if (status != MessageStatus::pending) {
        m_awaitedRooms.remove(clientMid);
        m_fileFallbacks.remove(clientMid);
    }
    const ChatMessageChanges changes = statusChanges(status, ackError, mid);
    const auto cached = m_roomMessages.constFind(roomKey);
    if (cached == m_roomMessages.constEnd()) {
        runDetached(settleStored(roomKey, clientMid, changes), QStringLiteral("ChatDataService.settleStored"));
        return;
    }
    ChatMessageList list = *cached;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).clientMid() == clientMid) {
            list[i] = list.at(i).copyWith(changes);
            putRoomMessages(roomKey, std::move(list));
            return;
        }
    }
}

QCoro::Task<void> ChatDataService::settleStored(QString roomKey, QString clientMid, ChatMessageChanges changes)
{
    QPointer self(this);
    const SessionStamp stamp = sessionStamp();
    QCoro::Task<std::optional<ChatMessage>> reading = m_store.findMessageByKey(roomKey, clientKey(clientMid));
    const std::optional<ChatMessage> stored = co_await std::move(reading);
    if (!self || !isCurrent(stamp) || !stored)
        co_return;
    // The room may have come back into the cache while the store answered.
    if (m_roomMessages.contains(roomKey) && withClientMid(m_roomMessages.value(roomKey), clientMid)) {
        settleSend(roomKey, clientMid, *changes.status, changes.ackError, changes.mid);
        co_return;
    }
    QCoro::Task<void> saving = m_store.saveMessage(roomKey, stored->copyWith(changes));
    co_await std::move(saving);
}

bool ChatDataService::isLeftoverSend(const ChatMessage &message) const
{
    if (message.status() != MessageStatus::pending || !message.hasClientMid() || !message.isMe())
        return false;
    const QString clientMid = *message.clientMid();
    // A send of this session (its id is its creation time) waits for its answer itself.
    bool dated = false;
    const qint64 createdUs = clientMid.mid(1).toLongLong(&dated);
    return !m_awaitedRooms.contains(clientMid) && !(dated && createdUs >= m_attachedAtUs);
}

ChatMessageList ChatDataService::failLeftovers(const QString &roomKey, ChatMessageList messages)
{
    ChatMessageList failed;
    for (ChatMessage &m : messages) {
        if (isLeftoverSend(m)) {
            m = m.copyWith({.status = MessageStatus::failed, .ackError = QStringLiteral("send.network")});
            failed.append(m);
        }
    }
    if (!failed.isEmpty())
        runDetached(m_store.appendMessages(roomKey, failed), QStringLiteral("ChatDataService.failLeftovers"));
    return messages;
}

QCoro::Task<void> ChatDataService::failLeftoverSends()
{
    QPointer self(this);
    const SessionStamp stamp = sessionStamp();
    QCoro::Task<QList<QPair<QString, ChatMessage>>> reading = m_store.loadPendingMessages();
    const QList<QPair<QString, ChatMessage>> pending = co_await std::move(reading);
    if (!self || !isCurrent(stamp))
        co_return;
    for (const auto &[roomKey, message] : pending) {
        const QString clientMid = *message.clientMid();
        if (!isLeftoverSend(message))
            continue;
        const std::optional<ChatMessage> cached = withClientMid(m_roomMessages.value(roomKey), clientMid);
        if (cached && cached->status() != MessageStatus::pending)
            continue;
        appLogger().info(QStringLiteral("ChatDataService: a send of an earlier run got no answer: ") + clientMid);
        settleSend(roomKey, clientMid, MessageStatus::failed, QStringLiteral("send.network"));
    }
}

} // namespace pm
