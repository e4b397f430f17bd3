// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupProfileState.h"

#include "GroupSearchState.h"
#include "GroupTexts.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/RecordReaders.h"
#include "services/api/GroupsApi.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/MessageHistoryApi.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"
#include "views/common/SmallViewSupport.h"

#include <QSet>

namespace pm {

namespace {

// Backs the profile page of one group: it combines route data, a preview request and, for members,
// the member list into properties and two row models. setArgs picks the group and starts runLoad,
// which may start runLoadPreview for public messages; a successful direct join runs runLoad again.
// The coroutines share the object's fields, so they hold a QPointer to it and the load paths
// compare a saved generation number after each wait, dropping replies that belong to an earlier
// load. Changed members or messages reach the view only through rebuildRows, and the other fields
// through the changed signal, so both follow a change of state.
QString t(const char *key) { return groups::text(groups::Page::Profile, QString::fromLatin1(key)); }

// A first or older page with at least this many messages is taken to mean that more exist. The
// history calls below don't pass this number, so the test holds only while it matches the page
// size those calls return.
constexpr int kPreviewPage = 50;

} // namespace

// Each entry ties a role to the name a QML delegate reads and to the getter for its value, so a
// new tile field needs an entry here to be visible in the view.
GroupProfileMembers::GroupProfileMembers(QObject *parent)
    : RecordListModel(
        {
            {UidRole, "uid", [](const GroupProfileMemberTile &r) { return QVariant(r.uid); }},
            {NameRole, "name", [](const GroupProfileMemberTile &r) { return QVariant(r.name); }},
            {RoleLabelRole, "roleLabel", [](const GroupProfileMemberTile &r) { return QVariant(r.roleLabel); }},
            {AvatarRole, "avatarUrl", [](const GroupProfileMemberTile &r) { return QVariant(r.avatarUrl); }},
        },
        {}, parent)
{}

// The row's key has no role here, so delegates see only the sender and the body.
GroupPreviewRows::GroupPreviewRows(QObject *parent)
    : RecordListModel(
        {
            {SenderRole, "sender", [](const GroupPreviewRow &r) { return QVariant(r.sender); }},
            {BodyRole, "body", [](const GroupPreviewRow &r) { return QVariant(r.body); }},
        },
        {}, parent)
{}

GroupProfileState::GroupProfileState(QObject *parent) : QObject(parent)
{
    // Role labels and the text for recalled messages are stored in the rows already translated, so
    // a new language needs the rows rebuilt as well as the signals.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuildRows();
        emit changed();
    });
    // The setting is read afresh by markdownIntroduction, so signalling is enough to make the view
    // ask again; other keys are ignored.
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        if (key == settings::enableMarkdownRendering.key)
            emit changed();
    });
    // Sender names fetched meanwhile show as they arrive.
    QPointer self(this);
    m_listener = ChatDataService::instance().addListener([self] {
        if (self)
            self->rebuildRows();
    });
}

// The data service is a shared instance and, unlike the two Qt connections, its listener does not
// end with this object, so it has to be removed by the id saved in the constructor.
GroupProfileState::~GroupProfileState() { ChatDataService::instance().removeListener(m_listener); }

void GroupProfileState::setRouter(router::AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit changed();
}

void GroupProfileState::setArgs(const QVariantMap &args)
{
    const QString gidText = args.value(QStringLiteral("gid")).toString();
    // The same group again (the route's extras may differ): what was loaded stays.
    if (m_argsSet && gidText == m_gidText)
        return;
    // The first group starts from the initial field values; a later one must first lose everything
    // loaded for the group before it.
    if (m_argsSet)
        resetGroup();
    m_argsSet = true;
    m_args = args;
    m_gidText = gidText;
    // A gid that is missing, no integer or not above 0 names no group: nothing is asked for it.
    const std::optional<qint64> gid = group_search::groupIdQuery(m_gidText);
    // Zero stands for "no group" from here on: the text "12" gives 12, while "0", "-3" or "abc"
    // end as 0 and set m_invalid.
    m_gid = gid && *gid > 0 ? *gid : 0;
    m_invalid = m_gid == 0;
    if (m_invalid) {
        // Replies still on their way are dropped by the new generation, and loading is cleared
        // because no load will run to do it.
        ++m_generation;
        m_loading = false;
        m_loadFailed = false;
        appLogger().info(QStringLiteral("GroupProfile: no group to show for the gid \"%1\"").arg(m_gidText));
        emit changed();
        return;
    }
    emit changed();
    load();
}

