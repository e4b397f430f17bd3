// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: the peers' typing and uploads, the user's own upload progress, and
// what a failed send does.
#include "ChatDetailState.h"

#include "RemoteTyping.h"
#include "SendFailure.h"
#include "core/Detached.h"
#include "core/Log.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/ChatWsService.h"
#include "services/transfer/FileTaskManager.h"
#include "shell/alerts/SnackbarService.h"

#include <variant>

namespace pm {

// Connects the chat screen to the packet, file task and send failure signals of the shared
// services, and turns them into typing state, upload progress, message status or a snackbar.
// Incoming packets and task lists are passed on with the room key and a timestamp, while a failed
// send is first matched to a cached message and then handled by the action chosen for it. The
// handlers do nothing once m_disposed is set.
void ChatDetailState::attachTypingListeners()
{
    m_listenerConnections << connect(&ChatWsService::instance(), &ChatWsService::packetReceived, this,
                                     [this](const ChatWsPacket &packet) {
                                         if (m_disposed || !m_remoteTyping)
                                             return;
                                         // Without a known own uid, -1 is passed in its place. The
                                         // time here is in milliseconds, while the upload progress
                                         // below takes microseconds.
                                         m_remoteTyping->onTypingPacket(packet, m_roomKey, ownUid().value_or(-1),
                                                                        nowMs());
                                     })
                          << connect(&FileTaskManager::instance(), &FileTaskManager::tasksChanged, this,
                                     [this](const QList<FileTask> &tasks) {
                                         if (!m_disposed)
                                             m_uploadProgress.report(tasks, m_roomKey, nowUs());
                                     });
}

// Drops the typing and upload state but leaves the connections in m_listenerConnections in place.
void ChatDetailState::detachTypingListeners()
{
    clearRemoteTyping(true);
    m_uploadProgress.reset();
}

void ChatDetailState::clearRemoteTyping(bool raiseVersion)
{
    if (m_remoteTyping)
        m_remoteTyping->clear(raiseVersion);
}

// The handlers test m_remoteTyping before each use, so it must read as null once the object is
// deleted.
void ChatDetailState::stopTyping()
{
    // Its sweep timer goes with it.
    delete m_remoteTyping.data();
}

void ChatDetailState::subscribeSendFailures()
{
    m_sendFailureSubscription = connect(&ChatDataService::instance(), &ChatDataService::sendFailed, this,
                                        &ChatDetailState::onSendError);
    // The fallback runs in the service; the screen of its room tells the user how it ended.
    m_fallbackFailureSubscription = connect(&ChatDataService::instance(), &ChatDataService::fallbackFailed, this,
                                            [this](const QString &roomKey, const QString &, const QString &code) {
                                                // The service reports failures for any room, so the
                                                // key check keeps another chat's error off this
                                                // screen.
                                                if (!m_disposed && roomKey == m_roomKey)
                                                    SnackbarService::instance().show(sendFailureText(code));
                                            });
}

void ChatDetailState::unsubscribeSendFailures()
{
    disconnect(m_sendFailureSubscription);
    // Disconnecting an empty handle does nothing, so a repeated call is harmless.
    m_sendFailureSubscription = {};
    disconnect(m_fallbackFailureSubscription);
    m_fallbackFailureSubscription = {};
}

void ChatDetailState::onSendError(const QString &clientMid, const QString &code)
{
    if (m_disposed)
        return;
    // The signal carries no room key, so the lookup covers this room's messages only, and an empty
    // result still goes into the choice of action.
    const std::optional<ChatMessage> cached = messageWithClientMid(ChatDataService::instance().messagesFor(m_roomKey),
                                                                   clientMid);
    const SendFailureAction action = sendFailureAction(SendFailure{clientMid, code}, cached);
    // A file message's one HTTP send is the chat store's (it runs with the chat closed too).
    if (std::holds_alternative<SendFailureHttpFallback>(action))
        return;
    if (const auto *fail = std::get_if<SendFailureMarkFailed>(&action))
        updateMessageStatus(fail->clientMid, MessageStatus::failed, fail->reason);
    else if (const auto *show = std::get_if<SendFailureShowText>(&action))
        SnackbarService::instance().show(sendFailureText(show->code));
}

} // namespace pm
