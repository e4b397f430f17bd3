// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupManagementState.h"

#include "GroupAvatarFile.h"
#include "GroupTexts.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/UrlQuery.h"
#include "models/GroupRecords.h"
#include "models/RecordReaders.h"
#include "platform/FileDialogChannels.h"
#include "screens/chat/home/ChatListFormat.h"
#include "services/api/GroupsApi.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/api/session/PasswordLogin.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"
#include "services/transfer/AttachmentUpload.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"

#include <QUrl>

#include <stdexcept>

namespace pm {

namespace {

// Runs the management page of one group: settings, members, join requests, ownership, leaving,
// dissolving and the avatar. Invokable methods start a matching coroutine detached; most of these
// change something on the server and then call runLoad(), which refreshes m_settings, m_members,
// m_rank and m_requests before rebuildRows() derives the two models. Questions to the user go out
// through m_ports or as signals whose answers come back through one-shot members. Coroutines that
// use the object after an await first check that it exists and still has the gid they started
// with. The keys below are the settings that toggleSetting() accepts and switches() reports.
const char *const kSwitchKeys[] = {"allow_direct_join", "require_review", "essence_enabled", "public_messages"};

QString t(const char *key) { return groups::text(groups::Page::Management, QString::fromLatin1(key)); }

// Keeps toggleSetting(), whose key arrives as free text, from writing any other entry of the
// settings.
bool isSwitchKey(const QString &key)
{
    for (const char *k : kSwitchKeys) {
        if (key == QLatin1String(k))
            return true;
    }
    return false;
}

// Falls back to the uid when there is no username, for example User 42.
QString memberName(const Json &member, qint64 uid)
{
    const std::optional<QString> name = json::string(member, "username");
    return name ? *name : QStringLiteral("User ") + QString::number(uid);
}

// A missing role reads as member, which gets no subtitle in rebuildRows().
QString memberRole(const Json &member) { return json::string(member, "role").value_or(QStringLiteral("member")); }

// Puts the version into the query item v. A new version changes the URL, so a picture cached under
// the former URL is not shown in its place.
QString withVersion(const QString &url, int version)
{
    QueryItems items = queryItemsOf(QUrl(url));
    setQueryItem(items, QStringLiteral("v"), QString::number(version));
    return withQueryItems(QUrl(url), items).toString();
}

} // namespace

GroupMemberRows::GroupMemberRows(QObject *parent)
    : RecordListModel(
        {
            {UidRole, "uid", [](const GroupMemberRowView &r) { return QVariant(r.uid); }},
            {NameRole, "name", [](const GroupMemberRowView &r) { return QVariant(r.name); }},
            {RoleRole, "role", [](const GroupMemberRowView &r) { return QVariant(r.role); }},
            {TitleRole, "title", [](const GroupMemberRowView &r) { return QVariant(r.title); }},
            {SubtitleRole, "subtitle", [](const GroupMemberRowView &r) { return QVariant(r.subtitle); }},
            {AvatarRole, "avatarUrl", [](const GroupMemberRowView &r) { return QVariant(r.avatarUrl); }},
            {MenuRole, "hasMenu", [](const GroupMemberRowView &r) { return QVariant(r.hasMenu); }},
        },
        [](const GroupMemberRowView &r) { return QString::number(r.uid); }, parent)
{}

// Rows are keyed by rid, not by user, so each request keeps its own identity across reloads.
GroupJoinRequestRows::GroupJoinRequestRows(QObject *parent)
    : RecordListModel(
        {
            {RidRole, "rid", [](const GroupJoinRequestRow &r) { return QVariant(r.rid); }},
            {UsernameRole, "username", [](const GroupJoinRequestRow &r) { return QVariant(r.username); }},
            {SubtitleRole, "subtitle", [](const GroupJoinRequestRow &r) { return QVariant(r.subtitle); }},
        },
        [](const GroupJoinRequestRow &r) { return QString::number(r.rid); }, parent)
{}

// Fills the ports with the real dialog, file picker and size query. The other constructor accepts
// different ones, so the flows do not depend on these.
GroupManagementPorts GroupManagementPorts::live()
{
    GroupManagementPorts p;
    p.confirm = [](AlertOptions options) -> QCoro::Task<bool> {
        QCoro::Task<QVariant> asking = AlertService::instance().showPellmarAlert(std::move(options));
        const QVariant answer = co_await std::move(asking);
        // Only a boolean true counts as consent; an answer of another type, such as an empty
        // variant, reads as no.
        co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
    };
    p.pickImage = [] { return platform::pickImagePath(QStringLiteral("GroupManagement.uploadAvatar")); };
    p.maxUploadSize = [](QString base) { return pm::maxUploadSize(std::move(base)); };
    return p;
}

namespace group_management {

// Empty unless the entry is an object with a numeric uid; a uid given as text is not accepted. The
// member rows, the owner candidates and the avatar update all skip entries without one.
std::optional<qint64> memberUid(const Json &member)
{
    const Json *uid = member.is_object() ? json::member(member, "uid") : nullptr;
    if (!uid || !uid->is_number())
        return std::nullopt;
    return parseLooseInt(*uid);
}

// Empty when the viewer is not in the list, which differs from a rank of 0. Most callers merge the
// two with value_or(0), while the tests against 2 compare the optional itself.
std::optional<int> rankOf(const QList<Json> &members, qint64 viewer)
{
    for (const Json &m : members) {
        if (memberUid(m) == viewer)
            return groupRoleRank(m);
    }
    return std::nullopt;
}

// The first line names the inviter or says that the person asked directly. A message that is not
// blank follows on a second line: inviter Ann with the message " hi " gives the invitation text, a
// line break and "hi".
QString joinRequestSubtitle(const Json &request)
{
    const QString inviter = json::string(request, "inviter_name").value_or(QString());
    QString line = inviter.isEmpty() ? t("directJoinRequest")
                                     : t("invitedBy").replace(QStringLiteral("<name>"), inviter);
    const QString message = json::string(request, "message").value_or(QString()).trimmed();
    if (!message.isEmpty())
        line += u'\n' + message;
    return line;
}

} // namespace group_management

GroupManagementState::GroupManagementState(QObject *parent) : GroupManagementState(GroupManagementPorts::live(), parent)
{}

// Rows contain translated words such as the owner and admin subtitles, so a language change has to
// rebuild them as well as the texts.
GroupManagementState::GroupManagementState(GroupManagementPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports))
{
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuildRows();
    });
}

