// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatEnums.h"
#include "MessageParts.h"
#include "core/JsonFwd.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pm {

/// The fields of one chat message, in the order of the local form.
struct ChatMessageData {
    QString id;
    std::optional<qint64> mid;
    std::optional<QString> clientMid; // "c" followed by the send time in microseconds
    std::optional<qint64> senderUid;
    MessageStatus status = MessageStatus::sent;
    QString text;
    qint64 timestampMs = 0; // send time, ms since the epoch
    bool isMe = false;
    std::optional<QString> senderName;
    std::optional<QString> senderAvatar;
    MessageType type = MessageType::text;
    std::optional<MessageMedia> media;
    QString contentType = QStringLiteral("plain"); // "plain", "redirect" or "event"
    std::optional<MergedForwardBundle> mergedForward;
    std::optional<QString> ackError;
    QList<qint64> mentionedUids;
    bool mentionsMe = false;
    std::optional<bool> shouldAlert;
    std::optional<qint64> quoteMid;
    std::optional<MessagePreview> quotePreview;
    std::optional<qint64> forwardedMid;
    std::optional<MessagePreview> forwardPreview;
    bool isDeleted = false;
    std::optional<qint64> deletedAtMs;
    std::optional<qint64> deletedBy;
    std::optional<qint64> roomSeq;
    // Not stored:
    std::optional<QString> eventKind;
    std::optional<qint64> eventTargetMid;
    bool isUploadPlaceholder = false;
    std::optional<double> uploadProgress;
};

/// Values for ChatMessage::copyWith: each one given replaces the old value. Optional fields can
/// only be emptied through the two clear flags, which win over a given value.
struct ChatMessageChanges {
    std::optional<QString> id = std::nullopt;
    std::optional<qint64> mid = std::nullopt;
    std::optional<MessageStatus> status = std::nullopt;
    std::optional<QString> text = std::nullopt;
    std::optional<qint64> timestampMs = std::nullopt;
    std::optional<QString> senderName = std::nullopt;
    std::optional<QString> senderAvatar = std::nullopt;
    std::optional<MessageType> type = std::nullopt;
    std::optional<MessageMedia> media = std::nullopt;
    std::optional<QString> ackError = std::nullopt;
    std::optional<MessagePreview> quotePreview = std::nullopt;
    std::optional<MessagePreview> forwardPreview = std::nullopt;
    std::optional<bool> isDeleted = std::nullopt;
    std::optional<qint64> deletedAtMs = std::nullopt;
    std::optional<qint64> deletedBy = std::nullopt;
    std::optional<qint64> roomSeq = std::nullopt;
    bool clearMedia = false;
    bool clearAckError = false;
};

/// One chat message: an immutable value whose copies share one block of data.
class ChatMessage {
public:
    using Data = ChatMessageData;

    ChatMessage();
    explicit ChatMessage(Data data);

    /// Local form (camelCase, ms). nullopt when a member has the wrong type or a time is out of range.
    [[nodiscard]] static std::optional<ChatMessage> fromJson(const Json &json, qint64 currentUid);
    [[nodiscard]] Json toJson() const;
    /// One message of a history, sync or search reply (snake_case, seconds).
    [[nodiscard]] static std::optional<ChatMessage> fromServerJson(const Json &json, qint64 currentUid);
    /// The data of a MESSAGE.NEW packet, with the sender's cached avatar and name.
    [[nodiscard]] static std::optional<ChatMessage> fromSocketPacket(const Json &json, qint64 currentUid,
                                                                     const std::optional<QString> &senderAvatar,
                                                                     const std::optional<QString> &senderName);

    [[nodiscard]] ChatMessage copyWith(const ChatMessageChanges &changes) const;

    /// "client:" + clientMid when it is non-empty, else "id:" + id: the identity in caches and
    /// the local database, kept when the server's mid arrives.
    [[nodiscard]] QString cacheKey() const;
    /// Equality that skips updates which change nothing visible.
    [[nodiscard]] bool equals(const ChatMessage &other) const;
    [[nodiscard]] bool isSameRecord(const ChatMessage &other) const { return d == other.d; }

