// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketDetailState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "models/DateTimeFormat.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/tickets/TicketInboxService.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>
#include <QSet>

namespace pm {

namespace {

// Holds the state of the page for one ticket and makes its requests to the ticket API. Each
// request takes the signer afresh, and a fetched ticket passes through showTicket, which replaces
// m_ticket, refills the reply rows and starts the name lookups. Edits share one gate, change(),
// which holds m_busy during the request; when it succeeds, the ticket is fetched again, so the
// page shows the server's answer and not a local guess. setArgs should come before start(),
// because only then is the passed ticket copy taken. Coroutines outlive user actions, so they
// check a QPointer after waiting before they touch members.
const LocalizedText kTexts[] = {
    {"myTickets", "My tickets", "我的工单", "吾之工單"},
    {"changeStatus", "Change status", "更改状态", "改其狀"},
    {"assignee", "Assignee", "负责人", "主事"},
    {"unassigned", "Unassigned", "未指派", "未派"},
    {"assignToMe", "Assign to me", "指派给我", "交予我"},
    {"clearAssignee", "Clear assignee", "取消指派", "撤派"},
    {"priority", "Priority", "优先级", "緩急"},
    {"target", "Target", "相关对象", "所涉"},
    {"replies", " replies", " 条回复", " 迴"},
    {"noReplies", "No replies yet", "还没有回复", "尚無回覆"},
    {"staff", "Staff", "客服", "吏"},
    {"unknownUser", "Unknown user", "未知用户", "不知誰"},
    {"closedHint", "Replying to a closed ticket will reopen it", "已结单的工单，回复后会重新打开",
     "已結之單，一迴即重開"},
    {"hint", "Add a message…", "补充说明…", "再述…"},
    {"addFile", "Add file", "添加附件", "添附"},
    {"send", "Send", "发送", "發"},
    {"updated", "Updated", "已更新", "已更"},
    {"submitFailed", "Submit failed, please retry", "提交失败，请稍后重试", "呈遞未成，請復試"},
    {"loadFailed", "Failed to load", "加载失败", "載入失敗"},
};

// Reads the language at each call, so a text asked for after a switch is already in the new
// language.
QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language()); }

void notify(const QString &message) { SnackbarService::instance().show(message, SnackbarService::Info); }

// Both end states count as closed here; this picks the hint that a reply reopens the ticket.
bool closed(TicketStatus s) { return s == TicketStatus::resolved || s == TicketStatus::rejected; }

} // namespace

// Moves go forward only: from open all three other statuses are offered, from processing just
// resolved and rejected.
QList<TicketStatus> nextTicketStatuses(TicketStatus status)
{
    switch (status) {
    case TicketStatus::open: return {TicketStatus::processing, TicketStatus::resolved, TicketStatus::rejected};
    case TicketStatus::processing: return {TicketStatus::resolved, TicketStatus::rejected};
    case TicketStatus::resolved:
    case TicketStatus::rejected: return {};
    }
    return {};
}

TicketDetailState::TicketDetailState(QObject *parent)
    : QObject(parent), m_replies(this), m_attachments(new TicketAttachments(0, this)), m_idleTimer(new Timer(this))
{
    // Only the interval is set here; the timer runs from start(), so a state that was merely built
    // makes no requests.
    m_idleTimer->setInterval(kIdleRefreshMs);
    connect(m_idleTimer, &Timer::timeout, this, &TicketDetailState::idleTick);
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
        // The messages themselves do not change with the language, so the list is emptied and
        // refilled instead of being handed the same rows again.
        m_replies.setRows({});
        m_replies.setRows(m_ticket.messages);
    });
    // adminMode, myAvatar and canAssignToMe are computed from the session and announce themselves
    // through changed, so a sign-in or sign-out has to be passed on.
    connect(&AuthState::instance(), &AuthState::changed, this, &TicketDetailState::changed);
}

TicketDetailState::~TicketDetailState() = default;

QVariantMap TicketDetailState::texts() const { return L10n::instance().texts(kTexts); }

