// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumDetailState.h"

#include "ForumScreenSupport.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/ForumsApi.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AnswerWithin.h"
#include "services/api/session/AuthState.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/l10n/L10n.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/navigation/ShellState.h"
#include "shell/router/AppRouter.h"
#include "views/forum/ForumViewSupport.h"

#include <QSet>

#include <algorithm>

namespace pm {

namespace {

// Runs the page of one forum: its details, pinned and ordinary posts, membership, filters and the
// actions on them. Requests and app services are reached through a set of replaceable functions,
// the ports. A full load, a quiet refresh and a load of older posts all end in the same two lists,
// from which the view models are rebuilt. Coroutines remember the forum id they began with and
// drop page results that arrive after the object is gone or another forum is shown. Pin, delete
// and edit share one final step that reports the outcome and reloads on success.
const LocalizedText kTexts[] = {
    {"retry", "Retry", "重试", "重試"},
    {"backToBottom", "Back to bottom", "回到底部", "返至底部"},
    {"forum", "Forum", "论坛", "論壇"},
    {"newPost", "New Post", "发帖", "發帖"},
    {"description", "Description", "简介", "簡介"},
    {"joinForum", "Join Forum", "加入论坛", "入論壇"},
    {"pinnedPosts", "Pinned Posts", "置顶帖子", "置頂帖子"},
    {"withAttachments", "With attachments", "有附件", "有附件"},
    {"postedByMe", "Posted by me", "我发布的", "我發佈的"},
    {"noPosts", "No posts yet", "暂无帖子", "暫無帖子"},
    {"noMatch", "No posts match these filters", "没有符合筛选条件的帖子", "沒有符合篩選條件的帖子"},
    {"pinPost", "Pin Post", "置顶帖子", "置頂"},
    {"untitled", "(untitled)", "(untitled)", "(untitled)"},
    {"editForum", "Edit Forum", "编辑论坛", "纂論壇"},
    {"title", "Title", "标题", "標題"},
    {"descriptionOptional", "Description (optional)", "描述（可选）", "述（可闕）"},
    {"enterTitle", "Please enter a title", "请输入标题", "請輸入標題"},
    {"cancel", "Cancel", "取消", "罷"},
    {"save", "Save", "保存", "存"},
    {"deletePost", "Delete Post", "删除帖子", "刪帖子"},
    {"deleteMessage", "Delete this post? Its comments will also be deleted.",
     "确定要删除此帖子吗？相关评论也会被删除。", "確欲刪此帖子乎？其評論亦將並刪。"},
    {"postDeleted", "Post deleted", "帖子已删除", "帖子已刪"},
    {"joined", "Successfully joined the forum", "成功加入论坛", "成入論壇"},
    {"notFound", "Forum not found", "论坛未找到", "論壇未得"},
    {"loadFailed", "Failed to load posts", "加载帖子失败", "載帖子未成"},
    {"deleteFailed", "Failed to delete post", "删除帖子失败", "刪帖子未成"},
    {"joinFailed", "Failed to join the forum", "加入论坛失败", "入論壇未成"},
    {"pinFailed", "Failed to pin the post", "置顶帖子失败", "置頂未成"},
    {"editFailed", "Failed to edit the forum", "编辑论坛失败", "纂論壇未成"},
    {"members", "Members", "成员", "成員"},
    {"close", "Close", "关闭", "閉"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

// The sort is stable, so posts with the same creation time keep the order in which they were
// listed.
void sortNewestFirst(QList<ForumPost> &posts)
{
    std::stable_sort(posts.begin(), posts.end(),
                     [](const ForumPost &a, const ForumPost &b) { return a.createdAt > b.createdAt; });
}

QVariantMap memberMap(const ForumMember &m)
{
    return {{QStringLiteral("forumId"), m.forumId},
            {QStringLiteral("accountUid"), m.accountUid},
            {QStringLiteral("role"), m.role},
            {QStringLiteral("joinedAt"), m.joinedAt}};
}

} // namespace

// Binds each port to the real service. The state's coroutines work on a copy of the ports, so the
// functions they call stay alive even if the state is destroyed while they wait.
ForumDetailPorts ForumDetailPorts::live()
{
    ForumDetailPorts p;
    p.baseUrl = &forum::readBaseUrl;
    p.signer = &currentForumSigner;
    p.siteAdmin = [] { return AuthState::instance().isAdmin(); };
    p.canPost = [] { return AuthState::instance().uid().has_value() && AuthState::instance().profile().has_value(); };
    p.forumList = [](QString base) { return api::getForumList(std::move(base), true); };
    p.postList = [](QString base, qint64 fid, qint64 limit, std::optional<qint64> before) {
        return api::getPostList(std::move(base), fid, limit, before);
    };
    p.post = [](QString base, qint64 fid, qint64 pid) { return api::getPost(std::move(base), fid, pid); };
    p.memberships = [](qint64 uid, QString password) { return api::getMyMemberships(uid, std::move(password)); };
    p.members = [](qint64 uid, QString password, qint64 fid) {
        return api::getMembersOrEmpty(uid, std::move(password), fid);
    };
    p.profiles = [](QString base, QList<qint64> uids) { return api::getUsersByUids(std::move(base), std::move(uids)); };
    p.join = [](qint64 uid, QString password, qint64 fid) { return api::joinForum(uid, std::move(password), fid); };
    p.pin = [](qint64 uid, QString password, qint64 fid, qint64 pid) {
        return api::pinPost(uid, std::move(password), fid, pid);
    };
    p.removePost = [](qint64 uid, QString password, qint64 fid, qint64 pid) {
        return api::removePost(uid, std::move(password), fid, pid);
    };
    p.edit = [](qint64 uid, QString password, qint64 fid, QString name, QString introduction) {
        return api::editForum(uid, std::move(password), fid, std::move(name), std::move(introduction));
    };
    p.confirmDelete = [] {
        return forum::confirmDestructive(false, text("deletePost"), text("deleteMessage"), text("deletePost"));
    };
    p.snackbar = [](QString message) { SnackbarService::instance().show(message, SnackbarService::Info); };
    p.splitLayout = [](double width) { return shell::useSplitWidth(width, shell::liveLayoutSettings()); };
    return p;
}

// Any lets every post pass, Yes needs the property and any other value needs its absence. Both
// filters must pass. When signed out no post counts as the user's own, so Yes for mine gives an
// empty list and the opposite filter hides nothing.
QList<ForumPost> filterForumPosts(const QList<ForumPost> &posts, int attachments, int mine,
                                  const std::optional<qint64> &signedInUid)
{
    const auto passes = [](int filter, bool value) {
        return filter == TriStateFilter::Any || (filter == TriStateFilter::Yes) == value;
    };
    const QString me = signedInUid ? QString::number(*signedInUid) : QString();
    QList<ForumPost> out;
    for (const ForumPost &p : posts) {
        const bool isMine = signedInUid && p.authorUid == me;
        if (passes(attachments, !p.attachments.isEmpty()) && passes(mine, isMine))
            out.append(p);
    }
    return out;
}

// Asks for as many posts as are on display, so a refresh doesn't drop pages the user has already
// scrolled in. With 60 posts and 2 pinned the count is 62 before the bounds apply; 130 posts are
// cut to 100. The page size must not exceed 100, or the clamp is undefined.
qint64 forumRefreshLimit(qsizetype posts, qsizetype pinned)
{
    return std::clamp<qint64>(qint64(posts + pinned), ForumDetailState::kPageSize, 100);
}

namespace {
// The static inside the function is built on first use, so it doesn't depend on the initialization
// order of other globals.
std::optional<ForumDetailPorts> &defaultPorts()
{
    static std::optional<ForumDetailPorts> ports;
    return ports;
}
} // namespace

// Takes effect for states built afterwards through the constructor without ports; existing ones
// keep their copy. Passing nullopt brings back the live services.
void ForumDetailState::setDefaultPortsForTests(std::optional<ForumDetailPorts> ports)
{
    defaultPorts() = std::move(ports);
}

ForumDetailState::ForumDetailState(QObject *parent)
    : ForumDetailState(defaultPorts() ? *defaultPorts() : ForumDetailPorts::live(), parent)
{}

ForumDetailState::ForumDetailState(ForumDetailPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_postModel(this), m_pinnedModel(this), m_profiles(this),
      m_refreshTimer(this)
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &Timer::timeout, this,
            [this] { runDetached(refreshPosts(), QStringLiteral("ForumDetailScreen.refreshPosts")); });
    connect(&ForumChangeNotifier::instance(), &ForumChangeNotifier::changed, this, &ForumDetailState::onForumChange);
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForumDetailState::textsChanged);
    m_markdownEnabled = SettingsStore::instance().get(settings::enableMarkdownRendering);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this] {
        // The handler compares with the cached value, so a notice that leaves this setting as it
        // was emits nothing.
        const bool on = SettingsStore::instance().get(settings::enableMarkdownRendering);
        if (on == m_markdownEnabled)
            return;
        m_markdownEnabled = on;
        emit markdownEnabledChanged();
    });
}

