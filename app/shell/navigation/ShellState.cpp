// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellState.h"
#include "core/Detached.h"

#include "services/api/info/FeatureFlags.h"
#include "services/api/session/AuthState.h"
#include "services/forums/ForumPendingService.h"
#include "services/l10n/L10n.h"
#include "services/notifications/NotificationService.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsStore.h"
#include "services/tickets/TicketInboxService.h"
#include "shell/router/AppRouter.h"

namespace pm::shell {

namespace {
// Gathers session, feature, badge and settings values from the app's services and turns them into
// the state of the navigation shell. ShellState reads them through its ports; it stores the width,
// the router and the destination rows, and works out the rest whenever a getter is called. The
// sources are wired to one changed() signal, which rebuilds the rows and tells bindings to read
// again. Taps go the other way, from a list index to a branch number to the router.
bool steersLayout(const QString &key)
{
    // These are the settings liveLayoutSettings() reads. A new one has to be added in both places,
    // or writing it would not send changed().
    for (const QStringView k :
         {settings::layoutMode.key, settings::wideScreenThreshold.key, settings::splitScreenThreshold.key,
          settings::singlePageStyle.key, settings::forumHideEmptyPane.key})
        if (key == k)
            return true;
    return false;
}
} // namespace

ShellFacts liveShellFacts()
{
    ShellFacts facts;
    const auto &f = FeatureFlags::instance().features();
    facts.features.forum = f.forum;
    facts.features.announcement = f.announcement;
    facts.features.privateChat = f.privateChat;
    facts.features.groupChat = f.groupChat;
    const auto &profile = AuthState::instance().profile();
    // Kept apart from the role, which is empty both without a profile and with a profile whose
    // stat is empty.
    facts.hasProfile = profile.has_value();
    facts.role = profile ? profile->stat : QString();
    return facts;
}

BadgeCounts liveBadgeCounts()
{
    BadgeCounts counts;
    // A service that does not exist yet is not asked, and its counts stay 0.
    if (NotificationService::exists()) {
        const NotificationService &inbox = NotificationService::instance();
        counts.unreadAnnouncements = inbox.unreadAnnouncementCount();
        counts.unreadForum = inbox.unreadForumCount();
        counts.unreadNotifications = inbox.unreadCount();
    }
    if (ChatDataService::exists()) {
        // A negative room count adds nothing rather than lowering the total: 5, -1 and 2 give 7.
        for (const ChatRoomSummary &room : ChatDataService::instance().rooms())
            counts.unreadChats += std::max<qint64>(room.unreadCount, 0);
    }
    if (ForumPendingService::exists())
        counts.pendingForumReviews = ForumPendingService::instance().count();
    if (TicketInboxService::exists())
        counts.pendingTickets = TicketInboxService::instance().pendingCount();
    return counts;
}

void connectBadgeSources(QObject *receiver, const std::function<void()> &onChange)
{
    // receiver is the context object of these connections, so Qt drops them when it is destroyed
    // and a callback that captures it does not run afterwards.
    QObject::connect(&NotificationService::instance(), &NotificationService::changed, receiver, onChange);
    QObject::connect(&ChatDataService::instance(), &ChatDataService::changed, receiver, onChange);
    QObject::connect(&ForumPendingService::instance(), &ForumPendingService::changed, receiver, onChange);
    QObject::connect(&TicketInboxService::instance(), &TicketInboxService::changed, receiver, onChange);
}

LayoutSettings liveLayoutSettings()
{
    const SettingsStore &s = SettingsStore::instance();
    LayoutSettings l;
    l.layoutMode = s.get(settings::layoutMode);
    l.wideScreenThreshold = static_cast<double>(s.get(settings::wideScreenThreshold));
    l.splitScreenThreshold = static_cast<double>(s.get(settings::splitScreenThreshold));
    l.singlePageStyle = s.get(settings::singlePageStyle);
    l.forumHideEmptyPane = s.get(settings::forumHideEmptyPane);
    return l;
}

bool ShellState::forumPlaceholder() const
{
    // One snapshot serves both tests, so they cannot see different settings.
    const LayoutSettings l = layoutSettings();
    return useSplitWidth(m_width, l) && !l.forumHideEmptyPane;
}

// The shell's branch, not the top page's: a plain page pushed above the chat (a picker, a profile)
// must not rebuild the chat pages below it in another frame.
bool ShellState::chatSplit() const { return expanded() && chatBranch(); }

// False without a router, which includes one that was destroyed, as the QPointer then reads null.
bool ShellState::chatBranch() const { return m_router && m_router->shellBranch() == router::ChatBranch; }

bool ShellState::forumBranch() const { return m_router && m_router->shellBranch() == router::ForumBranch; }

void signOutOfSession() { runDetached(AuthState::instance().logout(), QStringLiteral("AuthState.logout")); }

void ShellState::logout()
{
    // Calling an empty std::function throws, so a logout port left empty makes this a no-op. The
    // other ports are called without a check and have to be set.
    if (m_ports.logout)
        m_ports.logout();
}

ShellDestinationModel::ShellDestinationModel(QObject *parent)
    : RecordListModel(
        {
            {PathRole, "path", [](const ShellDestinationRow &r) { return QVariant(r.destination.path); }},
            {BranchIndexRole, "branchIndex",
             [](const ShellDestinationRow &r) { return QVariant(r.destination.branchIndex); }},
            {LabelRole, "label", [](const ShellDestinationRow &r) { return QVariant(r.destination.label); }},
            {IconRole, "icon", [](const ShellDestinationRow &r) { return QVariant(QString(r.destination.icon)); }},
            {SelectedIconRole, "selectedIcon",
             [](const ShellDestinationRow &r) { return QVariant(QString(r.destination.selectedIcon)); }},
            {BadgeRole, "badge", [](const ShellDestinationRow &r) { return QVariant(r.badge); }},
        },
        [](const ShellDestinationRow &r) { return r.destination.path; }, parent)
{}

ShellState::ShellState(QObject *parent) : ShellState(ShellPorts{}, parent) {}

// The connection to syncDestinations() is made first. Qt runs slots in the order they were
// connected, so the rows are already new when a later listener, such as a QML binding, reacts to
// changed() and reads selectedIndex.
ShellState::ShellState(ShellPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_destinations(this)
{
    // Every change of a source may change the entries: the model passes on only what differs.
    connect(this, &ShellState::changed, this, &ShellState::syncDestinations);
    // Role and switches decide the destinations and the banner; the layout settings the rail or bar.
    AuthState &auth = AuthState::instance();
    connect(&auth, &AuthState::changed, this, &ShellState::changed);
    connect(&auth.listenable(), &AuthStateListenable::changed, this, &ShellState::changed);
    connect(&FeatureFlags::instance(), &FeatureFlags::changed, this, &ShellState::changed);
    connectBadgeSources(this, [this] { emit changed(); });
    connect(&L10n::instance(), &L10n::languageChanged, this, &ShellState::changed);
    // Keys that do not steer the layout are filtered out, so writing them does not rebuild the
    // destinations.
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        if (steersLayout(key))
            emit changed();
    });
    syncDestinations();
}

