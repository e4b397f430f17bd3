// SPDX-License-Identifier: GPL-3.0-or-later
#include "UniversalSearchState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/ApiError.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"

#include <algorithm>

namespace pm {

namespace {

// Drives the search page: takes typed text, searches users, groups and messages together and fills
// three list models. Typing restarts a debounce timer whose timeout calls search; that raises a
// generation number and starts a coroutine which joins the three requests and applies them in one
// step. The raw results are kept in m_users, m_groups and m_messages, and rebuildRows derives the
// rows from them, so a new language or avatar base needs no new request. Session, server and chat
// data come through replaceable ports. After an await, a coroutine checks that the state still
// exists and is not disposed before touching it.
const LocalizedText kTexts[] = {
    {"title", "Search", "搜索", "尋"},
    {"users", "Users", "用户", "用戶"},
    {"groups", "Groups", "群组", "群聊"},
    {"messages", "Messages", "消息", "消息"},
    {"hint", "Search users, groups or messages", "搜索用户、群组或消息", "尋用戶、群聊或消息"},
    {"failed", "Failed to load", "加载失败", "載入失敗"},
    {"retry", "Retry", "重试", "重試"},
    {"tooShort", "Enter at least %1 characters", "至少输入 %1 个字符", "至少輸入 %1 字"},
    {"noResults", "No results found", "没有找到结果", "未尋得"},
    {"idle", "Enter keywords to start searching", "输入关键词开始搜索", "輸入關鍵詞始尋"},
    {"userCap", "Showing the first %1 matches. Refine your keyword to narrow it down.",
     "仅显示前 %1 条匹配，输入更精确的关键词可缩小范围", "只顯示頭 %1 個，打準啲關鍵詞先收窄範圍"},
    {"memberOne", "1 member", "1 位成员", "1 人"},
    {"members", "%1 members", "%1 位成员", "%1 人"},
    {"openToJoin", "Open to join", "可直接加入", "可直接入"},
    {"approvalRequired", "Approval required", "需审核", "須審"},
    {"inviteOnly", "Invite only", "仅邀请", "僅邀"},
    {"loadMoreFailed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
    {"back", "Back", "返回", "返"},
    {"clear", "Clear", "清除", "清"},
};

// The language is read at each call, so a text stored in a row keeps its old language until the
// row is rebuilt.
QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language()); }

// Empty until the server address is known. With a base B, the kind "user" and the id 7 it gives
// B/avatar/get_avatar/user/7.
QString avatarUrl(const std::optional<QString> &base, const char *kind, qint64 id)
{
    if (!base)
        return {};
    return *base + QStringLiteral("/avatar/get_avatar/") + QLatin1String(kind) + u'/' + QString::number(id);
}

// Direct join wins: a group with both flags set reads as open to join, and one with neither as
// invite only.
QString joinLabel(const GroupSearchHit &g)
{
    if (g.allowDirectJoin)
        return text("openToJoin");
    return text(g.requireReview ? "approvalRequired" : "inviteOnly");
}

// These two yield empty results for a search that is not to run, so runSearch can await the same
// three tasks with or without a session or the group tab.
QCoro::Task<QList<UserSearchHit>> noUsers() { co_return QList<UserSearchHit>(); }
QCoro::Task<GroupSearchPage> noGroups() { co_return GroupSearchPage(); }

// --- Live ports --------------------------------------------------------------------------------

std::optional<SearchSession> liveSession()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    // Both parts are needed to sign a request; with only one of them there is no session and the
    // server searches are left out.
    if (!uid || !password)
        return std::nullopt;
    return SearchSession{*uid, *password};
}

QCoro::Task<QList<UserSearchHit>> liveUsers(SearchSession s, QString keyword)
{
    return api::searchUsers(s.uid, std::move(s.password), std::move(keyword));
}

QCoro::Task<GroupSearchPage> liveGroups(SearchSession s, QString keyword, int offset)
{
    return api::searchGroups(s.uid, std::move(s.password), std::move(keyword), offset);
}

QCoro::Task<QList<MessageSearchHit>> liveMessages(QString query)
{
    return ChatDataService::instance().searchMessages(std::move(query));
}