// Returns the group's fields to their unloaded state when the page moves to another gid. The
// generation goes up first so that waiting loads can't write into the cleared fields. The base URL
// stays, since it isn't tied to a group, and changed is left to setArgs, which emits it once the
// new gid is in place.
void GroupProfileState::resetGroup()
{
    ++m_generation;
    m_loading = true;
    m_loadFailed = false;
    m_invalid = false;
    m_groupName.clear();
    m_ownerName.clear();
    m_ownerUid.reset();
    m_introduction.clear();
    m_joinHint.clear();
    m_memberCount.reset();
    m_requireReview.reset();
    m_isMember = false;
    m_joining = false;
    m_requestPending = false;
    m_allowDirectJoin = false;
    m_publicMessages = false;
    m_members.clear();
    m_previewMessages.reset();
    m_messagesLoading = false;
    m_oldestMid.reset();
    m_hasMoreMessages = false;
    m_avatarUrl.clear();
    rebuildRows();
}

QVariantMap GroupProfileState::texts() const { return groups::texts(groups::Page::Profile); }

bool GroupProfileState::markdownIntroduction() const
{
    return SettingsStore::instance().get(settings::enableMarkdownRendering);
}

// Gives an empty text while it is unknown whether the group reviews joins, so the page doesn't
// claim either answer.
QString GroupProfileState::reviewText() const
{
    if (!m_requireReview)
        return {};
    return t(*m_requireReview ? "approvalRequired" : "noApprovalRequired");
}

// The order of the tests is the priority: membership wins over a pending request, and a pending
// request wins over the invite-only state. "joining" and "join" are reached only when direct
// joining is allowed. The view and act both depend on these strings, so a new kind has to be
// handled in actionLabel and act too.
QString GroupProfileState::actionKind() const
{
    if (m_isMember)
        return QStringLiteral("send");
    if (m_requestPending)
        return QStringLiteral("pending");
    if (!m_allowDirectJoin)
        return QStringLiteral("inviteOnly");
    if (m_joining)
        return QStringLiteral("joining");
    return QStringLiteral("join");
}

QString GroupProfileState::actionLabel() const
{
    const QString kind = actionKind();
    if (kind == QLatin1String("send"))
        return t("sendMessage");
    if (kind == QLatin1String("pending"))
        return t("pending");
    if (kind == QLatin1String("inviteOnly"))
        return t("inviteOnly");
    // "join" and "joining" share this label; a view that wants to tell them apart has to look at
    // the kind.
    return t("joinGroup");
}

// Looks for a name in the profile cache first, then among the group's members, and falls back to
// the uid: with no name anywhere, 42 shows as "U42". A message without a sender, or with a
// negative one, gets an empty name. Names of blanks alone count as missing.
QString GroupProfileState::senderName(const ChatMessage &message) const
{
    const std::optional<qint64> uid = message.senderUid();
    if (!uid || *uid < 0)
        return {};
    if (const std::optional<UserProfile> p = ChatDataService::instance().profileFor(QStringLiteral("U")
                                                                                    + QString::number(*uid))) {
        if (const QString name = p->username.trimmed(); !name.isEmpty())
            return name;
    }
    for (const GroupMember &m : m_members) {
        if (m.uid == *uid && !m.username.trimmed().isEmpty())
            return m.username.trimmed();
    }
    return QStringLiteral("U") + QString::number(*uid);
}

// Builds both models afresh from m_members and m_previewMessages. It runs after each load, on a
// language change and whenever the data service notifies, so it must stay free of requests and
// work with empty or unset data.
void GroupProfileState::rebuildRows()
{
    QList<GroupProfileMemberTile> tiles;
    for (const GroupMember &m : std::as_const(m_members)) {
        GroupProfileMemberTile tile;
        tile.uid = m.uid;
        tile.name = m.username.isEmpty() ? QStringLiteral("U") + QString::number(m.uid) : m.username;
        if (m.role == QLatin1String("owner"))
            tile.roleLabel = t("owner");
        else if (m.role == QLatin1String("admin"))
            tile.roleLabel = t("admin");
        // Before the first load has fetched the base URL there is no address to build, and the
        // tile's avatar stays empty.
        if (m_baseUrl)
            tile.avatarUrl = *m_baseUrl + QStringLiteral("/avatar/get_avatar/user/") + QString::number(m.uid);
        tiles.append(std::move(tile));
    }
    m_memberTiles.setRows(std::move(tiles));
    QList<GroupPreviewRow> rows;
    if (m_previewMessages) {
        int i = 0;
        for (const ChatMessage &message : std::as_const(*m_previewMessages)) {
            GroupPreviewRow row;
            // The key is the position in the list, not the message id: after a page of 50 older
            // messages is put in front, the row that had key "0" has key "50".
            row.key = QString::number(i++);
            row.sender = senderName(message);
            // Tested before the type, so that a recalled text message shows the notice and not its
            // text. Other types show their content type in brackets, such as "[image/png]".
            if (message.isDeleted())
                row.body = t("recalled");
            else if (message.type() == MessageType::text)
                row.body = message.text();
            else
                row.body = u'[' + message.contentType() + u']';
            rows.append(std::move(row));
        }
    }
    m_previewRows.setRows(std::move(rows));
}

