// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketListState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/tickets/TicketApi.h"
#include "services/tickets/TicketInboxService.h"

#include <QPointer>
#include <QSet>

namespace pm {

namespace {

// Loads and keeps the ticket list a page shows, either the account's own tickets or the staff
// queue, with scope, sort and filter. The view sets the mode and then calls start(); from there
// the timer, the counters and the setters go through load() to loadNow(), which fills the model
// and hands the rows to loadNames() for missing names. Opening a card through ticketExtra() leaves
// a copy of the list in a slot that outlives the object, and the next start() takes it. Both
// coroutines check that the object still lives after a wait before they touch members.
const LocalizedText kTexts[] = {
    {"myTickets", "My tickets", "我的工单", "吾之工單"},
    {"queue", "Ticket queue", "工单队列", "工單之列"},
    {"allTickets", "All tickets", "全部工单", "諸單"},
    {"refresh", "Refresh", "刷新", "翻新"},
    {"priority", "Priority", "紧急度", "緩急"},
    {"recent", "Recent", "时间", "時"},
    {"filter", "Filter", "筛选", "篩"},
    {"empty", "No tickets yet", "暂无工单", "尚無工單"},
    {"loadFailed", "Failed to load", "加载失败", "載入失敗"},
    {"retry", "Retry", "重试", "重試"},
    {"helpFeedback", "Help & feedback", "帮助与反馈", "求助與建言"},
    {"unknownUser", "Unknown user", "未知用户", "不知誰"},
    {"assignee", "Assignee", "负责人", "主事"},
    {"notice",
     "Note: tickets on this page are suggestions to the server owner. For bugs or feature requests for the Pellmar "
     "project, please use GitHub Issues or ",
     "请注意，该页工单用于向服主建议。如需向 Pellmar 项目组提出 Bug 或功能请求，请使用 GitHub Issues 或 ",
     "請注意，該頁工單用於向服主建議。如需向 Pellmar 項目組提出 Bug 或功能請求，請使用 GitHub Issues 或 "},
};

/// Who signs, and at which server: a list is remembered for the same account there only.
struct Signer {
    api::TicketSigner who;
    QString baseUrl;
};

// Empty when no ticket signer is available, which stops a load before any request. A signer
// without a session still counts, with an empty baseUrl.
std::optional<Signer> signer()
{
    const std::optional<api::TicketSigner> who = api::currentTicketSigner();
    if (!who)
        return std::nullopt;
    const std::optional<SessionContext> session = AuthState::instance().sessionContext();
    return Signer{*who, session ? session->baseUrl : QString()};
}

/// The list as it was when a card opened its detail: the list that comes back shows it at once
/// and reloads quietly. Only the same account at the same server and mode takes it, once.
struct ListMemory {
    qint64 uid = 0;
    QString baseUrl;
    bool staff = false;
    bool allTickets = false;
    QString sort;
    TicketFilter filter;
    QList<Ticket> tickets;
    QHash<qint64, QString> names;
};

// One slot for the whole process, so it survives the state object that filled it. A later card
// overwrites what an earlier one left.
std::optional<ListMemory> &memory()
{
    static std::optional<ListMemory> kept;
    return kept;
}

} // namespace

// The clears must stay below the sets: with type given and clearType true, the type is first set
// and then reset, so the copy has none.
TicketFilter TicketFilter::copyWith(const Changes &c) const
{
    TicketFilter f = *this;
    if (c.type)
        f.type = c.type;
    if (c.priority)
        f.priority = c.priority;
    if (c.creatorUid)
        f.creatorUid = c.creatorUid;
    if (c.creatorQuery)
        f.creatorQuery = c.creatorQuery;
    if (c.clearType)
        f.type.reset();
    if (c.clearPriority)
        f.priority.reset();
    if (c.clearCreator) {
        f.creatorUid.reset();
        f.creatorQuery.reset();
    }
    return f;
}

// The view gets a map with all four keys: unset texts become empty strings and an unset uid an
// invalid QVariant, so uid 0 stays distinct from no uid.
QVariantMap TicketFilter::toVariant() const
{
    return {{QStringLiteral("type"), type ? wireText(*type) : QString()},
            {QStringLiteral("priority"), priority ? wireText(*priority) : QString()},
            {QStringLiteral("creatorUid"), creatorUid ? QVariant(*creatorUid) : QVariant()},
            {QStringLiteral("creatorQuery"), creatorQuery.value_or(QString())}};
}

TicketFilter TicketFilter::fromVariant(const QVariantMap &map)
{
    TicketFilter f;
    f.type = ticketTypeOf(map.value(QStringLiteral("type")).toString());
    f.priority = ticketPriorityOf(map.value(QStringLiteral("priority")).toString());
    const QVariant uid = map.value(QStringLiteral("creatorUid"));
    bool ok = false;
    const qint64 value = uid.toLongLong(&ok);
    // A null from the view must not become uid 0, so the value counts only if it is present, not
    // null and converts. The text "12" gives 12, while "abc" leaves the creator unset.
    if (uid.isValid() && !uid.isNull() && ok)
        f.creatorUid = value;
    const QString query = map.value(QStringLiteral("creatorQuery")).toString();
    if (!query.isEmpty())
        f.creatorQuery = query;
    return f;
}

TicketListState::TicketListState(QObject *parent) : QObject(parent), m_tickets(this), m_refreshTimer(new Timer(this))
{
    m_refreshTimer->setInterval(kRefreshIntervalMs);
    connect(m_refreshTimer, &Timer::timeout, this, &TicketListState::quietRefresh);
    // Title is notified by modeChanged and not by textsChanged, so a language change has to emit
    // both.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit modeChanged();
        const QList<Ticket> shown = m_tickets.rows(); // the rows carry their labels: built again
        m_tickets.setRows({});
        m_tickets.setRows(shown);
    });
    // The role is part of staffMode(), so a change of sign-in state can show or hide the staff
    // controls without the route changing.
    connect(&AuthState::instance(), &AuthState::changed, this, &TicketListState::modeChanged);
}