ForumDetailState::~ForumDetailState() { m_refreshTimer.stop(); }

QVariantMap ForumDetailState::texts() const { return L10n::instance().texts(kTexts); }

// The first call loads even if the id equals the initial value, which is why m_started is tested
// along with it. Later calls with the same id do nothing. Answers still on their way for the
// previous forum are not cancelled; they are dropped when they compare their id with m_forumId.
void ForumDetailState::setForumId(const QString &id)
{
    if (m_started && id == m_forumId)
        return;
    const bool first = !m_started;
    m_started = true;
    m_forumId = id;
    if (!first) {
        // What the last forum showed must not stay under another forum's id.
        m_refreshTimer.stop();
        m_forum.reset();
        m_myMember.reset();
        m_members.clear();
        m_posts.clear();
        m_pinned.clear();
        m_hasMore = false;
        m_nextBeforePid.reset();
        m_loadingMore = false;
        m_loadMoreFailed = false;
        m_pinnedIndex = 0;
        // Without this the models and the author look-up would still hold the rows of the cleared
        // lists until the new load ends.
        applyFilters();
    }
    emit forumIdChanged();
    reload(true);
}

void ForumDetailState::setEmbedded(bool on)
{
    if (on == m_embedded)
        return;
    m_embedded = on;
    emit embeddedChanged();
}

