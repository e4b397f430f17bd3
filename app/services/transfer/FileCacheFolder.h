// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <variant>

namespace pm {

struct FolderRefused {
    QString reason;
};

/// A folder of ours below the cache folder that only we can read: created 0700 when missing;
/// an existing one must be a real folder (not a symlink) owned by us, and is narrowed to 0700.
/// The path, or why it was refused.
[[nodiscard]] std::variant<QString, FolderRefused> privateCacheFolder(const QString &name);
/// The same below the temporary folder.
[[nodiscard]] std::variant<QString, FolderRefused> privateTempFolder(const QString &name);

/// Writes data to path through a temporary file in the same folder, flushed to disk, then
/// renamed over path: a reader sees the old or the new content, never a part.
[[nodiscard]] bool writeFileAtomically(const QString &path, const QByteArray &data);

} // namespace pm
