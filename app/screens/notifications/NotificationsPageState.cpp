// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationsPageState.h"

#include "NotificationFormat.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "services/notifications/NotificationService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/router/RouteTable.h"

#include <QCoro/QCoroTask>

namespace pm {

namespace {

// Presents the inbox through one filter at a time and passes the user's actions on to
// NotificationService. rebuild() is the centre: it reads the selected list, formats it into rows
// and emits changed(), on which the view reads the computed properties again. Service changes,
// language changes, filter changes and started loads all lead there. Actions run as detached
// tasks; those that use the page after a wait first check the shared alive flag. Opening and
// deleting name a row by position but work on a copy of its entry, and a deletion is answered by
// key because positions can shift meanwhile.
QString rowKey(const ServerNotification &n)
{
    return QStringLiteral("notification-") + (n.id > 0 ? QString::number(n.id) : n.dedupeKey());
}

// Indexed by the Filter value, so the order must match the enum: All, System, Forum, Friend,
// Group.
const char *const kChipKeys[] = {"filterAll", "filterSystem", "filterForum", "filterFriend", "filterGroup"};

} // namespace

// The model's key function is the same rowKey that rowOf() and remove() use, so their keys agree.
// An entry with id 42 has the key "notification-42"; an id of 0 or below uses the dedupe key
// instead. An entry counts as unread while it has no readAt.
NotificationRows::NotificationRows(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "key", [](const NotificationRow &r) { return QVariant(rowKey(r.entry)); }},
            {Qt::UserRole + 2, "nid", [](const NotificationRow &r) { return QVariant(r.entry.id); }},
            {Qt::UserRole + 3, "title", [](const NotificationRow &r) { return QVariant(r.entry.title); }},
            {Qt::UserRole + 4, "content", [](const NotificationRow &r) { return QVariant(r.entry.content); }},
            {Qt::UserRole + 5, "timeLabel", [](const NotificationRow &r) { return QVariant(r.timeLabel); }},
            {Qt::UserRole + 6, "unread", [](const NotificationRow &r) { return QVariant(!r.entry.readAt); }},
            {Qt::UserRole + 7, "locked", [](const NotificationRow &r) { return QVariant(r.entry.locked); }},
            {Qt::UserRole + 8, "categoryLabel", [](const NotificationRow &r) { return QVariant(r.categoryLabel); }},
            {Qt::UserRole + 9, "accent", [](const NotificationRow &r) { return QVariant(r.accent); }},
            {Qt::UserRole + 10, "icon", [](const NotificationRow &r) { return QVariant(r.icon); }},
        },
        [](const NotificationRow &r) { return rowKey(r.entry); }, parent)
{}

NotificationsPageState::NotificationsPageState(QObject *parent) : QObject(parent), m_rows(this)
{
    connect(&NotificationService::instance(), &NotificationService::changed, this, &NotificationsPageState::rebuild);
    // Rows store finished texts, so announcing the new language is not enough: the category and
    // time labels have to be built again.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuild();
    });
    rebuild();
}

// Running coroutines share this flag and learn from it that the page is gone.
NotificationsPageState::~NotificationsPageState() { *m_alive = false; }

QVariantMap NotificationsPageState::texts() const { return notificationTexts(); }

QList<ServerNotification> NotificationsPageState::listOf(Filter filter) const
{
    const NotificationService &inbox = NotificationService::instance();
    switch (filter) {
    case System: return inbox.systemNotifications();
    case Forum: return inbox.forumNotifications();
    case Friend: return inbox.friendNotifications();
    // The Group filter is the same invite list that InvitesInboxState shows.
    case Group: return inbox.inviteNotifications();
    case All: break;
    }
    return inbox.visibleNotifications();
}