// An invalid gid is stopped here as well, because a retry from the view would otherwise ask the
// server about group 0.
void GroupProfileState::load()
{
    if (m_invalid)
        return;
    runDetached(runLoad(), QStringLiteral("GroupProfileScreen.load"));
}

// Fills the fields in layers, each overriding the one before: route data, then the preview reply,
// then the member reply. A failure in either group request is logged and leaves the earlier layers
// standing; only an error outside those inner blocks, such as a failing base URL, sets
// m_loadFailed. Rows are rebuilt and loading ends once, after the last layer.
QCoro::Task<void> GroupProfileState::runLoad()
{
    QPointer self(this);
    // Starting a load makes the earlier ones out of date: if load 4 is waiting when load 5 starts,
    // load 4 sees 5 after its wait and returns without touching anything.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_loadFailed = false;
    emit changed();
    try {
        const QString base = co_await PmApiClient::instance().baseUrl();
        // The pointer has to be tested before the generation, since reading m_generation after the
        // object is destroyed would be invalid. The same order holds at each later check.
        if (!self || m_generation != generation)
            co_return;
        m_baseUrl = base;
        m_avatarUrl = base + QStringLiteral("/avatar/get_avatar/group/") + QString::number(m_gid);
        const AuthState &auth = AuthState::instance();
        // Kept in members because the preview loaders use the same login later, after this
        // coroutine has ended.
        m_uid = auth.uid();
        m_password = auth.password();

        const QVariant initial = m_args.value(QStringLiteral("initialData"));
        const QString routeName = m_args.value(QStringLiteral("groupName")).toString();
        // Without a data map from the route, the name is all that can be shown if the requests
        // fail.
        if (initial.typeId() != QMetaType::QVariantMap) {
            m_groupName = routeName;
        } else {
            const Json data = json::fromVariant(initial);
            m_groupName = json::string(data, "groupname").value_or(routeName);
            if (const Json *creator = json::member(data, "creater"); creator && creator->is_number())
                m_ownerUid = parseLooseInt(*creator);
            m_introduction = json::string(data, "introduction").value_or(QString());
            m_joinHint = json::string(data, "enter_hint").value_or(QString());
            if (const Json *review = json::member(data, "require_review"))
                m_requireReview = parseGroupFlagOrNull(*review);
            // Here the members are plain uids, not objects as in the member reply: [7, 42, 99]
            // gives a count of 3, and makes viewer 42 a member. Entries that aren't numbers count
            // but never match.
            const Json *members = json::member(data, "members");
            if (members && members->is_array()) {
                m_memberCount = qint64(members->size());
                if (m_uid) {
                    for (const Json &m : *members) {
                        if (parseLooseInt(m) == *m_uid && m.is_number())
                            m_isMember = true;
                    }
                }
            }
        }
        // The bare number is a fallback in case no reply brings the owner's name.
        if (m_ownerUid)
            m_ownerName = QString::number(*m_ownerUid);

        // Both group requests need a login; without one the page ends its load with the route data
        // alone.
        if (m_uid && m_password) {
            try {
                const std::optional<GroupPreview> preview = co_await api::previewGroup(*m_uid, *m_password, m_gid);
                if (!self || m_generation != generation)
                    co_return;
                if (preview) {
                    // Empty texts in the reply don't erase what the route supplied, while the
                    // flags and the count are taken as they come.
                    if (!preview->groupname.isEmpty())
                        m_groupName = preview->groupname;
                    if (!preview->introduction.isEmpty())
                        m_introduction = preview->introduction;
                    m_memberCount = preview->memberCount;
                    m_isMember = preview->isMember;
                    m_allowDirectJoin = preview->allowDirectJoin;
                    m_publicMessages = preview->publicMessages;
                    m_requireReview = preview->requireReview;
                    if (!preview->enterHint.isEmpty())
                        m_joinHint = preview->enterHint;
                    // The only source of the member tiles; the member reply further down updates
                    // the count, the owner and the settings but not this list.
                    m_members = preview->members;
                    for (const GroupMember &m : preview->members) {
                        if (m.role == QLatin1String("owner")) {
                            if (m.uid != 0)
                                m_ownerUid = m.uid;
                            if (!m.username.isEmpty())
                                m_ownerName = m.username;
                            break;
                        }
                    }
                }
            } catch (...) {
                appLogger().debug(QStringLiteral("GroupProfile: previewGroup failed"), currentFailureText());
            }
            // Repeated after the catch, because a failed request also ends a wait and that path
            // has not yet checked whether the object still exists.
            if (!self || m_generation != generation)
                co_return;
            // Decided only after the preview reply has had its say on membership. Non-members get
            // public messages in a separate task, so the page doesn't wait for them; members get
            // the fuller settings instead.
            if (!m_isMember) {
                if (m_publicMessages)
                    runDetached(runLoadPreview(), QStringLiteral("GroupProfile.loadPreviewMessages"));
            } else {
                try {
                    const std::optional<Json> reply = co_await api::getGroupMembers(*m_uid, *m_password, m_gid);
                    if (!self || m_generation != generation)
                        co_return;
                    if (reply) {
                        const Json *settings = json::member(*reply, "settings");
                        const Json *members = json::member(*reply, "members");
                        // Stands in when the reply has no settings object, so the lookups below
                        // simply find nothing. It must outlive the reference s, which may point at
                        // it.
                        const Json noSettings = Json::object();
                        const Json &s = settings && settings->is_object() ? *settings : noSettings;
                        m_memberCount = members && members->is_array() ? qint64(members->size()) : 0;
                        if (const QString hint = json::string(s, "enter_hint").value_or(QString()); !hint.isEmpty())
                            m_joinHint = hint;
                        if (const QString intro = json::string(s, "introduction").value_or(QString()); !intro.isEmpty())
                            m_introduction = intro;
                        if (const Json *review = json::member(s, "require_review")) {
                            // A flag that can't be read as yes or no leaves the earlier value
                            // alone.
                            if (const std::optional<bool> r = parseGroupFlagOrNull(*review))
                                m_requireReview = r;
                        }
                        if (const Json *pub = json::member(s, "public_messages")) {
                            if (const std::optional<bool> p = parseGroupFlagOrNull(*pub))
                                m_publicMessages = *p;
                        }
                        if (members && members->is_array()) {
                            for (const Json &m : *members) {
                                // A member without a role fails this comparison too and is
                                // skipped; the search ends at the first owner.
                                if (!m.is_object() || json::string(m, "role") != QStringLiteral("owner"))
                                    continue;
                                if (const Json *uid = json::member(m, "uid"))
                                    m_ownerUid = parseLooseInt(*uid);
                                const QString name = json::string(m, "username").value_or(QString());
                                if (!name.isEmpty())
                                    m_ownerName = name;
                                else if (m_ownerUid)
                                    m_ownerName = QString::number(*m_ownerUid);
                                break;
                            }
                        }
                    }
                } catch (...) {
                    appLogger().debug(QStringLiteral("GroupProfile: getGroupMembers failed"), currentFailureText());
                }
                if (!self || m_generation != generation)
                    co_return;
            }
        }
        // Covers an owner whose uid came only from the preview reply and who has no name there.
        if (m_ownerName.isEmpty() && m_ownerUid)
            m_ownerName = QString::number(*m_ownerUid);
        // Last resort for the title: gid 7 becomes "Group 7".
        if (m_groupName.isEmpty())
            m_groupName = QStringLiteral("Group ") + QString::number(m_gid);
        m_loading = false;
        rebuildRows();
        emit changed();
    } catch (...) {
        // Logged before the check because it touches no member, so the failure is recorded even if
        // the page is gone.
        appLogger().error(QStringLiteral("GroupProfileScreen: _load failed"), currentFailureText());
        if (!self || m_generation != generation)
            co_return;
        m_loading = false;
        m_loadFailed = true;
        emit changed();
    }
}

