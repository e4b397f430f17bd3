// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatEnums.h"
#include "ChatMessage.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace pm {

/// This user's own settings of one room.
struct RoomMeta {
    bool isPinned = false;
    qint64 notifyLevel = 0; // 0 every message, 1 only when mentioned, 2 never
    QString alias;          // seen only by this user
    QString description;    // seen only by this user

    /// nullopt when a member has the wrong type.
    [[nodiscard]] static std::optional<RoomMeta> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] RoomMeta copyWith(std::optional<QString> alias = std::nullopt,
                                    std::optional<QString> description = std::nullopt,
                                    std::optional<bool> isPinned = std::nullopt,
                                    std::optional<qint64> notifyLevel = std::nullopt) const;

    bool operator==(const RoomMeta &) const = default;
};

struct ChatRoomSummaryChanges;

/// One row of the chat list.
struct ChatRoomSummary {
    QString key;  // room key
    QString name; // the alias when one is set
    std::optional<QString> avatarUrl;
    ChatType type = ChatType::direct;
    std::optional<QString> lastText;
    std::optional<qint64> lastTimeMs;
    std::optional<qint64> lastMid;
    std::optional<qint64> lastSeq;
    qint64 unreadCount = 0;
    bool isPinned = false;

    /// key, type and lastSeq stay.
    [[nodiscard]] ChatRoomSummary copyWith(const ChatRoomSummaryChanges &changes) const;

    bool operator==(const ChatRoomSummary &) const = default;
};

struct ChatRoomSummaryChanges {
    std::optional<QString> name = std::nullopt;
    std::optional<QString> avatarUrl = std::nullopt;
    std::optional<QString> lastText = std::nullopt;
    std::optional<qint64> lastTimeMs = std::nullopt;
    std::optional<qint64> lastMid = std::nullopt;
    std::optional<qint64> unreadCount = std::nullopt;
    std::optional<bool> isPinned = std::nullopt;
};

/// A friend with a direct chat.
struct ContactEntry {
    QString roomKey; // "U" + uid
    QString name;
    std::optional<QString> avatarUrl;

    bool operator==(const ContactEntry &) const = default;
};

/// One item of the server's chat list.
struct ChatListEntry {
    QString roomId;
    QString roomType = QStringLiteral("direct"); // "direct" or "group"
    qint64 partnerUid = 0;
    QString username;              // peer or group name
    std::optional<QString> avatar; // a path under the API base URL
    std::optional<QString> lastContent;
    std::optional<double> lastTime; // seconds since the epoch
    std::optional<qint64> lastMid;
    std::optional<qint64> lastSeq;
    bool lastDeleted = false;
    bool isFriend = false;
    std::optional<bool> isPinned; // none: keep the locally stored pin
    std::optional<qint64> notifyLevel;
    std::optional<QString> alias;
    std::optional<QString> description;
    qint64 unreadCount = 0;

    /// nullopt when a member has the wrong type.
    [[nodiscard]] static std::optional<ChatListEntry> fromJson(const Json &json);

    bool operator==(const ChatListEntry &) const = default;
};

/// Who has read a message.
struct ReadReceipt {
    bool hidden = false;      // the reader does not share read state
    qint64 readCount = 0;     // members who have read a group message
    qint64 readerLastSeq = 0; // the peer's last read sequence number in a direct chat

    [[nodiscard]] static std::optional<ReadReceipt> fromJson(const Json &json);

    bool operator==(const ReadReceipt &) const = default;
};

/// One pinned message of a group.
struct PinnedMessage {
    qint64 pinId = 0;
    qint64 messageId = 0;
    qint64 pinnedByUid = 0;
    double createdAt = 0; // seconds since the epoch

    /// nullopt when a required member is missing or has the wrong type.
    [[nodiscard]] static std::optional<PinnedMessage> fromJson(const Json &json);

    bool operator==(const PinnedMessage &) const = default;
};

/// The result of a room load.
struct MessagePage {
    ChatMessageList messages;
    bool hasMore = false; // older messages exist
};

/// One result of the local search.
struct MessageSearchHit {
    QString roomId; // room key
    ChatMessage message;
};

// Room keys: "U" + peer uid for a direct chat, "G" + group id for a group.
[[nodiscard]] bool isGroupRoomKey(const QString &key);
[[nodiscard]] QString userRoomKey(qint64 uid);
/// The number after "U" or "G", else the whole key as a number; none when it is not one.
[[nodiscard]] std::optional<qint64> roomKeyId(const QString &key);
/// Groups as negative ids, users as positive ones, plain numbers as they are; 0 otherwise.
[[nodiscard]] qint64 roomKeyTargetId(const QString &key);
/// A key the server or the socket may hand us: "U" or "G" and decimal digits, nothing else.
/// Anything else is dropped before it can reach routes, preference keys or file names.
[[nodiscard]] bool isValidRoomKey(const QString &key);

} // namespace pm