TicketListState::~TicketListState() = default;

QString TicketListState::text(const char *key) const
{
    return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language());
}

QVariantMap TicketListState::texts() const
{
    QVariantMap t = L10n::instance().texts(kTexts);
    // Replaces the plain notice with one that ends in the host; the translations stop where the
    // host is to follow.
    t.insert(QStringLiteral("notice"), text("notice") + kFeedbackHost);
    return t;
}

// Starts no load by itself. start() compares this mode with the remembered list, so it has to be
// set before that call.
void TicketListState::setAdminView(bool adminView)
{
    if (adminView == m_adminView)
        return;
    m_adminView = adminView;
    emit modeChanged();
}

// loadNow() asks this at each load, so an account without the admin role gets its own tickets even
// on the staff route.
bool TicketListState::staffMode() const { return m_adminView && AuthState::instance().isAdmin(); }

QString TicketListState::title() const { return text(m_adminView ? "queue" : "myTickets"); }

void TicketListState::start()
{
    // A second call would connect to the inbox again and double the reloads.
    if (m_started)
        return;
    m_started = true;
    connect(&TicketInboxService::instance(), &TicketInboxService::changed, this, [this] {
        // After the current frame: the counters' change may come in the middle of a relayout.
        QMetaObject::invokeMethod(this, &TicketListState::quietRefresh, Qt::QueuedConnection);
    });
    m_refreshTimer->start();
    // Empties the slot whether or not the list fits, so a list left by another account or mode is
    // dropped here and cannot turn up later.
    std::optional<ListMemory> kept = std::exchange(memory(), std::nullopt);
    const std::optional<Signer> who = signer();
    if (kept && who && kept->uid == who->who.uid && kept->baseUrl == who->baseUrl && kept->staff == m_adminView) {
        m_allTickets = kept->allTickets;
        m_sort = kept->sort;
        m_filter = kept->filter;
        m_names = kept->names;
        m_tickets.setRows(kept->tickets);
        // m_loading starts out true and a silent load does not raise it; left true, it would hide
        // the restored list behind the loading state and make quietRefresh() skip its ticks.
        m_loading = false;
        emit changed();
        load(true);
        return;
    }
    load(false);
}

void TicketListState::load(bool silent) { runDetached(loadNow(silent), QStringLiteral("TicketListScreen.load")); }

QCoro::Task<void> TicketListState::loadNow(bool silent)
{
    const std::optional<Signer> who = signer();
    if (!who) {
        m_loading = false;
        emit changed();
        co_return;
    }
    if (!silent) {
        m_loading = true;
        emit changed();
    }
    // The page can close while the request runs. Past the wait, no member may be touched before
    // this pointer is checked.
    QPointer self(this);
    std::optional<QList<Ticket>> result;
    if (staffMode()) {
        // The query copies the scope, sort and filter as they are now; a change made during the
        // wait reaches the server with the load its setter starts.
        api::TicketQueueQuery query{m_filter.creatorUid, m_allTickets, m_filter.priority, m_sort, m_filter.type};
        QCoro::Task<std::optional<QList<Ticket>>> listing = api::listTicketQueue(who->who.uid, who->who.password,
                                                                                 std::move(query));
        result = co_await std::move(listing);
    } else {
        QCoro::Task<std::optional<QList<Ticket>>> listing = api::listMyTickets(who->who.uid, who->who.password);
        result = co_await std::move(listing);
    }
    if (!self)
        co_return;
    m_loading = false;
    if (!result) {
        // A quiet reload that fails keeps what is shown; otherwise the failure is said, with Retry.
        if (!silent || m_tickets.rowCount() == 0)
            m_loadFailed = true;
        emit changed();
        co_return;
    }
    m_loadFailed = false;
    m_tickets.setRows(*result);
    emit changed();
    // The list is shown first and names follow one by one, so a slow lookup does not hold back the
    // tickets.
    runDetached(loadNames(*result), QStringLiteral("TicketListScreen.loadNames"));
}