// Takes a page into the preview list, in front of it when older, in its place otherwise. It then
// recomputes the oldest id and asks for missing sender profiles, but leaves rebuilding the rows to
// the caller.
void GroupProfileState::applyPage(const ChatMessageList &page, bool older)
{
    if (older) {
        ChatMessageList merged = page;
        merged.append(m_previewMessages.value_or(ChatMessageList()));
        m_previewMessages = std::move(merged);
    } else {
        m_previewMessages = page;
    }
    // Recomputed over the whole list. Messages with no id or with id 0 are passed over: ids 120, 0
    // and 98 give 98, which the next request for older messages passes on. With no positive id it
    // stays unset, and no older page can be asked for.
    m_oldestMid.reset();
    for (const ChatMessage &m : std::as_const(*m_previewMessages)) {
        if (m.mid() && *m.mid() > 0 && (!m_oldestMid || *m.mid() < *m_oldestMid))
            m_oldestMid = *m.mid();
    }
    // Judged by the page just received, not the merged list: 50 messages suggest more, 49 mean the
    // end.
    m_hasMoreMessages = page.size() >= kPreviewPage;
    ensureUserProfiles();
}

// Starts a detached fetch for each sender who is neither in the member list nor in the profile
// cache. Nothing waits for the results; the listener set up in the constructor rebuilds the rows
// when they arrive.
void GroupProfileState::ensureUserProfiles()
{
    if (!m_previewMessages)
        return;
    // One sender often has many messages in a page; the set keeps this pass to one request per
    // uid.
    QSet<qint64> asked;
    ChatDataService &data = ChatDataService::instance();
    for (const ChatMessage &m : std::as_const(*m_previewMessages)) {
        const std::optional<qint64> uid = m.senderUid();
        if (!uid || *uid < 0 || asked.contains(*uid))
            continue;
        asked.insert(*uid);
        const bool listed = std::any_of(m_members.cbegin(), m_members.cend(),
                                        [&](const GroupMember &g) { return g.uid == *uid; });
        if (listed || data.profileFor(QStringLiteral("U") + QString::number(*uid)))
            continue;
        runDetached(data.ensureUserProfile(*uid),
                    QStringLiteral("GroupProfile: ensureUserProfile failed uid=") + QString::number(*uid));
    }
}

