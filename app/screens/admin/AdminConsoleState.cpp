// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdminConsoleState.h"

#include "core/Detached.h"
#include "services/api/session/AuthState.h"
#include "services/forums/ForumPendingService.h"
#include "services/l10n/L10n.h"
#include "services/tickets/TicketInboxService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/router/AppRouter.h"
#include "views/forum/ResponsiveSheets.h"

namespace pm {

namespace {

// Builds the tiles of the admin console for the signed-in role and starts the refreshes behind
// their counts. Opening an area with push leaves a note, in a slot shared by the whole process, of
// what to refresh on return. Either start(), when the console is built again, or
// onLocationChanged(), when it stayed built, takes that note out, so one return refreshes once.
// Refreshes and messages go through the ports, while language and role come from the shared
// services, whose change signals are passed on to the view.
const LocalizedText kTexts[] = {
    {"title", "Admin", "管理员", "司事"},
    {"noAccess", "You do not have administrator access.", "您当前没有管理员权限。", "君今無管理之權。"},
    {"headerTitle", "Administrator", "管理员", "司事府"},
    {"headerSubtitle", "Manage Pellmar server", "管理 Pellmar 服务器", "司 Pellmar 之服器"},
    {"loadFailed", "Failed to load pending forums", "加载待审论坛失败", "載待審論壇未成"},
    {"retry", "Retry", "重试", "重試"},
    {"filesTitle", "File Management", "文件管理", "文件管理"},
};

// The texts carry an empty key because tiles() reads them straight from the tile with textIn
// instead of looking them up. onReturn counts only for a tile that is pushed: open() never reads
// it when go is true or route is null.
struct Tile {
    const char *key;
    LocalizedText title;
    LocalizedText subtitle;
    const char *icon;
    const char *badge;
    const char *route; // nullptr: the file page, opened by the view
    bool go;
    AdminReturnRefresh onReturn;
    bool rootOnly;
};

// tiles() keeps this order on screen. open() stops at the first tile with a matching key, so keys
// must stay unique.
const Tile kTiles[] = {
    {"pendingForums",
     {"", "Pending Forums", "待审论坛", "待審論壇"},
     {"", "Review and approve newly created forums.", "审核新创建的论坛并决定是否通过。", "審核新建之論壇，決其去留。"},
     "forum",
     "forums",
     "/admin/pending-forums",
     false,
     AdminReturnRefresh::pendingForums,
     false},
    {"tickets",
     {"", "Ticket queue", "工单队列", "工單之列"},
     {"", "Help & feedback", "帮助与反馈", "求助與建言"},
     "confirmationNumber",
     "tickets",
     "/admin/tickets",
     false,
     AdminReturnRefresh::tickets,
     false},
    {"defaultAssets",
     {"", "Default Images", "默认图片", "默認圖像"},
     {"", "Upload the logo and default avatars used by the server.", "上传服务器使用的 logo 和默认头像图片。",
      "上傳服器所用之 logo 與默認頭像圖。"},
     "image",
     "",
     "/admin/default-assets",
     false,
     AdminReturnRefresh::pendingForums,
     false},
    {"announcements",
     {"", "Announcements", "公告管理", "司告示府"},
     {"", "Create and manage system announcements", "创建和管理系统公告", "建而治系統之告示"},
     "campaign",
     "",
     "/announcement",
     true,
     AdminReturnRefresh::none,
     false},
    {"accounts",
     {"", "Account Management", "账户管理", "賬戶管理"},
     {"", "View and manage user accounts", "查看和管理用户账户", "查察並管理用戶賬戶"},
     "people",
     "",
     "/admin/account-management",
     false,
     AdminReturnRefresh::none,
     false},
    {"files",
     {"", "File Management", "文件管理", "文件管理"},
     {"", "View all uploaded files, filter by user, and force delete files.",
      "查看所有上传文件，按用户筛选，强制删除文件。", "查看所有上傳文件，按用戶篩選，強制刪除文件。"},
     "storage",
     "",
     nullptr,
     false,
     AdminReturnRefresh::none,
     false},
    {"serverSettings",
     {"", "Server Settings", "服务器设置", "服器設置"},
     {"", "Update the server name, registration captcha, and key limits.", "更新服务器名称、注册验证码以及关键限制项。",
      "更服器之名、註冊驗圖，及諸限額之要者。"},
     "dns",
     "",
     "/admin/server-settings",
     false,
     AdminReturnRefresh::pendingForums,
     true},
};

// Lives outside any console object, so the note survives the page being destroyed and built again.
// Empty and none differ: empty makes start() refresh both counts, while none, left by the accounts
// area for instance, makes it refresh nothing.
std::optional<AdminReturnRefresh> &pending()
{
    static std::optional<AdminReturnRefresh> value;
    return value;
}

// Compared for full equality, so "/admin/tickets" does not count as being back at the console.
const QString kConsoleLocation = QStringLiteral("/admin");

} // namespace

AdminConsolePorts AdminConsolePorts::live()
{
    AdminConsolePorts p;
    p.refreshPendingForums = [] { return ForumPendingService::instance().refresh(); };
    p.refreshTickets = [] { return TicketInboxService::instance().refresh(); };
    p.pendingForumsFailed = [] { return ForumPendingService::instance().error().has_value(); };
    p.notify = [](QString text) { SnackbarService::instance().show(text); };
    return p;
}

AdminConsoleState::AdminConsoleState(QObject *parent) : AdminConsoleState(AdminConsolePorts::live(), parent) {}

AdminConsoleState::AdminConsoleState(AdminConsolePorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports))
{
    // Tile titles are translated when tiles() is read, so a new language has to announce the tiles
    // as well as the texts.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit tilesChanged();
    });
    // A new role can add or remove the root-only tiles, hence both signals.
    connect(&AuthState::instance(), &AuthState::changed, this, [this] {
        emit roleChanged();
        emit tilesChanged();
    });
}

