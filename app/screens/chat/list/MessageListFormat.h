// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ChatMessage.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace pm::messagelist {

/// How the rows are drawn; any other stored value draws bubbles.
enum class DisplayStyle { bubble, compact, column };
[[nodiscard]] DisplayStyle displayStyleOf(const QString &setting);
[[nodiscard]] QString displayStyleName(DisplayStyle style);

/// The sender header is hidden under an older neighbour of the same sender less than five whole
/// minutes before (a later neighbour, from a skewed clock, hides it too).
[[nodiscard]] bool showsSenderHeader(const ChatMessage &message, const ChatMessage *older);

/// What the read receipts are worked out from.
struct ReadFacts {
    bool enabled = true;
    bool group = false;
    std::optional<qint64> peerReadSeq;                      // direct chats
    const QHash<qint64, qint64> *groupReadCounts = nullptr; // groups: read count by mid
};

/// The newest own message the peer (or someone in a group) has read: its index in the oldest
/// first list, -1 for none. Recalled messages and messages without a mid never carry it.
[[nodiscard]] int readReceiptIndex(const QList<ChatMessage> &oldestFirst, const ReadFacts &facts);
/// "Read" in a direct chat, "n read" in a group, for the message at the receipt index only.
[[nodiscard]] std::optional<QString> readReceiptText(const ChatMessage &message, int index, int receiptIndex,
                                                     const ReadFacts &facts, const QString &language);

/// The tooltip of a failed message: the table's text of a known code, any other code verbatim.
[[nodiscard]] QString sendFailureText(const std::optional<QString> &code, const QString &language);

/// The name hue of a sender (compact and column styles): the same uid always gets the same colour.
[[nodiscard]] double senderNameHue(std::optional<qint64> uid);
[[nodiscard]] QColor senderNameColor(std::optional<qint64> uid, bool dark);

/// The time under or beside a message: today "HH:mm", the calendar day before "Yesterday HH:mm",
/// a week or more ago month and day with the time, else the short weekday and the time.
[[nodiscard]] QString timeLabel(const QDateTime &at, const QDateTime &now, const QString &language);

/// Who sent a message, in the bubble style ("User 7", "Unknown"; localised).
[[nodiscard]] QString bubbleSenderLabel(const ChatMessage &message, const QString &language);
/// Who sent a message, in the compact and column styles (own messages: the username or "Me").
[[nodiscard]] QString compactSenderLabel(const ChatMessage &message, const QString &ownUsername);

/// What the body of a bubble is.
enum class BodyKind {
    recalled,
    text,
    image,
    video,
    voice,
    audio,
    file,
    forwardedCard,
    mergedCard,
};
[[nodiscard]] QString bodyKindName(BodyKind kind);
/// The body by the message's type and what it carries; missing media or bundle falls back to text.
[[nodiscard]] BodyKind bodyKindOf(const ChatMessage &message);

/// How a text body is drawn: a sticker code anywhere wins over markdown.
enum class TextKind { stickers, markdown, plain };
[[nodiscard]] TextKind textKindOf(const QString &text, bool markdownEnabled);
[[nodiscard]] QString textKindName(TextKind kind);

[[nodiscard]] bool isHttpUrl(const QString &text);

/// An upload placeholder's progress, 0 to 1.
[[nodiscard]] double placeholderProgress(const std::optional<double> &progress);
/// "Uploading n%" of a progress (truncated to a whole percentage).
[[nodiscard]] QString uploadingText(double progress, const QString &language);
/// A placeholder's sender: the name, else "User " and the uid, in every language.
[[nodiscard]] QString placeholderSenderLabel(const ChatMessage &message);

/// The quote or forward header above a body.
struct QuoteHeader {
    QString title;
    QString body;
    bool forward = false;
    std::optional<qint64> tapMid; // none: the header does not react
    QString fileHash;             // a quoted file, for its compact card
    QString fileName;
};
/// None for recalled and merged-forward messages and for messages without a preview.
[[nodiscard]] std::optional<QuoteHeader> quoteHeaderOf(const ChatMessage &message, const QString &language);

} // namespace pm::messagelist