void TicketDetailState::setArgs(const QVariantMap &args)
{
    // Equal arguments stop here, so setting the same map again neither resets the shown ticket nor
    // emits signals.
    if (args == m_args)
        return;
    m_args = args;
    m_ticketId = args.value(QStringLiteral("ticketId")).toLongLong();
    m_adminFlag = args.value(QStringLiteral("admin")).toBool();
    // Once started, the page keeps the ticket it has loaded; a list copy arriving later could be
    // older and must not replace it.
    if (!m_started) {
        if (std::optional<Ticket> initial = ticketFromVariant(args.value(QStringLiteral("ticket")))) {
            m_ticket = std::move(*initial);
            m_replies.setRows(m_ticket.messages);
            // Counts the copy's replies as seen, so the first load scrolls only if it brings more:
            // a copy with 3 replies and a fetched ticket with 5 scrolls, 3 and 3 does not.
            m_seenReplies = int(m_ticket.messages.size());
        } else {
            m_ticket.id = m_ticketId;
        }
    }
    emit argsChanged();
    emit changed();
}

// The flag from the arguments alone is not enough; the signed-in user must be an admin too, and
// this is checked anew at each read.
bool TicketDetailState::adminMode() const { return m_adminFlag && AuthState::instance().isAdmin(); }

QString TicketDetailState::title() const { return m_ticket.title.isEmpty() ? text("myTickets") : m_ticket.title; }

// Each entry carries the wire text that setStatus() takes back, with the label and colour to show.
// A closed ticket gives an empty list.
QVariantList TicketDetailState::nextStatuses() const
{
    QVariantList out;
    for (TicketStatus s : nextTicketStatuses(m_ticket.status)) {
        out << QVariantMap{{QStringLiteral("wire"), wireText(s)},
                           {QStringLiteral("label"), ticketStatusLabel(s)},
                           {QStringLiteral("color"), ticketStatusColor(s)}};
    }
    return out;
}

void TicketDetailState::setReplyText(const QString &text)
{
    if (text == m_replyText)
        return;
    m_replyText = text;
    emit replyTextChanged();
}

QString TicketDetailState::replyHint() const { return text(closed(m_ticket.status) ? "closedHint" : "hint"); }

QString TicketDetailState::createdText() const { return formatDateTime(m_ticket.createdAt()); }

// A missing target type is looked up as an empty string; without a label for the kind, the plain
// word for the target stands alone.
QString TicketDetailState::targetLabel() const
{
    const std::optional<QString> kind = ticketTargetTypeLabel(m_ticket.targetType.value_or(QString()));
    return kind ? text("target") + u'：' + *kind : text("target");
}

QString TicketDetailState::myAvatar() const
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    return profile ? profile->avatarUrl().value_or(QString()) : QString();
}

bool TicketDetailState::canAssignToMe() const { return !m_busy && AuthState::instance().uid().has_value(); }

// A refresh is held back while a change runs or a reply is being prepared. A draft of spaces alone
// trims to nothing and does not count as one.
bool TicketDetailState::idleRefreshAllowed() const
{
    return !m_busy && m_attachments->count() == 0 && m_replyText.trimmed().isEmpty();
}

// The name given with the record wins, then the looked-up one, then the text for an unknown user.
// Names of blanks alone count as missing. A QML binding that calls this should also read
// namesRevision, since the call itself gives no notice when a lookup finishes.
QString TicketDetailState::displayName(qint64 uid, const QVariant &givenName) const
{
    const QString given = givenName.toString().trimmed();
    if (!given.isEmpty())
        return given;
    const QString cached = m_names.value(uid).trimmed();
    return cached.isEmpty() ? text("unknownUser") : cached;
}

QString TicketDetailState::avatarFor(qint64 uid) const { return m_avatars.value(uid); }