// Takes the list by value because the coroutine outlives the caller's result. Names already given
// or already fetched are skipped, and each uid is asked once: two nameless tickets of uid 7 make
// one request. A failed lookup stores nothing, so the next reload asks again.
QCoro::Task<void> TicketListState::loadNames(QList<Ticket> tickets)
{
    QList<qint64> wanted;
    QSet<qint64> seen;
    const auto want = [&](qint64 uid) {
        if (!seen.contains(uid) && !m_names.contains(uid)) {
            seen.insert(uid);
            wanted << uid;
        }
    };
    for (const Ticket &t : std::as_const(tickets)) {
        if (t.creatorName.value_or(QString()).trimmed().isEmpty())
            want(t.uid);
        if (t.assigneeUid && t.assigneeName.value_or(QString()).trimmed().isEmpty())
            want(*t.assigneeUid);
    }
    QPointer self(this);
    for (qint64 uid : std::as_const(wanted)) {
        // Read anew for each name, since the account may sign out during an earlier wait; the
        // remaining lookups then end.
        const std::optional<Signer> who = signer();
        if (!who)
            co_return;
        QCoro::Task<std::optional<UserProfile>> asking = api::getUserByUid(who->baseUrl, uid);
        const std::optional<UserProfile> profile = co_await std::move(asking);
        if (!self)
            co_return;
        if (profile && !profile->username.isEmpty()) {
            m_names.insert(uid, profile->username);
            ++m_namesRevision;
            emit namesChanged();
        }
    }
}

void TicketListState::quietRefresh()
{
    // Only a full load raises m_loading, so this holds back ticks during one but not during
    // another quiet reload.
    if (!m_loading)
        load(true);
}

void TicketListState::setAllTickets(bool all)
{
    m_allTickets = all;
    emit changed();
    load(true);
}

void TicketListState::setSort(const QString &sort)
{
    // Anything but "time" falls back to "priority", so m_sort holds one of these two: "name" gives
    // "priority".
    m_sort = sort == QLatin1String("time") ? sort : QStringLiteral("priority");
    emit changed();
    load(true);
}

void TicketListState::applyFilter(const QVariantMap &filter)
{
    m_filter = TicketFilter::fromVariant(filter);
    emit changed();
    load(true);
}

void TicketListState::ticketCreated(const QVariant &ticketId)
{
    if (ticketId.isValid() && !ticketId.isNull())
        load(true);
}

QString TicketListState::ticketLocation(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return QStringLiteral("/tickets/") + QString::number(m_tickets.at(row).id);
}

// Must be called while the list is still as the user sees it, since it copies rows, names and
// filter into the slot. Without a signer nothing is remembered, but the ticket is still handed
// over.
QVariant TicketListState::ticketExtra(int row)
{
    if (row < 0 || row >= count())
        return {};
    if (const std::optional<Signer> who = signer()) {
        // Keeps the route's mode, which start() compares, while the map below passes on
        // staffMode(), which also needs the role.
        memory() = ListMemory{who->who.uid, who->baseUrl, m_adminView,      m_allTickets,
                              m_sort,       m_filter,     m_tickets.rows(), m_names};
    }
    return QVariantMap{{QStringLiteral("ticket"), ticketToRouteExtra(m_tickets.at(row))},
                       {QStringLiteral("admin"), staffMode()}};
}

// The name that came with the ticket wins, then a fetched one, then the "unknownUser" text. A
// given name of only spaces counts as none, as it does in loadNames().
QString TicketListState::displayName(qint64 uid, const QVariant &givenName) const
{
    const QString given = givenName.toString().trimmed();
    if (!given.isEmpty())
        return given;
    const QString stored = m_names.value(uid);
    if (!stored.isEmpty())
        return stored;
    return text("unknownUser");
}

} // namespace pm