void GroupManagementState::setRouter(router::AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit changed();
}

// Takes effect once. A coroutine begun before this call holds the earlier gid, so its result is
// dropped when it compares the two.
void GroupManagementState::setGid(qint64 gid)
{
    if (m_gidSet)
        return;
    m_gidSet = true;
    m_gid = gid;
    emit changed();
    load();
}

void GroupManagementState::setGroupName(const QString &name)
{
    if (m_groupName == name)
        return;
    m_groupName = name;
    emit changed();
}

QVariantMap GroupManagementState::texts() const { return groups::texts(groups::Page::Management); }

// Gives an empty string while no settings are loaded or the entry is missing, so the edit prompt
// can use it directly as its initial text.
QString GroupManagementState::introduction() const
{
    return m_settings ? json::string(*m_settings, "introduction").value_or(QString()) : QString();
}

QString GroupManagementState::enterHint() const
{
    return m_settings ? json::string(*m_settings, "enter_hint").value_or(QString()) : QString();
}

// A missing, null or non-boolean value gives the default. With no settings loaded, essence_enabled
// is therefore true and the other three are false.
bool GroupManagementState::switchOn(const QString &key) const
{
    const Json *value = m_settings ? json::member(*m_settings, key.toStdString()) : nullptr;
    // Essence messages are on unless the group says false; the others only when it says true.
    if (key == QLatin1String("essence_enabled"))
        return !(value && value->is_boolean() && !value->get<bool>());
    return value && value->is_boolean() && value->get<bool>();
}

QVariantMap GroupManagementState::switches() const
{
    QVariantMap out;
    for (const char *k : kSwitchKeys)
        out.insert(QString::fromLatin1(k), switchOn(QString::fromLatin1(k)));
    return out;
}

