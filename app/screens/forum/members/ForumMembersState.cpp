// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumMembersState.h"

#include "core/Detached.h"
#include "screens/forum/detail/ForumScreenSupport.h"
#include "services/api/ForumsApi.h"
#include "services/api/info/AccountLookups.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

#include <vector>

namespace pm {

namespace {

// The view gets these through texts(), while this class fills the "%1" of "count" with the number
// of members and that of "editRole" with a name. A translation that drops the "%1" loses that
// value.
const LocalizedText kTexts[] = {
    {"countOne", "1 member", "1 位成员", "1 位成員"},
    {"count", "%1 members", "%1 位成员", "%1 位成員"},
    {"noMembers", "No members yet", "还没有成员", "尚無成員"},
    {"owner", "Owner", "所有者", "主"},
    {"admin", "Admin", "管理员", "管員"},
    {"member", "Member", "成员", "成員"},
    {"uidPrefix", "UID:", "UID:", "UID:"},
    {"invite", "Invite Member", "邀请成员", "邀成員"},
    {"uid", "UID", "UID", "UID"},
    {"uidHint", "Enter user UID", "Enter user UID", "Enter user UID"},
    {"cancel", "Cancel", "取消", "罷"},
    {"remove", "Remove Member", "移除成员", "除成員"},
    {"removeMessage", "Are you sure to remove this member?", "确定要移除此成员吗？", "確欲除此成員乎？"},
    {"editRole", "Edit role of %1", "编辑 %1 的角色", "纂 %1 之職"},
    {"role", "Role", "角色", "角色"},
    {"roleHelp", "0=Member, 50=Admin", "0=成员, 50=管理员", "0=成員，50=管員"},
    {"save", "Save", "保存", "存"},
    {"refresh", "Refresh", "刷新", "刷新"},
    {"close", "Close", "关闭", "閉"},
    {"removeFailed", "Failed to remove member", "移除成员失败", "移除成員失敗"},
    {"roleFailed", "Failed to update role", "角色设置失败", "角色設置失敗"},
    {"inviteFailed", "Failed to invite member", "邀请成员失败", "邀成員未成"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

// Turns a row from the view into a member. An empty map means there is none, which is how
// setMyMember() clears the user's own membership; a key missing from a filled map becomes an empty
// text or 0.
std::optional<ForumMember> memberOf(const QVariantMap &row)
{
    if (row.isEmpty())
        return std::nullopt;
    ForumMember m;
    m.forumId = row.value(QStringLiteral("forumId")).toString();
    m.accountUid = row.value(QStringLiteral("accountUid")).toString();
    m.role = row.value(QStringLiteral("role")).toLongLong();
    // The map carries a single time, so all three fields take it; createdAt and updatedAt do not
    // survive a trip through mapOf() and back.
    m.joinedAt = m.createdAt = m.updatedAt = row.value(QStringLiteral("joinedAt")).toLongLong();
    return m;
}

// The counterpart of memberOf(): the keys must match on both sides, since an unknown key is read
// there as a default value without any error.
QVariantMap mapOf(const ForumMember &m)
{
    return {{QStringLiteral("forumId"), m.forumId},
            {QStringLiteral("accountUid"), m.accountUid},
            {QStringLiteral("role"), m.role},
            {QStringLiteral("joinedAt"), m.joinedAt}};
}

} // namespace

ForumMemberActions forumMemberActions(qint64 myRole, qint64 memberRole, bool ownRow)
{
    // Acting needs at least the admin role and a target ranked strictly below the user. An admin
    // therefore gets nothing on another admin's row, and an owner gets nothing on another owner's
    // or on their own.
    if (myRole < kForumAdminRole || ownRow || memberRole >= kForumOwnerRole || memberRole >= myRole)
        return {};
    // The first flag is for owners alone; the second goes to whoever passed the check above.
    return {myRole >= kForumOwnerRole, true};
}

// Roles are bands, not single values: anything from kForumAdminRole up to just below
// kForumOwnerRole reads as admin, and anything lower, negative numbers included, as member.
QString forumRoleLabel(qint64 role)
{
    if (role >= kForumOwnerRole)
        return text("owner");
    if (role < kForumAdminRole)
        return text("member");
    return text("admin");
}

// Surrounding spaces are dropped first, so " 50 " reads as 50; text that forum::idOf() can't read
// gives no value.
std::optional<qint64> typedInteger(const QString &text) { return forum::idOf(text.trimmed()); }

QList<int> forumRoleSuggestions(const QString &text)
{
    const QList<int> all{int(kForumAdminRole), 0};
    // Both roles are offered until the field holds a bare integer, so empty, non-numeric or
    // space-padded text does not filter.
    if (!typedInteger(text) || text.trimmed() != text)
        return all;
    QList<int> out;
    for (int role : all) {
        // Matches the typed digits anywhere in the number. With kForumAdminRole at 50, as the role
        // help has it, "5" leaves 50, "0" leaves both, and "7" leaves nothing.
        if (QString::number(role).contains(text))
            out.append(role);
    }
    return out;
}

// The columns read from rows that redraw() has prepared, so a change to the members, profiles or
// roles shows only after a redraw. The last function identifies a row by its account uid.
ForumMemberListModel::ForumMemberListModel(QObject *parent)
    : RecordListModel(
        {{UidRole, "uid", [](const ForumMemberRow &r) { return QVariant(r.member.accountUid); }},
         {NameRole, "name", [](const ForumMemberRow &r) { return QVariant(r.name); }},
         {SubtitleRole, "subtitle", [](const ForumMemberRow &r) { return QVariant(r.subtitle); }},
         {AvatarRole, "avatarUrl", [](const ForumMemberRow &r) { return QVariant(r.avatarUrl); }},
         {RoleRole, "role", [](const ForumMemberRow &r) { return QVariant(r.member.role); }},
         {CanEditRole, "canEdit", [](const ForumMemberRow &r) { return QVariant(r.actions.edit); }},
         {CanRemoveRole, "canRemove", [](const ForumMemberRow &r) { return QVariant(r.actions.remove); }}},
        [](const ForumMemberRow &r) { return r.member.accountUid; }, parent)
{}

ForumMembersPorts ForumMembersPorts::live()
{
    ForumMembersPorts p;
    p.baseUrl = &forum::readBaseUrl;
    p.signer = &currentForumSigner;
    p.members = [](qint64 uid, QString password, qint64 fid) { return api::getMembers(uid, std::move(password), fid); };
    p.profile = [](QString base, qint64 uid) { return api::getUserByUid(std::move(base), uid); };
    p.add = [](qint64 uid, QString password, qint64 fid, qint64 target) {
        return api::addForumMember(uid, std::move(password), fid, target);
    };
    p.remove = [](qint64 uid, QString password, qint64 fid, qint64 target) {
        return api::removeForumMember(uid, std::move(password), fid, target);
    };
    p.changeRole = [](qint64 uid, QString password, qint64 fid, qint64 target, qint64 role) {
        return api::changeForumMemberRole(uid, std::move(password), fid, target, role);
    };
    // The prompt's texts are looked up on each call, not when the ports are made, so they are not
    // frozen in the language of that moment.
    p.confirmRemove = [] {
        return forum::confirmDestructive(true, text("remove"), text("removeMessage"), text("remove"));
    };
    p.snackbar = [](QString message) { SnackbarService::instance().show(message, SnackbarService::Info); };
    return p;
}

ForumMembersState::ForumMembersState(QObject *parent) : ForumMembersState(ForumMembersPorts::live(), parent) {}

ForumMembersState::ForumMembersState(ForumMembersPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_model(this)
{
    // The rows hold finished texts, such as the role label and the "UID:" prefix, so telling the
    // view about new texts is not enough; the rows are rebuilt as well.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        redraw();
    });
}

QVariantMap ForumMembersState::texts() const { return L10n::instance().texts(kTexts); }

QString ForumMembersState::countText() const
{
    // Only exactly one member takes the singular; an empty list reads "0 members".
    return m_members.size() == 1 ? text("countOne") : text("count").arg(m_members.size());
}

void ForumMembersState::setMyMember(const QVariantMap &row) { setMyMember(memberOf(row)); }

// The user's own role decides the actions on all rows, so a change here rebuilds the whole list.
void ForumMembersState::setMyMember(std::optional<ForumMember> member)
{
    m_myMember = std::move(member);
    emit inputsChanged();
    redraw();
}

QVariantMap ForumMembersState::myMemberMap() const { return m_myMember ? mapOf(*m_myMember) : QVariantMap(); }

void ForumMembersState::setMembers(const QVariantList &rows)
{
    QList<ForumMember> list;
    for (const QVariant &row : rows) {
        // Empty entries are skipped, so they neither become blank rows nor add to the count.
        if (const auto m = memberOf(row.toMap()))
            list.append(*m);
    }
    setMemberList(std::move(list));
}

void ForumMembersState::setMemberList(QList<ForumMember> members)
{
    m_members = std::move(members);
    emit inputsChanged();
    redraw();
    // The rows are already drawn at this point, with "UID:" names where no profile is known; the
    // lookups replace those as they arrive.
    runDetached(loadProfiles(), QStringLiteral("ForumMembersSheet.loadProfiles"));
}

QVariantList ForumMembersState::memberMaps() const
{
    QVariantList out;
    for (const ForumMember &m : m_members)
        out.append(mapOf(m));
    return out;
}

QString ForumMembersState::nameOf(const ForumMember &m) const
{
    const auto it = m_profiles.constFind(m.accountUid);
    // Until a profile is found, account 42 is called "UID:42", and its subtitle in redraw()
    // becomes "Member · @UID:42" for a plain member.
    return it != m_profiles.constEnd() ? it->username : text("uidPrefix") + m.accountUid;
}

void ForumMembersState::redraw()
{
    const std::optional<ForumSigner> signer = m_ports.signer();
    const QString me = signer ? QString::number(signer->first) : QString();
    QList<ForumMemberRow> rows;
    for (const ForumMember &m : m_members) {
        ForumMemberRow row;
        row.member = m;
        row.name = nameOf(m);
        row.subtitle = forumRoleLabel(m.role) + QStringLiteral(" · @") + row.name;
        const auto it = m_profiles.constFind(m.accountUid);
        row.avatarUrl = it != m_profiles.constEnd() ? it->avatarUrl().value_or(QString()) : QString();
        // The signer is tested as well because the signed-out user's uid is an empty text, which
        // would match a member without an account uid.
        row.actions = forumMemberActions(myRole(), m.role, signer && me == m.accountUid);
        rows.append(row);
    }
    m_model.setRows(rows);
    emit changed();
}

void ForumMembersState::reload() { runDetached(loadMembers(), QStringLiteral("ForumMembersSheet.loadMembers")); }

QCoro::Task<void> ForumMembersState::loadMembers()
{
    QPointer self(this);
    ForumMembersPorts ports = m_ports;
    const std::optional<ForumSigner> signer = ports.signer();
    const std::optional<qint64> fid = forum::idOf(m_forumId);
    // Signed out, or with a forum id that is no number, nothing is requested: the present rows
    // stay and the loading flag is not raised.
    if (!signer || !fid)
        co_return;
    m_loading = true;
    emit changed();
    QList<ForumMember> list;
    try {
        list = co_await ports.members(signer->first, signer->second, *fid);
    } catch (...) {
        list.clear(); // an unreadable list shows as none
    }
    if (!self)
        co_return;
    m_loading = false;
    m_members = list;
    emit inputsChanged();
    redraw();
    // Started without waiting, so whoever awaits loadMembers(), as inviteNow() does, continues
    // once the members are in and does not wait for the profiles.
    runDetached(loadProfiles(), QStringLiteral("ForumMembersSheet.loadProfiles"));
}

QCoro::Task<void> ForumMembersState::loadProfiles()
{
    QPointer self(this);
    ForumMembersPorts ports = m_ports;
    // Taken before the first wait, so a newer run makes an older one stop at its next check
    // instead of writing profiles for a list that has been replaced.
    const quint64 run = ++m_profileRun;
    QHash<QString, UserProfile> found;
    const QString base = co_await ports.baseUrl();
    // The end test sits inside the loop because m_members may be read only once the state is known
    // to exist. With a batch size of 20, 45 members would give batches at 0, 20 and 40, and the
    // run would end at 60.
    for (qsizetype start = 0;; start += kProfileBatch) {
        if (!self || run != m_profileRun || start >= m_members.size())
            co_return;
        // One batch at a time, its lookups together.
        const QList<ForumMember> batch = m_members.mid(start, kProfileBatch);
        // A QCoro task can be moved but not copied, which std::vector accepts. Each lookup starts
        // when its task is created, so the batch runs together although it is awaited one by one.
        std::vector<std::pair<QString, QCoro::Task<std::optional<UserProfile>>>> lookups;
        for (const ForumMember &m : batch) {
            // An account uid that is no number is not looked up, and that member keeps the "UID:"
            // name.
            if (const auto uid = forum::idOf(m.accountUid))
                lookups.emplace_back(m.accountUid, ports.profile(base, *uid));
        }
        // This loop touches nothing but the coroutine's own variables, so it needs no check of
        // self between waits. A failed lookup costs just that one member's profile.
        for (auto &[uid, task] : lookups) {
            std::optional<UserProfile> profile;
            try {
                profile = co_await std::move(task);
            } catch (...) {
                profile.reset();
            }
            if (profile)
                found.insert(uid, *profile);
        }
        if (!self || run != m_profileRun)
            co_return;
        // Replaced, not merged: profiles of an earlier run serve until the first batch is done,
        // and then only what this run has found counts. Redrawing per batch lets names appear step
        // by step.
        m_profiles = found;
        ++m_profileRedraws;
        redraw();
    }
}

// The result says whether a request was started, not whether it succeeded. A later refusal shows
// as a snackbar, a success as the reloaded list.
bool ForumMembersState::invite(const QString &typed)
{
    const std::optional<qint64> target = typedInteger(typed);
    if (!target || !m_ports.signer() || !forum::idOf(m_forumId))
        return false;
    runDetached(inviteNow(*target), QStringLiteral("ForumMembersSheet.invite"));
    return true;
}

QCoro::Task<void> ForumMembersState::inviteNow(qint64 target)
{
    QPointer self(this);
    ForumMembersPorts ports = m_ports;
    const std::optional<ForumSigner> signer = ports.signer();
    const std::optional<qint64> fid = forum::idOf(m_forumId);
    if (!signer || !fid)
        co_return;
    const bool ok = co_await ports.add(signer->first, signer->second, *fid, target);
    if (!self)
        co_return;
    if (!ok) {
        ports.snackbar(text("inviteFailed"));
        co_return;
    }
    co_await loadMembers();
}

void ForumMembersState::removeMember(const QString &uid)
{
    runDetached(removeNow(uid), QStringLiteral("ForumMembersSheet.remove"));
}

// The uid is taken by value because the coroutine goes on after its caller has returned, when a
// reference could be dangling.
QCoro::Task<void> ForumMembersState::removeNow(QString uid)
{
    QPointer self(this);
    ForumMembersPorts ports = m_ports;
    const bool confirmed = co_await ports.confirmRemove();
    if (!self || !confirmed)
        co_return;
    // Read after the prompt, not before, since the account or the forum may have changed while it
    // was open; if one of them is missing, the removal is dropped without a message.
    const std::optional<ForumSigner> signer = ports.signer();
    const std::optional<qint64> fid = forum::idOf(m_forumId);
    const std::optional<qint64> target = forum::idOf(uid);
    if (!signer || !fid || !target)
        co_return;
    QCoro::Task<bool> change = ports.remove(signer->first, signer->second, *fid, *target);
    // No wait lies between the check of self and this call, so the state still exists here;
    // settle() guards itself from then on.
    co_await settle(std::move(change), "remove", "removeFailed");
}

// Shared ending of a removal and a role change. done and failed are keys of kTexts, not texts; the
// pointers outlive the wait because the callers pass string literals.
QCoro::Task<void> ForumMembersState::settle(QCoro::Task<bool> change, const char *done, const char *failed)
{
    QPointer self(this);
    std::function<void(QString)> snackbar = m_ports.snackbar;
    const bool ok = co_await std::move(change);
    // If the state went away during the request, the outcome is not announced either.
    if (!self)
        co_return;
    // A refused change keeps the rows as they are; a done one reloads them.
    if (ok)
        reload();
    snackbar(text(ok ? done : failed));
}

void ForumMembersState::changeRole(const QString &uid, const QString &roleText)
{
    const std::optional<qint64> role = typedInteger(roleText);
    // Text that is no integer is dropped without a message. Any integer is sent on, not just the
    // two suggested ones; forumRoleLabel() later names it by its band.
    if (!role)
        return;
    runDetached(changeRoleNow(uid, *role), QStringLiteral("ForumMembersSheet.changeRole"));
}

// Needs no QPointer of its own: nothing is awaited before settle(), which sets one up before its
// first wait.
QCoro::Task<void> ForumMembersState::changeRoleNow(QString uid, qint64 role)
{
    ForumMembersPorts ports = m_ports;
    const std::optional<ForumSigner> signer = ports.signer();
    const std::optional<qint64> fid = forum::idOf(m_forumId);
    const std::optional<qint64> target = forum::idOf(uid);
    if (!signer || !fid || !target)
        co_return;
    QCoro::Task<bool> change = ports.changeRole(signer->first, signer->second, *fid, *target, role);
    co_await settle(std::move(change), "role", "roleFailed");
}

QVariantList ForumMembersState::suggestions(const QString &typed) const
{
    QVariantList out;
    for (int role : forumRoleSuggestions(typed))
        out.append(role);
    return out;
}

QString ForumMembersState::editTitle(const QString &uid) const
{
    for (const ForumMember &m : m_members) {
        if (m.accountUid == uid)
            return text("editRole").arg(nameOf(m));
    }
    // A uid that is not in the list still gets a title, such as "Edit role of UID:42".
    return text("editRole").arg(text("uidPrefix") + uid);
}

} // namespace pm
