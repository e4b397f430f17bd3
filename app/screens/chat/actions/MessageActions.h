// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace pm {

/// What can be done with one message, in the order the presentations list them.
enum class MessageActionKind { copy, reply, forward, selectMultiple, pin, essence, recall, deleteUnsent, viewOriginal };

/// The word QML and the handlers know a kind by ("copy", ..., "delete", "viewOriginal").
[[nodiscard]] QString textForm(MessageActionKind kind);
[[nodiscard]] std::optional<MessageActionKind> messageActionKindFromText(const QString &text);

/// Where the list is shown; each presentation offers its own subset.
enum class ActionPresentation { hoverBar, contextMenu, sheet };
[[nodiscard]] std::optional<ActionPresentation> actionPresentationFromText(const QString &text);

/// The facts about one message, its room and the user that decide what it offers.
struct MessageActionFacts {
    bool recalled = false;
    bool hasServerId = false;
    /// A group chat whose messages the user manages (owner or admin), for a message the server
    /// knows and that is not recalled.
    bool canManageGroupMessages = false;
    bool canRecall = false;
    bool essenceEnabled = true;
    bool isEssence = false;
    bool isPinned = false;
    /// The user's own unsent (failed or pending) message without a server id.
    bool deletableUnsent = false;
    /// Only the long-press sheet outside selection mode offers "Select multiple".
    bool offersSelection = false;
    /// The signed-in user's role, trimmed and lower-cased ("user" when empty).
    QString effectiveRole = QStringLiteral("user");
};

struct MessageActionItem {
    MessageActionKind kind = MessageActionKind::copy;
    QString icon;
    QString label;
    /// Destructive or "active" (pinned, in essence): drawn in the error colour.
    bool highlighted = false;

    bool operator==(const MessageActionItem &) const = default;
};

/// Every action the message offers, in the fixed order; empty when nothing applies. Labels are
/// in `language` ("zh", "och", else English).
[[nodiscard]] QList<MessageActionItem> buildMessageActions(const MessageActionFacts &facts, const QString &language);

/// The presentation's subset: the hover bar shows reply, forward, pin, essence, recall and
/// delete; the menus everything but "Select multiple"; the sheet all of them.
[[nodiscard]] bool presentationShows(ActionPresentation presentation, MessageActionKind kind);
[[nodiscard]] QList<MessageActionItem> actionsFor(ActionPresentation presentation,
                                                  const QList<MessageActionItem> &items);

namespace hoverbar {
inline constexpr double kButton = 32;
inline constexpr double kDividerSlot = 9; // 1 px line with 4 px either side
inline constexpr double kInset = 4;
inline constexpr double kLift = 32;
inline constexpr int kShowDelayMs = 120;
inline constexpr int kHideDelayMs = 250;

/// A divider stands before every item but the first and but forward (reply and forward pair up).
[[nodiscard]] bool dividerBefore(const QList<MessageActionItem> &items, qsizetype index);
[[nodiscard]] double width(const QList<MessageActionItem> &items);
/// The bar's top-left in the overlay: right-aligned 4 px inside the bubble, 32 px above it, and
/// 4 px inside the overlay (the lower bound wins where the room is too small).
[[nodiscard]] QPointF position(const QRectF &bubble, const QSizeF &overlay, double barWidth);
} // namespace hoverbar

namespace actionsheet {
/// A divider before every item but the first, except between two of reply, forward and
/// "Select multiple".
[[nodiscard]] bool dividerBefore(const QList<MessageActionItem> &items, qsizetype index);
} // namespace actionsheet

namespace longpress {
inline constexpr int kHoldMs = 500;
inline constexpr double kSlop = 12;
/// A move this far from the press cancels it (exactly 12 px still holds).
[[nodiscard]] bool movedTooFar(QPointF down, QPointF now);
} // namespace longpress

} // namespace pm
