// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <set>

namespace pm {

/// A resumable chunked upload: which chunks of which file the server already took, under which
/// file id. Kept in the preferences as JSON text under uploadSessionKey(filePath).
struct ChunkedUploadSession {
    static constexpr qint64 kChunkBytes = 5'242'880;
    static constexpr qint64 kLifetimeMs = 3'600'000;

    QString sessionId; // the server's "file_id"
    QString filePath;
    QString fileName;
    qint64 fileSize = 0;
    qint64 chunkSize = kChunkBytes;
    qint64 totalChunks = 0;
    std::set<qint64> uploadedChunks;
    std::optional<QString> expectedHash;
    qint64 createdAtMs = 0;
    qint64 expiresAtMs = 0; // fixed when the session is first made

    /// Numbers of any kind are read and truncated; a missing text or number is no session.
    [[nodiscard]] static std::optional<ChunkedUploadSession> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] bool isExpired(qint64 nowMs) const { return nowMs > expiresAtMs; }

    bool operator==(const ChunkedUploadSession &) const = default;
};

[[nodiscard]] QString uploadSessionKey(const QString &filePath);

/// The session stored for a path, or none when there is none, it is unreadable or expired
/// (such an entry stays where it is).
[[nodiscard]] std::optional<ChunkedUploadSession> loadUploadSession(const QString &filePath);
void saveUploadSession(const ChunkedUploadSession &session);
/// Without a path nothing happens.
void clearUploadSession(const QString &filePath);

} // namespace pm