void ForumDetailState::setSelectedPostId(const QString &id)
{
    if (id == m_selectedPostId)
        return;
    // Going from no post to a first one refreshes nothing. Going from post 5 to post 8, or from 5
    // to none, does.
    const bool hadOne = !m_selectedPostId.isEmpty();
    m_selectedPostId = id;
    emit selectedPostIdChanged();
    // Closing or switching the post beside the forum refreshes the list.
    if (hadOne)
        scheduleRefresh();
}

void ForumDetailState::setRouter(router::AppRouter *router)
{
    if (router == m_router)
        return;
    // The old router is cut off first, or its location changes would still reach this object.
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = router;
    if (m_router)
        connect(m_router, &router::AppRouter::locationChanged, this, &ForumDetailState::onLocationChanged);
    emit routerChanged();
}

void ForumDetailState::onLocationChanged()
{
    // A post pushed over this page was closed: its comments or the membership may have changed.
    if (m_awaitingReturn && m_router && m_router->location() == QStringLiteral("/forum/") + m_forumId) {
        m_awaitingReturn = false;
        reload(false);
    }
}

QVariantMap ForumDetailState::forumMap() const
{
    if (!m_forum)
        return {};
    return {{QStringLiteral("id"), m_forum->id},
            {QStringLiteral("name"), m_forum->name},
            {QStringLiteral("description"), m_forum->description},
            {QStringLiteral("avatarUrl"), m_forum->avatarUrl},
            {QStringLiteral("createdByUid"), m_forum->createdByUid}};
}

void ForumDetailState::setAttachmentFilter(int value)
{
    if (value == m_attachmentFilter)
        return;
    m_attachmentFilter = value;
    applyFilters();
    emit stateChanged();
}

void ForumDetailState::setMineFilter(int value)
{
    if (value == m_mineFilter)
        return;
    m_mineFilter = value;
    applyFilters();
    emit stateChanged();
}

void ForumDetailState::setPinnedIndex(int index)
{
    if (index == m_pinnedIndex)
        return;
    m_pinnedIndex = index;
    emit stateChanged();
}

std::optional<qint64> ForumDetailState::signedInUid() const
{
    const std::optional<ForumSigner> signer = m_ports.signer();
    return signer ? std::optional<qint64>(signer->first) : std::nullopt;
}

// Rebuilds everything derived from the two post lists, and so has to run after each change to
// them. The author look-up covers the unfiltered posts, and pinned posts go in first, so their
// entry wins if an id is in both. The filters narrow the ordinary posts only; pinned ones stay
// visible.
void ForumDetailState::applyFilters()
{
    // Each card asks for its post as it is built or reused while scrolling: a look-up, not a scan.
    m_authorOfPost.clear();
    m_authorOfPost.reserve(m_pinned.size() + m_posts.size());
    for (const QList<ForumPost> *list : {&m_pinned, &m_posts})
        for (const ForumPost &p : *list)
            if (!m_authorOfPost.contains(p.id))
                m_authorOfPost.insert(p.id, p.authorUid);
    m_postModel.setRows(filterForumPosts(m_posts, m_attachmentFilter, m_mineFilter, signedInUid()));
    m_pinnedModel.setRows(m_pinned);
}