QString liveRoomName(const QString &roomId, const QString &fallback)
{
    return ChatDataService::instance().roomDisplayName(roomId, fallback);
}

QCoro::Task<QString> liveBaseUrl()
{
    // Inside a session the server is the session's.
    if (const std::optional<SessionContext> session = AuthState::instance().sessionContext())
        co_return QString(session->baseUrl);
    const QString base = co_await PmApiClient::instance().baseUrl();
    co_return base;
}

// None when the server information could not be had; runInit then keeps the minimum length it
// already has.
QCoro::Task<std::optional<qint64>> liveMinimumLength(QString base)
{
    const std::optional<ServerInfo> info = co_await api::fetchServerInfo(std::move(base));
    if (!info)
        co_return std::nullopt;
    co_return info->min_search_length;
}

} // namespace

// The ports are plain functions and a lambda without captures, so copies held by a running
// coroutine do not depend on the state that started it.
UniversalSearchPorts UniversalSearchPorts::live()
{
    return {.session = &liveSession,
            .searchUsers = &liveUsers,
            .searchGroups = &liveGroups,
            .searchMessages = &liveMessages,
            .roomDisplayName = &liveRoomName,
            .baseUrl = &liveBaseUrl,
            .minimumLength = &liveMinimumLength,
            .groupChat = [] { return FeatureFlags::instance().groupChat(); }};
}

// --- Lists ---------------------------------------------------------------------------------------

UserHitModel::UserHitModel(QObject *parent)
    : RecordListModel(
        {{Qt::UserRole + 1, "uid", [](const UserHitRow &r) { return QVariant(r.hit.uid); }},
         {Qt::UserRole + 2, "username", [](const UserHitRow &r) { return QVariant(r.hit.username); }},
         {Qt::UserRole + 3, "sign", [](const UserHitRow &r) { return QVariant(r.hit.sign); }},
         {Qt::UserRole + 4, "avatar", [](const UserHitRow &r) { return QVariant(r.avatar); }}},
        [](const UserHitRow &r) { return QString::number(r.hit.uid); }, parent)
{}

GroupHitModel::GroupHitModel(QObject *parent)
    : RecordListModel(
        {{Qt::UserRole + 1, "gid", [](const GroupHitRow &r) { return QVariant(r.hit.gid); }},
         {Qt::UserRole + 2, "groupname", [](const GroupHitRow &r) { return QVariant(r.hit.groupname); }},
         {Qt::UserRole + 3, "introduction", [](const GroupHitRow &r) { return QVariant(r.hit.introduction); }},
         {Qt::UserRole + 4, "memberText", [](const GroupHitRow &r) { return QVariant(r.memberText); }},
         {Qt::UserRole + 5, "joinLabel", [](const GroupHitRow &r) { return QVariant(r.joinLabel); }},
         {Qt::UserRole + 6, "avatar", [](const GroupHitRow &r) { return QVariant(r.avatar); }}},
        [](const GroupHitRow &r) { return QString::number(r.hit.gid); }, parent)
{}

// Until both callbacks are set the list never offers more rows, since canFetchMore tests for the
// first one.
void GroupHitModel::setPaging(std::function<bool()> canLoadMore, std::function<void()> loadMore)
{
    m_canLoadMore = std::move(canLoadMore);
    m_loadMore = std::move(loadMore);
}

bool GroupHitModel::canFetchMore(const QModelIndex &parent) const
{
    // The list is flat, so only its root can grow. m_fetchQueued covers the time between a request
    // from the view and the queued load, during which further requests are turned down.
    return !parent.isValid() && !m_fetchQueued && m_canLoadMore && m_canLoadMore();
}

void GroupHitModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    m_fetchQueued = true;
    // Queued rather than called directly, because loading emits signals at once and the view may
    // be in the middle of its own layout when it asks for more. With this as the context object,
    // the call is dropped if the model is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before loading, so a load that returns early does not block paging for good;
            // from here the state's m_loadingMoreGroups holds off a second request.
            m_fetchQueued = false;
            if (m_loadMore)
                m_loadMore();
        },
        Qt::QueuedConnection);
}

