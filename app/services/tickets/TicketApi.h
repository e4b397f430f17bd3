// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TicketRecords.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The ticket calls: encrypted POSTs signed with the signed-in uid and password (empty in token
// mode). None throws: a failed request or an unreadable reply gives the neutral result (an empty
// list, none, 0, or the error code "network", "invalid_response", the server's code or "unknown").
namespace pm::api {

/// Who signs a ticket call: the signed-in uid and password credential (empty in token mode).
struct TicketSigner {
    qint64 uid = 0;
    QString password;
};
/// None while no one is signed in: the ticket screens then send nothing.
[[nodiscard]] std::optional<TicketSigner> currentTicketSigner();

/// What the staff queue is asked for.
struct TicketQueueQuery {
    std::optional<qint64> creatorUid = std::nullopt;
    bool allTickets = false;
    std::optional<TicketPriority> priority = std::nullopt;
    QString sort = QStringLiteral("priority"); // "priority" or "time"
    std::optional<TicketType> type = std::nullopt;
};

/// What a new ticket carries.
struct NewTicket {
    TicketType type = TicketType::consult;
    QString title = {};
    QString content = {};
    TicketPriority priority = TicketPriority::normal;
    std::optional<QString> targetType = std::nullopt;
    std::optional<QString> targetId = std::nullopt;
    QStringList attachmentHashes = {};
};

/// What a staff member changes besides the status.
struct TicketMetaChange {
    std::optional<TicketPriority> priority = std::nullopt;
    std::optional<qint64> assigneeUid = std::nullopt;
    bool clearAssignee = false;
};

/// The first 30 tickets; none when no list came (no reply, a refusal, an unreadable reply), so a
/// screen can tell a failure from an empty list.
QCoro::Task<std::optional<QList<Ticket>>> listMyTickets(qint64 uid, QString password);
QCoro::Task<std::optional<QList<Ticket>>> listTicketQueue(qint64 uid, QString password, TicketQueueQuery query);
QCoro::Task<std::optional<Ticket>> getTicketDetail(qint64 uid, QString password, qint64 ticketId);
/// The new ticket's id; sets lastTicketError from any reply that is an object.
QCoro::Task<std::optional<qint64>> createTicket(qint64 uid, QString password, NewTicket ticket);
/// none on success, else an error code.
QCoro::Task<std::optional<QString>> sendTicketMessage(qint64 uid, QString password, qint64 ticketId, QString content,
                                                      QStringList attachmentHashes);
QCoro::Task<std::optional<QString>> handleTicket(qint64 uid, QString password, qint64 ticketId, TicketStatus status);
QCoro::Task<std::optional<QString>> updateTicketMeta(qint64 uid, QString password, qint64 ticketId,
                                                     TicketMetaChange change);
QCoro::Task<qint64> getTicketUnreadCount(qint64 uid, QString password);
QCoro::Task<qint64> getTicketPendingCount(qint64 uid, QString password);

/// The error code of the last creation whose reply was an object; none after a success.
[[nodiscard]] std::optional<QString> lastTicketError();
void setLastTicketErrorForTests(std::optional<QString> code);

// The readers of the reply texts (none: no reply came). Errors are logged as the label followed
// by " parse failed".
/// A list reply: none for no reply, text that is no JSON, a refusal (success false) or a mistyped
/// ticket; an empty list for any other shape.
[[nodiscard]] std::optional<QList<Ticket>> readTicketList(const std::optional<QString> &reply, const QString &label);
/// The same with a failure as an empty list.
[[nodiscard]] QList<Ticket> parseTicketList(const std::optional<QString> &reply, const QString &label);
/// The ticket that is the reply object itself; none for a refusal (success false).
[[nodiscard]] std::optional<Ticket> parseTicketDetail(const std::optional<QString> &reply);
/// The id and the error code to keep: none for the code means "leave lastTicketError as it is".
struct CreateReading {
    std::optional<qint64> ticketId;
    bool replied = false; // an object came back: lastTicketError follows it
    std::optional<QString> error;
};
[[nodiscard]] CreateReading parseCreateReply(const std::optional<QString> &reply);
[[nodiscard]] std::optional<QString> parseChangeReply(const std::optional<QString> &reply, const QString &label);
[[nodiscard]] qint64 parseCountReply(const std::optional<QString> &reply, const char *member, const QString &label);

} // namespace pm::api
