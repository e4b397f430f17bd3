// SPDX-License-Identifier: GPL-3.0-or-later
// Interim: the draft store, the group members request and the typing pieces are wired here once built.
#include "ChatDetailState.h"

namespace pm {

void ChatDetailState::saveDraftNow() { saveDraftFor(m_roomKey, m_composerText); }
void ChatDetailState::saveDraftFor(const QString &, const QString &) {}
QCoro::Task<void> ChatDetailState::restoreDraft(QString) { co_return; }
QCoro::Task<void> ChatDetailState::loadGroupInfo(qint64) { co_return; }
void ChatDetailState::subscribeSendFailures() {}
void ChatDetailState::unsubscribeSendFailures() {}
void ChatDetailState::attachTypingListeners() {}
void ChatDetailState::detachTypingListeners() {}
void ChatDetailState::clearRemoteTyping(bool) {}
void ChatDetailState::stopTyping() {}

} // namespace pm