// The string built last joins the room and the message's cache key, so equal cache keys in two
// rooms still give different strings.
MessageHitModel::MessageHitModel(QObject *parent)
    : RecordListModel(
        {{Qt::UserRole + 1, "roomId", [](const MessageHitRow &r) { return QVariant(r.hit.roomId); }},
         {Qt::UserRole + 2, "title", [](const MessageHitRow &r) { return QVariant(r.title); }},
         {Qt::UserRole + 3, "messageText", [](const MessageHitRow &r) { return QVariant(r.hit.message.text()); }},
         {Qt::UserRole + 4, "snippet", [](const MessageHitRow &r) { return QVariant(r.snippet.toVariant()); }}},
        [](const MessageHitRow &r) { return r.hit.roomId + u'/' + r.hit.message.cacheKey(); }, parent)
{}

// --- State ---------------------------------------------------------------------------------------

UniversalSearchState::UniversalSearchState(QObject *parent) : UniversalSearchState(UniversalSearchPorts::live(), parent)
{}

UniversalSearchState::UniversalSearchState(UniversalSearchPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_userRows(this), m_groupRows(this), m_messageRows(this)
{
    // Single shot, so one pause in typing leads to one search.
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &Timer::timeout, this, [this] { search(m_pendingText); });
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        // Member counts and join labels sit in the rows already translated, so a new language
        // means building them again.
        rebuildRows();
        emit textsChanged();
        emit changed();
    });
    // The group tab comes and goes with the server's switch.
    m_flagsConnection = connect(&FeatureFlags::instance(), &FeatureFlags::changed, this,
                                &UniversalSearchState::changed);
    // loadMoreGroups tests these conditions again, since it runs later from the event loop and a
    // new search may have started by then.
    m_groupRows.setPaging([this] { return m_groupsHaveMore && !m_loadingMoreGroups && groupTab(); },
                          [this] { loadMoreGroups(); });
}

UniversalSearchState::~UniversalSearchState() { dispose(); }

void UniversalSearchState::setRouter(router::AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

// A port that is not set counts as the group tab being off.
bool UniversalSearchState::groupTab() const { return m_ports.groupChat && m_ports.groupChat(); }

QStringList UniversalSearchState::tabs() const
{
    if (groupTab())
        return {QStringLiteral("users"), QStringLiteral("groups"), QStringLiteral("messages")};
    return {QStringLiteral("users"), QStringLiteral("messages")};
}

QString UniversalSearchState::usersCapText() const
{
    // A full page means there may be more matches than shown: 19 users give no note, 20 give one
    // that names 20. The user list has no paging, so narrowing the keyword is the way to the rest.
    if (m_users.size() < api::kSearchPageSize)
        return {};
    return text("userCap").arg(m_users.size());
}

QVariantMap UniversalSearchState::texts() const { return L10n::instance().texts(kTexts); }

// The first matching case wins, so the order matters. With a minimum of 3 and no error, "ab" gives
// tooShort, "abc" gives noResults and an empty query gives idle. The tooShort case relies on
// clearResults storing the short query in m_query. With showErrors false, a failed search falls
// through to the later cases.
QVariantMap UniversalSearchState::emptyState(bool showErrors) const
{
    const auto state = [](const char *kind, char16_t icon, const QString &title, const QString &message = {}) {
        return QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)},
                           {QStringLiteral("icon"), icons::glyph(icon)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("message"), message}};
    };
    if (showErrors && m_error && !m_query.isEmpty())
        return state("error", icons::errorOutline, text("failed"), *m_error);
    if (!m_query.isEmpty() && m_query.size() < m_minimumLength)
        return state("tooShort", icons::keyboard, text("tooShort").arg(m_minimumLength));
    if (!m_query.isEmpty())
        return state("noResults", icons::searchOff, text("noResults"));
    return state("idle", icons::search, text("idle"));
}

void UniversalSearchState::init() { runDetached(runInit(), QStringLiteral("UniversalSearch.init")); }

