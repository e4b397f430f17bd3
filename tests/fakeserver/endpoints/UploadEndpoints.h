// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QHash>
#include <QMap>
#include <QString>

namespace pm::fake {

/// The server side of the three upload paths: what arrived and the faults a test sets.
struct FileUploads {
    static constexpr qint64 kChunkBytes = 5'242'880;

    /// Chunk index -> how many more requests of that chunk are refused ("success": false).
    QMap<int, int> refuseChunk;
    /// File id -> chunk index -> how often the chunk was accepted.
    QHash<QString, QMap<int, int>> accepted;
    /// The hashes of the files the uploads made, in order.
    QStringList completed;
    /// Chunked uploads whose whole file did not hash to their expected_hash.
    int hashMismatches = 0;
    /// Instant uploads answer "instant": true for files the store holds.
    bool instantKnownFiles = true;

    static FileUploads &of(FakeServer &server);
};

} // namespace pm::fake
