// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TicketAttachments.h"
#include "services/tickets/TicketRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The sheet in which a user writes a new ticket: its type, priority, title, details and up to
/// nine attachments, uploaded while the user writes.
class TicketFormState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Given by the opener: the type to start with and what a report is about.
    Q_PROPERTY(QString initialType WRITE setInitialType READ type NOTIFY changed)
    Q_PROPERTY(QString targetType MEMBER m_targetType NOTIFY changed)
    Q_PROPERTY(QString targetId MEMBER m_targetId NOTIFY changed)
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString priority READ priority NOTIFY changed)
    Q_PROPERTY(bool priorityTouched READ priorityTouched NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY changed)
    Q_PROPERTY(QString targetDescription READ targetDescription NOTIFY changed)
    Q_PROPERTY(pm::TicketAttachments *attachments READ attachments CONSTANT)
    Q_PROPERTY(QString attachmentCount READ attachmentCount NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr int kMaxAttachments = 9;
    static constexpr int kTitleMax = 120;
    static constexpr int kDetailsMax = 4000;

    explicit TicketFormState(QObject *parent = nullptr);
    ~TicketFormState() override;

    void setInitialType(const QString &wire);
    [[nodiscard]] QString type() const { return wireText(m_type); }
    [[nodiscard]] QString priority() const { return wireText(m_priority); }
    [[nodiscard]] bool priorityTouched() const { return m_priorityTouched; }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] QString sheetTitle() const { return ticketTypeLabel(m_type); }
    [[nodiscard]] QString targetDescription() const;
    [[nodiscard]] TicketAttachments *attachments() { return m_attachments; }
    [[nodiscard]] QString attachmentCount() const;
    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE void changeType(const QString &wire);
    Q_INVOKABLE void pickPriority(const QString &wire);
    /// The sheet went: what finishes later is dropped.
    Q_INVOKABLE void dismiss() { m_closed = true; }
    Q_INVOKABLE void submit(const QString &title, const QString &details);

    QCoro::Task<void> submitNow(QString title, QString details);

signals:
    void changed();
    void textsChanged();
    /// The ticket was made: the sheet closes with its id.
    void submitted(qint64 ticketId);

private:
    TicketType m_type = TicketType::consult;
    TicketPriority m_priority = TicketPriority::normal;
    bool m_priorityTouched = false;
    bool m_submitting = false;
    bool m_closed = false;
    QString m_targetType;
    QString m_targetId;
    TicketAttachments *m_attachments;
};

} // namespace pm
