// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: the room's draft, and a group's members, role and enter hint.
#include "ChatDetailState.h"

#include "core/Detached.h"
#include "core/JsonType.h"
#include "services/api/session/AuthState.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/GroupMembersApi.h"
#include "services/settings/DraftStore.h"

#include <QJsonObject>

namespace pm {

// --- Drafts ------------------------------------------------------------------------------------

void ChatDetailState::saveDraftNow() { saveDraftFor(m_roomKey, m_composerText); }

// An empty key means no room is open, so nothing is written. An empty text is stored like any
// other: it overwrites the earlier draft, and restoreDraft later reads it as no draft.
void ChatDetailState::saveDraftFor(const QString &roomKey, const QString &text)
{
    if (roomKey.isEmpty())
        return;
    runDetached(
        DraftStore::instance().saveDraft(DraftStore::kChatScope, roomKey, QJsonObject{{QStringLiteral("text"), text}}),
        QStringLiteral("ChatDetail.saveDraft"));
}

// The key is taken by value because the coroutine outlives the caller's string while the store is
// being read.
QCoro::Task<void> ChatDetailState::restoreDraft(QString roomKey)
{
    QPointer self(this);
    const std::optional<QJsonObject> values = co_await DraftStore::instance().loadDraft(DraftStore::kChatScope,
                                                                                        roomKey);
    // The screen may have been destroyed, disposed or moved to another room during the read, so
    // self is tested before its members are touched.
    if (!self || self->m_disposed || self->m_roomKey != roomKey || !values)
        co_return;
    // What the user typed while the draft was read stays.
    if (!self->m_composerText.isEmpty())
        co_return;
    const QString text = values->value(QStringLiteral("text")).toString();
    if (text.isEmpty())
        co_return;
    // The flag is up just around this call, so putting the stored text back does not count as
    // typing. Left on, it would also cover the user's next edits.
    self->m_suppressDraftSave = true;
    self->setComposerText(text);
    self->m_suppressDraftSave = false;
}

// --- Group members -----------------------------------------------------------------------------

QCoro::Task<void> ChatDetailState::loadGroupInfo(qint64 gid)
{
    // Uid, password and session are copied into locals before the first await, so the whole run
    // works for one account even if the login changes meanwhile.
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    const std::optional<SessionContext> session = auth.sessionContext();
    if (!uid || !password || !session)
        co_return;
    QPointer self(this);
    // Key and generation are remembered before the first await, and stillShows compares them with
    // the screen at the end.
    const QString key = m_roomKey;
    const int generation = m_loadGeneration;

    const std::optional<Json> reply = co_await api::getGroupMembers(*uid, password, gid);
    if (!self || !reply)
        co_return;
    const std::optional<api::GroupMembersReading> reading = api::readGroupMembers(*reply);
    if (!reading)
        co_return;
    bool acknowledged = false;
    if (!reading->enterHint.isEmpty()) {
        const bool acked = co_await DraftStore::instance().isEnterHintAcked(gid, reading->enterHint);
        acknowledged = acked;
    }
    if (!self)
        co_return;

    ChatDataService &data = ChatDataService::instance();
    QList<MentionCandidate> candidates;
    for (const api::GroupMemberRow &member : reading->members) {
        if (member.uid == *uid)
            continue;
        const QString avatar = session->baseUrl + QStringLiteral("/avatar/get_avatar/user/")
            + QString::number(member.uid);
        const QString profileKey = QStringLiteral("U") + QString::number(member.uid);
        // A profile fetched earlier knows the user's real flags; a member row only stands in.
        if (!data.profileFor(profileKey)) {
            UserProfile stand;
            stand.uid = profileKey;
            stand.username = member.name;
            stand.stat = QStringLiteral("user");
            stand.createTime = QStringLiteral("0");
            stand.avatar = avatar;
            data.cacheProfile(stand);
        }
        candidates << MentionCandidate{QString::number(member.uid), member.name, avatar};
    }
    const std::optional<QString> role = reading->roleOf(*uid);

    // Profiles cached above stay useful whatever the screen shows, so the check stands here,
    // before the first write to screen fields. The gid must also fit the key: 42 passes for room
    // "G42" and no other.
    if (!self->stillShows(key, generation) || key != QStringLiteral("G") + QString::number(gid))
        co_return;
    self->m_mentionCandidates = std::move(candidates);
    self->m_groupEnterHint = reading->enterHint;
    self->m_showEnterHint = !reading->enterHint.isEmpty() && !acknowledged;
    // A user missing from the member list has an empty role, which equals neither text, so the
    // manager flag falls to false.
    self->m_isGroupManager = role == QStringLiteral("owner") || role == QStringLiteral("admin");
    emit self->changed();
    self->loadPinnedMessages();
}

} // namespace pm