// Sorted so that the result does not depend on the iteration order of the pending set.
QStringList GroupManagementState::pendingKeys() const
{
    QStringList keys(m_pending.begin(), m_pending.end());
    keys.sort();
    return keys;
}

// Read afresh for each operation, so a change of session is picked up by the next one. Without a
// session this gives uid 0 and an empty password.
GroupManagementState::Credentials GroupManagementState::credentials()
{
    const AuthState &auth = AuthState::instance();
    return Credentials{auth.uid().value_or(0), auth.password().value_or(QString())};
}

void GroupManagementState::show(const char *key) const { SnackbarService::instance().show(t(key)); }

// Empty until runLoad() has stored the base URL. The version is shared with the group avatar, so
// an avatar upload renews the member URLs too.
QString GroupManagementState::memberAvatar(qint64 uid) const
{
    if (!m_baseUrl)
        return {};
    return withVersion(*m_baseUrl + QStringLiteral("/avatar/get_avatar/user/") + QString::number(uid), m_avatarVersion);
}

// Derives both models from the stored members, requests, rank and base URL, without any request.
// It has to run again after any of these change, or the rows show the former state.
void GroupManagementState::rebuildRows()
{
    const qint64 viewer = AuthState::instance().uid().value_or(0);
    QList<GroupMemberRowView> rows;
    rows.reserve(m_members.size());
    for (const Json &m : std::as_const(m_members)) {
        const std::optional<qint64> uid = group_management::memberUid(m);
        if (!uid)
            continue;
        GroupMemberRowView row;
        row.uid = *uid;
        row.name = memberName(m, *uid);
        row.role = memberRole(m);
        // Only title carries the mark for the viewer; name stays plain.
        row.title = row.name + (*uid == viewer ? t("me") : QString());
        if (row.role == QLatin1String("owner"))
            row.subtitle = t("owner");
        else if (row.role == QLatin1String("admin"))
            row.subtitle = t("admin");
        row.avatarUrl = memberAvatar(*uid);
        // The menu is offered only to the owner, and not on the owner's own row.
        row.hasMenu = isOwner() && *uid != viewer;
        rows.append(std::move(row));
    }
    m_memberRows.setRows(std::move(rows));
    QList<GroupJoinRequestRow> requests;
    // Viewers below rank 1 get an empty request list, whatever m_requests still holds.
    if (m_rank.value_or(0) >= 1) {
        for (const Json &r : std::as_const(m_requests)) {
            const std::optional<qint64> rid = parseLooseInt(r.value("rid", Json()));
            // An entry without a usable rid is left out, since handleJoinRequest() needs the rid
            // to answer it.
            if (!rid)
                continue;
            requests.append(GroupJoinRequestRow{*rid, json::string(r, "username").value_or(QString()),
                                                group_management::joinRequestSubtitle(r)});
        }
    }
    m_requestRows.setRows(std::move(requests));
}

void GroupManagementState::load(bool silent) { runDetached(runLoad(silent), QStringLiteral("GroupManagement.load")); }