// Replaces both lists with one page and takes over its cursor, so the next load of older posts
// continues from that page. A non-empty extraPinned takes the place of the page's own pinned
// posts. For example, a page listing 9, 7, 9 and 5, none pinned, with 3 as the extra, gives 3 as
// pinned and 9, 7 and 5 as ordinary posts, newest first.
void ForumDetailState::setPage(const ForumPostPage &page, const QList<ForumPost> &extraPinned)
{
    QList<ForumPost> pinned;
    QList<ForumPost> others;
    QSet<QString> seen;
    for (const ForumPost &p : page.posts) {
        if (seen.contains(p.id))
            continue; // a page that lists a post twice shows it once
        seen.insert(p.id);
        (p.isPinned ? pinned : others).append(p);
    }
    if (!extraPinned.isEmpty())
        pinned = extraPinned;
    QSet<QString> pinnedIds;
    for (const ForumPost &p : pinned)
        pinnedIds.insert(p.id);
    // A post given as an extra may also be in the page without its pinned flag; it is removed here
    // so that it isn't shown twice.
    others.erase(
        std::remove_if(others.begin(), others.end(), [&](const ForumPost &p) { return pinnedIds.contains(p.id); }),
        others.end());
    sortNewestFirst(others);
    m_pinned = pinned;
    m_posts = others;
    m_hasMore = page.hasMore;
    m_nextBeforePid = page.nextBeforePid;
    m_loadingMore = false;
    m_loadMoreFailed = false;
    // With index 2 and one pinned post left, the index becomes 0. The inner max keeps the upper
    // bound at 0 for an empty list, where size - 1 would be -1 and the clamp undefined.
    m_pinnedIndex = std::clamp(m_pinnedIndex, 0, std::max(0, int(m_pinned.size()) - 1));
    applyFilters();
}

void ForumDetailState::reload(bool showLoading)
{
    runDetached(loadData(showLoading), QStringLiteral("ForumDetailScreen.loadData"));
}

// Looks up the authors and last commenters of the posts in one request and puts the results into
// the profile cache. The list is taken by value because the caller's may change while this waits.
// Failures are logged and not passed on, since the posts can be shown without profiles.
QCoro::Task<void> ForumDetailState::prefetchProfiles(QList<ForumPost> posts)
{
    QPointer self(this);
    ForumDetailPorts ports = m_ports;
    // The set drops repeated users: five posts by two authors ask for two profiles. Ids that can't
    // be read as numbers are left out.
    QSet<qint64> uids;
    for (const ForumPost &p : posts) {
        if (const auto uid = forum::idOf(p.authorUid))
            uids.insert(*uid);
        if (p.lastCommentUid) {
            if (const auto uid = forum::idOf(*p.lastCommentUid))
                uids.insert(*uid);
        }
    }
    if (uids.isEmpty())
        co_return;
    QList<qint64> list = uids.values();
    std::sort(list.begin(), list.end());
    try {
        const QString base = co_await ports.baseUrl();
        const QMap<qint64, std::optional<UserProfile>> found = co_await ports.profiles(base, list);
        if (!self)
            co_return;
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            // A uid that came back without a profile is skipped, so it can't replace an entry the
            // cache already has.
            if (it.value())
                m_profiles.insert(QString::number(it.key()), it.value());
        }
    } catch (...) {
        appLogger().error(QStringLiteral("ForumDetailScreen: prefetch profiles failed"), currentFailureText());
    }
}

