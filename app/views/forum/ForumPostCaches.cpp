// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumPostCaches.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/ForumsApi.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"

namespace pm {

namespace {

// Lets post cards share fetches: one per post for comments, one per user for profiles. Both
// lookups work alike: return the filed entry if there is one, otherwise take a fresh id, start the
// fetch and file its result unless it has already ended. They differ in lifetime, since loaded
// comments stay until dropped or cleared, while a profile entry goes when its fetch ends. Without
// a session the base address is an empty string.
QString sessionBase()
{
    const std::optional<SessionContext> session = AuthState::instance().sessionContext();
    return session ? session->baseUrl : QString();
}

// The slash keeps pairs apart: 1 and 23 give "1/23", 12 and 3 give "12/3".
QString commentsKey(qint64 fid, qint64 pid) { return QStringLiteral("%1/%2").arg(fid).arg(pid); }

/// Removes the entry of key when it is still the one with that id.
template <typename Key, typename Map>
void removeOwn(Map &map, const Key &key, quint64 id)
{
    // If fetch 1 was dropped and fetch 2 filed under the same key, a late failure of fetch 1 finds
    // id 2 and leaves it alone.
    if (const auto it = map.constFind(key); it != map.constEnd() && it->id == id)
        map.remove(key);
}

} // namespace

ForumPostCaches::ForumPostCaches()
{
    // The session is looked up at each fetch, so a new sign-in applies to the next one.
    m_ports.fetchComments = [](qint64 fid, qint64 pid) { return api::getAllComments(sessionBase(), fid, pid); };
    m_ports.fetchProfile = [](qint64 uid) { return api::getUserByUid(sessionBase(), uid); };
}

SharedResult<ForumPostCaches::Comments> ForumPostCaches::commentsFor(qint64 fid, qint64 pid)
{
    const QString key = commentsKey(fid, pid);
    if (const auto it = m_comments.constFind(key); it != m_comments.constEnd())
        return it->result;
    if (m_comments.size() >= kCommentsCapacity)
        m_comments.clear();
    const quint64 id = ++m_nextId;
    // The fetch may end before start() returns; a failure then must not be filed afterwards.
    auto failedAtOnce = std::make_shared<bool>(false);
    // The shared flag and the copied port let a running fetch finish without touching a destroyed
    // cache.
    std::function<QCoro::Task<Comments>()> work = [this, alive = m_alive, fetch = m_ports.fetchComments, key, id, fid,
                                                   pid, failedAtOnce]() -> QCoro::Task<Comments> {
        Comments comments;
        try {
            comments = co_await fetch(fid, pid);
        } catch (...) {
            appLogger().error(QStringLiteral("ForumPostCard.commentsFor failed"), currentFailureText());
        }
        // An exception ends here too, as comments is still empty then. A post with zero comments
        // is a success and stays cached.
        if (!comments && *alive) {
            *failedAtOnce = true;
            removeOwn(m_comments, key, id);
        }
        co_return comments;
    };
    SharedResult<Comments> result = SharedResult<Comments>::start(std::move(work), Comments{});
    if (!*failedAtOnce)
        m_comments.insert(key, {result, id});
    return result;
}

SharedResult<ForumPostCaches::Profile> ForumPostCaches::profileFor(qint64 uid)
{
    if (const auto it = m_profiles.constFind(uid); it != m_profiles.constEnd())
        return it->result;
    const quint64 id = ++m_nextId;
    auto endedAtOnce = std::make_shared<bool>(false);
    std::function<QCoro::Task<Profile>()> work = [this, alive = m_alive, fetch = m_ports.fetchProfile, uid, id,
                                                  endedAtOnce]() -> QCoro::Task<Profile> {
        Profile profile;
        try {
            profile = co_await fetch(uid);
        } catch (...) {
            appLogger().warning(QStringLiteral("ForumPostCard.profileFor failed"), currentFailureText());
        }
        *endedAtOnce = true;
        // Success and failure both remove the entry; callers keep the result through the copy they
        // were handed.
        if (*alive)
            removeOwn(m_profiles, uid, id);
        co_return profile;
    };
    SharedResult<Profile> result = SharedResult<Profile>::start(std::move(work), Profile{});
    if (!*endedAtOnce)
        m_profiles.insert(uid, {result, id});
    return result;
}

void ForumPostCaches::dropComments(qint64 fid, qint64 pid) { m_comments.remove(commentsKey(fid, pid)); }

} // namespace pm
