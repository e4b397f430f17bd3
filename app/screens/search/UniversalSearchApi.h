// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// One user of the server's user search.
struct UserSearchHit {
    qint64 uid = 0;
    QString username;
    QString sign; // the user's signature line

    /// Missing members and members of another type take the defaults.
    [[nodiscard]] static UserSearchHit fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const UserSearchHit &, const UserSearchHit &) = default;
};

/// One group of the server's group search.
struct GroupSearchHit {
    qint64 gid = 0;
    QString groupname;
    QString introduction;
    qint64 memberCount = 0;
    bool allowDirectJoin = false;
    bool requireReview = false;

    /// None without a numeric "gid" and "member_count".
    [[nodiscard]] static std::optional<GroupSearchHit> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const GroupSearchHit &, const GroupSearchHit &) = default;
};

/// One page of the group search.
struct GroupSearchPage {
    QList<GroupSearchHit> groups;
    bool hasMore = false;

    /// "groups" when it is a list, "has_more" only when JSON true; none when one group of the
    /// list does not read (the whole reply is then unreadable).
    [[nodiscard]] static std::optional<GroupSearchPage> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const GroupSearchPage &, const GroupSearchPage &) = default;
};

namespace api {

inline constexpr int kSearchPageSize = 20;

// --- Reply readers (pure; the fuzz target drives these) ---------------------------------------

/// A /user/search reply: a list gives its object elements as hits (other elements are left
/// out), another JSON value an empty list. Throws ApiErrorException for an object (the server's
/// refusal) and std::runtime_error for a reply that is no JSON.
[[nodiscard]] QList<UserSearchHit> readUserSearchReply(const QString &text);
/// A /group/search reply: a JSON value other than an object gives an empty page. Throws
/// ApiErrorException for an object whose "success" is false or that names an "error", and
/// std::runtime_error for a reply that is no JSON or whose groups do not read.
[[nodiscard]] GroupSearchPage readGroupSearchReply(const QString &text);

// --- Operations (signed with uid and password) -----------------------------------------------

/// POST /user/search {keyword, limit 20}. Throws as the reader does, and std::runtime_error
/// "searchUsers request failed" when no reply came.
QCoro::Task<QList<UserSearchHit>> searchUsers(qint64 uid, QString password, QString keyword);
/// POST /group/search {keyword, limit 20, offset}. Throws as the reader does, and
/// std::runtime_error "searchGroups request failed" when no reply came.
QCoro::Task<GroupSearchPage> searchGroups(qint64 uid, QString password, QString keyword, int offset = 0);

} // namespace api
} // namespace pm
