// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketViewData.h"

#include "core/Json.h"
#include "services/l10n/L10n.h"
#include "views/file/FileCardRules.h"

namespace pm {

namespace {

// Turns ticket records into the maps, models and choice lists that the views bind. Model roles
// call the converters when a row is read, so labels and ages are made at that moment and not
// stored with the record. Tickets that travel between pages take another path, through their JSON
// form, which ticketFromVariant() reads back. TicketLabels builds its lists on each read and
// signals a language change so that bindings read again.
QVariant optionalText(const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); }

QVariantMap choice(const QString &wire, const QString &label, const QString &color)
{
    return {{QStringLiteral("wire"), wire}, {QStringLiteral("label"), label}, {QStringLiteral("color"), color}};
}

// Rounds down on both sides of zero, where plain division would round negatives up: 1999 gives 1,
// -1 gives -1, -1000 gives -1 and -1001 gives -2.
qint64 wholeSeconds(qint64 ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

} // namespace

QVariantList attachmentListToVariant(const QList<FileAttachmentInfo> &files)
{
    QVariantList out;
    for (const FileAttachmentInfo &f : files)
        out << attachmentToVariant(f);
    return out;
}

// For display only: replies are reduced to replyCount and the times to age texts, so a ticket
// cannot be rebuilt from this map. Unset members stay present as invalid values. The wire texts do
// not depend on the language, so views should compare those and not the labels.
QVariantMap ticketToVariant(const Ticket &t)
{
    return {
        {QStringLiteral("id"), t.id},
        {QStringLiteral("uid"), t.uid},
        {QStringLiteral("creatorName"), optionalText(t.creatorName)},
        {QStringLiteral("type"), wireText(t.type)},
        {QStringLiteral("typeLabel"), ticketTypeLabel(t.type)},
        {QStringLiteral("typeColor"), ticketTypeColor(t.type)},
        {QStringLiteral("status"), wireText(t.status)},
        {QStringLiteral("statusLabel"), ticketStatusLabel(t.status)},
        {QStringLiteral("statusColor"), ticketStatusColor(t.status)},
        {QStringLiteral("priority"), wireText(t.priority)},
        {QStringLiteral("priorityLabel"), ticketPriorityLabel(t.priority)},
        {QStringLiteral("priorityColor"), ticketPriorityColor(t.priority)},
        {QStringLiteral("targetType"), optionalText(t.targetType)},
        {QStringLiteral("targetId"), optionalText(t.targetId)},
        {QStringLiteral("title"), t.title},
        {QStringLiteral("content"), t.content},
        {QStringLiteral("assigneeUid"), t.assigneeUid ? QVariant(*t.assigneeUid) : QVariant()},
        {QStringLiteral("assigneeName"), optionalText(t.assigneeName)},
        {QStringLiteral("userUnread"), t.userUnread},
        {QStringLiteral("createdAge"), ticketAgeText(wholeSeconds(t.createdAtMs))},
        {QStringLiteral("updatedAge"), ticketAgeText(wholeSeconds(t.updatedAtMs))},
        {QStringLiteral("hasAttachments"), !t.attachments.isEmpty()},
        {QStringLiteral("attachments"), attachmentListToVariant(t.attachments)},
        {QStringLiteral("replyCount"), int(t.messages.size())},
    };
}

// showsContent is false for a reply of only spaces or line breaks, such as one that just carries
// files; content itself is passed on untrimmed.
QVariantMap ticketMessageToVariant(const TicketMessage &m)
{
    return {
        {QStringLiteral("id"), m.id},
        {QStringLiteral("senderUid"), m.senderUid},
        {QStringLiteral("senderName"), optionalText(m.senderName)},
        {QStringLiteral("content"), m.content},
        {QStringLiteral("showsContent"), !m.content.trimmed().isEmpty()},
        {QStringLiteral("isStaff"), m.isStaff},
        {QStringLiteral("age"), ticketAgeText(wholeSeconds(m.createdAtMs))},
        {QStringLiteral("attachments"), attachmentListToVariant(m.attachments)},
    };
}

std::optional<Ticket> ticketFromVariant(const QVariant &value)
{
    // Refuses anything but a QVariantMap before parsing, so a page opened without a handed-over
    // ticket gets none. The map must come from ticketToRouteExtra(), not from ticketToVariant(),
    // whose keys serve the views.
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return Ticket::fromJson(json::fromVariant(value));
}

QVariant ticketToRouteExtra(const Ticket &ticket) { return json::toVariant(ticket.toJson()); }

// The function after the roles names a row by its ticket id as decimal text, so id 41 gives "41";
// the two models below pass none. The ticket role builds the whole map at each read.
TicketListModel::TicketListModel(QObject *parent)
    : RecordListModel(
        {{IdRole, "ticketId", [](const Ticket &t) { return QVariant(t.id); }},
         {TicketRole, "ticket", [](const Ticket &t) { return QVariant(ticketToVariant(t)); }}},
        [](const Ticket &t) { return QString::number(t.id); }, parent)
{}

TicketMessageModel::TicketMessageModel(QObject *parent)
    : RecordListModel(
        {{IdRole, "messageId", [](const TicketMessage &m) { return QVariant(m.id); }},
         {MessageRole, "message", [](const TicketMessage &m) { return QVariant(ticketMessageToVariant(m)); }}},
        {}, parent)
{}

PendingAttachmentModel::PendingAttachmentModel(QObject *parent)
    : RecordListModel({{HashRole, "hash", [](const FileAttachmentInfo &f) { return QVariant(f.fileHash); }},
                       {NameRole, "name", [](const FileAttachmentInfo &f) { return QVariant(f.fileName); }}},
                      {}, parent)
{}

TicketLabels::TicketLabels(QObject *parent) : QObject(parent)
{
    // The getters cache nothing, so this signal is all that a language change needs: bindings call
    // them again and get new labels.
    connect(&L10n::instance(), &L10n::languageChanged, this, &TicketLabels::changed);
}

// The rows follow the order of kTicketTypes, so reordering that table reorders the selector. Each
// row pairs the wire text to send with the label and colour to show.
QVariantList TicketLabels::types()
{
    QVariantList out;
    for (TicketType t : kTicketTypes)
        out << choice(wireText(t), ticketTypeLabel(t), ticketTypeColor(t));
    return out;
}

QVariantList TicketLabels::statuses()
{
    QVariantList out;
    for (TicketStatus s : kTicketStatuses)
        out << choice(wireText(s), ticketStatusLabel(s), ticketStatusColor(s));
    return out;
}

QVariantList TicketLabels::priorities()
{
    QVariantList out;
    for (TicketPriority p : kTicketPriorities)
        out << choice(wireText(p), ticketPriorityLabel(p), ticketPriorityColor(p));
    return out;
}

} // namespace pm
