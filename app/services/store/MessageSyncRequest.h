// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ChatMessage.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pm {

/// An inclusive run of room sequence numbers.
struct SeqRange {
    qint64 start = 0;
    qint64 end = 0;
    bool operator==(const SeqRange &) const = default;
};

/// One /message/sync exchange.
struct SyncRequest {
    qint64 uid = 0;
    QString password;
    QString roomId;
    qint64 lastSeq = 0;
    std::optional<qint64> lastMid;
    QList<qint64> missingSequences;
    QList<SeqRange> missingSequenceRanges;
    int limit = 100;
};

struct SyncReply {
    qint64 currentSeq = 0;
    bool hasMore = false;
    QList<ChatMessage> messages;
    /// Sequence numbers of items that carried one but did not read as a message: they were
    /// delivered, so they count as received.
    QList<qint64> unreadableSeqs;
};

/// A sync that could not be done: no reply, a rejected one, or no progress.
class SyncFailure : public std::runtime_error {
public:
    explicit SyncFailure(const QString &message) : std::runtime_error(message.toStdString()) {}
};

/// Consecutive numbers as the request carries them: a run of one as a single number, a longer
/// run as a range.
struct SeqRuns {
    QList<qint64> singles;
    QList<SeqRange> ranges;
};
/// numbers must be ascending and distinct.
[[nodiscard]] SeqRuns splitIntoRuns(const QList<qint64> &numbers);

} // namespace pm
