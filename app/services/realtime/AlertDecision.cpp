// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertDecision.h"

#include <QRegularExpression>

namespace pm {

// Decides whether one chat message alerts the user: decideAlert runs its checks in a fixed order
// where the first that applies wins, and a search for a mention comes last.
bool mentionsName(const QString &text, const QString &name)
{
    if (name.isEmpty())
        return false;
    // The name is escaped: a user called "a.b" must not match "@axb".
    const QRegularExpression pattern(QStringLiteral("(?:^|\\s)@") + QRegularExpression::escape(name)
                                     + QStringLiteral("(?=\\s|$|[.,!?，。！？:：;；])"));
    return pattern.match(text).hasMatch();
}

bool decideAlert(const AlertInput &input)
{
    if (input.isMe)
        return false;
    if (input.serverHint)
        return *input.serverHint;
    if (!input.signedInUid)
        return false;
    if (input.notifyLevel == 2)
        return false;
    if (input.notifyLevel == 0)
        return true;
    // Level 1, like a level other than 0 and 2, ends here. For uid 42, "hi @42!" alerts and "@421"
    // does not.
    return mentionsName(input.text, input.username.value_or(QString()))
        || mentionsName(input.text, QString::number(*input.signedInUid));
}

bool kindAlertEnabled(bool groupRoom, bool privateChat, bool groupChat) { return groupRoom ? groupChat : privateChat; }

} // namespace pm