// Loads forum, first page, memberships and members, and applies them together, so the view never
// shows a half-updated mix. With showLoading false the current content stays up without the
// loading state. A failure of the forum list or the page fails the load and leaves the old lists
// as they were; memberships and members are optional.
QCoro::Task<void> ForumDetailState::loadData(bool showLoading)
{
    QPointer self(this);
    m_failed = false;
    if (showLoading)
        m_loading = true;
    emit stateChanged();
    // The id and the signer are read before the first wait, so all requests of this load concern
    // the same forum and account even if either changes meanwhile.
    const QString forumId = m_forumId;
    const std::optional<qint64> fid = forum::idOf(forumId);
    ForumDetailPorts ports = m_ports;
    const std::optional<ForumSigner> signer = ports.signer();
    std::exception_ptr failure;
    QList<Forum> forums;
    ForumPostPage page;
    QList<ForumMembership> memberships;
    QList<ForumMember> members;
    std::optional<ForumPost> fetchedPinned;
    if (!fid) {
        failure = std::make_exception_ptr(std::runtime_error("Invalid forumId"));
    } else {
        try {
            const QString base = co_await ports.baseUrl();
            // The reads go out together and are awaited together.
            QCoro::Task<QList<Forum>> forumsTask = ports.forumList(base);
            QCoro::Task<ForumPostPage> pageTask = ports.postList(base, *fid, kPageSize, std::nullopt);
            std::optional<QCoro::Task<QList<ForumMembership>>> membershipsTask;
            std::optional<QCoro::Task<QList<ForumMember>>> membersTask;
            if (signer) {
                membershipsTask.emplace(ports.memberships(signer->first, signer->second));
                membersTask.emplace(ports.members(signer->first, signer->second, *fid));
            }
            // Each task has its own try, so a failed forum list doesn't skip awaiting the others.
            // The first error is the one kept for the log.
            try {
                forums = co_await std::move(forumsTask);
            } catch (...) {
                failure = std::current_exception();
            }
            try {
                page = co_await std::move(pageTask);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
            // An error here only leaves the list empty: a forum can be read without knowing the
            // user's membership.
            if (membershipsTask) {
                try {
                    memberships = co_await std::move(*membershipsTask);
                } catch (...) {
                    memberships.clear();
                }
            }
            if (membersTask) {
                try {
                    members = co_await std::move(*membersTask);
                } catch (...) {
                    members.clear();
                }
            }
            // The page may name a pinned post that is older than the posts it lists. Only then is
            // one more request made, and its result goes to setPage as the extra pinned post.
            if (!failure && page.pinnedPid) {
                const QString pinnedText = QString::number(*page.pinnedPid);
                const bool inPage = std::any_of(page.posts.cbegin(), page.posts.cend(),
                                                [&](const ForumPost &p) { return p.id == pinnedText; });
                if (!inPage) {
                    const std::optional<ForumPost> got = co_await ports.post(base, *fid, *page.pinnedPid);
                    // A post that belongs to another forum is not shown as pinned here, even if
                    // the page names its id.
                    if (got && got->forumId == forumId)
                        fetchedPinned = got->copyAsPinned();
                }
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // The order matters: self is tested before any member is read. After a switch of forum the
    // newer load owns the flags, so this one leaves without touching m_loading.
    if (!self || m_forumId != forumId)
        co_return;
    if (failure) {
        appLogger().error(QStringLiteral("ForumDetailScreen: _loadData failed"), describeFailure(failure));
        m_loading = false;
        m_failed = true;
        emit stateChanged();
        co_return;
    }
    // If the list has no entry with this id, m_forum stays empty and the load still counts as
    // successful; forumMap() then returns an empty map.
    m_forum.reset();
    for (const Forum &f : forums) {
        if (f.id == forumId) {
            m_forum = f;
            break;
        }
    }
    setPage(page, fetchedPinned ? QList<ForumPost>{*fetchedPinned} : QList<ForumPost>{});
    if (signer) {
        m_joined = std::any_of(memberships.cbegin(), memberships.cend(),
                               [&](const ForumMembership &m) { return QString::number(m.fid) == forumId; });
        m_members = members;
        m_myMember.reset();
        const QString me = QString::number(signer->first);
        for (const ForumMember &m : members) {
            if (m.accountUid == me) {
                m_myMember = m;
                break;
            }
        }
    } else {
        m_members.clear();
        m_myMember.reset();
    }
    // The first display waits for the authors' profiles, but not for long.
    QList<ForumPost> all = m_pinned + m_posts;
    // Turns the void task into one with a result, so that answerWithin can tell a finished
    // prefetch from a timeout by an optional value. The task is passed as a parameter and not
    // captured: parameters live in the coroutine's frame, while captures would die with the
    // temporary lambda.
    QCoro::Task<bool> prefetch = [](QCoro::Task<void> run) -> QCoro::Task<bool> {
        co_await std::move(run);
        co_return true;
    }(prefetchProfiles(all));
    const QString what = QStringLiteral("ForumDetailScreen.prefetch");
    std::function<void()> onTimeOut; // the prefetch runs on and fills the cache later
    const std::optional<bool> prefetched = co_await answerWithin(std::move(prefetch), kPrefetchWaitMs, what,
                                                                 std::move(onTimeOut));
    Q_UNUSED(prefetched);
    // The wait for profiles is another chance for the forum to change, so the test is repeated;
    // otherwise this load could end the loading state of the next one.
    if (!self || m_forumId != forumId)
        co_return;
    m_loading = false;
    emit stateChanged();
    emit applied();
}

// Reloads the posts in the background. It sets neither the loading nor the failed state, and an
// error is only logged, so the posts on display stay. Forum details and membership are not read
// again.
QCoro::Task<void> ForumDetailState::refreshPosts()
{
    QPointer self(this);
    const QString forumId = m_forumId;
    const std::optional<qint64> fid = forum::idOf(forumId);
    if (!fid)
        co_return;
    ForumDetailPorts ports = m_ports;
    const qint64 limit = forumRefreshLimit(m_posts.size(), m_pinned.size());
    try {
        const QString base = co_await ports.baseUrl();
        const ForumPostPage page = co_await ports.postList(base, *fid, limit, std::nullopt);
        if (!self || m_forumId != forumId)
            co_return;
        // The profiles are fetched before the new posts are applied, so new authors don't first
        // appear without a name. This wait has no time limit, but the old list stays usable
        // meanwhile.
        co_await prefetchProfiles(page.posts);
        if (!self || m_forumId != forumId)
            co_return;
        // The page's pinned post is not fetched again here; the one shown stays while the page names it.
        QList<ForumPost> kept;
        // If the page names post 3 as pinned without listing it, and 3 is pinned on display, that
        // copy is kept. If 3 isn't on display, the list given to setPage is empty and the page's
        // own flags decide.
        if (page.pinnedPid) {
            const QString pinnedText = QString::number(*page.pinnedPid);
            const bool inPage = std::any_of(page.posts.cbegin(), page.posts.cend(),
                                            [&](const ForumPost &p) { return p.id == pinnedText; });
            if (!inPage) {
                for (const ForumPost &p : m_pinned) {
                    if (p.id == pinnedText)
                        kept.append(p);
                }
            }
        }
        setPage(page, kept);
        emit stateChanged();
        emit applied();
    } catch (...) {
        appLogger().error(QStringLiteral("ForumDetailScreen: refresh posts failed"), currentFailureText());
    }
}

// Appends the next page of older posts. It does nothing while another such load runs, when there
// are no more posts, or when the forum id is not a number. Scrolling and the retry button both
// come through here.
QCoro::Task<void> ForumDetailState::loadMorePosts()
{
    QPointer self(this);
    const QString forumId = m_forumId;
    const std::optional<qint64> fid = forum::idOf(forumId);
    if (m_loadingMore || !m_hasMore || !fid)
        co_return;
    // Without a cursor the request would fetch the first page again, and scrolling would repeat it
    // endlessly, so paging ends here.
    if (!m_nextBeforePid) {
        appLogger().warning(QStringLiteral("ForumDetailScreen: has_more without next_before_pid, stopping"));
        m_hasMore = false;
        emit stateChanged();
        co_return;
    }
    // Set before the first wait, so a scroll event that arrives meanwhile finds the flag and
    // starts no second load.
    m_loadingMore = true;
    m_loadMoreFailed = false;
    emit stateChanged();
    ForumDetailPorts ports = m_ports;
    const qint64 before = *m_nextBeforePid;
    try {
        const QString base = co_await ports.baseUrl();
        const ForumPostPage page = co_await ports.postList(base, *fid, kPageSize, before);
        if (!self || m_forumId != forumId)
            co_return;
        // Posts can move between pages while the user scrolls. With 9 and 8 on display and a page
        // of 8 and 7, only 7 is added.
        QSet<QString> known;
        for (const ForumPost &p : m_posts)
            known.insert(p.id);
        for (const ForumPost &p : m_pinned)
            known.insert(p.id);
        for (const ForumPost &p : page.posts) {
            if (p.isPinned || known.contains(p.id))
                continue;
            known.insert(p.id);
            m_posts.append(p);
        }
        // Sorted again because the merged list must stay newest first, whatever order the page
        // came in.
        sortNewestFirst(m_posts);
        m_hasMore = page.hasMore;
        m_nextBeforePid = page.nextBeforePid;
        applyFilters();
        emit applied();
    } catch (...) {
        if (!self)
            co_return;
        appLogger().error(QStringLiteral("ForumDetailScreen: load more posts failed"), currentFailureText());
        // This flag stops scrolled() from asking again at every movement after an error. The next
        // loadMorePosts() call, normally from retryLoadMore(), clears it.
        if (m_forumId == forumId)
            m_loadMoreFailed = true;
    }
    // After a switch of forum m_loadingMore has already been reset and may belong to the new
    // forum's load, so it isn't touched.
    if (!self || m_forumId != forumId)
        co_return;
    m_loadingMore = false;
    emit stateChanged();
}

void ForumDetailState::retryLoadMore() { runDetached(loadMorePosts(), QStringLiteral("ForumDetailScreen.loadMore")); }

void ForumDetailState::scheduleRefresh() { m_refreshTimer.start(kRefreshDelayMs); }

void ForumDetailState::onForumChange(const ForumChange &) { scheduleRefresh(); }

// The back-to-bottom button is shown whenever the view is not near the end, and the signal is
// emitted only when that changes. A list too short to scroll reports 0 for both values and counts
// as near the end, so it can load further pages.
void ForumDetailState::scrolled(double offset, double maxOffset)
{
    const bool nearEnd = offset >= maxOffset - kNearEndPx;
    if (m_showBackToBottom != !nearEnd) {
        m_showBackToBottom = !nearEnd;
        emit stateChanged();
    }
    if (nearEnd && m_hasMore && !m_loadingMore && !m_loadMoreFailed)
        runDetached(loadMorePosts(), QStringLiteral("ForumDetailScreen.loadMore"));
}

// One reason is enough: the user wrote the post, created the forum, has at least the forum admin
// role, or is a site admin. The user id is compared as text because posts and forums store theirs
// that way. Signed-out users can manage nothing, whatever the ports report.
bool ForumDetailState::canManage(const QString &authorUid) const
{
    const std::optional<qint64> uid = signedInUid();
    if (!uid)
        return false;
    const QString me = QString::number(*uid);
    return me == authorUid || (m_forum && me == m_forum->createdByUid) || myRole() >= kForumAdminRole
        || m_ports.siteAdmin();
}

// A post that is in neither list has no known author, and the answer is false even for an admin.
bool ForumDetailState::canManagePost(const QString &postId) const
{
    const auto author = m_authorOfPost.constFind(postId);
    return author != m_authorOfPost.cend() && canManage(*author);
}

void ForumDetailState::openPost(const QString &postId)
{
    if (!m_router)
        return;
    const QString target = QStringLiteral("/forum/") + m_forumId + QStringLiteral("/post/") + postId;
    // In the split layout the post appears beside the forum, so the location is replaced and there
    // is no return to wait for. Otherwise the post covers this page, and the flag makes
    // onLocationChanged() reload once it closes. The flag is set before the push, which may itself
    // change the location.
    if (m_ports.splitLayout(m_windowWidth)) {
        m_router->go(target);
    } else {
        m_awaitingReturn = true;
        m_router->push(target);
    }
}

void ForumDetailState::openNewPost()
{
    // The editor is a page of its own; a publish reaches this list through the change notice.
    if (m_router && canPost())
        m_router->push(QStringLiteral("/forum-editor/") + m_forumId);
}

void ForumDetailState::back()
{
    if (!m_router)
        return;
    // Embedded in a split layout, this page has no place of its own on the stack, and a pop would
    // remove something else; it goes to the forum list instead. The same path serves a page that
    // was opened directly and has nothing beneath it.
    if (!m_embedded && m_router->canPop())
        m_router->pop();
    else
        m_router->go(QStringLiteral("/forum"));
}

void ForumDetailState::join() { runDetached(joinNow(), QStringLiteral("ForumDetailScreen.join")); }

QCoro::Task<void> ForumDetailState::joinNow()
{
    QPointer self(this);
    ForumDetailPorts ports = m_ports;
    const std::optional<ForumSigner> signer = ports.signer();
    const std::optional<qint64> fid = forum::idOf(m_forumId);
    if (!signer || !fid)
        co_return;
    const bool ok = co_await ports.join(signer->first, signer->second, *fid);
    if (!self)
        co_return;
    if (!ok) {
        ports.snackbar(text("joinFailed"));
        co_return;
    }
    ports.snackbar(text("joined"));
    // Membership is set from the successful answer without a reload, so the member list keeps its
    // old content until the next full load.
    m_joined = true;
    emit stateChanged();
}

void ForumDetailState::deletePost(const QString &postId)
{
    runDetached(deletePostNow(postId), QStringLiteral("ForumDetailScreen.deletePost"));
}

QCoro::Task<void> ForumDetailState::deletePostNow(QString postId)
{
    QPointer self(this);
    ForumDetailPorts ports = m_ports;
    // The post is copied before the dialog opens, because a refresh may replace both lists while
    // the user decides. An id that is no longer listed ends here without a question.
    std::optional<ForumPost> post;
    for (const ForumPost &p : m_pinned + m_posts) {
        if (p.id == postId) {
            post = p;
            break;
        }
    }
    if (!post)
        co_return;
    const bool confirmed = co_await ports.confirmDelete();
    if (!self || !confirmed)
        co_return;
    // Read only after the answer, so the request uses the account that is signed in at that
    // moment.
    const std::optional<ForumSigner> signer = ports.signer();
    const std::optional<qint64> fid = forum::idOf(post->forumId);
    const std::optional<qint64> pid = forum::idOf(post->id);
    if (!signer || !fid || !pid)
        co_return;
    QCoro::Task<bool> change = ports.removePost(signer->first, signer->second, *fid, *pid);
    co_await settle(std::move(change), "postDeleted", "deleteFailed");
}

// Offers the loaded posts, pinned ones first, regardless of the filters in force. With no posts it
// also shows a notice, so this is not a plain getter and shouldn't be bound as a property.
QVariantList ForumDetailState::pinCandidates()
{
    QVariantList out;
    for (const ForumPost &p : m_pinned + m_posts) {
        out.append(QVariantMap{{QStringLiteral("id"), p.id},
                               {QStringLiteral("title"), p.title.isEmpty() ? text("untitled") : p.title},
                               {QStringLiteral("content"), p.content},
                               {QStringLiteral("pinned"), p.isPinned}});
    }
    if (out.isEmpty())
        m_ports.snackbar(text("noPosts"));
    return out;
}

void ForumDetailState::pin(const QString &postId)
{
    runDetached(pinNow(postId), QStringLiteral("ForumDetailScreen.pin"));
}

QCoro::Task<void> ForumDetailState::pinNow(QString postId)
{
    ForumDetailPorts ports = m_ports;
    const std::optional<ForumSigner> signer = ports.signer();
    const std::optional<qint64> fid = forum::idOf(m_forumId);
    const std::optional<qint64> pid = forum::idOf(postId);
    if (!signer || !fid || !pid)
        co_return;
    QCoro::Task<bool> change = ports.pin(signer->first, signer->second, *fid, *pid);
    // The label of the pin action doubles as the success message. The reload in settle() then
    // moves the post into the pinned list.
    co_await settle(std::move(change), "pinPost", "pinFailed");
}

// Common end of the delete, pin and edit actions: waits for the request, shows one of two messages
// and reloads after a success. The keys are kept as bare pointers across the wait, so callers must
// pass string literals or other text that outlives it.
QCoro::Task<void> ForumDetailState::settle(QCoro::Task<bool> change, const char *done, const char *failed)
{
    QPointer self(this);
    // Copied before the wait, so the call below doesn't go through the ports again.
    std::function<void(QString)> snackbar = m_ports.snackbar;
    const bool ok = co_await std::move(change);
    if (!self)
        co_return;
    // A refused change reloads nothing; a done one shows what it did.
    snackbar(text(ok ? done : failed));
    if (ok)
        reload(false);
}

// Returns the message to show beside the name field, or an empty string if the input was accepted.
// Empty doesn't mean saved: the request runs on its own, and its outcome arrives as a snackbar. A
// name of only spaces is refused, while " Cats " is sent as "Cats".
QString ForumDetailState::saveForumEdit(const QString &name, const QString &description)
{
    // An emptied name would rename the forum to nothing; the create dialog refuses it too.
    if (name.trimmed().isEmpty())
        return text("enterTitle");
    // Until the forum has been loaded there is nothing to edit; the call then sends no request and
    // still returns the empty string.
    if (m_forum)
        runDetached(editNow(name.trimmed(), description.trimmed()), QStringLiteral("ForumDetailScreen.edit"));
    return {};
}

QCoro::Task<void> ForumDetailState::editNow(QString name, QString description)
{
    ForumDetailPorts ports = m_ports;
    const std::optional<ForumSigner> signer = ports.signer();
    const std::optional<qint64> fid = forum::idOf(m_forumId);
    if (!signer || !fid || name.isEmpty())
        co_return;
    QCoro::Task<bool> change = ports.edit(signer->first, signer->second, *fid, name, description);
    // As with pinning, the action's own label serves as the success message, and the reload brings
    // the new name and description from the server.
    co_await settle(std::move(change), "editForum", "editFailed");
}

QVariantList ForumDetailState::memberRows() const
{
    QVariantList out;
    for (const ForumMember &m : m_members)
        out.append(memberMap(m));
    return out;
}

QVariantMap ForumDetailState::myMemberRow() const { return m_myMember ? memberMap(*m_myMember) : QVariantMap(); }

} // namespace pm