void TicketDetailState::start()
{
    // A second call would connect to the inbox service again and load twice for each notice.
    if (m_started)
        return;
    m_started = true;
    load(true);
    connect(&TicketInboxService::instance(), &TicketInboxService::changed, this, [this] {
        // Queued, so the load starts from the event loop after the service has finished emitting,
        // and m_busy is read at that moment. During a change the notice is dropped, as a
        // successful change reloads by itself.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_busy)
                    load(true);
            },
            Qt::QueuedConnection);
    });
    m_idleTimer->start();
}

void TicketDetailState::idleTick()
{
    if (idleRefreshAllowed())
        load(true);
}

void TicketDetailState::load(bool silent) { runDetached(loadNow(silent), QStringLiteral("TicketDetailScreen.load")); }

// Fetches the ticket and shows it. Signed out, it returns without a word; a failed fetch is
// reported only when not silent, so background refreshes do not disturb the user.
QCoro::Task<void> TicketDetailState::loadNow(bool silent)
{
    const std::optional<api::TicketSigner> who = api::currentTicketSigner();
    if (!who)
        co_return;
    QPointer self(this);
    QCoro::Task<std::optional<Ticket>> fetching = api::getTicketDetail(who->uid, who->password, m_ticketId);
    std::optional<Ticket> fetched = co_await std::move(fetching);
    // The page may have been destroyed during the wait, so this check comes before any use of a
    // member.
    if (!self)
        co_return;
    if (!fetched) {
        if (!silent)
            notify(text("loadFailed")); // the page keeps the ticket it shows; its refresh tries again
        co_return;
    }
    showTicket(std::move(*fetched));
}

void TicketDetailState::showTicket(Ticket ticket)
{
    // Taken before the new count overwrites it, for the comparison at the end: from 4 replies to 6
    // asks for a scroll, 4 to 4 leaves the reader's position alone.
    const int before = m_seenReplies;
    m_ticket = std::move(ticket);
    m_seenReplies = int(m_ticket.messages.size());
    m_replies.setRows(m_ticket.messages);
    emit changed();
    // Names follow on their own, so the ticket is on screen before any profile has arrived.
    runDetached(loadNames(), QStringLiteral("TicketDetailScreen.loadNames"));
    if (before < m_seenReplies)
        emit scrollToEndRequested();
}

// Looks up the creator, senders and assignee whose names are not cached yet, one after another.
// With creator 7, senders 7, 12, 7 and assignee 12, it asks for 7 and 12 once each.
QCoro::Task<void> TicketDetailState::loadNames()
{
    QList<qint64> wanted;
    QSet<qint64> seen;
    const auto want = [&](qint64 uid) {
        if (!seen.contains(uid) && !m_names.contains(uid)) {
            seen.insert(uid);
            wanted << uid;
        }
    };
    want(m_ticket.uid);
    for (const TicketMessage &m : std::as_const(m_ticket.messages))
        want(m.senderUid);
    if (m_ticket.assigneeUid)
        want(*m_ticket.assigneeUid);
    QPointer self(this);
    // Runs over the collected list and not over m_ticket, which another load may replace while a
    // lookup is awaited.
    for (qint64 uid : std::as_const(wanted)) {
        // Asked for in each round, because the user may sign out between two lookups; the
        // remaining ones are then given up.
        const std::optional<SessionContext> session = AuthState::instance().sessionContext();
        if (!session)
            co_return;
        QCoro::Task<std::optional<UserProfile>> asking = api::getUserByUid(session->baseUrl, uid);
        const std::optional<UserProfile> profile = co_await std::move(asking);
        if (!self)
            co_return;
        if (!profile)
            continue; // tried again by the next load
        m_names.insert(uid, profile->username);
        m_avatars.insert(uid, profile->avatarUrl().value_or(QString()));
        // Raised per profile, so names appear one by one as they arrive.
        ++m_namesRevision;
        emit namesChanged();
    }
}

void TicketDetailState::sendReply() { runDetached(sendReplyNow(), QStringLiteral("TicketDetailScreen.sendReply")); }