QCoro::Task<void> UniversalSearchState::runInit()
{
    QPointer self(this);
    // Local copies: the coroutines they start may outlive this state.
    const auto baseUrl = m_ports.baseUrl;
    const auto minimumLength = m_ports.minimumLength;
    std::exception_ptr failure;
    try {
        const QString base = co_await baseUrl();
        if (!self || m_disposed)
            co_return;
        // Applied before the second request, so rows already shown get their avatars even if the
        // minimum length comes late or not at all.
        m_avatarBase = base;
        rebuildRows();
        emit changed();
        const std::optional<qint64> minimum = co_await minimumLength(base);
        if (!self || m_disposed || !minimum)
            co_return;
        // Clamped while still 64 bits wide, so the cast to int cannot overflow: 0 becomes 1 and
        // 5000 becomes 1000.
        m_minimumLength = int(std::clamp<qint64>(*minimum, 1, 1'000));
        emit changed();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is only logged, and the page goes on with the values it has. No member is used
    // here, because the state may be gone by now.
    appLogger().debug(QStringLiteral("UniversalSearch: init failed"), describeFailure(failure));
}

void UniversalSearchState::onQueryChanged(const QString &text)
{
    if (m_disposed)
        return;
    // Two copies with different uses: m_pendingText is what the timer will search for, while
    // m_fieldText lets runSearch see whether the field has changed since its search began.
    m_fieldText = text;
    m_pendingText = text;
    // Each change starts the wait afresh, so the search runs only once typing has paused for
    // kDebounceMs.
    m_debounce.stop();
    m_debounce.start(kDebounceMs);
    emit changed();
}

// Also used for a query that is too short, which is kept in m_query for emptyState to explain. The
// generation is not raised here: a search still running is recognised by its query no longer
// matching the field, and a running page of groups by its query no longer matching m_query.
void UniversalSearchState::clearResults(const QString &query)
{
    m_query = query;
    m_users.clear();
    m_groups.clear();
    m_messages.clear();
    m_groupsHaveMore = false;
    m_loadingMoreGroups = false;
    m_loading = false;
    m_error.reset();
    rebuildRows();
    emit changed();
}

// Entry point for the timer and for direct calls. A direct caller should pass the text last given
// to onQueryChanged, since runSearch drops results whose query differs from the field.
void UniversalSearchState::search(const QString &text)
{
    if (m_disposed)
        return;
    // A search run now makes the pending one for the same field text redundant.
    m_debounce.stop();
    const QString q = text.trimmed();
    // The length is taken after trimming: with a minimum of 3, "  ab " counts as 2 and clears the
    // results instead of searching.
    if (q.isEmpty() || q.size() < m_minimumLength) {
        clearResults(q);
        return;
    }
    // A missing session is not an error: the message search still runs, and the two server
    // searches give empty results.
    const std::optional<SearchSession> session = m_ports.session ? m_ports.session() : std::nullopt;
    // Raising the number outdates each search and each page of groups still on its way; they
    // compare their own copy with it when they finish.
    const int generation = ++m_generation;
    m_loading = true;
    m_loadingMoreGroups = false; // a page still on its way belongs to the older search
    m_error.reset();
    emit changed();
    runDetached(runSearch(q, generation, session, groupTab()), QStringLiteral("UniversalSearch.search"));
}

// The arguments are taken by value because the coroutine runs on after search has returned. The
// server half is all or nothing: if users or groups fail, both lists are emptied and an error is
// shown. The message search fails on its own, with a log line and an empty list.
QCoro::Task<void> UniversalSearchState::runSearch(QString q, int generation, std::optional<SearchSession> session,
                                                  bool groupsOn)
{
    QPointer self(this);
    const auto searchMessages = m_ports.searchMessages;
    const auto searchUsers = m_ports.searchUsers;
    const auto searchGroups = m_ports.searchGroups;
    // The three start together and are joined before the state changes once.
    QCoro::Task<QList<MessageSearchHit>> messages = searchMessages(q);
    QCoro::Task<QList<UserSearchHit>> users = session ? searchUsers(*session, q) : noUsers();
    QCoro::Task<GroupSearchPage> groups = session && groupsOn ? searchGroups(*session, q, 0) : noGroups();

    std::optional<ApiError> apiError;
    bool failed = false;
    // Keeps the first ApiError, and since users are awaited before groups, theirs wins. Other
    // failures only set the flag. If users fail on the connection and groups are refused by the
    // server, the refusal is what the page reports, because apiError is looked at first below.
    const auto noteFailure = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const ApiErrorException &e) {
            if (!apiError)
                apiError = e.error();
        } catch (...) {
            failed = true;
            appLogger().error(QStringLiteral("UniversalSearch: server search failed"), currentFailureText());
        }
    };
    QList<UserSearchHit> userHits;
    GroupSearchPage groupPage;
    // Each task has its own try, so a failure in one does not skip the await of the others.
    try {
        QList<UserSearchHit> got = co_await std::move(users);
        userHits = std::move(got);
    } catch (...) {
        noteFailure(std::current_exception());
    }
    try {
        GroupSearchPage got = co_await std::move(groups);
        groupPage = std::move(got);
    } catch (...) {
        noteFailure(std::current_exception());
    }
    // Emptying both keeps the results of one server search from appearing beside the error of the
    // other.
    if (apiError || failed) {
        userHits.clear();
        groupPage = GroupSearchPage();
    }
    QList<MessageSearchHit> messageHits;
    try {
        QList<MessageSearchHit> got = co_await std::move(messages);
        messageHits = std::move(got);
    } catch (...) {
        appLogger().error(QStringLiteral("UniversalSearch: message search failed"), currentFailureText());
    }

    // The state must be tested before any member is read. An outdated search leaves m_loading
    // alone, as the flag now belongs to the newer one.
    if (!self || m_disposed || generation != m_generation)
        co_return;
    // No newer search has begun at this point, so this one has to lower m_loading itself even
    // though its results are dropped. This happens when "abc" was searched and the field already
    // reads "abcd" with the timer still running.
    if (m_fieldText.trimmed() != q) {
        // The field moved on meanwhile: its own search brings its results.
        m_loading = false;
        emit changed();
        co_return;
    }
    if (apiError)
        m_error = L10n::instance().apiErrorMessage(apiError->code, apiError->message);
    else if (failed)
        m_error = text("failed");
    else
        m_error.reset();
    // There is no await from here to the end, so query, results and rows change together. m_query
    // has to be set before rebuildRows, which builds the message snippets from it.
    m_query = q;
    m_users = std::move(userHits);
    m_groups = std::move(groupPage.groups);
    m_groupsHaveMore = groupPage.hasMore;
    m_messages = std::move(messageHits);
    m_loading = false;
    rebuildRows();
    emit changed();
}

void UniversalSearchState::loadMoreGroups()
{
    if (m_disposed || m_loadingMoreGroups || !m_groupsHaveMore || !groupTab())
        return;
    const std::optional<SearchSession> session = m_ports.session ? m_ports.session() : std::nullopt;
    if (!session)
        return;
    // Set before the coroutine starts, so a second request made meanwhile returns at the top.
    m_loadingMoreGroups = true;
    emit changed();
    // Query and generation are recorded as they are now, to be compared when the page arrives. The
    // offset is the number of groups held, so the new page continues where the list ends.
    runDetached(runLoadMore(*session, m_query, m_generation, int(m_groups.size())),
                QStringLiteral("UniversalSearch.loadMoreGroups"));
}

// Fetches one more page and appends it to m_groups. The outcome is held in page and apiError until
// the checks after the await have passed; with both empty, the failure was of another kind and
// gets the general message.
QCoro::Task<void> UniversalSearchState::runLoadMore(SearchSession session, QString query, int generation, int offset)
{
    QPointer self(this);
    const auto searchGroups = m_ports.searchGroups;
    std::optional<GroupSearchPage> page;
    std::optional<ApiError> apiError;
    try {
        QCoro::Task<GroupSearchPage> loading = searchGroups(session, query, offset);
        GroupSearchPage got = co_await std::move(loading);
        page = std::move(got);
    } catch (const ApiErrorException &e) {
        apiError = e.error();
    } catch (...) {
        appLogger().error(QStringLiteral("UniversalSearch: load more groups failed"), currentFailureText());
    }
    // A page of a query or search that is no longer shown is never appended; the flag then
    // belongs to the newer search.
    if (!self || m_disposed || generation != m_generation || query != m_query)
        co_return;
    m_loadingMoreGroups = false;
    if (page) {
        m_groups.append(page->groups);
        m_groupsHaveMore = page->hasMore;
        rebuildRows();
    } else {
        // Reported in a snackbar rather than through m_error, since the groups already loaded stay
        // on the page. m_groupsHaveMore is left as it was, so the same page can be asked for
        // again.
        SnackbarService::instance().show(apiError ? L10n::instance().apiErrorMessage(apiError->code, apiError->message)
                                                  : text("loadMoreFailed"),
                                         SnackbarService::Error);
    }
    emit changed();
}

// Builds all three lists anew from the stored results. Call it after a change to the results,
// m_query, m_avatarBase or the language, because each of them goes into some row.
void UniversalSearchState::rebuildRows()
{
    QList<UserHitRow> users;
    users.reserve(m_users.size());
    for (const UserSearchHit &u : std::as_const(m_users))
        users.append({u, avatarUrl(m_avatarBase, "user", u.uid)});
    QList<GroupHitRow> groups;
    groups.reserve(m_groups.size());
    // Only a count of exactly 1 takes the singular text; 0 reads as "0 members".
    for (const GroupSearchHit &g : std::as_const(m_groups))
        groups.append({g, avatarUrl(m_avatarBase, "group", g.gid), joinLabel(g),
                       g.memberCount == 1 ? text("memberOne") : text("members").arg(g.memberCount)});
    QList<MessageHitRow> messages;
    messages.reserve(m_messages.size());
    for (const MessageSearchHit &m : std::as_const(m_messages)) {
        // The room id is passed as the fallback name and is also the title when the port is not
        // set. The name is read now, so a later renaming shows only after the next rebuild.
        const QString title = m_ports.roomDisplayName ? m_ports.roomDisplayName(m.roomId, m.roomId) : m.roomId;
        messages.append({m, title, buildSearchSnippet(m.message.text(), m_query)});
    }
    m_userRows.setRows(users);
    m_groupRows.setRows(groups);
    m_messageRows.setRows(messages);
}

void UniversalSearchState::openUser(int row)
{
    // The row number comes from outside and the list may have been replaced since, so it is
    // checked against the present count before use.
    if (!m_router || row < 0 || row >= m_userRows.count())
        return;
    m_router->push(QStringLiteral("/user/") + QString::number(m_userRows.at(row).hit.uid));
}

void UniversalSearchState::openGroup(int row)
{
    if (!m_router || row < 0 || row >= m_groupRows.count())
        return;
    const GroupSearchHit &g = m_groupRows.at(row).hit;
    // The name known from the hit travels with the route, both inside "initialData" and as
    // "groupName"; a change to one should be made to the other.
    m_router->push(QStringLiteral("/group/") + QString::number(g.gid),
                   QVariantMap{{QStringLiteral("initialData"), QVariantMap{{QStringLiteral("groupname"), g.groupname}}},
                               {QStringLiteral("groupName"), g.groupname}});
}

void UniversalSearchState::openMessage(int row)
{
    if (!m_router || row < 0 || row >= m_messageRows.count())
        return;
    // The key goes into a route: a stored key that is no room key opens nothing.
    const QString &room = m_messageRows.at(row).hit.roomId;
    if (!isValidRoomKey(room))
        return;
    m_router->push(QStringLiteral("/chat/") + room);
}

void UniversalSearchState::back()
{
    if (!m_router)
        return;
    // When pop reports false, the chat page is opened instead, so the button still leads
    // somewhere.
    if (!m_router->pop())
        m_router->go(QStringLiteral("/chat"));
}

// Can be called ahead of destruction; the destructor calls it again and the second call does
// nothing. Once m_disposed is set, typing, searching and paging return at once, and running
// coroutines drop what they bring.
void UniversalSearchState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_debounce.stop();
    // FeatureFlags is a shared instance that can go on emitting after the page is closed, so the
    // connection is kept in a member to be cut here.
    disconnect(m_flagsConnection);
}

} // namespace pm
