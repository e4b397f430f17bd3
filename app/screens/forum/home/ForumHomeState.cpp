// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumHomeState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "screens/forum/detail/ForumScreenSupport.h"
#include "services/api/ForumsApi.h"
#include "services/l10n/L10n.h"
#include "services/settings/DraftStore.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/router/AppRouter.h"

namespace pm {

namespace {

// texts() hands the whole table to the view, and text() picks single entries for this class's
// snackbars and name error. Keys are matched as strings at run time, so renaming one such as
// "createFailed" means changing its text() call too; the compiler won't notice a mismatch.
const LocalizedText kTexts[] = {
    {"forum", "Forum", "论坛", "論壇"},
    {"searchForums", "Search forums", "搜索论坛", "搜索論壇"},
    {"joined", "Joined", "我加入的", "吾所入者"},
    {"explore", "Explore", "探索", "探索"},
    {"signInTitle", "Sign in to see your forums", "登录后查看已加入的论坛", "登入先睇到你加入咗嘅論壇"},
    {"signInText", "Joining forums needs an account, so the joined list is empty for guests.",
     "加入论坛需要账号，未登录时这里是空的——不是没有论坛。", "要帳號先入到論壇，未登入呢度係空嘅。"},
    {"logIn", "Log in", "登录", "登入"},
    {"noneJoined", "You haven't joined any forums yet", "你还没有加入任何论坛", "君尚未入任何論壇"},
    {"retry", "Retry", "重试", "重試"},
    {"createForum", "Create Forum", "创建论坛", "建論壇"},
    {"title", "Title", "标题", "標題"},
    {"forumName", "Forum name", "论坛名称", "論壇之名"},
    {"descriptionLabel", "Description (optional)", "描述（可选）", "述（可闕）"},
    {"descriptionHint", "Description (optional)", "简介（可选）", "述（非必填）"},
    {"cancel", "Cancel", "取消", "罷"},
    {"publish", "Publish", "发布", "發"},
    {"submitted", "Forum submitted for review", "论坛已提交审核", "論壇已呈，待審"},
    {"loadFailed", "Failed to load forums", "加载论坛失败", "載論壇未成"},
    {"enterTitle", "Please enter a title", "请输入标题", "請輸入標題"},
    {"createFailed", "Failed to create forum", "创建论坛失败", "建論壇未成"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

// Loading, saving and deleting must all use this one id, or a draft would be kept under one key
// and looked for under another.
const QString kDraftId = QStringLiteral("new");

} // namespace

// Binds the state's outside calls to the real services; the second constructor takes any other
// set. The lambdas capture nothing, so a copy of the ports held by a coroutine stays usable after
// the state is destroyed.
ForumHomePorts ForumHomePorts::live()
{
    ForumHomePorts p;
    p.baseUrl = &forum::readBaseUrl;
    p.signer = &currentForumSigner;
    p.forumList = [](QString base) { return api::getForumList(std::move(base)); };
    p.memberships = [](qint64 uid, QString password) { return api::getMyMemberships(uid, std::move(password)); };
    p.createForum = [](qint64 uid, QString password, QString name, QString introduction, QString requestId) {
        return api::createForum(uid, std::move(password), std::move(name), std::move(introduction),
                                std::move(requestId));
    };
    p.loadDraft = [] { return DraftStore::instance().loadDraft(DraftStore::kForumCreateScope, kDraftId); };
    p.saveDraft = [](QJsonObject draft) {
        return DraftStore::instance().saveDraft(DraftStore::kForumCreateScope, kDraftId, std::move(draft));
    };
    p.deleteDraft = [] { return DraftStore::instance().deleteDraft(DraftStore::kForumCreateScope, kDraftId); };
    p.nowUs = [] { return pm::nowUs(); };
    p.snackbar = [](QString message) { SnackbarService::instance().show(message, SnackbarService::Info); };
    return p;
}

ForumTabs splitForumTabs(const QList<Forum> &forums, const QSet<QString> &joinedIds)
{
    ForumTabs tabs;
    // A forum goes to exactly one list. With forums "7", "9", "12" and joined ids {"9", "30"},
    // joined gets "9", explore gets "7" and "12", and "30" is ignored because no listed forum has
    // it.
    for (const Forum &f : forums)
        (joinedIds.contains(f.id) ? tabs.joined : tabs.explore).append(f);
    return tabs;
}

ForumHomeState::ForumHomeState(QObject *parent) : ForumHomeState(ForumHomePorts::live(), parent) {}

ForumHomeState::ForumHomeState(ForumHomePorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_joined(this), m_explore(this), m_chips(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForumHomeState::textsChanged);
    // QCoro tasks start running at once, so the signer and baseUrl ports are already called inside
    // this constructor; m_ports has to be complete by then.
    reload(true);
}

QVariantMap ForumHomeState::texts() const { return L10n::instance().texts(kTexts); }

void ForumHomeState::setEmbedded(bool on)
{
    if (on == m_embedded)
        return;
    m_embedded = on;
    emit embeddedChanged();
}

void ForumHomeState::setRouter(router::AppRouter *router)
{
    if (router == m_router)
        return;
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = router;
    if (m_router) {
        // Seeded with the router's present location, so attaching while already on "/forum" is not
        // taken for a return to it.
        m_lastLocation = m_router->location();
        connect(m_router, &router::AppRouter::locationChanged, this, &ForumHomeState::onLocationChanged);
    }
    emit routerChanged();
}

void ForumHomeState::onLocationChanged()
{
    // A return to "/forum" from anywhere else: memberships may have changed meanwhile.
    const QString now = m_router->location();
    // Going "/forum", "/forum/7", "/forum" reloads once, on the last step. The quiet reload leaves
    // the loading flag alone, so the page does not fall back to its loading state.
    if (now == QLatin1String("/forum") && m_lastLocation != now)
        reload(false);
    m_lastLocation = now;
}

void ForumHomeState::reload(bool showLoading)
{
    runDetached(loadForums(showLoading), QStringLiteral("ForumScreen.loadForums"));
}

// Fetches the forum list and, for a signed-in user, the memberships, then splits the list into the
// tabs. A failed forum list fails the whole load; failed memberships only leave the joined tab
// empty.
QCoro::Task<void> ForumHomeState::loadForums(bool showLoading)
{
    QPointer self(this);
    // Copied into the coroutine's frame because the state may be destroyed during a wait, and
    // m_ports with it.
    ForumHomePorts ports = m_ports;
    if (showLoading)
        m_loading = true;
    m_failed = false;
    ++m_loads;
    emit changed();
    // Read once, before the first wait, so one load works for one account even if the user signs
    // out meanwhile.
    const std::optional<ForumSigner> signer = ports.signer();
    try {
        const QString base = co_await ports.baseUrl();
        // Creating a task starts it, so the list and the memberships are fetched side by side; the
        // awaits below merely collect the results.
        QCoro::Task<QList<Forum>> forumsTask = ports.forumList(base);
        std::optional<QCoro::Task<QList<ForumMembership>>> membershipsTask;
        if (signer)
            membershipsTask.emplace(ports.memberships(signer->first, signer->second));
        // The list's failure is held back so that the memberships task is still awaited, and is
        // rethrown afterwards into the outer catch.
        std::exception_ptr failure;
        QList<Forum> forums;
        QList<ForumMembership> memberships;
        try {
            forums = co_await std::move(forumsTask);
        } catch (...) {
            failure = std::current_exception();
        }
        if (membershipsTask) {
            try {
                memberships = co_await std::move(*membershipsTask);
            } catch (...) {
                memberships.clear(); // every forum then shows under Explore
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        if (!self)
            co_return;
        m_forums = forums;
        m_joinedIds.clear();
        // Memberships carry the forum id as a number while Forum::id is text, so 42 is stored as
        // "42" to be comparable.
        for (const ForumMembership &m : memberships)
            m_joinedIds.insert(QString::number(m.fid));
        const ForumTabs tabs = splitForumTabs(m_forums, m_joinedIds);
        m_joined.setRows(tabs.joined);
        m_explore.setRows(tabs.explore);
        // The strip falls back to explore when nothing is joined, but does not mix the two: with
        // two joined forums it holds two rows, and showChips() keeps it hidden below three. The
        // rows go in before changed(), which makes the view read showChips() again.
        m_chips.setRows(tabs.joined.isEmpty() ? tabs.explore : tabs.joined);
        m_loading = false;
        emit changed();
    } catch (...) {
        appLogger().error(QStringLiteral("ForumScreen: getForumList failed"), currentFailureText());
        if (!self)
            co_return;
        // The lists keep the rows of the last successful load; m_failed alone tells the view that
        // this one did not work.
        m_loading = false;
        m_failed = true;
        emit changed();
    }
}

void ForumHomeState::openForum(const QVariantMap &forum)
{
    const QString id = forum.value(QStringLiteral("id")).toString();
    if (!m_router || id.isEmpty())
        return;
    const QString target = QStringLiteral("/forum/") + id;
    // Beside the list the location is replaced; alone the forum is pushed, and the return reloads.
    if (m_embedded)
        m_router->go(target);
    else
        m_router->push(target);
}

void ForumHomeState::openSearch()
{
    if (m_router)
        m_router->push(QStringLiteral("/forum/search"));
}

void ForumHomeState::openLogin()
{
    if (m_router)
        m_router->go(QStringLiteral("/login"));
}

void ForumHomeState::openCreateDialog()
{
    runDetached(openCreateDialogNow(), QStringLiteral("ForumScreen.createDialog"));
}

QCoro::Task<void> ForumHomeState::openCreateDialogNow()
{
    QPointer self(this);
    ForumHomePorts ports = m_ports;
    std::optional<QJsonObject> draft;
    try {
        draft = co_await ports.loadDraft();
    } catch (...) {
        // An unreadable draft counts as none, so the dialog still opens, with empty fields.
        draft.reset();
    }
    if (!self)
        co_return;
    // Read after the wait, so the id carries the account signed in as the dialog opens. Uid 12 and
    // a nowUs() of 5000 give "12-5000"; a guest's id starts with 0.
    const std::optional<ForumSigner> signer = ports.signer();
    // One request id per dialog: a second Publish after a failure asks for the same forum.
    m_requestId = QStringLiteral("%1-%2").arg(signer ? signer->first : 0).arg(ports.nowUs());
    m_createBusy = false;
    m_createNameError.clear();
    emit createChanged();
    emit createDialogReady(draft ? draft->value(QStringLiteral("name")).toString() : QString(),
                           draft ? draft->value(QStringLiteral("introduction")).toString() : QString());
}

void ForumHomeState::keepDraft(const QString &name, const QString &introduction)
{
    // openCreateDialogNow() reads these same two keys back; a key renamed here alone would bring
    // its field back empty.
    QJsonObject draft{{QStringLiteral("name"), name}, {QStringLiteral("introduction"), introduction}};
    runDetached(m_ports.saveDraft(std::move(draft)), QStringLiteral("ForumScreen.keepDraft"));
}

void ForumHomeState::publish(const QString &name, const QString &introduction)
{
    // Checked before the busy flag, so a name of spaces shows its error even while a request is
    // running.
    if (name.trimmed().isEmpty()) {
        m_createNameError = text("enterTitle");
        emit createChanged();
        return;
    }
    // publishNow() sets the flag before its first wait, so a second press during the request is
    // dropped here.
    if (m_createBusy)
        return;
    runDetached(publishNow(name.trimmed(), introduction.trimmed()), QStringLiteral("ForumScreen.publish"));
}

QCoro::Task<void> ForumHomeState::publishNow(QString name, QString introduction)
{
    QPointer self(this);
    ForumHomePorts ports = m_ports;
    const std::optional<ForumSigner> signer = ports.signer();
    m_createNameError.clear();
    // Signed out while the dialog was open: it closes with nothing sent, and the draft is not
    // deleted.
    if (!signer) {
        emit createFinished();
        co_return;
    }
    m_createBusy = true;
    emit createChanged();
    const bool ok = co_await ports.createForum(signer->first, signer->second, name, introduction, m_requestId);
    if (!self)
        co_return;
    m_createBusy = false;
    emit createChanged();
    if (!ok) {
        ports.snackbar(text("createFailed")); // the dialog and the draft stay
        co_return;
    }
    // The forum has been requested by now, so a draft that can't be deleted is just logged and the
    // dialog still closes; its old text may then turn up in the next dialog.
    try {
        co_await ports.deleteDraft();
    } catch (...) {
        appLogger().warning(QStringLiteral("ForumScreen: delete create draft failed"), currentFailureText());
    }
    if (!self)
        co_return;
    emit createFinished();
    ports.snackbar(text("submitted"));
    reload(false);
}

} // namespace pm