// The gate for every edit. The call is taken by value, so it stays alive in this coroutine while
// its request runs. Its result is an error text, or nothing on success.
QCoro::Task<bool> TicketDetailState::change(Change call)
{
    const std::optional<api::TicketSigner> who = api::currentTicketSigner();
    if (!who || m_busy)
        co_return false;
    // Set before the first wait, so a second edit started meanwhile finds it set and returns
    // false.
    m_busy = true;
    emit changed();
    QPointer self(this);
    QCoro::Task<std::optional<QString>> calling = call(*who);
    const std::optional<QString> error = co_await std::move(calling);
    if (!self)
        co_return false; // the page went: nothing more of it runs
    // Released before the error is examined, so a refused change leaves the page usable again.
    m_busy = false;
    emit changed();
    if (error) {
        notify(ticketChangeErrorText(*error));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> TicketDetailState::sendReplyNow()
{
    const QString content = m_replyText.trimmed();
    // A reply needs text or an attachment; either one is enough.
    if (content.isEmpty() && m_attachments->count() == 0)
        co_return;
    const QStringList hashes = m_attachments->hashes();
    // Captures copies of the id, text and hashes, so the request does not depend on members that
    // may change while it runs.
    Change sending = [id = m_ticketId, content, hashes](const api::TicketSigner &who) {
        return api::sendTicketMessage(who.uid, who.password, id, content, hashes);
    };
    QCoro::Task<bool> changing = change(std::move(sending));
    const bool sent = co_await std::move(changing);
    if (!sent)
        co_return;
    // A true result means the page still exists. The draft and attachments are cleared only now,
    // so a failed send keeps them for another try.
    QPointer self(this);
    setReplyText(QString());
    m_attachments->clear();
    QCoro::Task<void> loading = loadNow(true);
    co_await std::move(loading);
    // Asked for even if the reload failed or found no growth, which showTicket alone would not do.
    if (self)
        emit self->scrollToEndRequested();
}

// A wire text that names no status is ignored.
void TicketDetailState::setStatus(const QString &wire)
{
    const std::optional<TicketStatus> status = ticketStatusOf(wire);
    if (status)
        runDetached(setStatusNow(*status), QStringLiteral("TicketDetailScreen.setStatus"));
}

QCoro::Task<void> TicketDetailState::setStatusNow(TicketStatus status)
{
    Change handling = [id = m_ticketId, status](const api::TicketSigner &who) {
        return api::handleTicket(who.uid, who.password, id, status);
    };
    QCoro::Task<bool> changing = change(std::move(handling));
    const bool done = co_await std::move(changing);
    if (!done)
        co_return;
    notify(text("updated"));
    QCoro::Task<void> loading = loadNow(true);
    co_await std::move(loading);
}

void TicketDetailState::assignToMe()
{
    const std::optional<qint64> uid = AuthState::instance().uid();
    if (uid)
        runDetached(setMetaNow({.assigneeUid = uid}), QStringLiteral("TicketDetailScreen.setMeta"));
}

void TicketDetailState::clearAssignee()
{
    runDetached(setMetaNow({.clearAssignee = true}), QStringLiteral("TicketDetailScreen.setMeta"));
}

void TicketDetailState::setPriority(const QString &wire)
{
    const std::optional<TicketPriority> priority = ticketPriorityOf(wire);
    if (priority)
        runDetached(setMetaNow({.priority = priority}), QStringLiteral("TicketDetailScreen.setMeta"));
}

// The shared path of assigning, unassigning and setting a priority; each caller fills in just its
// own field. Unlike a status change, success shows no notice, only the reloaded ticket.
QCoro::Task<void> TicketDetailState::setMetaNow(api::TicketMetaChange meta)
{
    Change updating = [id = m_ticketId, meta](const api::TicketSigner &who) {
        return api::updateTicketMeta(who.uid, who.password, id, meta);
    };
    QCoro::Task<bool> changing = change(std::move(updating));
    const bool done = co_await std::move(changing);
    if (!done)
        co_return;
    QCoro::Task<void> loading = loadNow(true);
    co_await std::move(loading);
}

} // namespace pm
