// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageActions.h"

#include "services/l10n/LocalizedText.h"
#include "shell/theme/IconNames.h"

#include <QLineF>

#include <algorithm>
#include <array>

namespace pm {

namespace {

// Works out which actions a message offers, what they are called and how they are laid out.
// buildMessageActions turns the facts about one message into an ordered list, and actionsFor keeps
// the items that one presentation shows, in the same order. The divider and width helpers look at
// positions and neighbours, so they need the list as it is displayed, after that filtering. Labels
// and text forms come from two separate tables.
const LocalizedText kLabels[] = {
    {"copy", "Copy", "复制", "複製"},
    {"reply", "Reply", "回复", "回覆"},
    {"forward", "Forward", "转发", "轉發"},
    {"selectMultiple", "Select multiple", "多选", "多選"},
    {"pin", "Pin", "置顶", "置頂"},
    {"unpin", "Unpin", "取消置顶", "取消置頂"},
    {"essence", "Add to essence", "设为精华", "取之為精華"},
    {"unessence", "Remove from essence", "移除精华", "去其糟粕"},
    {"recall", "Recall", "撤回", "撤回"},
    {"delete", "Delete", "删除", "刪除"},
    {"viewOriginal", "View Original", "查看原文", "視原文"},
};

// Read in both directions, so each text must stay unique. "unpin" and "unessence" have no row
// because they are only other labels of the kinds pin and essence.
constexpr std::array kTextForms{
    std::pair{MessageActionKind::copy, "copy"},
    std::pair{MessageActionKind::reply, "reply"},
    std::pair{MessageActionKind::forward, "forward"},
    std::pair{MessageActionKind::selectMultiple, "selectMultiple"},
    std::pair{MessageActionKind::pin, "pin"},
    std::pair{MessageActionKind::essence, "essence"},
    std::pair{MessageActionKind::recall, "recall"},
    std::pair{MessageActionKind::deleteUnsent, "delete"},
    std::pair{MessageActionKind::viewOriginal, "viewOriginal"},
};

bool pairsUp(MessageActionKind kind)
{
    return kind == MessageActionKind::reply || kind == MessageActionKind::forward
        || kind == MessageActionKind::selectMultiple;
}

} // namespace

QString textForm(MessageActionKind kind)
{
    for (const auto &[k, text] : kTextForms)
        if (k == kind)
            return QString::fromLatin1(text);
    return {};
}

std::optional<MessageActionKind> messageActionKindFromText(const QString &text)
{
    for (const auto &[k, form] : kTextForms)
        if (text == QLatin1String(form))
            return k;
    return std::nullopt;
}

std::optional<ActionPresentation> actionPresentationFromText(const QString &text)
{
    // The match is exact and case-sensitive; "Hover" gives none.
    if (text == QLatin1String("hover"))
        return ActionPresentation::hoverBar;
    if (text == QLatin1String("menu"))
        return ActionPresentation::contextMenu;
    if (text == QLatin1String("sheet"))
        return ActionPresentation::sheet;
    return std::nullopt;
}

QList<MessageActionItem> buildMessageActions(const MessageActionFacts &f, const QString &language)
{
    QList<MessageActionItem> out;
    const auto add = [&](MessageActionKind kind, char16_t icon, const char *labelKey, bool highlighted) {
        out.append(
            {kind, icons::glyph(icon), lookupText(kLabels, QString::fromLatin1(labelKey), language), highlighted});
    };
    const bool live = !f.recalled;
    // Reply, forward, selection, managing and recall all build on this, so a message still without
    // a server id offers none of them, and neither does a recalled one.
    const bool addressable = live && f.hasServerId;
    if (live)
        add(MessageActionKind::copy, icons::contentCopy, "copy", false);
    if (addressable) {
        add(MessageActionKind::reply, icons::reply, "reply", false);
        add(MessageActionKind::forward, icons::forward, "forward", false);
    }
    if (addressable && f.offersSelection)
        add(MessageActionKind::selectMultiple, icons::checkCircle, "selectMultiple", false);
    // Managing needs a message the server knows, whatever the caller says.
    const bool manages = f.canManageGroupMessages && addressable;
    // The kind stays pin in both states; a pinned message gets the "unpin" label and the
    // highlight, so whoever handles the action has to look at the current state to know the
    // direction.
    if (manages)
        add(MessageActionKind::pin, icons::pushPin, f.isPinned ? "unpin" : "pin", f.isPinned);
    if (manages && f.essenceEnabled) {
        const bool inEssence = f.isEssence;
        add(MessageActionKind::essence, icons::star, inEssence ? "unessence" : "essence", inEssence);
    }
    if (f.canRecall && addressable)
        add(MessageActionKind::recall, icons::undo, "recall", true);
    // Recall needs a server id and this needs its absence, so the two never stand in one list.
    if (f.deletableUnsent && live && !f.hasServerId)
        add(MessageActionKind::deleteUnsent, icons::trash, "delete", true);
    // Every other item requires a message that is not recalled, so for a recalled one this is the
    // whole list, or the list is empty.
    if (f.recalled && f.effectiveRole == QLatin1String("root"))
        add(MessageActionKind::viewOriginal, icons::visibility, "viewOriginal", false);
    return out;
}

bool presentationShows(ActionPresentation presentation, MessageActionKind kind)
{
    switch (presentation) {
    case ActionPresentation::hoverBar:
        // The bar leaves out copy, selectMultiple and viewOriginal; for a recalled message it
        // therefore has nothing to show.
        return kind == MessageActionKind::reply || kind == MessageActionKind::forward || kind == MessageActionKind::pin
            || kind == MessageActionKind::essence || kind == MessageActionKind::recall
            || kind == MessageActionKind::deleteUnsent;
    case ActionPresentation::contextMenu: return kind != MessageActionKind::selectMultiple;
    case ActionPresentation::sheet: return true;
    }
    // Reached only by a value outside the enumerators, which shows nothing.
    return false;
}

QList<MessageActionItem> actionsFor(ActionPresentation presentation, const QList<MessageActionItem> &items)
{
    QList<MessageActionItem> out;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(out),
                 [presentation](const MessageActionItem &i) { return presentationShows(presentation, i.kind); });
    return out;
}

