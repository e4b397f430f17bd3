// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonType.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm::api {

/// A fresh client id of an outgoing message: "c" followed by the current time in microseconds,
/// or by one more than the last id made when the clock has not moved past it, so two sends in
/// one microsecond (or a clock set back) never share an id.
[[nodiscard]] QString newClientMid();

/// The optional members of a /message/send request.
struct SendOptions {
    std::optional<QString> clientMid = std::nullopt;
    std::optional<QString> fileHash = std::nullopt;
    QString contentType = QStringLiteral("plain"); // "plain" or "file"
    qint64 quote = -1;                             // the quoted mid, -1 for none
    qint64 forwarded = -1;                         // the forwarded mid, -1 for none
    std::optional<qint64> durationMs = std::nullopt;
};

/// How /message/send answered.
struct SendResult {
    enum class Outcome { sent, refused, noReply };

    Outcome outcome = Outcome::noReply;
    std::optional<qint64> mid; // sent: the server id, when the reply named one
    QString error;             // refused: the server's code
    std::optional<Json> reply; // the reply object, when there was one

    [[nodiscard]] bool isSent() const { return outcome == Outcome::sent; }
};

/// The request body, members in the server's order; "duration_ms" only with a duration.
[[nodiscard]] Json sendMessageBody(const QString &content, const QString &recipient, const SendOptions &options);

/// A reply text read: an object without "error" is sent (with its "mid" when that reads as a
/// positive whole number); an object with one is refused with that code; anything else, or no
/// reply, is no reply.
[[nodiscard]] SendResult readSendReply(const std::optional<QString> &reply);

/// "account_muted", "account_banned" or "pending_activation" when the reply object's "error" is
/// one of them; none for any other reply.
[[nodiscard]] std::optional<QString> accountRestrictionError(const Json &reply);

/// POST /message/send, signed with uid and password.
QCoro::Task<SendResult> sendMessage(qint64 uid, QString password, QString content, QString recipient,
                                    SendOptions options = {});

} // namespace pm::api