// A silent load leaves the loading flag alone at the start, so the page keeps its content while it
// waits. Failures are recorded in m_loadFailed in either mode.
QCoro::Task<void> GroupManagementState::runLoad(bool silent)
{
    QPointer self(this);
    const qint64 gid = m_gid;
    if (!silent) {
        m_loadFailed = false;
        m_loading = true;
        emit changed();
    }
    const Credentials me = credentials();
    try {
        // The base URL is fetched once and kept; later loads go straight to the group's data.
        if (!m_baseUrl) {
            const QString base = co_await PmApiClient::instance().baseUrl();
            if (!self || m_gid != gid)
                co_return;
            m_baseUrl = base;
        }
        // Built again on each load, because m_avatarVersion may have risen since the last one.
        m_avatarUrl = withVersion(*m_baseUrl + QStringLiteral("/avatar/get_avatar/group/") + QString::number(gid),
                                  m_avatarVersion);
        const std::optional<Json> reply = co_await api::getGroupMembers(me.uid, me.password, gid);
        if (!self || m_gid != gid)
            co_return;
        // An empty reply keeps the former settings, members and rank.
        if (reply) {
            const Json *settings = json::member(*reply, "settings");
            // Both types are checked before anything is assigned, so a malformed reply throws with
            // the former settings and members intact. Missing or null is allowed and means no
            // settings or an empty list.
            if (settings && !settings->is_null() && !settings->is_object())
                throw std::runtime_error("settings is not a map");
            const Json *members = json::member(*reply, "members");
            if (members && !members->is_null() && !members->is_array())
                throw std::runtime_error("members is not a list");
            m_settings = settings && settings->is_object() ? std::optional<Json>(*settings) : std::nullopt;
            m_members.clear();
            if (members && members->is_array()) {
                for (const Json &m : *members) {
                    if (m.is_object())
                        m_members.append(m);
                }
            }
            // The rank comes from the list just received and must be set before the next step,
            // which uses it to decide whether to ask for join requests.
            m_rank = group_management::rankOf(m_members, me.uid);
        }
        // Clears the requests, so a viewer who has lost the admin role does not keep the ones
        // loaded earlier.
        if (m_rank.value_or(0) < 1) {
            m_requests.clear();
        } else {
            QList<Json> requests = co_await api::getJoinRequests(me.uid, me.password, gid);
            if (!self || m_gid != gid)
                co_return;
            // Assigned only after the pointer check, as the object may have gone during the
            // request.
            m_requests = std::move(requests);
        }
    } catch (...) {
        appLogger().error(QStringLiteral("GroupManagement load failed"), currentFailureText());
        if (!self || m_gid != gid)
            co_return;
        m_loadFailed = true;
    }
    // Success and failure both end here. After a failure the rows are rebuilt from whatever is
    // stored, so earlier content stays beside the failure flag.
    m_loading = false;
    rebuildRows();
    emit changed();
}

void GroupManagementState::toggleSetting(const QString &key, bool value)
{
    runDetached(runToggleSetting(key, value), QStringLiteral("GroupManagement.toggleSetting"));
}

// Shows the new value at once and takes it back if the server refuses. The key is a by-value
// parameter because the coroutine may outlive the caller's string.
QCoro::Task<void> GroupManagementState::runToggleSetting(QString key, bool value)
{
    // Pending is kept per key: a second press on the same switch is dropped while its request
    // runs, but other switches can change meanwhile.
    if (!isSwitchKey(key) || m_pending.contains(key))
        co_return;
    QPointer self(this);
    const qint64 gid = m_gid;
    const std::string name = key.toStdString();
    // Stays empty when the key was absent, which tells the rollback to erase it instead of writing
    // a value. If require_review was absent and setting it to true fails, it is erased and
    // switchOn() gives false again.
    std::optional<Json> before;
    if (m_settings) {
        if (const Json *old = json::member(*m_settings, name))
            before = *old;
        (*m_settings)[name] = value;
    }
    m_pending.insert(key);
    emit changed();
    const Credentials me = credentials();
    bool ok = false;
    try {
        Json change = Json::object();
        change[name] = value;
        // Sends only the changed key, not the whole settings object.
        ok = co_await api::updateGroupSettings(me.uid, me.password, gid, std::move(change));
    } catch (...) {
        appLogger().warning(QStringLiteral("GroupManagement toggleSetting failed"), currentFailureText());
    }
    if (!self || m_gid != gid)
        co_return;
    m_pending.remove(key);
    // m_settings is tested again because a load may have replaced or cleared it during the
    // request.
    if (!ok && m_settings) {
        if (before)
            (*m_settings)[name] = *before;
        else
            m_settings->erase(name);
    }
    emit changed();
    if (!ok)
        show("operationFailed");
}

// Hands a prompt to the page and waits for answerText() or cancelText(). Callers take an empty
// optional as a dismissal and stop there.
QCoro::Task<std::optional<QString>> GroupManagementState::askText(QVariantMap prompt)
{
    // Opened before the signal goes out, so a page that answers inside its handler already finds
    // the question waiting.
    const realtime::OneShot<std::optional<QString>> answer = m_textAnswer.open();
    emit textRequested(prompt);
    const std::optional<QString> text = co_await answer.wait();
    co_return text;
}

void GroupManagementState::answerText(const QString &text) { m_textAnswer.answer(text); }

