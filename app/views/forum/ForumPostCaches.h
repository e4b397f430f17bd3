// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "models/ForumRecords.h"
#include "models/UserProfile.h"
#include "services/api/session/SingleFlight.h"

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
    [[nodiscard]] SharedResult<Comments> commentsFor(qint64 fid, qint64 pid);
    /// The user's profile fetch; the entry lives while the fetch runs.
    [[nodiscard]] SharedResult<Profile> profileFor(qint64 uid);
    void dropComments(qint64 fid, qint64 pid);

    [[nodiscard]] qsizetype commentEntries() const { return m_comments.size(); }
    [[nodiscard]] qsizetype profilesInFlight() const { return m_profiles.size(); }

private:
    template <typename T>
    struct Entry {
        SharedResult<T> result;
        quint64 id = 0; // tells a newer entry of the same key from this one
    };

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ForumPostCachePorts m_ports;
    quint64 m_nextId = 0;
    QHash<QString, Entry<Comments>> m_comments;
    QHash<qint64, Entry<Profile>> m_profiles;
};

} // namespace pm
