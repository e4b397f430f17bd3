// SPDX-License-Identifier: GPL-3.0-or-later
#include "PendingForumsState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "screens/admin/common/AdminSession.h"
#include "services/admin/AdminApi.h"
#include "services/api/ForumsApi.h"
#include "services/api/session/AuthState.h"
#include "services/forums/ForumPendingService.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"

namespace pm {

namespace {

// Runs the review queue for forum requests: it fetches the queue, asks for confirmation, sends an
// approval or rejection, and then loads the queue again. The last reply is kept in m_requests and
// the decisions under way in m_actions, by queue number, and showRows joins the two into the
// model's rows. approveNow and rejectNow differ in their dialog and call but share decide for the
// outcome. Services are reached through the ports, and after a wait the page is checked for being
// alive and open before it is used.
const LocalizedText kTexts[] = {
    {"title", "Pending Forums", "待审论坛", "待審論壇"},
    {"noAccess", "You do not have administrator access.", "您当前没有管理员权限。", "君今無管理之權。"},
    {"loadFailed", "Failed to load pending forums", "加载待审论坛失败", "載待審論壇未成"},
    {"empty", "No forums are waiting for review.", "当前没有待审批的论坛。", "今無待審之論壇。"},
    {"edit", "Edit", "编辑", "修訂"},
    {"queue", "Queue #", "队列 #", "隊 #"},
    {"creator", "Creator UID: ", "创建者 UID：", "創者 UID："},
    {"noIntroduction", "No introduction provided.", "暂无论坛简介。", "暫無論壇之介。"},
    {"approveButton", "Approve Forum", "通过论坛", "准論壇"},
    {"rejectButton", "Reject Forum", "拒绝论坛", "駁論壇"},
    {"approveTitle", "Approve forum", "通过论坛审核", "准論壇之審"},
    {"approveMessage", "Approve \"%1\" and publish it to the forum list?", "确认将“%1”通过审核并发布到论坛列表吗？",
     "確將「%1」審准，發於論壇之列乎？"},
    {"approved", "Approved \"%1\".", "已通过“%1”的审核。", "已准「%1」之審。"},
    {"approveFailed", "Failed to approve forum.", "论坛审核通过失败。", "論壇審准未成。"},
    {"rejectTitle", "Reject forum", "拒绝论坛审核", "駁論壇之審"},
    {"rejectMessage", "Reject \"%1\" and remove it from the review queue?", "确认拒绝“%1”的论坛创建申请吗？",
     "確駁「%1」之創壇之請乎？"},
    {"rejected", "Rejected \"%1\".", "已拒绝“%1”的创建申请。", "已駁「%1」之創建之請。"},
    {"rejectFailed", "Failed to reject forum.", "论坛审核拒绝失败。", "論壇審駁未成。"},
    {"reasonHint", "Reason (optional, sent to the author)", "驳回理由（选填，会通知提交者）",
     "駁回之由（可不填，將告於呈者）"},
    {"retry", "Retry", "重试", "重試"},
};

// The view gets only the translated texts through reasons(), so a picked reason is sent in the
// language the reviewer was using.
const LocalizedText kReasons[] = {
    {"incomplete", "Incomplete info", "资料不完整", "資料未備"},
    {"offTopic", "Off topic", "主题不符", "題不相符"},
    {"duplicate", "Duplicate", "重复提交", "重複呈遞"},
    {"unsuitable", "Not suitable for public display", "内容不适合公开展示", "不宜公示"},
};

} // namespace

PendingForumsPorts PendingForumsPorts::live()
{
    PendingForumsPorts p;
    // Looks at the role alone. Missing credentials come to light in loadNow, which reports them as
    // an error of its own.
    p.isAdmin = [] {
        const std::optional<UserProfile> &profile = AuthState::instance().profile();
        return profile && profile->isAdminRole();
    };
    p.signer = &admin::signedInCredentials;
    p.fetchQueue = [](qint64 uid, QString password) { return api::getApprovingForumList(uid, std::move(password)); };
    p.approve = [](qint64 uid, QString password, qint64 qid) {
        return api::approveForum(uid, std::move(password), qid);
    };
    p.reject = [](qint64 uid, QString password, qint64 qid, QString reason) {
        return api::rejectForum(uid, std::move(password), qid, std::move(reason));
    };
    p.confirm = [](QString title, QString message, QString label, QString icon, QQmlComponent *content,
                   bool destructive) {
        return AlertService::instance().showAdminConfirm(std::move(title), std::move(message), std::move(label),
                                                         std::move(icon), content, destructive);
    };
    p.refreshCount = [] { ForumPendingService::instance().refreshLater(); };
    p.notify = [](QString text) { SnackbarService::instance().show(text); };
    return p;
}

// Each entry ties a role to its name in QML and to a getter. isEdit is true only for the exact
// type "edit"; other values read as false. The last function identifies a row by its queue number
// as text, so 12 becomes "12".
PendingForumModel::PendingForumModel(QObject *parent)
    : RecordListModel(
        {{QidRole, "qid", [](const PendingForumRow &r) { return QVariant(r.request.queueNumber); }},
         {CreatorRole, "creatorUid", [](const PendingForumRow &r) { return QVariant(r.request.creatorUid); }},
         {NameRole, "forumName", [](const PendingForumRow &r) { return QVariant(r.request.forumName); }},
         {IntroductionRole, "introduction", [](const PendingForumRow &r) { return QVariant(r.request.introduction); }},
         {EditRole, "isEdit",
          [](const PendingForumRow &r) { return QVariant(r.request.type == QLatin1String("edit")); }},
         {ActionRole, "action", [](const PendingForumRow &r) { return QVariant(r.action); }}},
        [](const PendingForumRow &r) { return QString::number(r.request.queueNumber); }, parent)
{}

PendingForumsState::PendingForumsState(QObject *parent) : PendingForumsState(PendingForumsPorts::live(), parent) {}

PendingForumsState::PendingForumsState(PendingForumsPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports))
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &PendingForumsState::textsChanged);
    // What the page may show depends on the session, so its bindings are read again when that
    // changes.
    connect(&AuthState::instance(), &AuthState::changed, this, &PendingForumsState::changed);
}

