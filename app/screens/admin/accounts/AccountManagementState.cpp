// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccountManagementState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "screens/admin/common/AdminSession.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"

#include <QDateTime>

namespace pm {

namespace {

// Keeps one server page of user accounts and carries out the changes an administrator makes to
// them. loadNow() fills m_users, and showRows() filters that list into the model, so a search
// covers the loaded page only. A change first checks the signer, the account, its numeric uid and
// the permitted actions, asks for confirmation before a ban, unban or delete, and then passes the
// server call to runChange(), which reports the outcome and reloads the page. Creating an account
// has its own path and ends on page 1. After a wait, members are touched only once the object is
// known to be alive.
const LocalizedText kTexts[] = {
    {"title", "Account Management", "账户管理", "賬戶管理"},
    {"noAccess", "You do not have administrator access.", "您当前没有管理员权限。", "君今無管理之權。"},
    {"loadFailed", "Failed to load users", "加载用户列表失败", "加載用戶列表未成"},
    {"searchHint", "Search username, email, or UID", "搜索用户名、邮箱或 UID", "檢索用戶名、郵箱或 UID"},
    {"count", "%1 users", "%1位用户", "%1位用戶"},
    {"createButton", "Create account", "创建账户", "創建賬戶"},
    {"emptySearch", "No users match your search", "没有匹配的用户", "無相符之用戶"},
    {"empty", "No users found", "暂无用户", "暫無用戶"},
    {"pager", "Page %1 of %2 (%3 users)", "第 %1 / %2 页（共 %3 位用户）", "第 %1 / %2 頁（共 %3 用戶）"},
    {"created", "Created: %1", "创建时间：%1", "創建時間：%1"},
    {"roleRoot", "Root", "Root", "Root"},
    {"roleAdmin", "Admin", "管理员", "管理員"},
    {"roleBanned", "Banned", "已封禁", "已封禁"},
    {"roleUser", "User", "用户", "用戶"},
    {"menuEdit", "Edit Account", "编辑账号", "編輯帳號"},
    {"menuRole", "Change Role", "更改角色", "更改角色"},
    {"menuBan", "Ban", "封禁", "封禁"},
    {"menuUnban", "Unban", "解封", "解封"},
    {"menuPunish", "Punishments", "处罚记录", "刑罰之錄"},
    {"menuDevices", "View Devices", "查看设备", "視設備"},
    {"menuDelete", "Delete", "删除", "刪除"},
    {"retry", "Retry", "重试", "重試"},
    {"cancel", "Cancel", "取消", "罷"},
    {"createSubtitle", "Create a server account as an administrator", "由管理员直接创建服务器账户",
     "由管理員直建服務器賬戶"},
    {"username", "Username", "用户名", "用戶名"},
    {"password", "Password", "密码", "密碼"},
    {"confirmPassword", "Confirm password", "确认密码", "再輸密碼"},
    {"roleField", "Account role", "账户角色", "賬戶角色"},
    {"email", "Email (optional)", "邮箱（可选）", "郵箱（可選）"},
    {"sign", "Profile signature (optional)", "个性签名（可选）", "個性簽名（可選）"},
    {"introduction", "Introduction (optional)", "个人介绍（可选）", "個人介紹（可選）"},
    {"required", "This field is required", "此项不能为空", "此項不可空"},
    {"mismatch", "Passwords do not match", "两次输入的密码不一致", "兩次密碼不合"},
    {"accountCreated", "Account created", "账户已创建", "賬戶已創建"},
    {"createFailed", "Could not create account. Check whether the username exists and your permissions.",
     "创建账户失败，请检查用户名是否已存在或当前账户权限", "創建賬戶未成，請察用戶名或權限"},
    {"editTitle", "Edit Account", "编辑账号", "編輯帳號"},
    {"editHint", "Leave a field empty to keep it unchanged.", "留空的字段将保持不变。", "留空之欄則存舊不改。"},
    {"newPassword", "New Password (optional)", "新密码（可选）", "新密碼（可空）"},
    {"save", "Save", "保存", "存"},
    {"updated", "Account updated", "账号已更新", "帳號已更"},
    {"updateFailed", "Failed to update account", "账号更新失败", "帳號更而未成"},
    {"roleSheetTitle", "Change role of %1", "更改 %1 的角色", "更改 %1 之角色"},
    {"currentRole", "Current role", "当前角色", "當前角色"},
    {"roleChanged", "%1: role changed to %2", "%1 的角色已更改为 %2", "%1 之角色已改爲 %2"},
    {"roleFailed", "Failed to change role", "更改角色失败", "更改角色未成"},
    {"banTitle", "Ban User", "封禁用户", "封禁用戶"},
    {"banMessage", "Ban %1? They will be unable to log in.", "确认封禁 %1？该用户将无法登录。",
     "確認封禁 %1？該用戶將無法登錄。"},
    {"banned", "%1 has been banned", "%1 已被封禁", "%1 已被封禁"},
    {"banFailed", "Failed to ban user", "封禁用户失败", "封禁用戶未成"},
    {"unbanTitle", "Unban User", "解封用户", "解封用戶"},
    {"unbanMessage", "Unban %1?", "确认解封 %1？", "確認解封 %1？"},
    {"unbanned", "%1 has been unbanned", "%1 已解封", "%1 已解封"},
    {"unbanFailed", "Failed to unban user", "解封用户失败", "解封用戶未成"},
    {"deleteTitle", "Delete User", "删除用户", "刪除用戶"},
    {"deleteMessage", "Permanently delete %1? This action cannot be undone.", "永久删除 %1？此操作不可撤销。",
     "永久刪除 %1？此操作不可撤銷。"},
    {"deleted", "%1 has been deleted", "%1 已被删除", "%1 已被刪除"},
    {"deleteFailed", "Failed to delete user", "删除用户失败", "刪除用戶未成"},
};

// The list holds uids as text while the server calls take numbers. Text such as "12a", an empty
// string or a number beyond 64 bits gives no value, and the callers that change an account then
// stop.
std::optional<qint64> integerUid(const QString &uid)
{
    bool ok = false;
    const qint64 value = uid.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A missing entry reads as an empty string, so the checks treat an absent field and a blank one
// alike.
QString field(const QVariantMap &form, const char *key) { return form.value(QLatin1String(key)).toString(); }

} // namespace

AccountManagementPorts AccountManagementPorts::live()
{
    AccountManagementPorts p;
    // The pair is the role first and the uid second; actionsFor() relies on that order. No profile
    // means no viewer, and with it no administrator rights on this page.
    p.viewer = []() -> std::optional<std::pair<QString, QString>> {
        const std::optional<UserProfile> &profile = AuthState::instance().profile();
        if (!profile)
            return std::nullopt;
        return std::pair{profile->effectiveRole(), profile->uid};
    };
    p.signer = &admin::signedInCredentials;
    // Asked again at each load, so a session that has changed since the page was built is
    // followed.
    p.baseUrl = [] {
        const std::optional<SessionContext> session = AuthState::instance().sessionContext();
        return session ? session->baseUrl : QString();
    };
    p.confirm = admin::liveConfirm();
    p.notify = [](QString text) { SnackbarService::instance().show(text); };
    return p;
}

// Turns seconds since the epoch into a date: "86400" becomes "1970-01-02" where local time is UTC.
// Text that is not a whole number, a ready-made date for instance, is returned unchanged, with its
// spaces.
QString accountCreatedText(const QString &createTime)
{
    bool ok = false;
    const qint64 seconds = createTime.trimmed().toLongLong(&ok, 10);
    // Outside QDateTime's reach the text is shown as it came.
    if (!ok || seconds > 9'000'000'000'000LL || seconds < -9'000'000'000'000LL)
        return createTime;
    // The day is taken in local time, so a moment close to midnight can show a different date in
    // another time zone.
    const QDate day = QDateTime::fromSecsSinceEpoch(seconds).date();
    // Month and day are padded to two digits, so 5 becomes "05" and dates line up in the list.
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// The caller must pass q in lower case, because only the account's name and email are lowered
// here. An empty q matches every account, and a uid matches on any part of it: "42" finds 1423.
bool accountMatches(const UserProfile &account, const QString &q)
{
    return q.isEmpty() || account.username.toLower().contains(q) || account.email.toLower().contains(q)
        || account.uid.contains(q);
}

// Ties each role and its QML name to a getter on the row. The permission flags are read from what
// showRows() stored in the row, so a change of viewer shows up only after the rows are set again.
AccountListModel::AccountListModel(QObject *parent)
    : RecordListModel(
        {
            {UidRole, "uid", [](const AccountRow &r) { return QVariant(r.profile.uid); }},
            {UsernameRole, "username", [](const AccountRow &r) { return QVariant(r.profile.username); }},
            {EmailRole, "email", [](const AccountRow &r) { return QVariant(r.profile.email); }},
            {RoleRole, "role", [](const AccountRow &r) { return QVariant(r.role); }},
            {SubtitleRole, "subtitle",
             [](const AccountRow &r) {
                 QString line = QStringLiteral("UID ") + r.profile.uid + QStringLiteral("  ");
                 // The dot belongs to the email, so an account without one shows just its UID.
                 if (!r.profile.email.isEmpty())
                     line += QStringLiteral("· ") + r.profile.email;
                 return QVariant(line);
             }},
            {CreatedRole, "created",
             [](const AccountRow &r) { return QVariant(accountCreatedText(r.profile.createTime)); }},
            {AvatarRole, "avatarUrl",
             [](const AccountRow &r) { return QVariant(r.profile.avatarUrl().value_or(QString())); }},
            {CanEditRole, "canEdit", [](const AccountRow &r) { return QVariant(r.actions.edit); }},
            {CanChangeRoleRole, "canChangeRole", [](const AccountRow &r) { return QVariant(r.actions.changeRole); }},
            {CanBanRole, "canBan", [](const AccountRow &r) { return QVariant(r.actions.ban); }},
            {CanPunishRole, "canPunish", [](const AccountRow &r) { return QVariant(r.actions.punish); }},
            {CanDevicesRole, "canViewDevices", [](const AccountRow &r) { return QVariant(r.actions.devices); }},
            {CanDeleteRole, "canDelete", [](const AccountRow &r) { return QVariant(r.actions.remove); }},
        },
        [](const AccountRow &r) { return r.profile.uid; }, parent)
{}

AccountManagementState::AccountManagementState(QObject *parent)
    : AccountManagementState(AccountManagementPorts::live(), parent)
{}

AccountManagementState::AccountManagementState(AccountManagementPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports))
{
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
    });
    // What each row permits depends on who is signed in, so the rows are rebuilt from the accounts
    // already held, without asking the server.
    connect(&AuthState::instance(), &AuthState::changed, this, [this] {
        showRows();
        emit changed();
    });
}