AdminConsoleState::~AdminConsoleState() { m_closed = true; }

QVariantMap AdminConsoleState::texts() const { return L10n::instance().texts(kTexts); }

// False while no profile is loaded; the same holds for root().
bool AdminConsoleState::admin() const
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    return profile && profile->isAdminRole();
}

bool AdminConsoleState::root() const
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    return profile && profile->effectiveRole() == QLatin1String("root");
}

QVariantList AdminConsoleState::tiles() const
{
    const QString language = L10n::instance().language();
    const bool isRoot = root();
    QVariantList out;
    for (const Tile &tile : kTiles) {
        if (tile.rootOnly && !isRoot)
            continue;
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(tile.key)},
                               {QStringLiteral("title"), textIn(tile.title, language)},
                               {QStringLiteral("subtitle"), textIn(tile.subtitle, language)},
                               {QStringLiteral("icon"), QString::fromLatin1(tile.icon)},
                               {QStringLiteral("badge"), QString::fromLatin1(tile.badge)}});
    }
    return out;
}

void AdminConsoleState::setRouter(router::AppRouter *router)
{
    if (m_router == router)
        return;
    // Without this the old router would keep calling onLocationChanged(). On the first call there
    // is no connection yet and disconnecting does nothing.
    QObject::disconnect(m_routeWatch);
    m_router = router;
    if (router)
        m_routeWatch = connect(router, &router::AppRouter::locationChanged, this,
                               &AdminConsoleState::onLocationChanged);
    emit routerChanged();
}

std::optional<AdminReturnRefresh> AdminConsoleState::pendingReturn() { return pending(); }

void AdminConsoleState::resetForTests() { pending().reset(); }

// The slot is emptied while it is tested, so a later location change cannot repeat the refresh.
// After a visit to the tickets area only the tickets are refreshed; on a first visit the slot is
// empty and both counts are.
void AdminConsoleState::start()
{
    if (m_closed)
        return;
    // Built again on the way back from an area: only what that area may have changed.
    if (const std::optional<AdminReturnRefresh> back = std::exchange(pending(), std::nullopt)) {
        runReturn(*back);
        return;
    }
    runDetached(m_ports.refreshPendingForums(), QStringLiteral("AdminConsoleHome.refreshPendingForums"));
    runDetached(m_ports.refreshTickets(), QStringLiteral("AdminConsoleHome.refreshTickets"));
}

void AdminConsoleState::runReturn(AdminReturnRefresh what)
{
    if (m_closed)
        return;
    switch (what) {
    case AdminReturnRefresh::none: break;
    case AdminReturnRefresh::pendingForums:
        runDetached(m_ports.refreshPendingForums(), QStringLiteral("AdminConsoleHome.refreshPendingForums"));
        break;
    case AdminReturnRefresh::tickets:
        runDetached(m_ports.refreshTickets(), QStringLiteral("AdminConsoleHome.refreshTickets"));
        break;
    }
}

// Also runs when an area is being opened; the location is then not the console's, so the note
// stays in the slot until the way back.
void AdminConsoleState::onLocationChanged()
{
    // The console stayed built under the area's page and is shown again.
    if (m_router && m_router->location() == kConsoleLocation && pending())
        runReturn(*std::exchange(pending(), std::nullopt));
}

void AdminConsoleState::refreshWithMessage()
{
    runDetached(refreshWithMessageNow(), QStringLiteral("AdminConsoleHome.refresh"));
}

QCoro::Task<void> AdminConsoleState::refreshWithMessageNow()
{
    // The console may be destroyed during the wait, so the pointer is tested before m_closed,
    // which is a member, is read.
    QPointer self(this);
    QCoro::Task<void> refreshing = m_ports.refreshPendingForums();
    co_await std::move(refreshing);
    if (!self || m_closed)
        co_return;
    // The refresh task returns no result, so failure is read from the service, and only once the
    // wait is over.
    if (m_ports.pendingForumsFailed())
        m_ports.notify(lookupText(kTexts, QStringLiteral("loadFailed"), L10n::instance().language()));
}

// True means that the key names an area with a route. An unknown key gives false, just as the file
// page does.
bool AdminConsoleState::open(const QString &key)
{
    for (const Tile &tile : kTiles) {
        if (key != QLatin1String(tile.key))
            continue;
        if (!tile.route)
            return false;
        if (tile.go) {
            if (m_router)
                m_router->go(QString::fromLatin1(tile.route));
            return true;
        }
        // Stored before the push, so the note is already in place when the navigation sends its
        // signals.
        pending() = tile.onReturn;
        if (m_router)
            m_router->push(QString::fromLatin1(tile.route));
        return true;
    }
    return false;
}

bool AdminConsoleState::useWideLayout(double width) const { return isWideLayoutWidth(width); }

// Final for this object: start() and the return refreshes do nothing from here on, and a manual
// refresh still under way ends without a message.
void AdminConsoleState::close() { m_closed = true; }

} // namespace pm
