// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "models/FileAttachmentInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pm {

// Each value's wire text is its name; selectors list the values in declaration order.
enum class TicketType { report, consult, appeal };
enum class TicketStatus { open, processing, resolved, rejected };
enum class TicketPriority { low, normal, high, urgent };

inline constexpr TicketType kTicketTypes[] = {TicketType::report, TicketType::consult, TicketType::appeal};
inline constexpr TicketStatus kTicketStatuses[] = {TicketStatus::open, TicketStatus::processing, TicketStatus::resolved,
                                                   TicketStatus::rejected};
inline constexpr TicketPriority kTicketPriorities[] = {TicketPriority::low, TicketPriority::normal,
                                                       TicketPriority::high, TicketPriority::urgent};

[[nodiscard]] QString wireText(TicketType type);
[[nodiscard]] QString wireText(TicketStatus status);
[[nodiscard]] QString wireText(TicketPriority priority);
/// Exact, case-sensitive; none for an unknown text.
[[nodiscard]] std::optional<TicketType> ticketTypeOf(const QString &wire);
[[nodiscard]] std::optional<TicketStatus> ticketStatusOf(const QString &wire);
[[nodiscard]] std::optional<TicketPriority> ticketPriorityOf(const QString &wire);

/// One entry of a ticket's conversation.
struct TicketMessage {
    qint64 id = 0;
    qint64 senderUid = 0;
    std::optional<QString> senderName;
    QString content;
    bool isStaff = false;
    qint64 createdAtMs = 0;
    QList<FileAttachmentInfo> attachments;

    /// none (with the reason in *why) when a member has another type than the server's.
    [[nodiscard]] static std::optional<TicketMessage> fromJson(const Json &json, QString *why = nullptr);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QDateTime createdAt() const { return QDateTime::fromMSecsSinceEpoch(createdAtMs); }
    bool operator==(const TicketMessage &) const = default;
};

/// A support ticket as the server describes it; messages only come with the detail reply.
struct Ticket {
    qint64 id = 0;
    qint64 uid = 0; // the creator
    std::optional<QString> creatorName;
    TicketType type = TicketType::consult;
    std::optional<QString> targetType;
    std::optional<QString> targetId;
    QString title;
    QString content;
    TicketStatus status = TicketStatus::open;
    TicketPriority priority = TicketPriority::normal;
    std::optional<qint64> assigneeUid;
    std::optional<QString> assigneeName;
    qint64 userUnread = 0;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
    QList<FileAttachmentInfo> attachments;
    QList<TicketMessage> messages;

    /// Strict: one member of another type voids the whole ticket (none, the reason in *why).
    /// Unknown type, status and priority texts fall back to their defaults.
    [[nodiscard]] static std::optional<Ticket> fromJson(const Json &json, QString *why = nullptr);
    /// The server's form, which fromJson reads back as the same ticket.
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QDateTime createdAt() const { return QDateTime::fromMSecsSinceEpoch(createdAtMs); }
    [[nodiscard]] QDateTime updatedAt() const { return QDateTime::fromMSecsSinceEpoch(updatedAtMs); }
    bool operator==(const Ticket &) const = default;
};

/// A JSON number truncated to an integer; none for another type or a value no 64-bit integer holds.
[[nodiscard]] std::optional<qint64> truncatedInteger(const Json &value);

/// Unix seconds (fractional allowed) as milliseconds, rounded; none for a value that is no
/// finite number or lies beyond 8.64e15 ms either side of the epoch.
[[nodiscard]] std::optional<qint64> ticketTimeMs(double seconds);

/// The attachments of a reply: an array's objects that carry a file hash; anything but an array
/// gives none. A non-object element is a read failure (*ok false).
[[nodiscard]] QList<FileAttachmentInfo> parseTicketAttachments(const Json &value, bool *ok = nullptr);

// --- Labels and colours ------------------------------------------------------------------------
// Labels follow the window's language. A colour is a theme role name ("primary", "error",
// "outline", "secondary") or a fixed "#RRGGBB"; the views resolve it (TicketColors.qml).

[[nodiscard]] QString ticketTypeLabel(TicketType type);
[[nodiscard]] QString ticketStatusLabel(TicketStatus status);
[[nodiscard]] QString ticketPriorityLabel(TicketPriority priority);
[[nodiscard]] QString ticketTypeColor(TicketType type);
[[nodiscard]] QString ticketStatusColor(TicketStatus status);
[[nodiscard]] QString ticketPriorityColor(TicketPriority priority);
/// "post", "comment", "user" and "forum" have a label; any other kind none.
[[nodiscard]] std::optional<QString> ticketTargetTypeLabel(const QString &targetType);
/// The form's failure text for createTicket's error code.
[[nodiscard]] QString ticketSubmitErrorText(const std::optional<QString> &code);
/// The text of an error code that reports a restriction of the account; none for other codes.
[[nodiscard]] std::optional<QString> ticketRestrictionText(const QString &code);
/// A change's failure: the restriction text, else "Submit failed, please retry".
[[nodiscard]] QString ticketChangeErrorText(const QString &code);
/// The age of a moment of Unix seconds, in the window's language, against the app clock.
[[nodiscard]] QString ticketAgeText(qint64 seconds);

} // namespace pm