AccountManagementState::~AccountManagementState() { m_closed = true; }

QString AccountManagementState::text(const char *key) const
{
    return lookupText(kTexts, QLatin1String(key), L10n::instance().language());
}

QVariantMap AccountManagementState::texts() const { return L10n::instance().texts(kTexts); }

// Empty when nobody is signed in, which admin() then treats as not being an administrator.
QString AccountManagementState::viewerRole() const
{
    const auto viewer = m_ports.viewer();
    return viewer ? viewer->first : QString();
}

bool AccountManagementState::admin() const
{
    const QString role = viewerRole();
    return role == QLatin1String("admin") || role == QLatin1String("root");
}

void AccountManagementState::setRouter(router::AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

void AccountManagementState::setSearchText(const QString &text)
{
    // Trimmed before the comparison, so a space typed after "bob" neither rebuilds the rows nor
    // sends a signal.
    const QString trimmed = text.trimmed();
    if (trimmed == m_searchText)
        return;
    m_searchText = trimmed;
    showRows();
    emit changed();
}

// A role not named here is labelled as a plain user.
QString AccountManagementState::roleLabel(const QString &role) const
{
    if (role == QLatin1String("root"))
        return text("roleRoot");
    if (role == QLatin1String("admin"))
        return text("roleAdmin");
    if (role == QLatin1String("banned"))
        return text("roleBanned");
    return text("roleUser");
}

// The last argument tells the rules whether the viewer is looking at their own account. The change
// methods ask here again when they run, so a sheet opened before a change of role cannot act on
// outdated permissions.
admin::AccountActions AccountManagementState::actionsFor(const UserProfile &account) const
{
    const auto viewer = m_ports.viewer();
    if (!viewer)
        return {};
    return admin::accountActions(viewer->first, account.effectiveRole(), account.uid == viewer->second);
}

// Must run after a change to the users, the search text or the viewer, since the model keeps its
// own finished rows. The search text is lowered once here, as accountMatches() expects.
void AccountManagementState::showRows()
{
    const QString q = m_searchText.toLower();
    QList<AccountRow> rows;
    for (const UserProfile &p : std::as_const(m_users)) {
        if (accountMatches(p, q))
            rows.append({p, admin::accountRole(p.stat), actionsFor(p)});
    }
    m_model.setRows(rows);
}

// The server's total covers all pages and ignores the search: with 20 accounts loaded out of 45 it
// reads 45. Only without pagination data is the loaded list counted.
QString AccountManagementState::countText() const
{
    const qint64 n = m_pagination ? m_pagination->total : qint64(m_users.size());
    return text("count").arg(n);
}

QString AccountManagementState::emptyText() const
{
    return m_searchText.isEmpty() ? text("empty") : text("emptySearch");
}

bool AccountManagementState::showsPager() const { return m_pagination && m_pagination->totalPages > 1; }

QString AccountManagementState::pagerText() const
{
    if (!m_pagination)
        return {};
    // Each arg() fills the lowest marker left, so the order must be page, page count, total: 2, 5
    // and 93 give "Page 2 of 5 (93 users)".
    return text("pager").arg(m_pagination->page).arg(m_pagination->totalPages).arg(m_pagination->total);
}

QVariantList AccountManagementState::roleChoices() const
{
    QVariantList out;
    for (const QString &role : admin::roleChoices(viewerRole()))
        out.append(QVariantMap{{QStringLiteral("role"), role}, {QStringLiteral("label"), roleLabel(role)}});
    return out;
}

// Looks through the whole loaded page, including accounts hidden by the search. The result is a
// copy, so callers can keep it across a wait even if a reload replaces m_users meanwhile. An
// account on another page is not found, and the change methods then do nothing.
std::optional<UserProfile> AccountManagementState::account(const QString &uid) const
{
    for (const UserProfile &p : m_users) {
        if (p.uid == uid)
            return p;
    }
    return std::nullopt;
}

// Page numbers start at 1, so 0 or a negative number loads the first page.
void AccountManagementState::load(int page)
{
    runDetached(loadNow(qMax(1, page)), QStringLiteral("AccountManagementScreen.loadUsers"));
}

// The list, the pagination and m_currentPage change together and only after a good reply. A failed
// load of page 3 while page 2 is shown therefore leaves page 2 in place, and later changes still
// reload page 2.
QCoro::Task<void> AccountManagementState::loadNow(qint64 page)
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    // A plain user's session asks the server for nothing.
    if (!signer || !admin()) {
        m_loading = false;
        // m_error takes a short fixed code, "unauthorized" or "loadFailed", rather than a
        // translated sentence.
        m_error = QStringLiteral("unauthorized");
        emit changed();
        co_return;
    }
    m_loading = true;
    m_error.clear();
    emit changed();
    try {
        QCoro::Task<std::optional<api::UserPage>> fetching = api::manageListUsers(signer->first, signer->second,
                                                                                  m_ports.baseUrl(), page);
        std::optional<api::UserPage> reply = co_await std::move(fetching);
        // The object may have been destroyed during the wait, so the pointer has to be tested
        // before gone() is called on it.
        if (!self || gone())
            co_return;
        m_loading = false;
        // A refusal or an unreadable reply is a failure, not an empty server; the list stays.
        if (!reply) {
            m_error = QStringLiteral("loadFailed");
            emit changed();
            co_return;
        }
        // The users have to be in place before showRows(), which builds the rows from them.
        m_users = std::move(reply->users);
        m_pagination = reply->pagination;
        m_currentPage = page;
        showRows();
        emit changed();
    } catch (...) {
        // Logging needs no member, so it comes before the check and a failure is recorded even if
        // the page has gone.
        appLogger().error(QStringLiteral("AccountManagementScreen: manageListUsers failed"), currentFailureText());
        if (!self || gone())
            co_return;
        m_loading = false;
        m_error = QStringLiteral("loadFailed");
        emit changed();
    }
}

