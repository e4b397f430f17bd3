// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// One entry of the notification inbox; the chat store also reads MESSAGE.NEW envelopes into it
/// to decide what a packet is.
struct ServerNotification {
    qint64 id = -1;
    double timeStamp = 0; // seconds since the epoch
    std::optional<double> readAt;
    QString event;
    QString title;
    QString content;
    std::optional<QString> sender; // "U" + uid, a plain uid, or another text
    Json meta = Json::object();
    std::optional<qint64> mid;
    std::optional<QString> clientMid;
    std::optional<QString> roomId;
    std::optional<QString> fileHash;
    std::optional<qint64> duration;
    std::optional<qint64> groupId;
    QList<qint64> mentionedUids;
    bool mentionsMe = false;
    bool locked = false;
    std::optional<bool> shouldAlert;
    std::optional<qint64> quoteMid;
    std::optional<Json> quotePreview;
    std::optional<qint64> forwardedMid;
    std::optional<Json> forwardPreview;
    std::optional<Json> fileMetadata;
    std::optional<qint64> recalledMid;
    std::optional<qint64> deletedBy;
    std::optional<qint64> deletedAtMs;

    /// The envelope of a MESSAGE.NEW packet; nullopt when a typed member has another type.
    [[nodiscard]] static std::optional<ServerNotification> fromMessagePacket(const Json &data);

    /// The uid named by the sender ("U42", "42", "x-U42"); none when unreadable.
    [[nodiscard]] std::optional<qint64> senderUid() const;
    /// meta.gid when it is a number.
    [[nodiscard]] std::optional<qint64> metaGroupId() const;
    [[nodiscard]] bool isMessage() const { return event.startsWith(QLatin1String("message.")); }
};

} // namespace pm
