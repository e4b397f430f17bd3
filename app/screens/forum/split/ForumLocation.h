// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace pm {

/// What a location under "/forum" names: a forum, the search page, a post of a forum.
struct ForumLocation {
    std::optional<QString> forumId;
    bool isSearch = false;
    std::optional<QString> postId;
    bool operator==(const ForumLocation &) const = default;
};

/// Takes a location's path apart (query and fragment ignored): "/forum/<f>" names a forum,
/// "/forum/<f>/post/<p>" one of its posts, "/forum/search" the search page; anything else none.
[[nodiscard]] ForumLocation parseForumLocation(const QString &location);

} // namespace pm