QCoro::Task<void> GroupProfileState::runLoadPreview()
{
    QPointer self(this);
    // Reads the generation without raising it, as this task belongs to the load that started it;
    // raising it would make that load discard its own results.
    const quint64 generation = m_generation;
    m_messagesLoading = true;
    emit changed();
    ChatMessageList page;
    try {
        page = co_await api::queryMessageHistory(m_uid.value_or(0), m_password.value_or(QString()), 0, m_gid);
    } catch (...) {
        appLogger().debug(QStringLiteral("GroupProfile: preview messages failed"), currentFailureText());
    }
    if (!self || m_generation != generation)
        co_return;
    // After a failed request the page is still empty and is applied as such: the list is then set
    // but has no messages, and nothing more is offered.
    applyPage(page, false);
    m_messagesLoading = false;
    rebuildRows();
    emit changed();
}

void GroupProfileState::loadOlderPreview()
{
    if (!m_messagesLoading)
        runDetached(runLoadOlderPreview(), QStringLiteral("GroupProfile.loadOlderPreview"));
}

QCoro::Task<void> GroupProfileState::runLoadOlderPreview()
{
    // Without an oldest id there is no point to continue from. The loading test matters because
    // m_oldestMid changes only with the reply: two requests at once would fetch the same page and
    // put it in front twice.
    if (!m_uid || !m_password || !m_oldestMid || m_messagesLoading)
        co_return;
    QPointer self(this);
    const quint64 generation = m_generation;
    m_messagesLoading = true;
    emit changed();
    try {
        const ChatMessageList page = co_await api::queryMessageHistory(*m_uid, *m_password, 0, m_gid, *m_oldestMid);
        if (!self || m_generation != generation)
            co_return;
        applyPage(page, true);
    } catch (...) {
        // The messages already shown and the flag for more stay unchanged, so the user can try
        // again.
        appLogger().debug(QStringLiteral("GroupProfile: preview older messages failed"), currentFailureText());
    }
    if (!self || m_generation != generation)
        co_return;
    m_messagesLoading = false;
    rebuildRows();
    emit changed();
}

