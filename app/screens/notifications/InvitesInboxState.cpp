// SPDX-License-Identifier: GPL-3.0-or-later
#include "InvitesInboxState.h"

#include "NotificationFormat.h"

#include "core/Detached.h"
#include "services/l10n/L10n.h"
#include "services/notifications/NotificationService.h"
#include "shell/alerts/SnackbarService.h"

namespace pm {

namespace {

// Shows the service's invite entries as rows and sends the user's answers back through the same
// service. The constructor fills the rows and each change notice from the service refills them in
// full, so answering never edits a row directly. inviteAnswerFor decides both what a row offers
// and which request runAnswer sends. View calls name a row by its current position. The coroutine
// that answers works on its own copy of the entry and checks the shared alive flag after waiting.
QString answerName(InviteAnswer a)
{
    switch (a) {
    case InviteAnswer::friendRequest: return QStringLiteral("friend");
    case InviteAnswer::joinRequest: return QStringLiteral("join");
    case InviteAnswer::openGroup: return QStringLiteral("openGroup");
    case InviteAnswer::none: break;
    }
    return QStringLiteral("none");
}

// A request id on an invitation also keeps inviteAnswerFor from returning openGroup, so a row is
// never pending and openable at once.
bool pendingReview(const ServerNotification &n)
{
    return n.event == QLatin1String("group.invited") && n.requestId().has_value();
}

} // namespace

InviteAnswer inviteAnswerFor(const ServerNotification &n)
{
    if (n.event == QLatin1String("friend.request"))
        return InviteAnswer::friendRequest;
    if (n.event == QLatin1String("group.join.request"))
        return InviteAnswer::joinRequest;
    // With group 42 and no request id, group.invited gives openGroup; the same entry with a
    // request id falls through to none.
    if ((n.event == QLatin1String("group.invited") || n.event == QLatin1String("group.join.approved"))
        && n.metaGroupId() && !n.requestId())
        return InviteAnswer::openGroup;
    return InviteAnswer::none;
}

// No key function is passed, so these rows have only their position. A gid of 0 stands for an
// entry without a group.
InviteRows::InviteRows(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "title", [](const InviteRow &r) { return QVariant(r.entry.title); }},
            {Qt::UserRole + 2, "content", [](const InviteRow &r) { return QVariant(r.entry.content); }},
            {Qt::UserRole + 3, "time", [](const InviteRow &r) { return QVariant(r.time); }},
            {Qt::UserRole + 4, "answer",
             [](const InviteRow &r) { return QVariant(answerName(inviteAnswerFor(r.entry))); }},
            {Qt::UserRole + 5, "groupKind",
             [](const InviteRow &r) { return QVariant(r.entry.event.startsWith(QLatin1String("group."))); }},
            {Qt::UserRole + 6, "pending", [](const InviteRow &r) { return QVariant(pendingReview(r.entry)); }},
            {Qt::UserRole + 7, "gid", [](const InviteRow &r) { return QVariant(r.entry.metaGroupId().value_or(0)); }},
        },
        {}, parent)
{}

InvitesInboxState::InvitesInboxState(QObject *parent) : QObject(parent), m_rows(this)
{
    connect(&NotificationService::instance(), &NotificationService::changed, this, &InvitesInboxState::rebuild);
    connect(&L10n::instance(), &L10n::languageChanged, this, &InvitesInboxState::textsChanged);
    rebuild();
}

// Coroutines hold their own pointer to this flag, so they can still read it after the object is
// gone.
InvitesInboxState::~InvitesInboxState() { *m_alive = false; }

bool InvitesInboxState::loading() const { return NotificationService::instance().isLoading(); }

QVariantMap InvitesInboxState::texts() const { return notificationTexts(); }

void InvitesInboxState::rebuild()
{
    QList<InviteRow> rows;
    for (ServerNotification &n : NotificationService::instance().inviteNotifications()) {
        InviteRow row{std::move(n), {}};
        // Reads row.entry because n was moved from just above.
        row.time = formatCompactDateTime(QDateTime::fromMSecsSinceEpoch(notificationTimeMs(row.entry)).toLocalTime());
        rows.append(std::move(row));
    }
    m_rows.setRows(std::move(rows));
    emit changed();
}

void InvitesInboxState::retry() { runDetached(runRetry(), QStringLiteral("InvitesInbox.retry")); }

QCoro::Task<void> InvitesInboxState::runRetry()
{
    NotificationService &inbox = NotificationService::instance();
    // A QCoro task starts when called, not when awaited, so the load is already under way while
    // the rows are rebuilt.
    QCoro::Task<void> reload = inbox.refresh();
    // The inbox says nothing when a load starts: the spinner and the disabled Retry need a read.
    rebuild();
    co_await std::move(reload);
    // Runs only if the reload did not throw. The lambda takes the service as a parameter because
    // parameters live in the coroutine frame, while captures would die with the temporary lambda.
    runDetached(
        [](NotificationService &service) -> QCoro::Task<void> {
            const bool marked = co_await service.markInviteNotificationsRead();
            Q_UNUSED(marked);
        }(inbox),
        QStringLiteral("InvitesInbox.markInviteNotificationsRead"));
}

void InvitesInboxState::answer(int row, bool accept)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    // The entry is copied at the call, so a later rebuild cannot change which request is answered.
    runDetached(runAnswer(m_rows.at(row).entry, accept), QStringLiteral("InvitesInbox.answer"));
}

QCoro::Task<void> InvitesInboxState::runAnswer(ServerNotification entry, bool accept)
{
    const InviteAnswer kind = inviteAnswerFor(entry);
    // The other kinds have no request to send.
    if (kind != InviteAnswer::friendRequest && kind != InviteAnswer::joinRequest)
        co_return;
    NotificationService &inbox = NotificationService::instance();
    // Taken before the first wait, since m_alive itself must not be read once the object is
    // destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    bool ok = false;
    QString failure;
    if (kind == InviteAnswer::friendRequest) {
        if (accept)
            ok = co_await inbox.acceptFriendRequest(std::move(entry));
        else
            ok = co_await inbox.rejectFriendRequest(std::move(entry));
        failure = accept ? QStringLiteral("acceptFriendFailed") : QStringLiteral("rejectFriendFailed");
    } else {
        ok = co_await inbox.handleGroupJoinRequest(std::move(entry), accept);
        failure = QStringLiteral("operationFailed");
    }
    if (!*alive)
        co_return;
    // Success shows the plain "accept" or "reject" text; a failed join request shows
    // "operationFailed" for either choice.
    SnackbarService::instance().show(
        notificationText(ok ? (accept ? QStringLiteral("accept") : QStringLiteral("reject")) : failure));
}

QString InvitesInboxState::groupRoute(int row) const
{
    if (row < 0 || row >= m_rows.rowCount())
        return {};
    const std::optional<qint64> gid = m_rows.at(row).entry.metaGroupId();
    return gid ? QStringLiteral("/chat/G%1").arg(*gid) : QString();
}

} // namespace pm
