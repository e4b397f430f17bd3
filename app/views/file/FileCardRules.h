// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/FileAttachmentInfo.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// How a file attachment is shown: the type tests every file view shares, when a card completes
// its attachment from the server and when it turns into its preview by itself.
namespace pm {

[[nodiscard]] bool isImageAttachment(const FileAttachmentInfo &info);
[[nodiscard]] bool isVideoAttachment(const FileAttachmentInfo &info);
[[nodiscard]] bool isAudioMime(const FileAttachmentInfo &info);
[[nodiscard]] bool isPdfAttachment(const FileAttachmentInfo &info);
/// Image, video, audio, text or PDF.
[[nodiscard]] bool isPreviewableMime(const FileAttachmentInfo &info);

/// Whether the server's file information would add anything: a missing size or type, a name that
/// is only the hash, or an image without blurhash, thumbnail or dimensions.
[[nodiscard]] bool needsMetadata(const FileAttachmentInfo &info);
/// `current` completed by `loaded`: a name that is only the hash gives way to a real one; size,
/// type, blurhash and dimensions are only filled where missing; the thumbnail flag only turns on.
[[nodiscard]] FileAttachmentInfo mergeFileInfo(const FileAttachmentInfo &current, const FileAttachmentInfo &loaded);
/// What a card takes over when its caller hands it the attachment again: a new blurhash, a
/// thumbnail that appeared, new dimensions. Everything else stays as the card has it.
[[nodiscard]] FileAttachmentInfo takeCallerUpdate(const FileAttachmentInfo &current, const FileAttachmentInfo &given);

struct AutoPreviewInputs {
    bool previewRequested = false;
    bool compact = false;
    bool inlinePreview = true;
    bool hasBytes = false;
    bool hasLocalCopy = false;
    bool dataSaving = false;
    qint64 maxMiB = 10;
};
/// Whether a card shows its inline preview in place of itself now.
[[nodiscard]] bool autoPreviewAllowed(const FileAttachmentInfo &info, const AutoPreviewInputs &in);

/// The server thumbnail of a file address: its first "/file/get_file/" becomes
/// "/file/get_thumbnail/"; none for an address without it.
[[nodiscard]] std::optional<QString> thumbnailUrlFromFileUrl(const QString &url);

/// The attachment as QML and FileAttachmentInfo::fromJson read it.
[[nodiscard]] QVariantMap attachmentToVariant(const FileAttachmentInfo &info);
[[nodiscard]] FileAttachmentInfo attachmentFromVariant(const QVariantMap &map);

} // namespace pm