// An empty map means the form may be sent; createNow() applies the same check. The username is
// judged without outer spaces because it is sent that way, while a password counts exactly as
// typed, so one made of spaces passes. With both password fields empty only the first is marked.
QVariantMap AccountManagementState::createErrors(const QVariantMap &form) const
{
    QVariantMap errors;
    if (field(form, "username").trimmed().isEmpty())
        errors.insert(QStringLiteral("username"), text("required"));
    if (field(form, "password").isEmpty())
        errors.insert(QStringLiteral("password"), text("required"));
    if (field(form, "confirm") != field(form, "password"))
        errors.insert(QStringLiteral("confirm"), text("mismatch"));
    return errors;
}

// Only the username has to be filled in. The other fields may be blank, which editNow() takes as
// leaving them alone.
QVariantMap AccountManagementState::editErrors(const QVariantMap &form) const
{
    QVariantMap errors;
    if (field(form, "username").trimmed().isEmpty())
        errors.insert(QStringLiteral("username"), text("required"));
    return errors;
}

// Serves both as the dialog's starting text and as the reference editNow() compares with. A
// missing signature or introduction becomes an empty string. The password is left out, so a typed
// one always counts as a change.
QVariantMap AccountManagementState::editPrefill(const QString &uid) const
{
    const std::optional<UserProfile> p = account(uid);
    if (!p)
        return {};
    return {{QStringLiteral("username"), p->username},
            {QStringLiteral("email"), p->email},
            {QStringLiteral("sign"), p->personalSign.value_or(QString())},
            {QStringLiteral("introduction"), p->introduction.value_or(QString())}};
}

