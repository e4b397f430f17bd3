// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellLayout.h"

#include "services/l10n/L10n.h"
#include "shell/router/RouteTable.h"
#include "shell/theme/IconNames.h"

#include <cmath>

namespace pm::shell {

namespace {
// The shell's and the dashboard's texts: the destinations by path, then the banner and the card.
const LocalizedText kTexts[] = {
    {"/chat", "Chat", "聊天", "閒談"},
    {"/announcement", "Announce", "公告", "告示"},
    {"/forum", "Forum", "论坛", "論壇"},
    {"/account", "Account", "账户", "賬戶"},
    {"/admin", "Admin", "管理员", "司事"},
    {"/notifications", "Notifications", "通知", "通知"},
    {"banned", "You have been banned and cannot send messages", "你已被封禁，无法发送消息", "你已被封禁，無法發送訊息"},
    {"logout", "Logout", "退出登录", "退出登入"},
    {"nothingPending", "Nothing needs your attention", "没有待处理的通知", "沒有待處理的通知"},
    {"viewAllNotifications", "View all notifications", "查看全部通知", "查看全部通知"},
};

// Destination texts are keyed by path, so a path passed here needs its own row in kTexts.
QString label(const QString &path) { return lookupText(kTexts, path); }
} // namespace

int clampedThreshold(double stored)
{
    // std::clamp cannot order NaN, so a non-finite value gives the lower bound instead. Finite
    // values are clamped first and then rounded: 150 gives 400, 599.6 gives 600 and 5000 gives
    // 1200.
    if (!std::isfinite(stored))
        return 400;
    return static_cast<int>(std::lround(std::clamp(stored, 400.0, 1200.0)));
}

// Agrees with windowSizeClassFor(): true exactly when the class there is Medium or Expanded.
bool isWideWidth(double width, const LayoutSettings &s)
{
    if (s.layoutMode == QLatin1String("forceWide"))
        return true;
    if (s.layoutMode == QLatin1String("forceNarrow"))
        return false;
    return width >= clampedThreshold(s.wideScreenThreshold);
}

WindowSizeClass windowSizeClassFor(double width, const LayoutSettings &s)
{
    // The forced modes ignore the width and both thresholds. Any other text, not just "auto",
    // falls through to the measured width.
    if (s.layoutMode == QLatin1String("forceWide"))
        return WindowSizeClass::Expanded;
    if (s.layoutMode == QLatin1String("forceNarrow"))
        return WindowSizeClass::Compact;
    const int w = clampedThreshold(s.wideScreenThreshold);
    const int split = clampedThreshold(s.splitScreenThreshold);
    // Expanded needs both thresholds, since they are set independently and the split one may be
    // the smaller. With 600 and 1000, a width of 800 is Medium; with 900 and 700, 800 is Compact
    // and 950 goes straight to Expanded.
    if (width >= split && width >= w)
        return WindowSizeClass::Expanded;
    if (width >= w)
        return WindowSizeClass::Medium;
    return WindowSizeClass::Compact;
}

bool isExpandedWidth(double width, const LayoutSettings &s)
{
    return windowSizeClassFor(width, s) == WindowSizeClass::Expanded;
}

// singlePageStyle turns the split off even in forceWide mode.
bool useSplitWidth(double width, const LayoutSettings &s) { return !s.singlePageStyle && isExpandedWidth(width, s); }

QList<MainShellDestination> shellDestinations(const ShellFacts &facts)
{
    QList<MainShellDestination> out;
    // The branch number is fixed for each path, while the list position moves when an optional
    // entry is left out: without announcements, /forum sits at index 1 but keeps branch 2.
    const auto add = [&out](const QString &path, int branch, QChar icon, QChar selectedIcon) {
        out.append({path, branch, label(path), icon, selectedIcon});
    };
    add(QStringLiteral("/chat"), 0, QChar(icons::chat), QChar(icons::chatBubble));
    if (facts.features.announcement)
        add(QStringLiteral("/announcement"), 1, QChar(icons::campaign), QChar(icons::campaign));
    if (facts.features.forum)
        add(QStringLiteral("/forum"), 2, QChar(icons::forum), QChar(icons::forum));
    add(QStringLiteral("/account"), 3, QChar(icons::personOutline), QChar(icons::person));
    const QString role = router::normalizedRole(facts.role);
    // The role is normalized before it is compared, and without a profile the admin entry stays
    // out whatever the role says.
    if (facts.hasProfile && (role == QLatin1String("admin") || role == QLatin1String("root")))
        add(QStringLiteral("/admin"), 4, QChar(icons::adminPanelSettings), QChar(icons::adminPanelSettings));
    return out;
}

int selectedDestination(const QList<MainShellDestination> &destinations, const QString &location)
{
    for (qsizetype i = 0; i < destinations.size(); ++i) {
        const QString &p = destinations.at(i).path;
        // The chat entry also owns the root location. The slash in the prefix tests matters:
        // /forum/12 belongs to /forum, while /forums does not.
        if (p == QLatin1String("/chat")) {
            if (location == QLatin1String("/") || location == p || location.startsWith(QLatin1String("/chat/")))
                return static_cast<int>(i);
        } else if (location == p || location.startsWith(p + u'/')) {
            return static_cast<int>(i);
        }
    }
    // A page under another path of a branch (Stickers, Notifications from Account) selects its branch.
    if (const auto match = router::RouteTable::app().match(location); match && match->route)
        for (qsizetype i = 0; i < destinations.size(); ++i)
            if (destinations.at(i).branchIndex == match->route->branch)
                return static_cast<int>(i);
    // An empty list gives 0 too, so the result alone does not prove that an entry exists there.
    return 0;
}

std::optional<int> branchForTap(const QList<MainShellDestination> &destinations, int index)
{
    if (index < 0 || index >= destinations.size())
        return std::nullopt;
    return destinations.at(index).branchIndex;
}

QString badgeText(qint64 count)
{
    if (count < 1)
        return {};
    // 99 stays "99" and 100 becomes "99+".
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

bool isDetailLocation(const QString &location)
{
    return (location.startsWith(QLatin1String("/chat/")) && location != QLatin1String("/chat"))
        || (location.startsWith(QLatin1String("/forum/")) && location != QLatin1String("/forum"));
}

bool showsBanBanner(const QString &role) { return role == QLatin1String("banned"); }

QString shellText(const QString &key) { return lookupText(kTexts, key); }

// A path without a counter, such as /account, gives 0, which badgeText() turns into an empty
// badge. The admin entry adds two queues: 2 forum reviews and 3 tickets give 5.
qint64 badgeCountFor(const QString &path, const BadgeCounts &c)
{
    if (path == QLatin1String("/chat"))
        return c.unreadChats;
    if (path == QLatin1String("/announcement"))
        return c.unreadAnnouncements;
    if (path == QLatin1String("/forum"))
        return c.unreadForum;
    if (path == QLatin1String("/admin"))
        return c.pendingForumReviews + c.pendingTickets;
    return 0;
}

QList<HomeDashboardTile> dashboardTiles(const BadgeCounts &c)
{
    // The order here is the order of the tiles. The admin tile opens the pending forums page, so
    // it counts forum reviews alone, without the tickets that badgeCountFor() adds.
    QList<HomeDashboardTile> all{
        {QChar(icons::chat), label(QStringLiteral("/chat")), c.unreadChats, QStringLiteral("/chat")},
        {QChar(icons::campaign), label(QStringLiteral("/announcement")), c.unreadAnnouncements,
         QStringLiteral("/announcement")},
        {QChar(icons::notifications), label(QStringLiteral("/notifications")), c.unreadNotifications,
         QStringLiteral("/notifications")},
        {QChar(icons::forum), label(QStringLiteral("/forum")), c.unreadForum, QStringLiteral("/forum")},
        {QChar(icons::adminPanelSettings), label(QStringLiteral("/admin")), c.pendingForumReviews,
         QStringLiteral("/admin/pending-forums")},
    };
    QList<HomeDashboardTile> out;
    // Zero and negative counts drop out: 3 unread chats and 1 forum review give two tiles, chat
    // first.
    for (const auto &t : all)
        if (t.count > 0)
            out.append(t);
    return out;
}

} // namespace pm::shell
