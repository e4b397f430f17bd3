// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatHomeState.h"

#include "ChatListFormat.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/session/AuthState.h"
#include "services/api/session/PasswordLogin.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/notifications/NotificationService.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/ChatWsService.h"
#include "services/realtime/PresenceService.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>
#include <QScopeGuard>

namespace pm {

namespace {
// Backs the chat home page: it mirrors the loading flag and the unread counts for QML and ties the
// realtime services to the sign-in state. Construction and each sign-in go through
// refreshServices(), which lets overlapping callers share one restart(); a sign-out resets the
// chat data and disconnects the socket. User actions start coroutines that run detached. As the
// page can be destroyed during a wait, those that touch it afterwards check a QPointer first.
const LocalizedText kTexts[] = {
    {"messages", "Messages", "聊天", "聊天"},
    {"contacts", "Contacts", "联系人", "聯繫人"},
    {"search", "Search", "搜索", "尋"},
    {"invites", "Invites", "邀请", "邀請"},
    {"friendRequests", "Friend Requests", "好友申请", "好友申請"},
    {"newChat", "New Chat", "发起聊天", "啟新談"},
    {"addFriend", "Add Friend", "添加好友", "結交好友"},
    {"createGroup", "Create Group", "创建群组", "創建羣組"},
    {"addFriendHint", "Enter username or UID", "输入用户名或 UID", "輸入用戶名或 UID"},
    {"cancel", "Cancel", "取消", "罷"},
    {"confirm", "Confirm", "确认", "確認"},
    {"notFound", "User not found", "未找到该用户", "未找到該用戶"},
    {"collapse", "Collapse", "折叠", "收"},
    {"expand", "Expand", "展开", "展"},
    // Pages of the groups, contacts and notification parts that are not built yet.
};

// Lives outside the object, so a page created later opens on the tab last chosen.
int s_lastTabIndex = 0;
// Shared by all instances, so two pages alive at once do not restart the services twice in
// parallel.
SharedResult<bool> s_restart;

bool authSignedIn()
{
    const AuthState &auth = AuthState::instance();
    return auth.profile().has_value() && auth.uid().has_value();
}

} // namespace

ChatHomeState::ChatHomeState(QObject *parent) : QObject(parent), m_tabIndex(s_lastTabIndex)
{
    // The values are read before the listeners are attached, so the first notification is compared
    // with real values and not with defaults.
    m_loading = ChatDataService::instance().isLoadingRooms();
    m_inviteCount = NotificationService::instance().unreadInviteCount();
    m_friendCount = NotificationService::instance().unreadFriendCount();
    // The service's listener list is not a Qt connection and does not end with this object by
    // itself. The guarded pointer covers a late call, and the destructor removes the entry.
    QPointer self(this);
    m_dataListener = ChatDataService::instance().addListener([self] {
        if (self)
            self->onServicesChanged();
    });
    connect(&NotificationService::instance(), &NotificationService::changed, this, &ChatHomeState::onServicesChanged);
    m_signedIn = authSignedIn();
    connect(&AuthState::instance().listenable(), &AuthStateListenable::changed, this, &ChatHomeState::onAuthChanged);
    connect(&FeatureFlags::instance(), &FeatureFlags::changed, this, &ChatHomeState::featuresChanged);
    connect(&L10n::instance(), &L10n::languageChanged, this, &ChatHomeState::textsChanged);
    runDetached(refreshServices(), QStringLiteral("ChatHome.refreshServices"));
}

ChatHomeState::~ChatHomeState()
{
    // exists() is asked first so that a page destroyed late in shutdown does not call instance()
    // for a service that is gone.
    if (m_dataListener && ChatDataService::exists())
        ChatDataService::instance().removeListener(*m_dataListener);
}

int ChatHomeState::lastTabIndex() { return s_lastTabIndex; }

void ChatHomeState::resetLastTabIndexForTests()
{
    // Dropping the shared result as well makes the next refreshServices() start a new run instead
    // of joining an old one.
    s_lastTabIndex = 0;
    s_restart = {};
}

void ChatHomeState::setTabIndex(int index)
{
    // Only tabs 0 and 1 exist; another index is ignored without a signal, so the stored tab is
    // valid for the next page too.
    if (index < 0 || index > 1 || index == m_tabIndex)
        return;
    m_tabIndex = index;
    s_lastTabIndex = index;
    emit tabIndexChanged();
}

bool ChatHomeState::canAddFriend() const { return FeatureFlags::instance().friendRequest(); }
bool ChatHomeState::canCreateGroup() const { return FeatureFlags::instance().groupCreate(); }

QVariantMap ChatHomeState::texts() const { return L10n::instance().texts(kTexts); }

// Below 1 the text is empty; 99 stays "99" and 100 becomes "99+".
QString ChatHomeState::badgeText(qint64 count)
{
    if (count < 1)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

void ChatHomeState::onServicesChanged()
{
    const bool loading = ChatDataService::instance().isLoadingRooms();
    const qint64 invites = NotificationService::instance().unreadInviteCount();
    const qint64 friends = NotificationService::instance().unreadFriendCount();
    // The services also report changes that do not concern this page, so changed() is emitted only
    // when one of the three mirrored values differs.
    if (loading == m_loading && invites == m_inviteCount && friends == m_friendCount)
        return;
    m_loading = loading;
    m_inviteCount = invites;
    m_friendCount = friends;
    emit changed();
}

void ChatHomeState::onAuthChanged()
{
    const bool signedIn = authSignedIn();
    // Only a real switch between signed in and signed out acts; a mere profile update would
    // otherwise restart the services.
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    if (signedIn) {
        runDetached(refreshServices(), QStringLiteral("ChatHome.refreshServices"));
    } else {
        ChatDataService::instance().reset();
        ChatWsService::instance().disconnect();
    }
}

QCoro::Task<void> ChatHomeState::refreshServices()
{
    if (!authSignedIn())
        co_return;
    // A run still under way is joined, while a settled one is replaced, so a sign-in after an
    // earlier restart gets a new run.
    if (!s_restart.isSet() || s_restart.isSettled())
        s_restart = SharedResult<bool>::start([] { return restart(); }, false);
    // The copy keeps this caller on the run it joined even if s_restart is replaced during the
    // wait.
    const SharedResult<bool> running = s_restart;
    (void)co_await running.wait();
}

// Uses no member of the page, since the shared run may outlive the page that began it. True means
// the services were told to start, not that the socket is connected, because connecting runs
// detached.
QCoro::Task<bool> ChatHomeState::restart()
{
    try {
        const QString base = co_await PmApiClient::instance().baseUrl();
        if (base.isEmpty())
            co_return false;
    } catch (...) {
        // No server address: the services are not restarted, and nobody is told.
        co_return false;
    }
    // The user may have signed out while the address was awaited, so the state is checked again
    // before anything is attached.
    if (!authSignedIn())
        co_return false;
    const std::optional<SessionContext> context = AuthState::instance().sessionContext();
    if (!context)
        co_return false;
    ChatDataService &data = ChatDataService::instance();
    // The session's own start attached the store for this user already: attaching again would
    // drop its caches and load the chat list a second time.
    if (data.attachedUid() != context->uid)
        data.attachToSession(*context);
    PresenceService::instance().start();
    runDetached(ChatWsService::instance().connect(), QStringLiteral("ChatHome.connect"));
    runDetached(PresenceService::instance().refreshFriends(), QStringLiteral("ChatHome.refreshFriends"));
    co_return true;
}

void ChatHomeState::reloadRooms()
{
    runDetached(ChatDataService::instance().loadContactsAndRooms(), QStringLiteral("ChatHome.reloadRooms"));
}

void ChatHomeState::pullRefresh() { runDetached(runPullRefresh(), QStringLiteral("ChatHome.pullRefresh")); }

QCoro::Task<void> ChatHomeState::runPullRefresh()
{
    // A second pull during a running refresh is dropped, which also keeps its guard from clearing
    // the flag too early.
    if (m_refreshing)
        co_return;
    QPointer self(this);
    m_refreshing = true;
    emit refreshingChanged();
    // Cleared on every path, so the indicator never stays up.
    const auto done = qScopeGuard([self] {
        // The guard also runs when the page was destroyed during a wait, and then there is nothing
        // left to reset.
        if (!self)
            return;
        self->m_refreshing = false;
        emit self->refreshingChanged();
    });
    // QCoro tasks start when they are called, so creating both before the first co_await lets them
    // overlap: loads of 2 and 3 seconds take about 3, not 5.
    QCoro::Task<void> rooms = ChatDataService::instance().loadContactsAndRooms();
    QCoro::Task<void> friends = PresenceService::instance().refreshFriends();
    co_await rooms;
    co_await friends;
}

void ChatHomeState::addFriend(const QString &entry)
{
    runDetached(runAddFriend(entry), QStringLiteral("ChatHome.addFriend"));
}

// The entry is taken by value because the coroutine goes on after addFriend() has returned, when a
// reference to its argument could dangle.
QCoro::Task<void> ChatHomeState::runAddFriend(QString entry)
{
    const QString text = entry.trimmed();
    // One lookup at a time: a further entry is ignored until the running one has cleared
    // m_lookingUp.
    if (text.isEmpty() || m_lookingUp)
        co_return;
    QPointer self(this);
    m_lookingUp = true;
    emit lookingUpChanged();
    std::optional<UserProfile> profile;
    try {
        const QString base = co_await PmApiClient::instance().baseUrl();
        // Returning without clearing the flag is fine here, as the object that held it no longer
        // exists.
        if (!self)
            co_return;
        // An entry that reads as a whole number is taken as a uid and not tried as a username:
        // "42" asks for uid 42, "alice" for the name.
        if (const auto uid = wholeDecimal(text)) {
            auto found = co_await api::getUserByUid(base, *uid);
            profile = std::move(found);
        } else {
            auto found = co_await api::getUserByUsername(base, text);
            profile = std::move(found);
        }
    } catch (...) {
        // The failure goes only to the log; profile stays empty, and the user gets the same
        // message as for an unknown user.
        appLogger().warning(QStringLiteral("ChatHome.addFriend lookup failed"), currentFailureText());
    }
    if (!self)
        co_return;
    // Cleared before the result is judged, so a new lookup is possible whether or not a user was
    // found.
    m_lookingUp = false;
    emit lookingUpChanged();
    QString uid = profile ? profile->uid : QString();
    // A profile's uid may carry a leading "U": "U42" is cut to "42" and parsed as 42.
    if (uid.startsWith(u'U'))
        uid.remove(0, 1);
    const std::optional<qint64> parsed = wholeDecimal(uid);
    if (!parsed) {
        SnackbarService::instance().show(lookupText(kTexts, QStringLiteral("notFound"), L10n::instance().language()));
        co_return;
    }
    // Carries the plain digits without the "U", whichever way the user was looked up.
    emit profileFound(QString::number(*parsed));
}

} // namespace pm
