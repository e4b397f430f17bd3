// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ChatMessage.h"

#include <QString>

#include <optional>
#include <variant>

namespace pm {

/// A message the server refused or the socket could not deliver: its client id and the error code.
struct SendFailure {
    QString clientMid;
    QString code;
};

/// Send the file message once more over HTTP (the screen's one fallback per client id).
struct SendFailureHttpFallback {
    QString clientMid;
    QString content; // the media's file hash
    QString contentType = QStringLiteral("file");
    qint64 forwardedMid = -1;
    qint64 quoteMid = -1;
    QString fileHash;
    std::optional<qint64> durationMs = std::nullopt;

    bool operator==(const SendFailureHttpFallback &) const = default;
};

/// Mark the message failed with this reason; nothing is shown.
struct SendFailureMarkFailed {
    QString clientMid;
    QString reason;

    bool operator==(const SendFailureMarkFailed &) const = default;
};

/// Tell the user: sendFailureText(code) as an info snackbar.
struct SendFailureShowText {
    QString code;

    bool operator==(const SendFailureShowText &) const = default;
};

using SendFailureAction = std::variant<SendFailureHttpFallback, SendFailureMarkFailed, SendFailureShowText>;

/// What the chat screen does about a failed send, given the room's cached copy of the message
/// (none when it is no longer cached). A file message goes again over HTTP; one whose file never
/// reached the server has no hash to send and fails as an upload failure; anything else is
/// explained.
[[nodiscard]] SendFailureAction sendFailureAction(const SendFailure &failure, const std::optional<ChatMessage> &cached);

/// The message of the room's list whose client id is this one.
[[nodiscard]] std::optional<ChatMessage> messageWithClientMid(const ChatMessageList &messages,
                                                              const QString &clientMid);

/// The user's text for an error code in the window's language: one of the five known codes,
/// else "Send failed".
[[nodiscard]] QString sendFailureText(const QString &code);
/// The text of one of the five acknowledgement codes in that language; none for any other code.
[[nodiscard]] std::optional<QString> ackCodeText(const QString &code, const QString &language);
/// Whether sending the same message again can go through: a text the server found too long
/// is refused again, whatever the network does.
[[nodiscard]] bool mayResendAfter(const std::optional<QString> &code);

} // namespace pm
