// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace pm {

/// What decides whether one incoming message alerts the user.
struct AlertInput {
    bool isMe = false;
    std::optional<bool> serverHint; // the server's should_alert, when it sent one
    std::optional<qint64> signedInUid;
    std::optional<QString> username; // the signed-in user's
    qint64 notifyLevel = 0;          // 0 every message, 1 only mentions, 2 never
    QString text;
};

/// "@" + name at the start of the text or after white space, ending at white space, the end or
/// punctuation; case-sensitive. An empty name never matches.
[[nodiscard]] bool mentionsName(const QString &text, const QString &name);
[[nodiscard]] bool decideAlert(const AlertInput &input);
/// Whether the user lets this kind of chat alert at all (the privateChat and groupChat settings).
[[nodiscard]] bool kindAlertEnabled(bool groupRoom, bool privateChat, bool groupChat);

} // namespace pm
