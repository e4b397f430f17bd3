// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: which actions a message offers in each presentation, and running the
// one chosen. The list is worked out again at every opening and again before an action runs,
// so a stale menu never runs what the message no longer offers.
#include "ChatDetailState.h"

#include "actions/MessageActions.h"
#include "core/Detached.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"

#include <algorithm>

namespace pm {

// Works in three steps: actionFacts() reduces a message and the room's state to plain flags,
// actionsOf() turns them into the items for one presentation, and messageActions() hands those to
// QML as maps. runMessageAction() takes the same path again before it dispatches. Messages are
// found by key at each call, and room selection mode empties the list, which also blocks running
// anything.
MessageActionFacts ChatDetailState::actionFacts(const ChatMessage &m, bool offersSelection) const
{
    MessageActionFacts f;
    f.recalled = m.isDeleted();
    f.hasServerId = m.mid().has_value();
    const bool addressable = f.hasServerId && !f.recalled;
    f.canManageGroupMessages = isGroup() && m_isGroupManager && addressable;
    f.canRecall = canRecallMessage(m);
    f.essenceEnabled = m_essenceEnabled;
    f.isEssence = m_essenceEnabled && f.hasServerId && m_essenceMids.contains(*m.mid());
    f.isPinned = f.hasServerId
        && std::any_of(m_pinnedMessages.cbegin(), m_pinnedMessages.cend(),
                       [&](const PinnedMessage &p) { return p.messageId == *m.mid(); });
    f.deletableUnsent = m.isMe() && !f.hasServerId && !f.recalled
        && (m.status() == MessageStatus::failed || m.status() == MessageStatus::pending);
    f.offersSelection = offersSelection && !(m_roomState && m_roomState->selectionMode());
    const std::optional<UserProfile> &own = AuthState::instance().profile();
    f.effectiveRole = own ? own->effectiveRole() : QStringLiteral("user");
    return f;
}

QList<MessageActionItem> ChatDetailState::actionsOf(const ChatMessage &m, ActionPresentation presentation) const
{
    // Selecting, rows toggle: no bar and no menus.
    if (m_disposed || (m_roomState && m_roomState->selectionMode()))
        return {};
    // Only the sheet asks for the multiple-selection entry; the other presentations pass false
    // into the facts.
    const bool sheet = presentation == ActionPresentation::sheet;
    return actionsFor(presentation, buildMessageActions(actionFacts(m, sheet), L10n::instance().language()));
}

QVariantList ChatDetailState::messageActions(const QString &key, const QString &presentation) const
{
    const std::optional<ActionPresentation> where = actionPresentationFromText(presentation);
    const std::optional<ChatMessage> m = messageForKey(key);
    // An unknown presentation text, or a key whose message is no longer found, gives an empty list
    // and no error.
    if (!where || !m)
        return {};
    const QList<MessageActionItem> items = actionsOf(*m, *where);
    QVariantList out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each presentation has its own grouping rule, and the rule needs the whole list and the
        // index because a divider depends on an item's place in it.
        const bool divider = *where == ActionPresentation::sheet ? actionsheet::dividerBefore(items, i)
                                                                 : hoverbar::dividerBefore(items, i);
        out.append(QVariantMap{{QStringLiteral("kind"), textForm(items[i].kind)},
                               {QStringLiteral("icon"), items[i].icon},
                               {QStringLiteral("label"), items[i].label},
                               {QStringLiteral("highlighted"), items[i].highlighted},
                               {QStringLiteral("divider"), divider}});
    }
    return out;
}

bool ChatDetailState::runMessageAction(const QString &key, const QString &kindText, QObject *router)
{
    const std::optional<MessageActionKind> kind = messageActionKindFromText(kindText);
    const std::optional<ChatMessage> m = messageForKey(key);
    if (!kind || !m)
        return false;
    // The sheet's list is the one checked, whichever presentation the choice came from, because
    // only it can contain selectMultiple. In selection mode the list is empty, so every kind is
    // refused.
    const QList<MessageActionItem> offered = actionsOf(*m, ActionPresentation::sheet);
    if (std::none_of(offered.cbegin(), offered.cend(), [&](const MessageActionItem &i) { return i.kind == *kind; }))
        return false;
    switch (*kind) {
    case MessageActionKind::copy: copyToClipboardWithToast(*m); break;
    case MessageActionKind::reply: startReply(*m); break;
    case MessageActionKind::forward: forwardMessage(key, router); break;
    case MessageActionKind::selectMultiple:
        // Selection belongs to the room's state; without one the action has no effect, yet the
        // method still returns true.
        if (m_roomState)
            m_roomState->enterSelection(messageSelectionKey(*m));
        break;
    case MessageActionKind::pin: runDetached(togglePin(*m), QStringLiteral("ChatDetail.togglePin")); break;
    case MessageActionKind::essence: runDetached(toggleEssence(*m), QStringLiteral("ChatDetail.toggleEssence")); break;
    case MessageActionKind::recall: runDetached(recallMessage(*m), QStringLiteral("ChatDetail.recall")); break;
    case MessageActionKind::deleteUnsent: removeLocalMessage(*m); break;
    case MessageActionKind::viewOriginal:
        runDetached(viewRecalledOriginal(*m), QStringLiteral("ChatDetail.viewOriginal"));
        break;
    }
    // True means the action was offered and dispatched, not that it succeeded: pin, essence,
    // recall and viewOriginal go on as detached coroutines after this returns.
    return true;
}

} // namespace pm