void GroupManagementState::cancelText() { m_textAnswer.cancel(); }

void GroupManagementState::answerOwner(qint64 uid) { m_ownerAnswer.answer(uid); }

void GroupManagementState::cancelOwner() { m_ownerAnswer.cancel(); }

void GroupManagementState::editJoinHint()
{
    runDetached(runEditText(QStringLiteral("enter_hint")), QStringLiteral("GroupManagement.editJoinHint"));
}

void GroupManagementState::editIntroduction()
{
    runDetached(runEditText(QStringLiteral("introduction")), QStringLiteral("GroupManagement.editIntroduction"));
}

// Serves both text settings; the key picks the labels, icon, line count and initial text. Unlike
// the switches, the new text is not shown early but arrives with the reload after a success.
QCoro::Task<void> GroupManagementState::runEditText(QString key)
{
    QPointer self(this);
    const qint64 gid = m_gid;
    const bool hint = key == QLatin1String("enter_hint");
    QVariantMap prompt{{QStringLiteral("title"), t(hint ? "joinHint" : "introduction")},
                       {QStringLiteral("hint"), t(hint ? "joinHintHint" : "introductionHint")},
                       {QStringLiteral("confirmLabel"), t("save")},
                       {QStringLiteral("initialText"), hint ? enterHint() : introduction()},
                       {QStringLiteral("maxLines"), hint ? 3 : 6},
                       {QStringLiteral("allowEmpty"), true},
                       {QStringLiteral("icon"), icons::glyph(hint ? icons::info : icons::description)}};
    const std::optional<QString> text = co_await askText(std::move(prompt));
    // Only a dismissed prompt stops here. An empty text is a valid answer and clears the setting.
    if (!text || !self || m_gid != gid)
        co_return;
    const Credentials me = credentials();
    Json change = Json::object();
    change[key.toStdString()] = json::toStd(text->trimmed());
    const bool ok = co_await api::updateGroupSettings(me.uid, me.password, gid, std::move(change));
    if (!self || m_gid != gid)
        co_return;
    show(ok ? (hint ? "joinHintUpdated" : "introductionUpdated") : "operationFailed");
    if (ok)
        co_await runLoad(false);
}

void GroupManagementState::inviteMember()
{
    runDetached(runInviteMember(), QStringLiteral("GroupManagement.inviteMember"));
}

// Resolves the entered text to a uid, asks for a note where one is needed, then sends the
// invitation. Each prompt or request is followed by a fresh check of the object and gid.
QCoro::Task<void> GroupManagementState::runInviteMember()
{
    QPointer self(this);
    const qint64 gid = m_gid;
    QVariantMap prompt{{QStringLiteral("title"), t("inviteMember")},
                       {QStringLiteral("hint"), t("inviteHint")},
                       {QStringLiteral("confirmLabel"), t("inviteMember")},
                       {QStringLiteral("initialText"), QString()},
                       {QStringLiteral("maxLines"), 1},
                       {QStringLiteral("allowEmpty"), false},
                       {QStringLiteral("icon"), icons::glyph(icons::personAdd)}};
    const std::optional<QString> entered = co_await askText(std::move(prompt));
    if (!entered || entered->trimmed().isEmpty() || !self || m_gid != gid)
        co_return;
    const QString who = entered->trimmed();
    // A whole number is taken as the uid itself, so 42 invites uid 42 without a lookup. Other text
    // is looked up as a username, which needs the base URL; without it the user counts as not
    // found.
    std::optional<qint64> invited = wholeDecimal(who);
    if (!invited && m_baseUrl) {
        const std::optional<UserProfile> found = co_await api::getUserByUsername(*m_baseUrl, who);
        if (!self || m_gid != gid)
            co_return;
        if (found)
            invited = wholeDecimal(found->uid);
    }
    if (!invited) {
        show("userNotFound");
        co_return;
    }
    std::optional<QString> message;
    // The note is asked for only when joining needs review and the viewer is below rank 1.
    if (switchOn(QStringLiteral("require_review")) && m_rank.value_or(0) < 1) {
        QVariantMap note{{QStringLiteral("title"), t("invitationMessage")},
                         {QStringLiteral("hint"), t("invitationMessageHint")},
                         {QStringLiteral("confirmLabel"), t("confirm")},
                         {QStringLiteral("initialText"), QString()},
                         {QStringLiteral("maxLines"), 3},
                         {QStringLiteral("allowEmpty"), true},
                         {QStringLiteral("icon"), icons::glyph(icons::edit)}};
        const std::optional<QString> written = co_await askText(std::move(note));
        // Dismissing the note cancels the whole invitation, while an empty note is sent as an
        // empty message. When no note was asked for, message stays an empty optional.
        if (!written || !self || m_gid != gid)
            co_return;
        message = written->trimmed();
    }
    const Credentials me = credentials();
    std::optional<Json> reply;
    try {
        reply = co_await api::inviteToGroup(me.uid, me.password, gid, *invited, message);
    } catch (...) {
        appLogger().warning(QStringLiteral("GroupManagement inviteMember failed"), currentFailureText());
    }
    if (!self || m_gid != gid)
        co_return;
    if (!reply) {
        show("invitationFailed");
        co_return;
    }
    // Only a boolean true means that the invitation awaits approval; a missing or different value
    // is reported as invited.
    const Json *pending = json::member(*reply, "pending");
    show(pending && pending->is_boolean() && pending->get<bool>() ? "invitationPending" : "invited");
    co_await runLoad(false);
}

