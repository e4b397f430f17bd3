// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <algorithm>
#include <optional>

namespace pm {

enum class FileTaskType { download, upload };
// The views pick colours and icons by position (everything up to transferring is active):
// never reorder.
enum class FileTaskStatus { preparing, transferring, completed, failed };
static_assert(int(FileTaskStatus::preparing) == 0 && int(FileTaskStatus::transferring) == 1
              && int(FileTaskStatus::completed) == 2 && int(FileTaskStatus::failed) == 3);

/// Whether the views draw the status in the active colour.
[[nodiscard]] constexpr bool isActive(FileTaskStatus status) { return status <= FileTaskStatus::transferring; }

[[nodiscard]] constexpr bool isFinished(FileTaskStatus status)
{
    return status == FileTaskStatus::completed || status == FileTaskStatus::failed;
}

/// Values for FileTask::copyWith: each one given replaces the old value; clearFinishedAt wins over
/// a given finishedAt.
struct FileTaskChanges {
    std::optional<FileTaskStatus> status = std::nullopt;
    std::optional<qint64> transferredBytes = std::nullopt;
    std::optional<QString> error = std::nullopt;
    std::optional<QString> hash = std::nullopt;
    std::optional<QString> localPath = std::nullopt;
    std::optional<qint64> finishedAt = std::nullopt;
    bool clearFinishedAt = false;
};

/// One upload or download of the app-wide transfer list. Times are microseconds since the epoch
/// on pm::Clock.
struct FileTask {
    QString id;
    FileTaskType type = FileTaskType::upload;
    FileTaskStatus status = FileTaskStatus::preparing;
    QString fileName;
    qint64 totalBytes = 0; // downloads: -1, the size is not known up front
    qint64 transferredBytes = 0;
    std::optional<QString> messageId; // client id of the message an upload belongs to
    std::optional<QString> roomKey;
    std::optional<QString> error;
    std::optional<QString> hash;      // server file hash of a completed upload
    std::optional<QString> localPath; // saved file of a completed download
    qint64 createdAt = 0;
    std::optional<qint64> finishedAt; // first time it reached completed or failed

    /// transferred / total clamped to 0..1; none while the total is unknown (0 or less).
    [[nodiscard]] std::optional<double> progress() const
    {
        if (totalBytes <= 0)
            return std::nullopt;
        return std::clamp(double(transferredBytes) / double(totalBytes), 0.0, 1.0);
    }

    /// Only the state moves; id, type, name, total, message, room and creation never change.
    [[nodiscard]] FileTask copyWith(const FileTaskChanges &changes) const
    {
        FileTask next = *this;
        if (changes.status)
            next.status = *changes.status;
        if (changes.transferredBytes)
            next.transferredBytes = *changes.transferredBytes;
        if (changes.error)
            next.error = changes.error;
        if (changes.hash)
            next.hash = changes.hash;
        if (changes.localPath)
            next.localPath = changes.localPath;
        if (changes.finishedAt)
            next.finishedAt = changes.finishedAt;
        if (changes.clearFinishedAt)
            next.finishedAt.reset();
        return next;
    }

    bool operator==(const FileTask &) const = default;
};

} // namespace pm
