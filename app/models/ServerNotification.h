// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotificationContent.h"
#include "core/JsonType.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pm {

/// Whether the app's route table knows a location ("/forum/3"); the router supplies it.
using RouteKnown = std::function<bool(const QString &location)>;

/// One entry of the notification inbox; the chat store also reads MESSAGE.NEW envelopes into it
/// to decide what a packet is.
struct ServerNotification {
    qint64 id = -1;
    double timeStamp = 0;         // seconds since the epoch
    std::optional<double> readAt; // absent while unread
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
    bool locked = false; // the user may not delete it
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
    /// The server's form (query replies, NOTIFICATION.NEW): id, read_at and locked at the top,
    /// the event under "info" (once or twice nested). nullopt, with the reason in *why, when a
    /// typed member holds another type.
    [[nodiscard]] static std::optional<ServerNotification> fromServerJson(const Json &data, QString *why = nullptr);
    /// The same, taking the value's maps over instead of copying them.
    [[nodiscard]] static std::optional<ServerNotification> fromServerJson(Json &&data, QString *why = nullptr);
    /// The flat form the local cache keeps (toJson's output); nullopt, with the reason, on a
    /// member of another type.
    [[nodiscard]] static std::optional<ServerNotification> fromJson(const Json &data, QString *why = nullptr);
    /// The flat form: all 26 keys in their fixed order, absent values as null.
    [[nodiscard]] Json toJson() const;

    /// time_stamp, event, sender, mid, client_mid and content joined by "|": the entry's identity
    /// when the server id cannot be trusted (socket pushes carry none).
    [[nodiscard]] QString dedupeKey() const;
    [[nodiscard]] bool isMessage() const { return event.startsWith(QLatin1String("message.")); }
    [[nodiscard]] bool isAnnouncement() const { return event.startsWith(QLatin1String("announcement.")); }
    [[nodiscard]] bool isAuth() const { return event.startsWith(QLatin1String("auth.")); }
    /// The uid named by the sender ("U42", "42", "x-U42"); none when unreadable.
    [[nodiscard]] std::optional<qint64> senderUid() const;
    /// meta.gid when it is a number.
    [[nodiscard]] std::optional<qint64> metaGroupId() const;
    /// meta.rid when it is a number: the join request a "group.join.request" entry answers to.
    [[nodiscard]] std::optional<qint64> requestId() const;
    /// The local date-time of the time stamp; invalid when no date-time can hold it.
    [[nodiscard]] QDateTime time() const;

    /// The room of a message entry: room_id, else "G" + group_id, else "U" + the sender's uid.
    [[nodiscard]] std::optional<QString> roomKeyFor() const;
    /// The app route the entry opens. meta.action_uri counts only when routeKnown accepts it.
    [[nodiscard]] QString routeFor(const RouteKnown &routeKnown) const;
    [[nodiscard]] NotificationContent toContent(const RouteKnown &routeKnown) const;

    bool operator==(const ServerNotification &) const = default;
};

} // namespace pm
