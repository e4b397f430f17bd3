// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SharedResult.h"
#include "core/Service.h"
#include "models/ForumRecords.h"
#include "models/UserProfile.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

/// Where the caches fetch from; the defaults ask the session's server.
struct ForumPostCachePorts {
    std::function<QCoro::Task<std::optional<QList<ForumComment>>>(qint64 fid, qint64 pid)> fetchComments;
    std::function<QCoro::Task<std::optional<UserProfile>>(qint64 uid)> fetchProfile;
};

/// What the post cards share for the life of the process: the comments of each post they
/// showed (at most 200 posts; the 201st empties the cache) and the profile fetches in flight,
/// so cards of one author share one request.
class ForumPostCaches : public Service<ForumPostCaches> {
    friend class Service<ForumPostCaches>;
    ForumPostCaches();

public:
    ~ForumPostCaches() { *m_alive = false; }
    using Comments = std::optional<QList<ForumComment>>; // none: the fetch failed
    using Profile = std::optional<UserProfile>;
    static constexpr qsizetype kCommentsCapacity = 200;

    void setPortsForTests(ForumPostCachePorts ports) { m_ports = std::move(ports); }

    /// The post's comments, pending or finished. A failed fetch leaves no entry behind, so the
    /// next card asks again instead of showing an empty list.
    [[nodiscard]] forum::SharedResult<Comments> commentsFor(qint64 fid, qint64 pid);
    /// The user's profile fetch; the entry lives while the fetch runs.
    [[nodiscard]] forum::SharedResult<Profile> profileFor(qint64 uid);
    void dropComments(qint64 fid, qint64 pid);

    [[nodiscard]] qsizetype commentEntries() const { return m_comments.size(); }
    [[nodiscard]] qsizetype profilesInFlight() const { return m_profiles.size(); }

private:
    QCoro::Task<void> fetchComments(QString key, qint64 fid, qint64 pid, forum::SharedResult<Comments> result);
    QCoro::Task<void> fetchProfile(qint64 uid, forum::SharedResult<Profile> result);

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ForumPostCachePorts m_ports;
    QHash<QString, forum::SharedResult<Comments>> m_comments;
    QHash<qint64, forum::SharedResult<Profile>> m_profiles;
};

} // namespace pm