void NotificationsPageState::selectFilter(int filter)
{
    // The view sends a plain int. Checking the range here keeps the later casts to Filter valid,
    // and choosing the current filter again costs no rebuild.
    if (filter < All || filter > Group || filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
}

bool NotificationsPageState::showMarkAll() const
{
    return countUnreadNotifications(listOf(static_cast<Filter>(m_filter))) > 0;
}

QString NotificationsPageState::summary() const
{
    const QList<ServerNotification> all = NotificationService::instance().visibleNotifications();
    if (all.isEmpty())
        return {};
    // With 12 visible entries, 3 of them unread, the English text becomes "12 notifications · 3
    // unread".
    return notificationText(QStringLiteral("summary"))
        .replace(QStringLiteral("<total>"), QString::number(all.size()))
        .replace(QStringLiteral("<unread>"), QString::number(countUnreadNotifications(all)));
}

QVariantList NotificationsPageState::chips() const
{
    QVariantList out;
    // Relies on the enumerators running without gaps from All to Group.
    for (int f = All; f <= Group; ++f)
        out.append(QVariantMap{{QStringLiteral("label"), notificationText(QString::fromLatin1(kChipKeys[f]))},
                               {QStringLiteral("count"), listOf(static_cast<Filter>(f)).size()},
                               {QStringLiteral("selected"), f == m_filter}});
    return out;
}

QString notificationsBody(bool loading, bool failed, bool empty)
{
    // Tested before the failure, so a load with nothing to show reads as "loading" even if an
    // error is still set.
    if (loading && empty)
        return QStringLiteral("loading");
    // Entries on hand win over an error: failed with cards gives "list", and only failed without
    // cards reaches "error".
    if (!failed || !empty)
        return empty ? QStringLiteral("empty") : QStringLiteral("list");
    return QStringLiteral("error");
}

QString NotificationsPageState::body() const
{
    const NotificationService &inbox = NotificationService::instance();
    // Emptiness is that of the selected filter's rows, so one filter can be "empty" while another
    // has cards.
    return notificationsBody(inbox.isLoading(), inbox.error().has_value(), m_rows.rowCount() == 0);
}

bool NotificationsPageState::loadingOlder() const { return NotificationService::instance().isLoadingOlder(); }

bool NotificationsPageState::hasMore() const { return NotificationService::instance().hasMore(); }

void NotificationsPageState::rebuild()
{
    // One moment serves the whole list, so the labels agree with each other. They are computed
    // only here and do not advance until the next rebuild.
    const qint64 now = nowMs();
    const QString language = L10n::instance().language();
    QList<NotificationRow> rows;
    for (ServerNotification &n : listOf(static_cast<Filter>(m_filter))) {
        // Must be read before n is moved into the row.
        const NotificationCategory category = notificationCategory(n);
        NotificationRow row{std::move(n), {}, notificationText(category.labelKey), category.accent, category.icon};
        row.timeLabel = relativeTimeLabel(notificationTimeMs(row.entry), now, language);
        rows.append(std::move(row));
    }
    // The rows are set before the signal, because body() reads their count when the view reacts.
    m_rows.setRows(std::move(rows));
    emit changed();
}

void NotificationsPageState::start()
{
    // The task runs up to its first suspension within this call, so the rebuild below can already
    // see the load.
    runDetached(NotificationService::instance().fetchNotifications(), QStringLiteral("NotificationsPage.fetch"));
    // The inbox says nothing when a load starts (a full reload also empties it): read it again.
    rebuild();
}

void NotificationsPageState::refresh() { start(); }

void NotificationsPageState::retry()
{
    runDetached(NotificationService::instance().refresh(), QStringLiteral("NotificationsPage.refresh"));
    rebuild();
}

// With maxExtent 1000, loading begins at offset 680. With 200 the threshold is -120, so any offset
// from 0 up asks for more; an extent of 0 never does.
void NotificationsPageState::scrolled(double offset, double maxExtent)
{
    // The inbox itself ignores the call while it pages or knows there is nothing more.
    if (maxExtent > 0 && offset >= maxExtent - kLoadOlderWithinPx)
        runDetached(
            [](NotificationService &inbox) -> QCoro::Task<void> {
                const bool loaded = co_await inbox.loadOlder();
                Q_UNUSED(loaded);
            }(NotificationService::instance()),
            QStringLiteral("NotificationsPage.loadOlder"));
}

void NotificationsPageState::markAllRead()
{
    // runMarkAllRead sets the flag before its first wait, so a second tap during a run is ignored.
    if (!m_markingAll)
        runDetached(runMarkAllRead(), QStringLiteral("NotificationsPage.markAllRead"));
}

QCoro::Task<void> NotificationsPageState::runMarkAllRead()
{
    m_markingAll = true;
    emit changed();
    // Copied into the coroutine frame before any wait, because the member disappears with the
    // page.
    const std::shared_ptr<bool> alive = m_alive;
    NotificationService &inbox = NotificationService::instance();
    std::exception_ptr failure;
    try {
        bool marked = false;
        // The filter is read once, before any wait, so switching filters during the run does not
        // change what is marked.
        switch (m_filter) {
        case Group: marked = co_await inbox.markInviteNotificationsRead(); break;
        case Friend: marked = co_await inbox.markFriendNotificationsRead(); break;
        case Forum: marked = co_await inbox.markForumNotificationsRead(); break;
        case System: marked = co_await inbox.markSystemNotificationsRead(); break;
        default: {
            // All four at once, in this order, each already on its way before the first answer.
            QCoro::Task<bool> system = inbox.markSystemNotificationsRead();
            QCoro::Task<bool> friends = inbox.markFriendNotificationsRead();
            QCoro::Task<bool> invites = inbox.markInviteNotificationsRead();
            QCoro::Task<bool> forum = inbox.markForumNotificationsRead();
            // Awaiting one after another only collects the results. An exception leaves the block
            // at once, and the remaining tasks are not awaited.
            marked = co_await std::move(system);
            marked = co_await std::move(friends);
            marked = co_await std::move(invites);
            marked = co_await std::move(forum);
        }
        }
        Q_UNUSED(marked);
    } catch (...) {
        // Held back so that the flag is cleared first. Otherwise a failed run would leave
        // markingAll set, and markAllRead() would refuse every later call.
        failure = std::current_exception();
    }
    // Members are touched only while the page exists; a failure is passed on in either case.
    if (*alive) {
        m_markingAll = false;
        emit changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void NotificationsPageState::open(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    // A copy, because marking the entry read can lead to a rebuild that replaces the rows while
    // the entry is still needed for its route.
    const ServerNotification entry = m_rows.at(row).entry;
    NotificationService &inbox = NotificationService::instance();
    // An entry already read skips the request and only opens its route.
    if (!entry.readAt)
        runDetached(
            [](NotificationService &service, ServerNotification n) -> QCoro::Task<void> {
                const bool marked = co_await service.markOneRead(std::move(n));
                Q_UNUSED(marked);
            }(inbox, entry),
            QStringLiteral("NotificationsPage.markOneRead"));
    // The predicate lets routeFor test a location against the app's own route table.
    const QString route = entry.routeFor(
        [](const QString &location) { return router::RouteTable::app().match(location).has_value(); });
    if (!route.isEmpty() && route != QLatin1String("/account"))
        emit openRoute(route);
}

int NotificationsPageState::rowOf(const QString &key) const
{
    const QList<NotificationRow> &rows = m_rows.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rowKey(rows.at(i).entry) == key)
            return static_cast<int>(i);
    }
    return -1;
}

void NotificationsPageState::remove(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    // Copied for the task, which outlives this call and must not depend on the row staying in
    // place.
    const ServerNotification entry = m_rows.at(row).entry;
    runDetached(
        [](NotificationsPageState *self, ServerNotification n) -> QCoro::Task<void> {
            // self may be gone after the wait, so the flag is copied first and checked before self
            // is used again.
            const std::shared_ptr<bool> alive = self->m_alive;
            // Taken before n is moved away; the key identifies the card even if rows were added or
            // removed during the wait.
            const QString key = rowKey(n);
            const bool removed = co_await self->runDelete(std::move(n));
            if (*alive)
                emit self->deleteAnswered(key, removed);
        }(this, entry),
        QStringLiteral("NotificationsPage.delete"));
}

// Uses no member of the page, so it can finish and show its message after the page has closed.
QCoro::Task<bool> NotificationsPageState::runDelete(ServerNotification entry)
{
    // A locked entry is refused without asking the service. The false result still reaches the
    // view through remove(), so the swipe gets its answer.
    if (entry.locked) {
        SnackbarService::instance().show(notificationText(QStringLiteral("lockedNotice")));
        co_return false;
    }
    const bool deleted = co_await NotificationService::instance().deleteNotification(std::move(entry));
    SnackbarService::instance().show(
        notificationText(deleted ? QStringLiteral("deleted") : QStringLiteral("deleteFailed")));
    co_return deleted;
}

} // namespace pm
