// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCardRules.h"

#include "core/Json.h"

namespace pm {

namespace {
// Decides from an attachment's data how it is shown, with plain functions that keep no state of
// their own. The MIME prefix tests carry the rest: previewability builds on them, and both the
// automatic preview and the metadata check ask them first. The two merge functions return a
// changed copy of what a card already has, one for server data and one for data its caller hands
// in again.
bool mimeStarts(const FileAttachmentInfo &info, QLatin1String prefix)
{
    return info.effectiveMimeType().startsWith(prefix);
}
// An absent, zero or negative dimension counts as unknown.
bool hasDimension(const std::optional<qint64> &v) { return v && *v >= 1; }
} // namespace

bool isImageAttachment(const FileAttachmentInfo &info) { return mimeStarts(info, QLatin1String("image/")); }
bool isVideoAttachment(const FileAttachmentInfo &info) { return mimeStarts(info, QLatin1String("video/")); }
bool isAudioMime(const FileAttachmentInfo &info) { return mimeStarts(info, QLatin1String("audio/")); }

// The name decides too, so "Report.PDF" with a generic type still counts as a PDF.
bool isPdfAttachment(const FileAttachmentInfo &info)
{
    return info.effectiveMimeType() == QLatin1String("application/pdf")
        || info.fileName.toLower().endsWith(QLatin1String(".pdf"));
}

bool isPreviewableMime(const FileAttachmentInfo &info)
{
    return isImageAttachment(info) || isVideoAttachment(info) || isAudioMime(info) || info.isTextLike()
        || isPdfAttachment(info);
}

bool needsMetadata(const FileAttachmentInfo &info)
{
    // These three gaps matter for any type; the ones below only for images, so a video with size,
    // type and name is complete even without dimensions.
    if (!info.fileSize || !info.mimeType || info.fileName == info.fileHash)
        return true;
    if (!isImageAttachment(info))
        return false;
    if (!info.blurhash || !info.hasThumb)
        return true;
    return !(hasDimension(info.width) && hasDimension(info.height));
}

FileAttachmentInfo mergeFileInfo(const FileAttachmentInfo &current, const FileAttachmentInfo &loaded)
{
    FileAttachmentInfo out = current;
    // A real name the card already has is kept, even when the loaded one differs.
    if (current.fileName == current.fileHash && loaded.fileName != current.fileHash && !loaded.fileName.isEmpty())
        out.fileName = loaded.fileName;
    if (!out.fileSize)
        out.fileSize = loaded.fileSize;
    if (!out.mimeType)
        out.mimeType = loaded.mimeType;
    if (!out.blurhash)
        out.blurhash = loaded.blurhash;
    if (!out.width)
        out.width = loaded.width;
    if (!out.height)
        out.height = loaded.height;
    out.hasThumb = current.hasThumb || loaded.hasThumb;
    return out;
}

// Fields missing from `given` never erase what the card has learned: a size merged in earlier
// survives a caller that still passes none.
FileAttachmentInfo takeCallerUpdate(const FileAttachmentInfo &current, const FileAttachmentInfo &given)
{
    FileAttachmentInfo out = current;
    if (given.blurhash && given.blurhash != current.blurhash)
        out.blurhash = given.blurhash;
    if (given.hasThumb)
        out.hasThumb = true;
    if (given.width && given.width != current.width)
        out.width = given.width;
    if (given.height && given.height != current.height)
        out.height = given.height;
    return out;
}

// The order of the tests is the priority: a PDF is refused even on request, and a request beats
// compact mode, data saving and the size limit.
bool autoPreviewAllowed(const FileAttachmentInfo &info, const AutoPreviewInputs &in)
{
    if (!isPreviewableMime(info) || isPdfAttachment(info))
        return false;
    if (in.previewRequested)
        return true;
    if (in.compact || !in.inlinePreview)
        return false;
    // While saving data only content already here is shown, whatever its size.
    if (in.dataSaving)
        return in.hasBytes || in.hasLocalCopy;
    // With a limit of 10, a file of exactly 10,485,760 bytes still passes. An unknown size or a
    // limit of 0 means no automatic preview.
    return in.maxMiB > 0 && info.fileSize && *info.fileSize <= in.maxMiB * 1'048'576;
}

std::optional<QString> thumbnailUrlFromFileUrl(const QString &url)
{
    static const QString from = QStringLiteral("/file/get_file/");
    const qsizetype at = url.indexOf(from);
    if (at < 0)
        return std::nullopt;
    QString out = url;
    // Replaces at the found position only, so a later repeat of the path in the address stays.
    out.replace(at, from.size(), QStringLiteral("/file/get_thumbnail/"));
    return out;
}

QVariantMap attachmentToVariant(const FileAttachmentInfo &info)
{
    // Unknown optional values get no key, which keeps them distinct from 0 or an empty text.
    QVariantMap map{{QStringLiteral("hash"), info.fileHash},
                    {QStringLiteral("file_name"), info.fileName},
                    {QStringLiteral("has_thumb"), info.hasThumb}};
    if (info.fileSize)
        map.insert(QStringLiteral("size"), *info.fileSize);
    if (info.mimeType)
        map.insert(QStringLiteral("mime_type"), *info.mimeType);
    if (info.width)
        map.insert(QStringLiteral("width"), *info.width);
    if (info.height)
        map.insert(QStringLiteral("height"), *info.height);
    if (info.blurhash)
        map.insert(QStringLiteral("blurhash"), *info.blurhash);
    return map;
}

FileAttachmentInfo attachmentFromVariant(const QVariantMap &map)
{
    return FileAttachmentInfo::fromJson(json::fromVariant(map));
}

} // namespace pm
