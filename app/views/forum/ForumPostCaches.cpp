// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumPostCaches.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/ForumsApi.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"

namespace pm {

namespace {

QString sessionBase()
{
    const std::optional<SessionContext> session = AuthState::instance().sessionContext();
    return session ? session->baseUrl : QString();
}

QString commentsKey(qint64 fid, qint64 pid) { return QStringLiteral("%1/%2").arg(fid).arg(pid); }

} // namespace

ForumPostCaches::ForumPostCaches()
{
    m_ports.fetchComments = [](qint64 fid, qint64 pid) { return api::getAllComments(sessionBase(), fid, pid); };
    m_ports.fetchProfile = [](qint64 uid) { return api::getUserByUid(sessionBase(), uid); };
}

forum::SharedResult<ForumPostCaches::Comments> ForumPostCaches::commentsFor(qint64 fid, qint64 pid)
{
    const QString key = commentsKey(fid, pid);
    if (const auto it = m_comments.constFind(key); it != m_comments.constEnd())
        return *it;
    if (m_comments.size() >= kCommentsCapacity)
        m_comments.clear();
    forum::SharedResult<Comments> result;
    m_comments.insert(key, result);
    runDetached(fetchComments(key, fid, pid, result), QStringLiteral("ForumPostCard.commentsFor"));
    return result;
}

forum::SharedResult<ForumPostCaches::Profile> ForumPostCaches::profileFor(qint64 uid)
{
    if (const auto it = m_profiles.constFind(uid); it != m_profiles.constEnd())
        return *it;
    forum::SharedResult<Profile> result;
    m_profiles.insert(uid, result);
    runDetached(fetchProfile(uid, result), QStringLiteral("ForumPostCard.profileFor"));
    return result;
}

void ForumPostCaches::dropComments(qint64 fid, qint64 pid) { m_comments.remove(commentsKey(fid, pid)); }

QCoro::Task<void> ForumPostCaches::fetchComments(QString key, qint64 fid, qint64 pid,
                                                 forum::SharedResult<Comments> result)
{
    const std::shared_ptr<bool> alive = m_alive;
    Comments comments;
    try {
        comments = co_await m_ports.fetchComments(fid, pid);
    } catch (...) {
        appLogger().error(QStringLiteral("ForumPostCard.commentsFor failed"), currentFailureText());
    }
    // Only this fetch's own entry goes: a drop or a newer fetch may stand there by now.
    if (*alive && !comments) {
        if (const auto it = m_comments.constFind(key); it != m_comments.constEnd() && it->sameAs(result))
            m_comments.remove(key);
    }
    result.complete(std::move(comments));
}

QCoro::Task<void> ForumPostCaches::fetchProfile(qint64 uid, forum::SharedResult<Profile> result)
{
    const std::shared_ptr<bool> alive = m_alive;
    Profile profile;
    try {
        profile = co_await m_ports.fetchProfile(uid);
    } catch (...) {
        appLogger().warning(QStringLiteral("ForumPostCard.profileFor failed"), currentFailureText());
    }
    if (*alive) {
        if (const auto it = m_profiles.constFind(uid); it != m_profiles.constEnd() && it->sameAs(result))
            m_profiles.remove(uid);
    }
    result.complete(std::move(profile));
}

} // namespace pm