void AccountManagementState::create(const QVariantMap &form)
{
    runDetached(createNow(form), QStringLiteral("AccountManagementScreen.createAccount"));
}

// The form is taken by value because the coroutine runs on after create() has returned and a
// reference could dangle. The later methods that take a uid or a role by value depend on the same
// rule.
QCoro::Task<void> AccountManagementState::createNow(QVariantMap form)
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    if (!signer || !createErrors(form).isEmpty())
        co_return;
    api::NewAccount account;
    account.username = field(form, "username").trimmed();
    account.password = field(form, "password");
    account.role = field(form, "role");
    // Only a role the viewer may hand out; the dialog offers no other.
    if (!admin::roleChoices(viewerRole()).contains(account.role))
        account.role = QStringLiteral("user");
    account.email = field(form, "email").trimmed();
    account.sign = field(form, "sign").trimmed();
    account.introduction = field(form, "introduction").trimmed();
    // Set only after the checks, so a form that is turned down cannot leave the page marked as
    // busy.
    m_creating = true;
    emit changed();
    try {
        QCoro::Task<bool> sending = api::manageCreateUser(signer->first, signer->second, std::move(account));
        const bool ok = co_await std::move(sending);
        if (!self || gone())
            co_return;
        if (ok) {
            m_ports.notify(text("accountCreated"));
            // A new account leads back to the first page, whereas the other changes reload the
            // current one. The load runs on its own, so the busy mark ends without waiting for it.
            load(1);
        } else {
            m_ports.notify(text("createFailed"));
        }
    } catch (...) {
        appLogger().error(QStringLiteral("AccountManagementScreen: create user failed"), currentFailureText());
        if (self && !gone())
            m_ports.notify(text("createFailed"));
    }
    // Reached after success, refusal and exception alike, so the busy mark is cleared in each case
    // where the page is still open.
    if (self && !gone()) {
        m_creating = false;
        emit changed();
    }
}