// Only "send" and "join" lead anywhere; for "pending", "inviteOnly" and "joining" the call does
// nothing.
void GroupProfileState::act()
{
    const QString kind = actionKind();
    if (kind == QLatin1String("send")) {
        if (m_router)
            m_router->go(QStringLiteral("/chat/G") + QString::number(m_gid));
    } else if (kind == QLatin1String("join")) {
        joinGroup();
    }
}

// With no page to go back to, for instance when this is the first route, it goes to the chat list.
void GroupProfileState::close()
{
    if (!m_router)
        return;
    if (m_router->canPop())
        m_router->pop();
    else
        m_router->go(QStringLiteral("/chat"));
}

void GroupProfileState::joinGroup()
{
    if (!m_joining)
        runDetached(runJoinGroup(), QStringLiteral("GroupProfile.joinGroup"));
}

void GroupProfileState::answerText(const QString &text) { m_textAnswer.answer(text); }

void GroupProfileState::cancelText() { m_textAnswer.cancel(); }

// Asks for a note when review is required, sends the request, and records either membership or a
// pending review. The login is read anew rather than taken from the last load, so it also works if
// the user signed in since.
QCoro::Task<void> GroupProfileState::runJoinGroup()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    if (!uid || !password) {
        SnackbarService::instance().show(t("notLoggedIn"));
        co_return;
    }
    QPointer self(this);
    const quint64 generation = m_generation;
    std::optional<QString> message;
    // True only when review is known to be required; an unknown value sends the request without
    // asking for a note.
    if (m_requireReview == true) {
        // Opened before the signal goes out, because a view may answer from within its handler,
        // and that answer needs something to receive it.
        const realtime::OneShot<std::optional<QString>> answer = m_textAnswer.open();
        emit textRequested(QVariantMap{{QStringLiteral("title"), t("joinMessage")},
                                       {QStringLiteral("hint"), t("joinMessageHint")},
                                       {QStringLiteral("confirmLabel"), t("confirm")},
                                       {QStringLiteral("maxLines"), 3},
                                       {QStringLiteral("allowEmpty"), true}});
        const std::optional<QString> written = co_await answer.wait();
        // A cancelled dialog gives no value and ends the join; an empty note is a valid answer. A
        // change of group or a reload while the dialog was open ends it too, so a note isn't sent
        // for a different group.
        if (!written || !self || m_generation != generation)
            co_return;
        message = written->trimmed();
    }
    // Set only now, so that the early returns of the dialog have no flag to undo.
    m_joining = true;
    emit changed();
    try {
        const std::optional<Json> reply = co_await api::joinGroup(*uid, *password, m_gid, message);
        if (!self)
            co_return;
        if (!reply) {
            SnackbarService::instance().show(t("joinFailed"));
        } else {
            const Json *pending = json::member(*reply, "pending");
            // Only the boolean true waits for review; anything else is a direct join.
            if (pending && pending->is_boolean() && pending->get<bool>()) {
                m_requestPending = true;
                SnackbarService::instance().show(t("pending"));
            } else {
                // Set ahead of the reload so that the action turns to "send" at once; the reload
                // then brings in the data that only members get.
                m_isMember = true;
                SnackbarService::instance().show(t("joined"));
                runDetached(runLoad(), QStringLiteral("GroupProfileScreen.load"));
            }
        }
    } catch (...) {
        appLogger().error(QStringLiteral("GroupProfile: joinGroup failed"), currentFailureText());
        if (self)
            SnackbarService::instance().show(t("joinFailed"));
    }
    if (!self)
        co_return;
    m_joining = false;
    emit changed();
}

namespace {
// Both arguments are taken by value: the coroutine runs on after copyGroupId has returned, and a
// reference could dangle across the wait. The pointer is used only to keep quiet once the page is
// gone.
QCoro::Task<void> copyAndSay(QPointer<GroupProfileState> self, QString id)
{
    const bool ok = co_await copyTextToClipboard(id);
    if (!self)
        co_return;
    if (ok)
        SnackbarService::instance().show(t("copied"));
    else
        SnackbarService::instance().show(t("copyFailed"), SnackbarService::Error);
}
} // namespace

void GroupProfileState::copyGroupId()
{
    // Copies the text the page was given, not m_gid, so an invalid gid is copied as it was written
    // and not as 0.
    runDetached(copyAndSay(QPointer(this), m_gidText), QStringLiteral("GroupProfile.copyGroupId"));
}

} // namespace pm
