// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "services/tickets/TicketRecords.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// A ticket as the views bind it: its members, labels, colours and age texts.
[[nodiscard]] QVariantMap ticketToVariant(const Ticket &ticket);
[[nodiscard]] QVariantMap ticketMessageToVariant(const TicketMessage &message);
[[nodiscard]] QVariantList attachmentListToVariant(const QList<FileAttachmentInfo> &files);
/// A ticket handed between pages (its server form as a map); none when it does not read back.
[[nodiscard]] std::optional<Ticket> ticketFromVariant(const QVariant &value);
[[nodiscard]] QVariant ticketToRouteExtra(const Ticket &ticket);

/// Tickets by id, each row the whole ticket as `ticket`.
class TicketListModel : public RecordListModel<Ticket> {
public:
    enum Role { IdRole = Qt::UserRole + 1, TicketRole };
    explicit TicketListModel(QObject *parent = nullptr);
};

/// A conversation's replies in server order.
class TicketMessageModel : public RecordListModel<TicketMessage> {
public:
    enum Role { IdRole = Qt::UserRole + 1, MessageRole };
    explicit TicketMessageModel(QObject *parent = nullptr);
};

/// Files uploaded for a ticket or a reply that is not sent yet.
class PendingAttachmentModel : public RecordListModel<FileAttachmentInfo> {
public:
    enum Role { HashRole = Qt::UserRole + 1, NameRole };
    explicit PendingAttachmentModel(QObject *parent = nullptr);
};

/// The texts and choices the ticket views share: labels of every type, status and priority in
/// the window's language, with their colours, in selector order.
class TicketLabels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList types READ types NOTIFY changed)
    Q_PROPERTY(QVariantList statuses READ statuses NOTIFY changed)
    Q_PROPERTY(QVariantList priorities READ priorities NOTIFY changed)
public:
    explicit TicketLabels(QObject *parent = nullptr);
    [[nodiscard]] static QVariantList types();
    [[nodiscard]] static QVariantList statuses();
    [[nodiscard]] static QVariantList priorities();
signals:
    void changed();
};

} // namespace pm