void AccountManagementState::edit(const QString &uid, const QVariantMap &form)
{
    runDetached(editNow(uid, form), QStringLiteral("AccountManagementScreen.editAccount"));
}

// All checks come before the first wait, and a failed one ends the call without a message or a
// request.
QCoro::Task<void> AccountManagementState::editNow(QString uid, QVariantMap form)
{
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    const std::optional<UserProfile> target = account(uid);
    const std::optional<qint64> targetUid = integerUid(uid);
    if (!signer || !target || !targetUid || !editErrors(form).isEmpty() || !actionsFor(*target).edit)
        co_return;
    // Only what differs from the prefill travels: an empty field keeps the server's value, as
    // the dialog promises.
    const QVariantMap prefill = editPrefill(uid);
    // With an email on record, a blank field or the same text gives no value and only a different
    // text is sent. Spaces around a value are dropped first, so adding one is not a change.
    const auto changedText = [&](const char *key) -> std::optional<QString> {
        const QString value = field(form, key).trimmed();
        if (value.isEmpty() || value == field(prefill, key))
            return std::nullopt;
        return value;
    };
    api::AccountChanges changes;
    changes.username = changedText("username");
    // Sent untrimmed, as when an account is created, because spaces can be part of a password.
    if (const QString password = field(form, "password"); !password.isEmpty())
        changes.password = password;
    changes.email = changedText("email");
    changes.sign = changedText("sign");
    changes.introduction = changedText("introduction");
    QCoro::Task<void> running = runChange(
        api::manageUpdateUser(signer->first, signer->second, *targetUid, std::move(changes)), text("updated"),
        text("updateFailed"), "AccountManagementScreen: edit user failed");
    co_await std::move(running);
}

