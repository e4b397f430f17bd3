// SPDX-License-Identifier: GPL-3.0-or-later
// The chat store's profile cache: own and fetched profiles, placeholders, group names.
#include "ChatDataService.h"
#include "GroupInfo.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "models/RecordReaders.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"
#include "services/store/LocalMessageStore.h"

#include <QPointer>

namespace pm {

namespace {

bool lacks(const std::optional<QString> &value) { return !value || value->isEmpty(); }

// One request per key: a caller asking while it runs waits for the same answer.
SharedResult<bool> sharedFetch(QHash<QString, SharedResult<bool>> &running, const QString &key,
                               std::function<QCoro::Task<bool>()> work)
{
    SharedResult<bool> fetch = running.value(key);
    if (!fetch.isSet()) {
        fetch = SharedResult<bool>::start(std::move(work), false);
        // A fetch that ended before it ever waited has nothing left to share.
        if (!fetch.isSettled())
            running.insert(key, fetch);
    }
    return fetch;
}

} // namespace

UserProfile ChatDataService::placeholderProfile(const QString &roomKey, const QString &name, const QString &stat,
                                                const std::optional<QString> &avatarUrl)
{
    UserProfile p;
    p.uid = roomKey;
    p.username = name;
    p.stat = stat;
    p.createTime = QStringLiteral("0");
    p.avatar = avatarUrl;
    return p;
}

std::optional<UserProfile> ChatDataService::profileFor(const QString &key) const
{
    const UserProfile *p = m_profiles.find(key);
    return p ? std::optional(*p) : std::nullopt;
}

void ChatDataService::storeProfile(const QString &key, const UserProfile &profile)
{
    m_profiles.put(key, profile);
    trimProfileCache();
}

void ChatDataService::cacheProfile(const UserProfile &profile)
{
    storeProfile(profile.uid, profile);
    if (parseLooseInt(profile.uid))
        storeProfile(QStringLiteral("U") + profile.uid, profile);
}

void ChatDataService::cacheOwnProfile()
{
    if (const auto &own = AuthState::instance().profile())
        cacheProfile(*own);
}

std::optional<QString> ChatDataService::profileUsername(qint64 uid) const
{
    const UserProfile *p = nullptr;
    if (uid == currentUid() && AuthState::instance().profile())
        p = &*AuthState::instance().profile();
    else
        p = m_profiles.find(userRoomKey(uid));
    if (!p || p->username.isEmpty())
        return std::nullopt;
    return p->username;
}

std::optional<QString> ChatDataService::profileAvatarUrl(qint64 uid) const
{
    if (uid == currentUid() && AuthState::instance().profile())
        return AuthState::instance().profile()->avatarUrl();
    const UserProfile *p = m_profiles.find(userRoomKey(uid));
    return p ? p->avatarUrl() : std::nullopt;
}

std::optional<UserProfile> ChatDataService::findProfileByUsername(const QString &username) const
{
    const UserProfile *p = m_profiles.findFirst(
        [&username](const UserProfile &c) { return c.username.compare(username, Qt::CaseInsensitive) == 0; });
    return p ? std::optional(*p) : std::nullopt;
}

QString ChatDataService::displayNameForUid(qint64 uid) const
{
    const UserProfile *p = m_profiles.find(userRoomKey(uid));
    if (p && !p->username.isEmpty())
        return p->username;
    return QStringLiteral("User ") + QString::number(uid);
}

ChatMessageList ChatDataService::fillSenderInfo(const ChatMessageList &messages) const
{
    auto namedPreview = [this](const std::optional<MessagePreview> &preview) -> std::optional<MessagePreview> {
        if (!preview || !preview->senderUid || !lacks(preview->senderName))
            return std::nullopt;
        const auto name = profileUsername(*preview->senderUid);
        return name ? std::optional(preview->withSenderName(name)) : std::nullopt;
    };
    ChatMessageList out;
    out.reserve(messages.size());
    for (const ChatMessage &m : messages) {
        if (!m.senderUid()) {
            out.append(m);
            continue;
        }
        ChatMessageChanges changes;
        if (lacks(m.senderName()))
            changes.senderName = profileUsername(*m.senderUid());
        if (lacks(m.senderAvatar()))
            changes.senderAvatar = profileAvatarUrl(*m.senderUid());
        changes.quotePreview = namedPreview(m.quotePreview());
        changes.forwardPreview = namedPreview(m.forwardPreview());
        const bool changed = changes.senderName || changes.senderAvatar || changes.quotePreview
            || changes.forwardPreview;
        out.append(changed ? m.copyWith(changes) : m);
    }
    return out;
}

void ChatDataService::updateRoomIdentity(const QString &roomKey, const QString &name,
                                         const std::optional<QString> &avatarUrl)
{
    const QString shown = roomDisplayName(roomKey, name);
    for (ChatRoomSummary &room : m_rooms) {
        if (room.key == roomKey) {
            room = room.copyWith({.name = shown, .avatarUrl = avatarUrl});
            break;
        }
    }
    for (ContactEntry &contact : m_contacts) {
        if (contact.roomKey == roomKey) {
            contact = ContactEntry{roomKey, shown, avatarUrl};
            break;
        }
    }
}

void ChatDataService::patchSenderInfo(const QString &roomKey, qint64 uid, const QString &name,
                                      const std::optional<QString> &avatarUrl)
{
    const auto cached = m_roomMessages.constFind(roomKey);
    if (cached == m_roomMessages.constEnd())
        return;
    auto namedPreview = [&](const std::optional<MessagePreview> &preview) -> std::optional<MessagePreview> {
        if (!preview || preview->senderUid != uid || !lacks(preview->senderName))
            return std::nullopt;
        return preview->withSenderName(name);
    };
    bool any = false;
    ChatMessageList patched;
    patched.reserve(cached->size());
    for (const ChatMessage &m : *cached) {
        ChatMessageChanges changes;
        if (!m.isMe() && m.senderUid() == uid && lacks(m.senderAvatar())) {
            changes.senderName = name;
            changes.senderAvatar = avatarUrl;
        }
        changes.quotePreview = namedPreview(m.quotePreview());
        changes.forwardPreview = namedPreview(m.forwardPreview());
        const bool changed = changes.senderName || changes.senderAvatar || changes.quotePreview
            || changes.forwardPreview;
        any = any || changed;
        patched.append(changed ? m.copyWith(changes) : m);
    }
    if (!any)
        return;
    m_roomMessages.insert(roomKey, patched);
    runDetached(m_store.saveMessages(roomKey, patched), QStringLiteral("ChatDataService.patchSenderInfo"));
    notifyRoomListeners(roomKey);
}

void ChatDataService::fetchProfileIfMissing(const QString &key, const std::optional<QString> &roomKey)
{
    if (m_profiles.contains(key) || m_profileFetches.contains(key))
        return;
    const std::optional<qint64> id = roomKeyId(key);
    if (!id || !m_session)
        return;
    m_profileFetches.insert(key);
    runDetached(fetchProfile(key, roomKey, *id), QStringLiteral("ChatDataService.fetchProfileIfMissing"));
}

QCoro::Task<void> ChatDataService::fetchProfile(QString key, std::optional<QString> roomKey, qint64 uid)
{
    QPointer self(this);
    const SessionStamp stamp = sessionStamp();
    // Failures are logged by the lookup and answer none, like an unknown user.
    auto lookup = api::getUserByUid(m_session->baseUrl, uid);
    const std::optional<UserProfile> profile = co_await lookup;
    if (!self)
        co_return;
    m_profileFetches.remove(key);
    // A sign-out or another account meanwhile: the answer belongs to a session that is gone.
    if (!profile || !isCurrent(stamp))
        co_return;
    storeProfile(profile->uid, *profile);
    storeProfile(userRoomKey(uid), *profile);
    const std::optional<QString> avatar = profile->avatarUrl();
    updateRoomIdentity(key, profile->username, avatar);
    patchSenderInfo(roomKey.value_or(key), uid, profile->username, avatar);
    notifyChanged();
}

void ChatDataService::fetchMissingSenderProfiles(const ChatMessageList &messages, const QString &roomKey)
{
    const std::optional<qint64> me = currentUid();
    if (!me)
        return;
    QStringList keys;
    for (const ChatMessage &m : messages) {
        const std::optional<qint64> sender = m.senderUid();
        if (!sender || *sender == 0 || *sender == *me || m.isMe())
            continue;
        const QString key = userRoomKey(*sender);
        if (m_profiles.contains(key) || m_profileFetches.contains(key) || keys.contains(key))
            continue;
        keys.append(key);
    }
    for (const QString &key : keys)
        fetchProfileIfMissing(key, roomKey);
}

QCoro::Task<void> ChatDataService::ensureUserProfile(qint64 uid)
{
    if (uid < 0)
        co_return;
    const QString key = userRoomKey(uid);
    if (m_profiles.contains(key))
        co_return;
    if (uid == currentUid()) {
        if (AuthState::instance().profile()) {
            cacheProfile(*AuthState::instance().profile());
            notifyChanged();
        }
        co_return;
    }
    if (!m_session)
        co_return;
    const SharedResult<bool> running = sharedFetch(m_profileEnsures, key,
                                                   [this, key, uid] { return loadEnsuredProfile(key, uid); });
    co_await running.wait();
}

QCoro::Task<bool> ChatDataService::loadEnsuredProfile(QString key, qint64 uid)
{
    QPointer self(this);
    const SessionStamp stamp = sessionStamp();
    auto lookup = api::getUserByUid(m_session->baseUrl, uid);
    const std::optional<UserProfile> profile = co_await lookup;
    if (!self)
        co_return false;
    m_profileEnsures.remove(key);
    if (!profile || !isCurrent(stamp))
        co_return false;
    cacheProfile(*profile);
    notifyChanged();
    co_return true;
}

QCoro::Task<void> ChatDataService::fetchGroupInfo(QString gid)
{
    auto refresh = refreshGroupRoom(QStringLiteral("G") + gid);
    co_await refresh;
}

QCoro::Task<void> ChatDataService::refreshGroupRoom(QString roomKey)
{
    if (!isGroupRoomKey(roomKey))
        co_return;
    const UserProfile *cached = m_profiles.find(roomKey);
    if (cached && !cached->username.isEmpty())
        co_return;
    const std::optional<qint64> gid = roomKeyId(roomKey);
    if (!gid || !m_session)
        co_return;
    const SharedResult<bool> running = sharedFetch(m_groupInfoFetches, roomKey,
                                                   [this, roomKey, gid] { return loadGroupInfo(roomKey, *gid); });
    co_await running.wait();
}

QCoro::Task<bool> ChatDataService::loadGroupInfo(QString roomKey, qint64 gid)
{
    QPointer self(this);
    const SessionStamp stamp = sessionStamp();
    const QString base = m_session->baseUrl;
    QList<Json> info;
    std::exception_ptr failure;
    try {
        auto fetch = api::getGroupInfo(base, QString::number(gid));
        info = co_await fetch;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    m_groupInfoFetches.remove(roomKey);
    if (failure) {
        appLogger().error(QStringLiteral("ChatDataService fetch group info failed for ") + roomKey,
                          describeFailure(failure));
        co_return false;
    }
    if (info.isEmpty() || !isCurrent(stamp))
        co_return false;
    const Json *nameValue = rec::get(info.first(), "groupname");
    const QString name = nameValue ? rec::looseText(*nameValue) : QString();
    if (name.isEmpty())
        co_return false;
    const QString avatar = base + QStringLiteral("/avatar/get_avatar/group/") + QString::number(gid);
    storeProfile(roomKey, placeholderProfile(roomKey, name, QStringLiteral("group"), avatar));
    updateRoomIdentity(roomKey, name, avatar);
    notifyChanged();
    co_return true;
}

} // namespace pm