// Common ending for changes that answer with a plain yes or no: waits, reports a refusal and
// reloads if asked. With silentReload false there is no reload at all, and false is also returned
// when the object has gone. An exception from the change passes on to the caller.
QCoro::Task<bool> GroupManagementState::simpleChange(QCoro::Task<bool> change, bool silentReload)
{
    QPointer self(this);
    const qint64 gid = m_gid;
    const bool ok = co_await std::move(change);
    if (!self || m_gid != gid)
        co_return false;
    if (!ok) {
        show("operationFailed");
        co_return false;
    }
    if (silentReload)
        co_await runLoad(true);
    co_return true;
}

void GroupManagementState::handleJoinRequest(qint64 rid, bool approved)
{
    runDetached(runHandleJoinRequest(rid, approved), QStringLiteral("GroupManagement.handleJoinRequest"));
}

QCoro::Task<void> GroupManagementState::runHandleJoinRequest(qint64 rid, bool approved)
{
    const Credentials me = credentials();
    QCoro::Task<bool> change = api::handleJoinRequest(me.uid, me.password, rid, approved);
    // The silent reload takes the answered request out of the list and, after an approval, brings
    // in the new member.
    co_await simpleChange(std::move(change), true);
}

void GroupManagementState::toggleAdmin(qint64 uid, bool isAdminNow)
{
    runDetached(runToggleAdmin(uid, isAdminNow), QStringLiteral("GroupManagement.toggleAdmin"));
}

QCoro::Task<void> GroupManagementState::runToggleAdmin(qint64 uid, bool isAdminNow)
{
    const Credentials me = credentials();
    // The API takes the wanted state, not the present one: for a current admin, isAdminNow is true
    // and false is sent.
    QCoro::Task<bool> change = api::setGroupAdmin(me.uid, me.password, m_gid, uid, !isAdminNow);
    co_await simpleChange(std::move(change), true);
}

void GroupManagementState::removeMember(qint64 uid)
{
    runDetached(runRemoveMember(uid), QStringLiteral("GroupManagement.removeMember"));
}

QCoro::Task<void> GroupManagementState::runRemoveMember(qint64 uid)
{
    const Credentials me = credentials();
    QCoro::Task<bool> change = api::removeGroupMember(me.uid, me.password, m_gid, uid);
    // The row is not removed locally; it disappears when the reload brings the member list without
    // it.
    co_await simpleChange(std::move(change), true);
}

void GroupManagementState::pickNewOwner()
{
    runDetached(runPickNewOwner(), QStringLiteral("GroupManagement.pickNewOwner"));
}

