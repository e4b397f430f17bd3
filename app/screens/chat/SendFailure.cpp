// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendFailure.h"

#include "services/l10n/L10n.h"

#include <algorithm>
#include <iterator>

namespace pm {

namespace {

// Decides what follows a failed send and which words the user reads about it. messageWithClientMid
// finds the cached copy that sendFailureAction takes to choose between a resend over HTTP, a
// failed mark and a text. Both text lookups share one table and let isKnownCode decide whether a
// code may be looked up in it.
const QString kSendFailed = QStringLiteral("sendFailed");

const LocalizedText kTexts[] = {
    {"banned", "You have been banned and cannot send messages", "你已被封禁，无法发送消息", "你已被封禁，無法發送訊息"},
    {"rate_limited", "You are sending messages too fast", "发送消息过快，请稍后再试", "發送訊息過快，請稍後再試"},
    {"not_friends", "You are not friends with this user", "你与该用户不是好友", "你與該用戶不是好友"},
    {"not_group_member", "You are not a member of this group", "你不是该群成员", "你不是該羣成員"},
    {"message_too_long", "Message is too long", "消息过长", "訊息過長"},
    {"sendFailed", "Send failed", "发送失败", "發送未成"},
};

bool isKnownCode(const QString &code)
{
    // The fallback row shares the table but is no error code: for "sendFailed" ackCodeText returns
    // none, while sendFailureText still ends at that row.
    return code != kSendFailed && std::any_of(std::begin(kTexts), std::end(kTexts), [&](const LocalizedText &row) {
               return code == QLatin1String(row.key);
           });
}

} // namespace

SendFailureAction sendFailureAction(const SendFailure &failure, const std::optional<ChatMessage> &cached)
{
    // A message that has left the cache is treated like a plain text one, since there is no media
    // to send again.
    if (!cached || !cached->media())
        return SendFailureShowText{failure.code};
    const MessageMedia &media = *cached->media();
    // Without a hash the file never reached the server; its local path means nothing to it.
    if (!media.fileHash || media.fileHash->isEmpty())
        return SendFailureMarkFailed{failure.clientMid, QStringLiteral("send.upload")};
    // The hash travels twice, as content and as fileHash; a message without a quote gets -1, and
    // contentType and forwardedMid keep their defaults.
    return SendFailureHttpFallback{.clientMid = failure.clientMid,
                                   .content = *media.fileHash,
                                   .quoteMid = cached->quoteMid().value_or(-1),
                                   .fileHash = *media.fileHash,
                                   .durationMs = media.durationMs};
}

std::optional<ChatMessage> messageWithClientMid(const ChatMessageList &messages, const QString &clientMid)
{
    for (const ChatMessage &message : messages) {
        // The first match wins if an id occurs twice; the result is a copy, independent of the
        // list.
        if (message.clientMid() == clientMid)
            return message;
    }
    return std::nullopt;
}

QString sendFailureText(const QString &code) { return lookupText(kTexts, isKnownCode(code) ? code : kSendFailed); }

std::optional<QString> ackCodeText(const QString &code, const QString &language)
{
    if (!isKnownCode(code))
        return std::nullopt;
    return lookupText(kTexts, code, language);
}

// An absent code compares unequal to any string, so a failure without a code may be resent.
bool mayResendAfter(const std::optional<QString> &code) { return code != QStringLiteral("message_too_long"); }

} // namespace pm
