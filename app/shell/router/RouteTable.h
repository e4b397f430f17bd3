// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace pm::router {

/// What the redirects need to know, read synchronously at each navigation.
struct SessionFacts {
    bool hasProfile = false;
    bool hasUid = false;
    bool hasSavedUid = false;
    bool hasSavedPassword = false;
    bool hasToken = false;
    QString role; // the profile's role as the server sent it
};

struct FeatureSwitches {
    bool forum = true;
    bool announcement = true;
    bool privateChat = true;
    bool groupChat = true;
};

struct RouteEnvironment {
    SessionFacts session;
    FeatureSwitches features;
};

enum class Transition { Default, None, Tab, ChatRoom };

/// Branches of the tabbed shell, in order; Plain routes live outside the shell.
enum Branch : int {
    Plain = -1,
    ChatBranch = 0,
    AnnouncementBranch = 1,
    ForumBranch = 2,
    AccountBranch = 3,
    AdminBranch = 4
};

struct RouteDef;

/// One matched location: the route, its path parameters and the extra handed over with the navigation.
struct RouteMatch {
    const RouteDef *route = nullptr;
    QString location; // path and query as navigated to
    QString path;
    QVariantMap params;
    QVariant extra;
};

/// What a route shows: the screen name and the arguments taken from the parameters and the extra.
/// A route whose arguments are invalid shows an error page instead (`errorKey` set).
struct PageSpec {
    QString screen;
    QVariantMap args;
    QString errorKey; // "invalidCall" or "forwardFailed"
    QString pageKey;  // screens keyed by their room, forum or post
    Transition transition = Transition::Default;
    int branch = Plain;
};

struct RouteDef {
    QString pattern; // full pattern, e.g. "/forum/:forumId/post/:postId"
    QString screen;
    int branch = Plain;
    Transition transition = Transition::Default;
    bool isPublic = false;
    /// Patterns of the routes above this one in its branch (for the stack a go builds), outermost first.
    QStringList parents;
    std::function<std::optional<QString>(const RouteMatch &, const RouteEnvironment &)> guard;
    std::function<PageSpec(const RouteMatch &)> page;
};

/// The whole route table, built once.
class RouteTable {
public:
    static const RouteTable &app();

    [[nodiscard]] std::optional<RouteMatch> match(const QString &location, const QVariant &extra = {}) const;
    [[nodiscard]] const std::vector<RouteDef> &routes() const { return m_routes; }
    [[nodiscard]] const RouteDef *byPattern(const QString &pattern) const;
    [[nodiscard]] PageSpec pageFor(const RouteMatch &match) const;

    /// A branch's first location.
    [[nodiscard]] static QString branchRoot(int branch);

private:
    RouteTable();
    std::vector<RouteDef> m_routes;
};

/// The public paths (exact matches).
[[nodiscard]] const QStringList &publicPaths();

/// Top-level redirect: feature switches, then the session test. nullopt = stay.
[[nodiscard]] std::optional<QString> appRedirect(const QString &location, const RouteEnvironment &env);
[[nodiscard]] std::optional<QString> adminRouteGuard(const RouteEnvironment &env);
[[nodiscard]] std::optional<QString> rootRouteGuard(const RouteEnvironment &env);
/// Role as the guards read it: trimmed, lower case, "user" when empty.
[[nodiscard]] QString normalizedRole(const QString &role);

[[nodiscard]] QString initialLocation(bool firstLaunch, bool loggedIn);

/// Where a navigation ends after every redirect and guard, with the match there.
struct Resolution {
    QString location;
    std::optional<RouteMatch> match; // nullopt: no route (the built-in not-found page)
    QStringList redirectedFrom;
};
[[nodiscard]] Resolution resolve(const QString &location, const QVariant &extra, const RouteEnvironment &env);

/// Tab transition index: "/" 0, "/chat" 1, "/announcement" 2, "/forum" 3, "/account" 4, "/admin" 5, else -1.
[[nodiscard]] int tabIndexOf(const QString &path);

/// Texts of the router's own pages.
[[nodiscard]] std::span<const LocalizedText> routerTexts();
[[nodiscard]] QString routerText(const QString &key, const QString &language);

/// The predicate that tells a forwarded message apart from other extras (set by the message records).
void setChatMessagePredicate(std::function<bool(const QVariant &)> predicate);

} // namespace pm::router
