// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatMessage.h"

#include <QSet>

#include <optional>

namespace pm {

// Pure functions over a room's message lists. Those that may change nothing return the given
// list itself in that case, so callers can tell by QList::isSharedWith that nothing changed.

/// Room order, oldest first: time, then room sequence (messages with one first), then cache key.
[[nodiscard]] int compareMessages(const ChatMessage &a, const ChatMessage &b);
[[nodiscard]] inline bool messageLess(const ChatMessage &a, const ChatMessage &b) { return compareMessages(a, b) < 0; }

/// Both carry a client id (even an empty one): the client ids match; otherwise the ids match.
[[nodiscard]] bool sameMessage(const ChatMessage &a, const ChatMessage &b);

/// The room list after the latest page loaded: the server copy wins over the stored copy,
/// in-memory media bytes of stored and existing copies are carried over, and quotes of
/// deleted messages become deleted placeholders. In input order; the caller sorts.
[[nodiscard]] ChatMessageList mergeMessageLists(const ChatMessageList &serverPage, const ChatMessageList &storePage,
                                                const std::optional<ChatMessageList> &existing = std::nullopt);

/// An older page merged into the (sorted) existing list; new messages only. The existing list
/// itself when nothing is new.
[[nodiscard]] ChatMessageList mergeOlderPage(const ChatMessageList &existing, const ChatMessageList &serverPage,
                                             const ChatMessageList &storePage);

/// Turns the messages with these mids into tombstones (deletedAt defaults to now) and quote
/// previews of them into deleted placeholders. The given list itself when nothing changed.
[[nodiscard]] ChatMessageList markMessagesDeleted(const ChatMessageList &messages, const QSet<qint64> &mids,
                                                  std::optional<qint64> deletedAtMs = std::nullopt,
                                                  std::optional<qint64> deletedBy = std::nullopt);

} // namespace pm
