// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardAttachments.h"

#include "AttachmentFiles.h"
#include "FileNames.h"
#include "FileType.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/ClipboardChannel.h"
#include "platform/PlatformRegistry.h"

#include <QFileInfo>
#include <QUrl>

namespace pm {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kPlainText = QStringLiteral("text/plain");
/// Enough of a file to tell its type by.
constexpr qint64 kTypeProbeBytes = 8192;

void warn(const QString &what) { appLogger().warning(QStringLiteral("ClipboardAttachmentService: ") + what); }

/// A name from the clipboard made safe, with the extension its content calls for.
QString nameFor(const QString &offered, QByteArrayView content)
{
    const QString safe = sanitizeFileName(offered).value_or(ClipboardAttachmentService::kUnnamed);
    return sanitizeFileName(fixFileExtension(safe, content)).value_or(ClipboardAttachmentService::kUnnamed);
}

std::optional<ClipboardAttachment> copiedFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt; // deleted since the copy: the other formats are tried
    const QString url = QUrl::fromLocalFile(path).toString();
    // Only the first bytes, to name it: the whole file is read (or streamed) when it is sent, once
    // its size has been checked against the server's limit.
    const std::optional<qint64> size = regularFileSize(path);
    const std::optional<QByteArray> head = size ? readRegularFile(path, kTypeProbeBytes) : std::nullopt;
    if (!size || !head) {
        warn(QStringLiteral("failed to read file ") + url);
        return std::nullopt;
    }
    return ClipboardAttachment{nameFor(QFileInfo(path).fileName(), *head), *size, QByteArray(), path};
}

/// Copied text also arrives as unnamed data of no known type; with text beside it, that is the
/// text itself and no file.
bool isTextShadow(const ClipboardAttachment &attachment, const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty() && attachment.name.startsWith(ClipboardAttachmentService::kUnnamed)
        && !attachment.onDisk() && detectFileType(attachment.bytes) == DetectedFileType::unknown;
}

} // namespace

const QStringList &ClipboardAttachmentService::fileFormats()
{
    static const QStringList formats{
        QStringLiteral("image/png"),     QStringLiteral("image/jpeg"),
        QStringLiteral("image/gif"),     QStringLiteral("image/webp"),
        QStringLiteral("image/tiff"),    QStringLiteral("image/bmp"),
        QStringLiteral("image/svg+xml"), kPlainText, // plain text counts only when it is an SVG document
    };
    return formats;
}

QStringList ClipboardAttachmentService::localPathsOf(const QString &mimeType, const QByteArray &data)
{
    QList<QByteArray> lines = data.split('\n');
    if (mimeType == kGnomeFiles && !lines.isEmpty())
        lines.removeFirst(); // "copy" or "cut"
    QStringList paths;
    for (QByteArray line : std::as_const(lines)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.host() == QLatin1String("localhost"))
            url.setHost(QString()); // file://localhost/x is /x on this machine
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
            continue;
        // "file:a.txt" names no place on this machine; taken as it stands it would be a file of
        // whatever folder the program runs in (or, starting with ":", one of the program's resources).
        const QString path = url.toLocalFile();
        if (path.startsWith(QLatin1Char('/')))
            paths << path;
    }
    return paths;
}

QList<ClipboardAttachment> ClipboardAttachmentService::filesOf(const platform::ClipboardChannel &clipboard)
{
    if (!clipboard.isAvailable()) {
        warn(QStringLiteral("failed to read clipboard (") + clipboard.unavailableReason() + u')');
        return {};
    }
    const QStringList offered = clipboard.formats();
    if (offered.isEmpty())
        return {};
    const std::optional<QString> text = offered.contains(kPlainText) ? clipboard.text() : std::nullopt;

    QList<ClipboardAttachment> found;
    for (const QString &format : {kUriList, kGnomeFiles}) {
        const std::optional<QByteArray> list = offered.contains(format) ? clipboard.data(format) : std::nullopt;
        const QStringList paths = list ? localPathsOf(format, *list) : QStringList();
        for (const QString &path : paths) {
            if (std::optional<ClipboardAttachment> file = copiedFile(path))
                found << *file;
        }
        if (!paths.isEmpty())
            break;
    }
    if (found.isEmpty()) {
        // One picture gives one attachment: its first format, not one per format it is offered in.
        for (const QString &format : fileFormats()) {
            if (!offered.contains(format))
                continue;
            const std::optional<QByteArray> content = clipboard.data(format);
            if (!content) {
                warn(QStringLiteral("readAll failed for ") + format);
                continue;
            }
            const DetectedFileType type = detectFileType(*content);
            if (format == kPlainText && type == DetectedFileType::unknown)
                continue;
            const ClipboardAttachment data{nameFor(kUnnamed, *content), content->size(), *content, QString()};
            if (isTextShadow(data, text))
                continue;
            found << data;
            break;
        }
    }
    found.removeIf([&text](const ClipboardAttachment &a) { return isTextShadow(a, text); });
    return found;
}

QCoro::Task<std::optional<QString>> ClipboardAttachmentService::readText() const
{
    auto *clipboard = platform::channel<platform::ClipboardChannel>(platform::names::kClipboard);
    if (!clipboard || !clipboard->isAvailable())
        co_return std::nullopt;
    co_return clipboard->text();
}

QCoro::Task<QList<ClipboardAttachment>> ClipboardAttachmentService::readFiles() const
{
    auto *clipboard = platform::channel<platform::ClipboardChannel>(platform::names::kClipboard);
    if (!clipboard) {
        warn(QStringLiteral("failed to read clipboard (no clipboard)"));
        co_return QList<ClipboardAttachment>();
    }
    co_return filesOf(*clipboard);
}

} // namespace pm