// Lists the roles the viewer may hand out and marks the account's present one. If that role is not
// among them, or the account is no longer on the loaded page, no row is marked.
QVariantList AccountManagementState::roleRows(const QString &uid) const
{
    const std::optional<UserProfile> target = account(uid);
    const QString current = target ? target->effectiveRole() : QString();
    QVariantList out;
    for (const QString &role : admin::roleChoices(viewerRole()))
        out.append(QVariantMap{{QStringLiteral("role"), role},
                               {QStringLiteral("label"), roleLabel(role)},
                               {QStringLiteral("current"), role == current},
                               {QStringLiteral("subtitle"), role == current ? text("currentRole") : QString()}});
    return out;
}

QString AccountManagementState::roleSheetTitle(const QString &uid) const
{
    const std::optional<UserProfile> target = account(uid);
    return text("roleSheetTitle").arg(target ? target->username : QString());
}

void AccountManagementState::changeRole(const QString &uid, const QString &role)
{
    runDetached(changeRoleNow(uid, role), QStringLiteral("AccountManagementScreen.changeRole"));
}

QCoro::Task<void> AccountManagementState::changeRoleNow(QString uid, QString role)
{
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    const std::optional<UserProfile> target = account(uid);
    const std::optional<qint64> targetUid = integerUid(uid);
    // The role must be one the viewer may hand out and must differ from the present one, so
    // choosing the marked row sends nothing.
    if (!signer || !target || !targetUid || !actionsFor(*target).changeRole
        || !admin::roleChoices(viewerRole()).contains(role) || role == target->effectiveRole())
        co_return;
    // Both values go into one arg() call, which fills the markers in a single pass. With two
    // chained calls, a username containing "%2" would have the role label written into it.
    QCoro::Task<void> running = runChange(api::changeAuth(signer->first, signer->second, *targetUid, role),
                                          text("roleChanged").arg(target->username, roleLabel(role)),
                                          text("roleFailed"), "AccountManagementScreen: changeUserStat failed");
    co_await std::move(running);
}

void AccountManagementState::toggleBan(const QString &uid)
{
    runDetached(toggleBanNow(uid), QStringLiteral("AccountManagementScreen.toggleBan"));
}