// Candidates come from the members already loaded, without a request. The viewer is left out, and
// with nobody else in the group no picker is requested.
QCoro::Task<void> GroupManagementState::runPickNewOwner()
{
    QPointer self(this);
    const qint64 gid = m_gid;
    const qint64 viewer = AuthState::instance().uid().value_or(0);
    QVariantList candidates;
    for (const Json &m : std::as_const(m_members)) {
        const std::optional<qint64> uid = group_management::memberUid(m);
        if (!uid || *uid == viewer)
            continue;
        candidates.append(QVariantMap{
            {QStringLiteral("uid"), *uid},
            {QStringLiteral("name"), memberName(m, *uid)},
            {QStringLiteral("subtitle"), t("uidLine").replace(QStringLiteral("<uid>"), QString::number(*uid))},
            {QStringLiteral("avatarUrl"), memberAvatar(*uid)}});
    }
    if (candidates.isEmpty())
        co_return;
    // Opened ahead of the signal for the same reason as in askText().
    const realtime::OneShot<std::optional<qint64>> answer = m_ownerAnswer.open();
    emit ownerPickRequested(candidates);
    const std::optional<qint64> chosen = co_await answer.wait();
    if (!chosen || !self || m_gid != gid)
        co_return;
    // The choice alone transfers nothing, as runTransferOwnership() still asks for confirmation.
    co_await runTransferOwnership(*chosen);
}

void GroupManagementState::transferOwnership(qint64 uid)
{
    runDetached(runTransferOwnership(uid), QStringLiteral("GroupManagement.transferOwnership"));
}

QCoro::Task<void> GroupManagementState::runTransferOwnership(qint64 uid)
{
    QPointer self(this);
    const qint64 gid = m_gid;
    AlertOptions o;
    o.title = t("transferOwnership");
    o.message = t("transferQuestion");
    o.icon = icons::glyph(icons::swapHoriz);
    o.actions = {{t("cancel"), false}, {t("confirmTransfer"), true, true, false}};
    QCoro::Task<bool> asking = m_ports.confirm(std::move(o));
    const bool yes = co_await std::move(asking);
    // The dialog can stay open for long, so the object and gid are checked again before the
    // request is sent.
    if (!yes || !self || m_gid != gid)
        co_return;
    const Credentials me = credentials();
    QCoro::Task<bool> change = api::transferGroupOwner(me.uid, me.password, gid, uid);
    // The reload also brings the viewer's new rank, which takes the owner's menus off the rows.
    co_await simpleChange(std::move(change), true);
}

// Without a router only the close signal is sent, and the page's host has to act on it.
void GroupManagementState::leaveToChats()
{
    if (m_router)
        m_router->go(QStringLiteral("/chat"));
    emit closeRequested();
}

void GroupManagementState::leaveGroup() { runDetached(runLeaveGroup(), QStringLiteral("GroupManagement.leaveGroup")); }

QCoro::Task<void> GroupManagementState::runLeaveGroup()
{
    // An empty rank does not equal 2, so a viewer whose rank is unknown may go on and the server
    // decides.
    if (m_rank == 2) {
        show("ownerCannotLeave");
        co_return;
    }
    QPointer self(this);
    const qint64 gid = m_gid;
    AlertOptions o;
    o.title = t("leaveGroup");
    o.message = t("leaveQuestion");
    o.icon = icons::glyph(icons::exitToApp);
    o.actions = {{t("cancel"), false}, {t("leaveGroup"), true, true, false}};
    QCoro::Task<bool> asking = m_ports.confirm(std::move(o));
    const bool yes = co_await std::move(asking);
    if (!yes || !self || m_gid != gid)
        co_return;
    const Credentials me = credentials();
    const bool ok = co_await api::leaveGroup(me.uid, me.password, gid);
    if (!self || m_gid != gid)
        co_return;
    if (!ok) {
        show("operationFailed");
        co_return;
    }
    // The local room is removed only after the server has accepted, so a refused request leaves
    // the chat in the list.
    co_await ChatDataService::instance().removeRoom(QStringLiteral("G") + QString::number(gid));
    // Removing the room is another wait, so the pointer and gid are checked once more before
    // navigating.
    if (self && m_gid == gid)
        leaveToChats();
}

void GroupManagementState::dissolveGroup()
{
    runDetached(runDissolveGroup(), QStringLiteral("GroupManagement.dissolveGroup"));
}

