// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ChatMessage.h"

namespace pm::test {

/// A message the server knows (its mid is the id's number), as the chat tests build them.
struct SentMessage {
    qint64 mid = 0;
    qint64 timestampMs = 0;
    QString text;
    std::optional<QString> senderName = std::nullopt;
    qint64 senderUid = 42;
    bool isMe = false;
    MessageType type = MessageType::text;
    std::optional<MessageMedia> media = std::nullopt;

    [[nodiscard]] ChatMessage make() const
    {
        ChatMessageData d;
        d.id = QString::number(mid);
        d.mid = mid;
        d.senderUid = senderUid;
        d.isMe = isMe;
        d.senderName = senderName;
        d.status = MessageStatus::sent;
        d.text = text;
        d.timestampMs = timestampMs;
        d.type = type;
        d.media = media;
        return ChatMessage(std::move(d));
    }
};

} // namespace pm::test