QCoro::Task<void> AccountManagementState::toggleBanNow(QString uid)
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    const std::optional<UserProfile> target = account(uid);
    const std::optional<qint64> targetUid = integerUid(uid);
    if (!signer || !target || !targetUid || !actionsFor(*target).ban)
        co_return;
    // Decided once, before the dialog opens, so the question, the server call and the messages
    // agree even if the list is reloaded while the dialog is up.
    const bool banned = target->effectiveRole() == QLatin1String("banned");
    const QString name = target->username;
    QCoro::Task<bool> asking = banned ? m_ports.confirm(text("unbanTitle"), text("unbanMessage").arg(name),
                                                        text("menuUnban"), icons::glyph(icons::checkCircle), false)
                                      : m_ports.confirm(text("banTitle"), text("banMessage").arg(name), text("menuBan"),
                                                        icons::glyph(icons::block), true);
    const bool confirmed = co_await std::move(asking);
    // The dialog can stay open for long, so the page may have been closed or destroyed by the time
    // the answer comes.
    if (!confirmed || !self || gone())
        co_return;
    // Lifting a ban goes through the role change and sets the role to "user", so an account that
    // held a higher role before the ban does not get it back here.
    QCoro::Task<bool> call = banned ? api::changeAuth(signer->first, signer->second, *targetUid, QStringLiteral("user"))
                                    : api::manageBanUser(signer->first, signer->second, *targetUid);
    QCoro::Task<void> running = runChange(std::move(call), text(banned ? "unbanned" : "banned").arg(name),
                                          text(banned ? "unbanFailed" : "banFailed"),
                                          "AccountManagementScreen: banUser failed");
    co_await std::move(running);
}

void AccountManagementState::confirmDelete(const QString &uid)
{
    runDetached(deleteNow(uid), QStringLiteral("AccountManagementScreen.confirmDelete"));
}

QCoro::Task<void> AccountManagementState::deleteNow(QString uid)
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    const std::optional<UserProfile> target = account(uid);
    const std::optional<qint64> targetUid = integerUid(uid);
    if (!signer || !target || !targetUid || !actionsFor(*target).remove)
        co_return;
    // Taken before the waits, since the reload after a deletion replaces the list that the account
    // came from.
    const QString name = target->username;
    QCoro::Task<bool> asking = m_ports.confirm(text("deleteTitle"), text("deleteMessage").arg(name), text("menuDelete"),
                                               icons::glyph(icons::trash), true);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self || gone())
        co_return;
    QCoro::Task<void> running = runChange(api::manageDeleteUser(signer->first, signer->second, *targetUid),
                                          text("deleted").arg(name), text("deleteFailed"),
                                          "AccountManagementScreen: deleteUser failed");
    co_await std::move(running);
}

// Shared ending of edit, role change, ban and delete. A refusal, reported as false, and an
// exception show the same failure text, but only the exception is logged. The call is awaited
// inside the try block so that its exceptions land here. logName is kept as a bare pointer across
// the wait, so callers must pass a string literal.
QCoro::Task<void> AccountManagementState::runChange(QCoro::Task<bool> call, QString done, QString failed,
                                                    const char *logName)
{
    QPointer self(this);
    try {
        const bool ok = co_await std::move(call);
        if (!self || gone())
            co_return;
        if (!ok) {
            m_ports.notify(failed);
            co_return;
        }
        m_ports.notify(done);
        // Reloads the page on view so that the rows show the server's new state. loadNow() handles
        // its own failures, so a failed reload sets the list's error and does not report the
        // finished change as failed.
        QCoro::Task<void> reloading = loadNow(m_currentPage);
        co_await std::move(reloading);
    } catch (...) {
        appLogger().error(QLatin1String(logName), currentFailureText());
        if (self && !gone())
            m_ports.notify(failed);
    }
}

// Answers -1 when the account is not on the loaded page, its uid is not a number or the viewer may
// not punish it. Callers have to test for that before using the number.
qint64 AccountManagementState::punishTarget(const QString &uid) const
{
    const std::optional<UserProfile> target = account(uid);
    const std::optional<qint64> targetUid = integerUid(uid);
    if (!target || !targetUid || !actionsFor(*target).punish)
        return -1;
    return *targetUid;
}

void AccountManagementState::viewDevices(const QString &uid)
{
    const std::optional<UserProfile> target = account(uid);
    if (!m_router || !target)
        return;
    // A uid that is not a number still opens the page, but with an empty value in its place: "42"
    // is passed as the number 42, "abc" as an invalid QVariant.
    const std::optional<qint64> targetUid = integerUid(uid);
    m_router->push(QStringLiteral("/session-devices"),
                   QVariantMap{{QStringLiteral("uid"), targetUid ? QVariant(*targetUid) : QVariant()},
                               {QStringLiteral("username"), target->username}});
}

void AccountManagementState::close() { m_closed = true; }

} // namespace pm
