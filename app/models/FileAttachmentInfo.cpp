// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileAttachmentInfo.h"

#include "MimeTable.h"
#include "RecordReaders.h"
#include "core/JsonType.h"

#include <QHash>

#include <array>

namespace pm {

using namespace rec;

namespace {

const QString kOctetStream = QStringLiteral("application/octet-stream");

// Extensions (dot included, lower case) of files that can be shown as text.
constexpr std::array<const char *, 47> kTextExtensions{
    ".txt",  ".log", ".md",    ".markdown", ".csv",        ".tsv",      ".json", ".xml", ".yaml", ".yml",
    ".toml", ".ini", ".cfg",   ".conf",     ".properties", ".env",      ".html", ".htm", ".css",  ".js",
    ".ts",   ".jsx", ".tsx",   ".py",       ".rb",         ".go",       ".rs",   ".c",   ".cpp",  ".h",
    ".java", ".kt",  ".swift", ".sh",       ".bat",        ".ps1",      ".sql",  ".r",   ".m",    ".lua",
    ".php",  ".pl",  ".scala", ".gradle",   ".cmake",      ".makefile", ".cs",
};

// The keys are alternative spellings of one field; none means that no spelling was found, which
// lets the caller choose the fallback.
std::optional<QString> textFirst(const Json &object, std::initializer_list<std::string_view> keys)
{
    const Json *v = first(object, keys);
    return v ? std::optional<QString>(looseText(*v)) : std::nullopt;
}

std::optional<qint64> looseFirst(const Json &object, std::initializer_list<std::string_view> keys)
{
    const Json *v = first(object, keys);
    return v ? parseLooseInt(*v) : std::nullopt;
}

} // namespace

std::optional<QString> mimeTypeForServerFileType(const QString &fileType)
{
    // Built once, on the first call. Keys must be lower case, because the lookup lowers the type
    // it is given: "TGS" is searched as "tgs" and gives image/webp.
    static const QHash<QString, QString> table{
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        // Sticker animations are served converted.
        {QStringLiteral("tgs"), QStringLiteral("image/webp")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("webm"), QStringLiteral("video/webm")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("mpeg"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
    };
    auto it = table.constFind(fileType.toLower());
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

FileAttachmentInfo FileAttachmentInfo::fromJson(const Json &json)
{
    FileAttachmentInfo f;
    f.fileHash = textFirst(json, {"hash", "file_hash"}).value_or(QString());
    const QString name = textFirst(json, {"file_name", "name", "filename"}).value_or(QString());
    // An empty name counts as missing. With neither name nor hash, both fields stay empty.
    f.fileName = name.isEmpty() ? f.fileHash : name;

    // The MIME type is settled in three steps, each tried only if the one before gave none: the
    // server's file type, the declared type, then the file name. A file type outside the table
    // leaves the field unset, so the next step still runs.
    if (auto fileType = looseText(json, "file_type"))
        f.mimeType = mimeTypeForServerFileType(*fileType);
    if (!f.mimeType) {
        auto declared = textFirst(json, {"mime_type", "content_type"});
        // application/octet-stream says nothing about the content, so it is treated as undeclared
        // and the file name gets its chance.
        if (declared && *declared != kOctetStream)
            f.mimeType = declared;
    }
    // Needs fileName to be set already; when no name was given, it is the hash that is examined
    // here.
    if (!f.mimeType)
        f.mimeType = mimeTypeForFileName(f.fileName);

    const auto thumbUrl = looseText(json, "thumb_url");
    // Either sign is enough: the flag, or a thumbnail address that is not empty.
    f.hasThumb = isTrue(json, "has_thumb") || (thumbUrl && !thumbUrl->isEmpty());
    f.fileSize = looseFirst(json, {"size", "file_size"});
    f.width = looseFirst(json, {"width"});
    f.height = looseFirst(json, {"height"});
    f.blurhash = looseText(json, "blurhash");
    return f;
}

// A value left out of the changes keeps the old one, so an optional field can be replaced but not
// reset to none. The hash cannot be changed here, and a new file name does not recompute a MIME
// type already set.
FileAttachmentInfo FileAttachmentInfo::copyWith(const FileAttachmentInfoChanges &c) const
{
    FileAttachmentInfo f = *this;
    if (c.fileName)
        f.fileName = *c.fileName;
    if (c.fileSize)
        f.fileSize = c.fileSize;
    if (c.mimeType)
        f.mimeType = c.mimeType;
    if (c.width)
        f.width = c.width;
    if (c.height)
        f.height = c.height;
    if (c.blurhash)
        f.blurhash = c.blurhash;
    if (c.hasThumb)
        f.hasThumb = *c.hasThumb;
    return f;
}

QString FileAttachmentInfo::effectiveMimeType() const
{
    if (mimeType)
        return *mimeType;
    return mimeTypeForFileName(fileName).value_or(QString());
}

bool FileAttachmentInfo::isTextLike() const
{
    // The MIME type is only the first test; a file whose type lies outside text/, such as
    // application/json, can still qualify by its extension below.
    if (effectiveMimeType().startsWith(QLatin1String("text/")))
        return true;
    // The last dot counts, so "notes.old.md" is judged by ".md". A name that is all extension,
    // such as ".env", also matches, while a name without a dot does not.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString tail = fileName.mid(dot).toLower();
    for (const char *ext : kTextExtensions) {
        if (tail == QLatin1String(ext))
            return true;
    }
    return false;
}

} // namespace pm
