// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace pm {

// The indexes of MessageStatus and MessageType are stored in the local message form:
// never reorder or remove members.
enum class MessageStatus { pending = 0, sent = 1, delivered = 2, failed = 3 };
enum class MessageType { text = 0, image = 1, video = 2, audio = 3, file = 4, mergedForward = 5 };

enum class ChatType { direct, group };

enum class ChatWsState { disconnected, connecting, connected, authenticated };
enum class ChatWsPingAction { send, reconnect, passive };
// Private to the socket's connection attempts; its text form keeps the leading underscore.
enum class CandidateConnectionResult { authenticated, authenticationFailed, connectionFailed };

/// Member names ("mergedForward") as they travel and are exported.
[[nodiscard]] QString memberName(MessageStatus v);
[[nodiscard]] QString memberName(MessageType v);
[[nodiscard]] QString memberName(ChatType v);
[[nodiscard]] QString memberName(ChatWsState v);
[[nodiscard]] QString memberName(ChatWsPingAction v);
[[nodiscard]] QString memberName(CandidateConnectionResult v);

/// Text forms: the enumeration's name, ".", the member's name ("MessageType.mergedForward").
[[nodiscard]] QString textForm(MessageStatus v);
[[nodiscard]] QString textForm(MessageType v);
[[nodiscard]] QString textForm(ChatType v);
[[nodiscard]] QString textForm(ChatWsState v);
[[nodiscard]] QString textForm(ChatWsPingAction v);
[[nodiscard]] QString textForm(CandidateConnectionResult v);

[[nodiscard]] constexpr int memberIndex(MessageStatus v) { return static_cast<int>(v); }
[[nodiscard]] constexpr int memberIndex(MessageType v) { return static_cast<int>(v); }

/// Stored indexes outside the member list read as the readers' defaults: sent and text.
[[nodiscard]] MessageStatus messageStatusFromIndex(qint64 index);
[[nodiscard]] MessageType messageTypeFromIndex(qint64 index);

/// Member-name lookups (for exports and round trips); nullopt for unknown names.
[[nodiscard]] std::optional<MessageType> messageTypeFromName(const QString &name);
[[nodiscard]] std::optional<MessageStatus> messageStatusFromName(const QString &name);

/// "G" keys are groups, everything else a direct chat.
[[nodiscard]] ChatType chatTypeForRoomKey(const QString &roomKey);

} // namespace pm
