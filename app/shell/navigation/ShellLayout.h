// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/router/RouteTable.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm::shell {

enum class WindowSizeClass { Compact, Medium, Expanded };

/// The settings that steer the layout classes, as read from the settings store.
struct LayoutSettings {
    QString layoutMode = QStringLiteral("auto"); // "auto", "forceNarrow", "forceWide"
    double wideScreenThreshold = 600;
    double splitScreenThreshold = 1000;
    bool singlePageStyle = false;
    bool forumHideEmptyPane = true; // the forum split shows no empty detail pane
};

/// A threshold as the layout reads it: clamped to 400..1200 and rounded.
[[nodiscard]] int clampedThreshold(double stored);
[[nodiscard]] bool isWideWidth(double width, const LayoutSettings &s);
[[nodiscard]] WindowSizeClass windowSizeClassFor(double width, const LayoutSettings &s);
[[nodiscard]] bool isExpandedWidth(double width, const LayoutSettings &s);
[[nodiscard]] bool useSplitWidth(double width, const LayoutSettings &s);

/// One entry of the navigation rail or bar.
struct MainShellDestination {
    QString path;
    int branchIndex = 0;
    QString label;
    QChar icon;
    QChar selectedIcon;
};

/// What decides which destinations show.
struct ShellFacts {
    router::FeatureSwitches features;
    bool hasProfile = false;
    QString role;
};

/// Labels in the window's language (L10n).
[[nodiscard]] QList<MainShellDestination> shellDestinations(const ShellFacts &facts);
/// Index into the list of the destination for a location: by path, else by the route's branch; the first
/// one when neither matches.
[[nodiscard]] int selectedDestination(const QList<MainShellDestination> &destinations, const QString &location);
/// The branch to switch to for a tap on entry i, or nullopt when i is outside the list.
[[nodiscard]] std::optional<int> branchForTap(const QList<MainShellDestination> &destinations, int index);
/// "" below 1, the number below 100, else "99+".
[[nodiscard]] QString badgeText(qint64 count);
/// A room or forum page: the narrow layout hides its bottom bar there.
[[nodiscard]] bool isDetailLocation(const QString &location);
/// The ban banner shows for the exact role text "banned".
[[nodiscard]] bool showsBanBanner(const QString &role);

/// Texts of the shell and the dashboard in the window's language: "banned", "logout", "nothingPending",
/// "viewAllNotifications".
[[nodiscard]] QString shellText(const QString &key);

struct BadgeCounts {
    qint64 unreadChats = 0;         // sum over the rooms
    qint64 unreadAnnouncements = 0; // inbox "announcement." entries without read time
    qint64 unreadForum = 0;         // inbox "forum." entries without read time
    qint64 unreadNotifications = 0; // the server's unread count
    qint64 pendingForumReviews = 0;
    qint64 pendingTickets = 0;
};

/// The badge count of a destination path.
[[nodiscard]] qint64 badgeCountFor(const QString &path, const BadgeCounts &counts);

struct HomeDashboardTile {
    QChar icon;
    QString label;
    qint64 count = 0;
    QString route;
};
[[nodiscard]] QList<HomeDashboardTile> dashboardTiles(const BadgeCounts &counts);

} // namespace pm::shell
