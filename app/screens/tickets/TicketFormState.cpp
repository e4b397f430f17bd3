// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketFormState.h"

#include "core/Detached.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/tickets/TicketApi.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

namespace pm {

namespace {
// Collects a new ticket's type, priority, target and attachments, and sends them with the title
// and details given to submit(). The type suggests a priority until the user picks one. While a
// submission runs, m_submitting locks both choices and keeps a second one out; dismiss() makes a
// late result go unnoticed.
const LocalizedText kTexts[] = {
    {"type", "Type", "类型", "類"},
    {"title", "Title", "标题", "題"},
    {"details", "Details", "详细描述", "詳述"},
    {"priority", "Priority", "优先级", "緩急"},
    {"attachments", "Attachments", "附件", "附件"},
    {"addFile", "Add file", "添加附件", "添附"},
    {"submit", "Submit", "提交", "呈"},
    {"target", "Target", "相关对象", "所涉"},
    {"report", "Report", "举报", "糾舉"},
    {"emptyContent", "Add a description or at least one attachment", "请填写描述或至少添加一个附件",
     "請述其事，或附一物"},
    {"submitted", "Ticket submitted", "工单已提交", "工單已呈"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language()); }

// A report starts as high, the other types as normal.
TicketPriority priorityFor(TicketType type)
{
    return type == TicketType::report ? TicketPriority::high : TicketPriority::normal;
}

void notify(const QString &message) { SnackbarService::instance().show(message, SnackbarService::Info); }

} // namespace

TicketFormState::TicketFormState(QObject *parent)
    : QObject(parent), m_attachments(new TicketAttachments(kMaxAttachments, this))
{
    // sheetTitle and targetDescription are built in the current language but announce through
    // changed, so both signals are needed.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
    });
    // Passes on the attachments' changes, since attachmentCount announces through this object's
    // signal.
    connect(m_attachments, &TicketAttachments::changed, this, &TicketFormState::changed);
}

TicketFormState::~TicketFormState() = default;

QVariantMap TicketFormState::texts() const
{
    // The length limits travel with the texts, so the view can read them from the same map.
    QVariantMap t = L10n::instance().texts(kTexts);
    t.insert(QStringLiteral("titleMax"), kTitleMax);
    t.insert(QStringLiteral("detailsMax"), kDetailsMax);
    return t;
}

void TicketFormState::setInitialType(const QString &wire)
{
    // An unknown wire text falls back to consult. The priority is suggested afresh, and an earlier
    // pick is forgotten.
    m_type = ticketTypeOf(wire).value_or(TicketType::consult);
    m_priority = priorityFor(m_type);
    m_priorityTouched = false;
    emit changed();
}

// For id 42 the label is followed by the kind and "#42", or by a bare "42" if the kind has no
// label. Without an id the result is empty.
QString TicketFormState::targetDescription() const
{
    if (m_targetId.isEmpty())
        return {};
    const std::optional<QString> kind = ticketTargetTypeLabel(m_targetType);
    return text("target") + u'：' + (kind ? *kind + QStringLiteral(" #") : QString()) + m_targetId;
}

QString TicketFormState::attachmentCount() const
{
    return QString::number(m_attachments->count()) + u'/' + QString::number(kMaxAttachments);
}

void TicketFormState::changeType(const QString &wire)
{
    const std::optional<TicketType> type = ticketTypeOf(wire);
    if (!type || m_submitting)
        return;
    m_type = *type;
    // Going from consult to report raises normal to high, but a priority the user picked stays.
    if (!m_priorityTouched)
        m_priority = priorityFor(m_type);
    emit changed();
}

void TicketFormState::pickPriority(const QString &wire)
{
    const std::optional<TicketPriority> priority = ticketPriorityOf(wire);
    if (!priority || m_submitting)
        return;
    m_priority = *priority;
    // From here on, a change of type leaves the priority alone.
    m_priorityTouched = true;
    emit changed();
}

void TicketFormState::submit(const QString &title, const QString &details)
{
    runDetached(submitNow(title, details), QStringLiteral("TicketFormSheet.submit"));
}

QCoro::Task<void> TicketFormState::submitNow(QString title, QString details)
{
    const std::optional<api::TicketSigner> who = api::currentTicketSigner();
    // Does nothing while files are still uploading, as the ticket is sent with the hashes the
    // attachments hold at this moment.
    if (!who || m_submitting || m_attachments->uploading())
        co_return;
    const QString content = details.trimmed();
    if (content.isEmpty() && m_attachments->count() == 0) {
        notify(text("emptyContent"));
        co_return;
    }
    // Set before the request starts, so a second submit returns at the check above.
    m_submitting = true;
    emit changed();
    QPointer self(this);
    // An empty target type or id is sent as absent, not as an empty string.
    api::NewTicket ticket{m_type,
                          title.trimmed(),
                          content,
                          m_priority,
                          m_targetType.isEmpty() ? std::nullopt : std::optional<QString>(m_targetType),
                          m_targetId.isEmpty() ? std::nullopt : std::optional<QString>(m_targetId),
                          m_attachments->hashes()};
    QCoro::Task<std::optional<qint64>> creating = api::createTicket(who->uid, who->password, std::move(ticket));
    const std::optional<qint64> id = co_await std::move(creating);
    // A destroyed or dismissed sheet shows no notice and emits nothing, even if the ticket was
    // created.
    if (!self || m_closed)
        co_return;
    m_submitting = false;
    emit changed();
    if (!id) {
        // The result carries no reason, so the API's last error is asked for. submitted is not
        // emitted, and the form can be sent again.
        notify(ticketSubmitErrorText(api::lastTicketError()));
        co_return;
    }
    notify(text("submitted"));
    emit submitted(*id);
}

} // namespace pm