QCoro::Task<void> GroupManagementState::runDissolveGroup()
{
    // The opposite of leaving: an unknown rank also differs from 2, so anyone not known to be the
    // owner stops here without a message.
    if (m_rank != 2)
        co_return;
    QPointer self(this);
    const qint64 gid = m_gid;
    AlertOptions o;
    o.tone = PellmarAlertTone::Error;
    o.title = t("dissolveGroup");
    o.message = t("dissolveWarning");
    o.icon = icons::glyph(icons::deleteForever);
    o.actions = {{t("cancel"), false}, {t("dissolve"), true, true, true}};
    QCoro::Task<bool> asking = m_ports.confirm(std::move(o));
    const bool yes = co_await std::move(asking);
    if (!yes || !self || m_gid != gid)
        co_return;
    const Credentials me = credentials();
    const bool ok = co_await api::deleteGroup(me.uid, me.password, gid);
    if (!self || m_gid != gid)
        co_return;
    if (!ok) {
        show("dissolveFailed");
        co_return;
    }
    co_await ChatDataService::instance().removeRoom(QStringLiteral("G") + QString::number(gid));
    // Uses no member of this object, so the notice appears even if the page has closed in the
    // meantime.
    SnackbarService::instance().show(t("groupDissolved"));
    if (self && m_gid == gid)
        leaveToChats();
}

void GroupManagementState::uploadAvatar()
{
    runDetached(runUploadAvatar(), QStringLiteral("GroupManagement.uploadAvatar"));
}

// Picks a file, checks and reads it against the server's limit, uploads it, then renews the avatar
// URLs here and in the chat data. An exception at any step ends in the handler below, which logs
// it.
QCoro::Task<void> GroupManagementState::runUploadAvatar()
{
    if (m_rank.value_or(0) < 1) {
        show("avatarNotAllowed");
        co_return;
    }
    QPointer self(this);
    const qint64 gid = m_gid;
    try {
        const std::optional<QString> path = co_await m_ports.pickImage();
        if (!path || path->isEmpty() || !self || m_gid != gid)
            co_return;
        std::optional<qint64> limit;
        // The limit stays empty if the base URL is unknown or the port is not set; the file reader
        // then gets no limit.
        if (m_baseUrl && m_ports.maxUploadSize) {
            limit = co_await m_ports.maxUploadSize(*m_baseUrl);
            if (!self || m_gid != gid)
                co_return;
        }
        // The size and the picture are checked before the file is read whole or encoded.
        const std::optional<QByteArray> bytes = co_await readGroupAvatarFile(*path, limit);
        if (!self || m_gid != gid)
            co_return;
        if (!bytes) {
            show("cannotReadFile");
            co_return;
        }
        const Credentials me = credentials();
        const bool ok = co_await api::uploadGroupAvatar(me.uid, me.password, gid, *bytes);
        if (!self || m_gid != gid)
            co_return;
        if (!ok) {
            show("uploadFailed");
            co_return;
        }
        show("avatarUpdated");
        // Must rise before runLoad(), which writes it into the group and member URLs; otherwise
        // the former picture's URL would stay in use.
        ++m_avatarVersion;
        QList<qint64> uids;
        for (const Json &m : std::as_const(m_members)) {
            if (const std::optional<qint64> uid = group_management::memberUid(m))
                uids.append(*uid);
        }
        // Contacts and rooms are loaded before the version update below, which works on that
        // service's data.
        co_await ChatDataService::instance().loadContactsAndRooms();
        if (!self || m_gid != gid)
            co_return;
        ChatDataService::instance().updateGroupAvatarVersion(gid, uids, nowMs());
        co_await runLoad(false);
    } catch (...) {
        appLogger().error(QStringLiteral("GroupManagement uploadAvatar failed"), currentFailureText());
        // The failure is logged in any case, but the message appears only while the page still
        // shows this group.
        if (self && m_gid == gid)
            show("operationFailed");
    }
}

void GroupManagementState::openProfile(qint64 uid)
{
    if (m_router)
        m_router->push(QStringLiteral("/user/") + QString::number(uid));
}

} // namespace pm