PendingForumsState::~PendingForumsState() { m_closed = true; }

QString PendingForumsState::text(const char *key) const
{
    return lookupText(kTexts, QLatin1String(key), L10n::instance().language());
}

QVariantMap PendingForumsState::texts() const { return L10n::instance().texts(kTexts); }

// Built anew at each call in the language in force, in the order of the table.
QStringList PendingForumsState::reasons() const
{
    QStringList out;
    for (const LocalizedText &row : kReasons)
        out.append(textIn(row, L10n::instance().language()));
    return out;
}

void PendingForumsState::setReasonDraft(const QString &text)
{
    // Writing the same text again sends no signal, which keeps a two-way binding from looping.
    if (text == m_reasonDraft)
        return;
    m_reasonDraft = text;
    emit reasonDraftChanged();
}

// rejectNow hands this component to its dialog as the content, so it has to be set before that
// dialog opens.
void PendingForumsState::setReasonComponent(QQmlComponent *component)
{
    m_reasonComponent = component;
    emit changed();
}

void PendingForumsState::pickReason(const QString &reason)
{
    // Works as a toggle: picking "Duplicate" while the draft is "Duplicate " clears it, because
    // the draft is trimmed for the comparison. With any other draft the picked reason replaces
    // what was typed.
    setReasonDraft(m_reasonDraft.trimmed() == reason ? QString() : reason);
}

// Builds all the rows again from the requests and the marks. A request without a mark gets an
// empty action.
void PendingForumsState::showRows()
{
    QList<PendingForumRow> rows;
    for (const ForumReviewRequest &r : m_requests)
        rows.append({r, m_actions.value(r.queueNumber)});
    m_model.setRows(rows);
}

// An empty action takes the entry out instead of storing it, so m_actions.contains(qid) means that
// a decision is under way.
void PendingForumsState::mark(qint64 qid, const QString &action)
{
    if (action.isEmpty())
        m_actions.remove(qid);
    else
        m_actions.insert(qid, action);
    showRows();
}

// Returns a copy, so the caller can keep using the request after a reload has replaced m_requests.
std::optional<ForumReviewRequest> PendingForumsState::request(qint64 qid) const
{
    for (const ForumReviewRequest &r : m_requests) {
        if (r.queueNumber == qid)
            return r;
    }
    return std::nullopt;
}

void PendingForumsState::load() { runDetached(loadNow(), QStringLiteral("PendingForumsScreen.load")); }

void PendingForumsState::approve(qint64 qid)
{
    runDetached(approveNow(qid), QStringLiteral("PendingForumsScreen.approve"));
}

void PendingForumsState::reject(qint64 qid)
{
    runDetached(rejectNow(qid), QStringLiteral("PendingForumsScreen.reject"));
}

void PendingForumsState::close() { m_closed = true; }

