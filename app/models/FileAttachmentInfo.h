// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace pm {

struct FileAttachmentInfoChanges;

/// The client's reading of a server file description (message file, attachment, file entry).
struct FileAttachmentInfo {
    QString fileHash;
    QString fileName; // the hash when no usable name is given
    std::optional<qint64> fileSize;
    std::optional<QString> mimeType;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> blurhash;
    bool hasThumb = false;

    /// Never fails: values of other types are read as text, malformed numbers as none.
    [[nodiscard]] static FileAttachmentInfo fromJson(const Json &json);
    [[nodiscard]] FileAttachmentInfo copyWith(const FileAttachmentInfoChanges &changes) const;
    /// mimeType, else the guess from the file name, else the empty text.
    [[nodiscard]] QString effectiveMimeType() const;
    /// Whether the file can be shown as text.
    [[nodiscard]] bool isTextLike() const;

    bool operator==(const FileAttachmentInfo &) const = default;
};

struct FileAttachmentInfoChanges {
    std::optional<QString> fileName = std::nullopt;
    std::optional<qint64> fileSize = std::nullopt;
    std::optional<QString> mimeType = std::nullopt;
    std::optional<qint64> width = std::nullopt;
    std::optional<qint64> height = std::nullopt;
    std::optional<QString> blurhash = std::nullopt;
    std::optional<bool> hasThumb = std::nullopt;
};

/// MIME type of a server file type ("png", "TGS", ...), compared lower-cased.
[[nodiscard]] std::optional<QString> mimeTypeForServerFileType(const QString &fileType);

} // namespace pm