void ShellState::setWidth(double width)
{
    // The 1 on both sides is needed because qFuzzyCompare() does not work when a value is 0, and
    // m_width starts at 0.
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    m_width = width;
    emit changed();
}

void ShellState::setRouter(router::AppRouter *r)
{
    if (m_router == r)
        return;
    // The old router is cut off before the new one is stored; otherwise its moves would still send
    // changed().
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = r;
    if (m_router)
        connect(m_router, &router::AppRouter::locationChanged, this, &ShellState::changed);
    emit changed();
}

QString ShellState::location() const { return m_router ? m_router->location() : QString(); }

// Built anew from the facts port on each call. selectedIndex(), select() and the model's rows all
// use this list, so an index means the same entry in each while the facts stay the same.
QList<MainShellDestination> ShellState::shownDestinations() const { return shellDestinations(m_ports.facts()); }

void ShellState::syncDestinations()
{
    const BadgeCounts counts = m_ports.counts();
    QList<ShellDestinationRow> rows;
    for (const auto &d : shownDestinations())
        rows.append({d, badgeText(badgeCountFor(d.path, counts))});
    m_destinations.setRows(rows);
}

int ShellState::selectedIndex() const { return selectedDestination(shownDestinations(), location()); }

bool ShellState::banBannerVisible() const
{
    const ShellFacts f = m_ports.facts();
    return f.hasProfile && showsBanBanner(f.role);
}

bool ShellState::detailLocation() const { return isDetailLocation(location()); }

void ShellState::select(int index)
{
    const auto branch = branchForTap(shownDestinations(), index);
    // The test is on the optional, not on its value, as branch 0 is the chat. Nothing is emitted
    // here: bindings read selectedIndex again when the router reports locationChanged.
    if (branch && m_router)
        m_router->switchBranch(*branch);
}

void ShellState::refresh() { emit changed(); }

} // namespace pm::shell