QCoro::Task<void> PendingForumsState::loadNow()
{
    // Turns null if the page is destroyed during a wait, and is therefore tested before any member
    // is read.
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    if (!signer) {
        // Loading has to end here as well, or the page would go on waiting for a request that is
        // not sent.
        m_loading = false;
        m_error = QStringLiteral("unauthorized");
        emit changed();
        co_return;
    }
    m_loading = true;
    // Drops the error of an earlier try, so that a retry starts without it.
    m_error.clear();
    emit changed();
    try {
        QCoro::Task<QList<ForumReviewRequest>> fetching = m_ports.fetchQueue(signer->first, signer->second);
        QList<ForumReviewRequest> queue = co_await std::move(fetching);
        if (!self || m_closed)
            co_return;
        m_requests = std::move(queue);
        m_loading = false;
        // m_actions is left alone by a reload, so a row whose decision is still running keeps its
        // mark.
        showRows();
        emit changed();
    } catch (...) {
        appLogger().error(QStringLiteral("PendingForumsScreen: getApprovingForumList failed"), currentFailureText());
        if (!self || m_closed)
            co_return;
        // m_requests is not touched on this path, so the rows of the last good load stay.
        m_loading = false;
        m_error = QStringLiteral("loadFailed");
        emit changed();
    }
}

QCoro::Task<void> PendingForumsState::approveNow(qint64 qid)
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    const std::optional<ForumReviewRequest> req = request(qid);
    // Refuses a request that has left the queue or whose decision is being sent. The mark stays
    // until decide ends, so this also covers the reload after a success.
    if (!signer || !req || m_actions.contains(qid))
        co_return;
    QCoro::Task<bool> asking = m_ports.confirm(text("approveTitle"), text("approveMessage").arg(req->forumName),
                                               text("approveButton"), icons::glyph(icons::checkCircle), nullptr, false);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self || m_closed)
        co_return;
    // Set only after the confirmation, so a cancelled dialog leaves nothing to undo.
    mark(qid, QStringLiteral("approve"));
    // The request goes to decide as a task and is awaited inside its try block, so an exception
    // carried by the task is handled there.
    QCoro::Task<void> deciding = decide(qid, m_ports.approve(signer->first, signer->second, qid),
                                        text("approved").arg(req->forumName), text("approveFailed"),
                                        "PendingForumsScreen: approveForum failed");
    co_await std::move(deciding);
}

QCoro::Task<void> PendingForumsState::rejectNow(qint64 qid)
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    const std::optional<ForumReviewRequest> req = request(qid);
    if (!signer || !req || m_actions.contains(qid))
        co_return;
    // A reason left from an earlier dialog must not go out with this rejection.
    setReasonDraft(QString());
    QCoro::Task<bool> asking = m_ports.confirm(text("rejectTitle"), text("rejectMessage").arg(req->forumName),
                                               text("rejectButton"), icons::glyph(icons::block), m_reasonComponent,
                                               true);
    const bool confirmed = co_await std::move(asking);
    // Only the object's existence is tested at this point, because the draft has to be cleared
    // after a cancelled dialog too.
    if (!self)
        co_return;
    // Read before the draft is cleared on the next line. Blanks alone count as no reason and are
    // sent as an empty text.
    const QString reason = m_reasonDraft.trimmed();
    setReasonDraft(QString());
    if (!confirmed || m_closed)
        co_return;
    // The row is marked just before the request, as in approveNow.
    mark(qid, QStringLiteral("reject"));
    QCoro::Task<void> deciding = decide(qid, m_ports.reject(signer->first, signer->second, qid, reason),
                                        text("rejected").arg(req->forumName), text("rejectFailed"),
                                        "PendingForumsScreen: rejectForum failed");
    co_await std::move(deciding);
}

// The common end of both decisions: it waits for the call, tells the user the outcome and removes
// the mark. logName is kept as a bare pointer across the waits, so it must outlive them, as the
// string literals passed here do.
QCoro::Task<void> PendingForumsState::decide(qint64 qid, QCoro::Task<bool> call, QString done, QString failed,
                                             const char *logName)
{
    QPointer self(this);
    try {
        const bool ok = co_await std::move(call);
        if (!self || m_closed)
            co_return;
        // A refusal by the server and an exception show the user the same message, but only the
        // exception is logged.
        if (ok) {
            m_ports.notify(done);
            // loadNow catches a failed fetch itself, so the count is refreshed below even when the
            // queue could not be loaded again.
            QCoro::Task<void> reloading = loadNow();
            co_await std::move(reloading);
            // The reload was another wait, so the page is checked once more before the ports are
            // used.
            if (!self || m_closed)
                co_return;
            m_ports.refreshCount();
        } else {
            m_ports.notify(failed);
        }
    } catch (...) {
        // Uses no member, so it is logged even when the page is gone.
        appLogger().error(QLatin1String(logName), currentFailureText());
        if (self && !m_closed)
            m_ports.notify(failed);
    }
    // Comes last, so a decided row does not turn idle while the reload is still running. After a
    // failure it frees the row for another try.
    if (self && !m_closed)
        mark(qid, QString());
}

} // namespace pm