    /// Merges a media-ready notice into the message; nullopt when it does not apply or changes nothing.
    [[nodiscard]] static std::optional<ChatMessage> applyMediaReady(const ChatMessage &message,
                                                                    const QHash<QString, Json> &itemsByHash);

    /// The identity of a message built from the server or the socket without a mid.
    [[nodiscard]] static QString composeId(std::optional<qint64> mid, qint64 timestampMs, qint64 senderUid,
                                           const std::optional<QString> &clientMid, std::optional<qint64> roomSeq);

    [[nodiscard]] const Data &data() const { return *d; }

    [[nodiscard]] const QString &id() const { return d->id; }
    [[nodiscard]] const std::optional<qint64> &mid() const { return d->mid; }
    [[nodiscard]] const std::optional<QString> &clientMid() const { return d->clientMid; }
    [[nodiscard]] const std::optional<qint64> &senderUid() const { return d->senderUid; }
    [[nodiscard]] MessageStatus status() const { return d->status; }
    [[nodiscard]] const QString &text() const { return d->text; }
    [[nodiscard]] qint64 timestampMs() const { return d->timestampMs; }
    [[nodiscard]] QDateTime timestamp() const { return QDateTime::fromMSecsSinceEpoch(d->timestampMs); }
    [[nodiscard]] bool isMe() const { return d->isMe; }
    [[nodiscard]] const std::optional<QString> &senderName() const { return d->senderName; }
    [[nodiscard]] const std::optional<QString> &senderAvatar() const { return d->senderAvatar; }
    [[nodiscard]] MessageType type() const { return d->type; }
    [[nodiscard]] const std::optional<MessageMedia> &media() const { return d->media; }
    [[nodiscard]] const QString &contentType() const { return d->contentType; }
    [[nodiscard]] const std::optional<MergedForwardBundle> &mergedForward() const { return d->mergedForward; }
    [[nodiscard]] const std::optional<QString> &ackError() const { return d->ackError; }
    [[nodiscard]] const QList<qint64> &mentionedUids() const { return d->mentionedUids; }
    [[nodiscard]] bool mentionsMe() const { return d->mentionsMe; }
    [[nodiscard]] const std::optional<bool> &shouldAlert() const { return d->shouldAlert; }
    [[nodiscard]] const std::optional<qint64> &quoteMid() const { return d->quoteMid; }
    [[nodiscard]] const std::optional<MessagePreview> &quotePreview() const { return d->quotePreview; }
    [[nodiscard]] const std::optional<qint64> &forwardedMid() const { return d->forwardedMid; }
    [[nodiscard]] const std::optional<MessagePreview> &forwardPreview() const { return d->forwardPreview; }
    [[nodiscard]] bool isDeleted() const { return d->isDeleted; }
    [[nodiscard]] const std::optional<qint64> &deletedAtMs() const { return d->deletedAtMs; }
    [[nodiscard]] std::optional<QDateTime> deletedAt() const
    {
        return d->deletedAtMs ? std::optional(QDateTime::fromMSecsSinceEpoch(*d->deletedAtMs)) : std::nullopt;
    }
    [[nodiscard]] const std::optional<qint64> &deletedBy() const { return d->deletedBy; }
    [[nodiscard]] const std::optional<qint64> &roomSeq() const { return d->roomSeq; }
    [[nodiscard]] const std::optional<QString> &eventKind() const { return d->eventKind; }
    [[nodiscard]] const std::optional<qint64> &eventTargetMid() const { return d->eventTargetMid; }
    [[nodiscard]] bool isUploadPlaceholder() const { return d->isUploadPlaceholder; }
    [[nodiscard]] const std::optional<double> &uploadProgress() const { return d->uploadProgress; }
    [[nodiscard]] bool hasClientMid() const { return d->clientMid && !d->clientMid->isEmpty(); }

private:
    std::shared_ptr<const Data> d;
};

using ChatMessageList = QList<ChatMessage>;

} // namespace pm
