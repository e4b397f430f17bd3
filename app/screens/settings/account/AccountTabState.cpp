// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccountTabState.h"

#include "core/Detached.h"
#include "core/Log.h"
#include "screens/settings/security/SecuritySettingsActions.h"
#include "services/api/ProfileEditApi.h"
#include "services/api/applock/AppLockService.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/notifications/NotificationService.h"
#include "services/tickets/TicketApi.h"
#include "services/tickets/TicketInboxService.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

namespace pm {

namespace {

const LocalizedText kTexts[] = {
    {"updateProfile", "Update Your Profile", "编辑个人资料", "纂個人資料"},
    {"appSettings", "App Settings", "应用设置", "應用設置"},
    {"help", "Help & feedback", "帮助与反馈", "求助與建言"},
    {"unreadReplies", " unread replies", " 条未读回复", " 封未讀"},
    {"sessionDevices", "Session Devices", "设备管理", "設備管理"},
    {"lockNow", "Lock Now", "立即锁定", "即時鎖定"},
    {"storage", "Storage Management", "存储管理", "存儲管理"},
    {"stickers", "Stickers", "贴图", "貼圖"},
    {"myPacks", "My sticker packs", "我的贴图包", "我之貼圖包"},
    {"admin", "Admin", "管理员", "司事"},
    {"notifications", "Notifications", "通知", "通知"},
    {"about", "About", "关于", "關於"},
    {"debugOptions", "Debug Options", "调试选项", "調試之項"},
    {"logout", "Logout", "退出登录", "退出登入"},
    {"logoutQuestion", "Are you sure you want to logout?", "确定要退出登录吗？", "確欲退出登入乎？"},
    {"cancel", "Cancel", "取消", "罷"},
    {"account", "Account", "账户", "賬戶"},
    {"createAccount", "Create Account", "创建账户", "創立賬戶"},
    {"createAccountLine", "Sign up for a new account", "注册一个新账户", "註冊新賬"},
    {"login", "Log in", "登录", "登入"},
    {"loginLine", "Log in to your account", "登录到您的账户", "登入君之賬戶"},
    {"settings", "Settings", "设置", "設置"},
    {"saveFailed", "Failed to save some changes", "部分修改保存失败", "部分修改存未成"},
    {"createSignature", "Create Signature", "创建签名", "創簽名"},
    {"editSignature", "Edit Signature", "编辑签名", "纂簽名"},
    {"signatureHint", "Enter your personal signature...", "输入您的个性签名...", "輸入君之個性簽名…"},
    {"save", "Save", "保存", "存"},
};

QString text(const char *key) { return L10n::instance().text(kTexts, QString::fromLatin1(key)); }

} // namespace

RoleChip roleChipOf(const QString &stat)
{
    const QString role = stat.trimmed().isEmpty() ? QStringLiteral("user") : stat.trimmed().toLower();
    if (role == QLatin1String("root") || role == QLatin1String("admin") || role == QLatin1String("banned"))
        return {role, role};
    return {role, QStringLiteral("user")};
}

QString badgeTextOf(qsizetype count)
{
    if (count < 1)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

AccountTabPorts AccountTabPorts::live()
{
    AccountTabPorts p;
    p.ticketUnread = [](qint64 uid, QString password) -> QCoro::Task<int> {
        const qint64 count = co_await api::getTicketUnreadCount(uid, std::move(password));
        co_return int(std::clamp<qint64>(count, 0, INT_MAX));
    };
    p.inboxUnread = [] {
        return TicketInboxService::exists() ? std::optional<int>(TicketInboxService::instance().unreadCount())
                                            : std::nullopt;
    };
    p.watchInbox = [](QObject *context, std::function<void()> onChange) {
        return QObject::connect(&TicketInboxService::instance(), &TicketInboxService::changed, context,
                                std::move(onChange));
    };
    p.changeSign = [](qint64 uid, QString password, QString sign) {
        return api::changeSign(uid, std::move(password), std::move(sign));
    };
    return p;
}

AccountTabState::AccountTabState(QObject *parent) : AccountTabState(AccountTabPorts::live(), parent) {}

AccountTabState::AccountTabState(AccountTabPorts ports, QObject *parent) : QObject(parent), m_ports(std::move(ports))
{
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit ticketUnreadChanged();
    });
    connect(&NotificationService::instance(), &NotificationService::changed, this, &AccountTabState::badgeChanged);
    connect(&AppLockService::instance(), &AppLockService::changed, this, &AccountTabState::lockChanged);
    if (m_ports.watchInbox) {
        // After the frame that brought the change, and only when the count really moved.
        m_inboxWatch = m_ports.watchInbox(this, [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (const std::optional<int> count = m_ports.inboxUnread ? m_ports.inboxUnread() : std::nullopt)
                        setTicketUnread(*count);
                },
                Qt::QueuedConnection);
        });
    }
    takeProfile();
}