namespace hoverbar {

bool dividerBefore(const QList<MessageActionItem> &items, qsizetype index)
{
    // Forward is joined to whatever stands before it: reply, forward, pin has a single divider,
    // before pin.
    return index > 0 && index < items.size() && items[index].kind != MessageActionKind::forward;
}

double width(const QList<MessageActionItem> &items)
{
    double w = 0;
    // Uses the same divider rule as the drawing helper, so reply, forward, pin measures three
    // buttons and one divider slot; an empty list measures 0.
    for (qsizetype i = 0; i < items.size(); ++i)
        w += kButton + (dividerBefore(items, i) ? kDividerSlot : 0);
    return w;
}

QPointF position(const QRectF &bubble, const QSizeF &overlay, double barWidth)
{
    // std::clamp needs lo <= hi; an empty range gives its lower bound.
    const auto clampLow = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
    // The bar's right edge sits kInset inside the bubble's right edge, then is kept kInset away
    // from both sides of the overlay. With a bar of 120 in an overlay of 100 the upper bound falls
    // below the lower one, and the bar starts at kInset and runs over on the right.
    const double left = clampLow(bubble.x() + bubble.width() - barWidth - kInset, kInset,
                                 overlay.width() - barWidth - kInset);
    // The top lies kLift above the bubble's top; a bubble scrolled partly out above still gets its
    // bar at kInset.
    const double top = clampLow(bubble.y() - kLift, kInset, overlay.height() - (kButton + kInset));
    return {left, top};
}

} // namespace hoverbar

namespace actionsheet {

bool dividerBefore(const QList<MessageActionItem> &items, qsizetype index)
{
    if (index <= 0 || index >= items.size())
        return false;
    // Only two neighbours that both pair up go without a divider: in copy, reply, forward, pin
    // there is one before reply and one before pin, but none before forward.
    return !(pairsUp(items[index].kind) && pairsUp(items[index - 1].kind));
}

} // namespace actionsheet

namespace longpress {

// Straight-line distance: 3 across and 4 down counts as 5. A move of exactly kSlop is still within
// the limit.
bool movedTooFar(QPointF down, QPointF now) { return QLineF(down, now).length() > kSlop; }

} // namespace longpress

} // namespace pm