AccountTabState::~AccountTabState()
{
    disconnect(m_inboxWatch);
    disconnect(m_routerWatch);
}

QVariantMap AccountTabState::texts() const { return L10n::instance().texts(kTexts); }

void AccountTabState::setRouter(router::AppRouter *router)
{
    if (router == m_router)
        return;
    disconnect(m_routerWatch);
    m_router = router;
    if (m_router) {
        m_routerWatch = connect(m_router, &router::AppRouter::locationChanged, this, [this] {
            // Back from the ticket list: read the count again, changed or not.
            if (m_awaitingTickets && m_router && m_router->location() == QLatin1String("/account")) {
                m_awaitingTickets = false;
                runDetached(loadTicketUnread(), QStringLiteral("AccountTab.loadTicketUnread"));
            }
        });
    }
    emit routerChanged();
}

void AccountTabState::takeProfile()
{
    const std::optional<UserProfile> &now = AuthState::instance().profile();
    if (now == m_profile)
        return;
    m_profile = now;
    emit profileChanged();
}

QVariantMap AccountTabState::profileMap() const
{
    if (!m_profile)
        return {};
    const RoleChip chip = roleChipOf(m_profile->stat);
    return {
        {QStringLiteral("uid"), m_profile->uid},
        {QStringLiteral("username"), m_profile->username},
        {QStringLiteral("sign"), m_profile->personalSign.value_or(QString())},
        {QStringLiteral("avatarUrl"), m_profile->avatarUrl().value_or(QString())},
        {QStringLiteral("roleText"), chip.text},
        {QStringLiteral("roleLook"), chip.look},
    };
}

QString AccountTabState::helpSubtitle() const
{
    return m_ticketUnread >= 1 ? QString::number(m_ticketUnread) + text("unreadReplies") : QString();
}

QString AccountTabState::badgeText() const
{
    const NotificationService &n = NotificationService::instance();
    return badgeTextOf(n.unreadAnnouncementCount() + n.unreadInviteCount() + n.unreadForumCount());
}

bool AccountTabState::lockAvailable() { return AppLockService::instance().hasPassword(); }

void AccountTabState::setTicketUnread(int count)
{
    count = std::max(0, count);
    if (count == m_ticketUnread)
        return;
    m_ticketUnread = count;
    emit ticketUnreadChanged();
}

void AccountTabState::start()
{
    takeProfile();
    runDetached(refreshProfile(), QStringLiteral("AccountTab.refreshProfile"));
    runDetached(loadTicketUnread(), QStringLiteral("AccountTab.loadTicketUnread"));
}

QCoro::Task<void> AccountTabState::refreshProfile()
{
    QPointer<AccountTabState> self(this);
    try {
        co_await AuthState::instance().refreshProfile();
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("AccountTab.refreshProfile failed"), QString::fromUtf8(e.what()));
    }
    if (self)
        takeProfile();
}

QCoro::Task<void> AccountTabState::loadTicketUnread()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    if (!uid || !password || !m_ports.ticketUnread)
        co_return;
    QPointer<AccountTabState> self(this);
    int count = 0;
    try {
        count = co_await m_ports.ticketUnread(*uid, *password);
    } catch (const std::exception &) {
        count = 0; // a failed read counts none
    }
    if (self)
        setTicketUnread(count);
}

void AccountTabState::openHelpAndFeedback()
{
    if (!m_router)
        return;
    m_awaitingTickets = true;
    m_router->push(QStringLiteral("/tickets"));
}

void AccountTabState::confirmLogout() { runDetached(runLogout(), QStringLiteral("AccountTab.confirmLogout")); }

QCoro::Task<void> AccountTabState::runLogout()
{
    QPointer<AccountTabState> self(this);
    QList<AlertAction> actions;
    actions << AlertAction{text("cancel"), false} << AlertAction{text("logout"), true, true, true};
    const QVariant answer = co_await AlertService::instance().showErrorAlert(text("logoutQuestion"), text("logout"),
                                                                             actions, false, false);
    if (!self || answer.toBool() != true)
        co_return;
    co_await AuthState::instance().logout();
    if (!self)
        co_return;
    m_profile.reset();
    emit profileChanged();
    if (m_router)
        m_router->go(QStringLiteral("/login"));
}

void AccountTabState::saveSignature(const QString &text)
{
    runDetached(runSaveSignature(text), QStringLiteral("AccountTab.saveSignature"));
}

QCoro::Task<void> AccountTabState::runSaveSignature(QString sign)
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    if (!uid || !password || !m_ports.changeSign)
        co_return;
    QPointer<AccountTabState> self(this);
    bool saved = false;
    try {
        saved = co_await m_ports.changeSign(*uid, *password, std::move(sign));
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("AccountTab.saveSignature failed"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (!saved) {
        SnackbarService::instance().show(text("saveFailed"), SnackbarService::Info);
        co_return;
    }
    co_await refreshProfile();
}

void AccountTabState::lockNow() { lockNowOrExplain(); }

} // namespace pm
