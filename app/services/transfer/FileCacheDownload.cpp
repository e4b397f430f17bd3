// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCacheDownload.h"

#include "core/Clock.h"
#include "services/api/ClientIdentity.h"

#include <QDateTime>
#include <QDir>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <unistd.h>

namespace pm {

namespace {

// Fetches one URL into a folder and works out how long the copy stays fresh.
// ImageCacheFileService::get opens a stream, takes status, ETag, extension and freshness from the
// headers, and writes the body to disk piece by piece only for status 200. Another status comes
// back as a value with an empty file, while a failed write throws. The freshness is the later of
// what the reply's headers say and a minimum chosen by the URL.
constexpr qint64 kConnectTimeoutMs = 30'000;
constexpr qint64 kIdleTimeoutMs = 60'000;

// The URL's own extension wins over the content type. Only 1 to 10 letters or digits pass, so no
// path separator can reach the file name built from it.
QString extensionOf(const QUrl &url, const QByteArray &contentType)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 leaves out names such as .png, whose only dot starts the name; photo.JPG gives jpg.
    if (dot > 0 && plain.match(name.mid(dot + 1)).hasMatch())
        return name.mid(dot + 1).toLower();
    // Parameters are cut off first: image/png; charset=x is looked up as image/png.
    const QString type = QString::fromLatin1(contentType.split(';').first().trimmed());
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    const QString suffix = mime.isValid() ? mime.preferredSuffix() : QString();
    return plain.match(suffix).hasMatch() ? suffix : QString();
}

} // namespace

bool isCacheableUrl(const QString &url)
{
    return url.contains(QLatin1String("/file/get_file/")) || url.contains(QLatin1String("/sticker/get/"));
}

qint64 replyValidUntilMs(const HttpResponse &reply, qint64 receivedMs)
{
    const QByteArray control = reply.header("Cache-Control").toLower();
    if (control.contains("no-store") || control.contains("no-cache"))
        return receivedMs;
    static const QRegularExpression maxAge(QStringLiteral("(?:^|[,\\s])max-age=(\\d{1,10})"));
    const auto m = maxAge.match(QString::fromLatin1(control));
    // Ten digits at most keep the product within qint64. Received at 1000000 with max-age=600
    // gives 1600000.
    if (m.hasMatch())
        return receivedMs + m.captured(1).toLongLong() * 1000;
    const QByteArray expires = reply.header("Expires");
    if (!expires.isEmpty()) {
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(expires), Qt::RFC2822Date);
        // A date already past is raised to receivedMs, so the result is never before the reply
        // came.
        if (at.isValid())
            return std::max(receivedMs, at.toMSecsSinceEpoch());
    }
    return receivedMs;
}

QCoro::Task<ImageCacheResponse> ImageCacheFileService::get(QString url, QString folder, QString baseName,
                                                           HttpHeaders headers)
{
    // Made per download, so an address override installed since applies.
    const auto client = ClientIdentity::serverClient({.connectMs = kConnectTimeoutMs, .idleMs = kIdleTimeoutMs});
    const QUrl target(url);
    QCoro::Task<std::unique_ptr<HttpStream>> opening = client->openStream(QByteArrayLiteral("GET"), target, headers);
    const std::unique_ptr<HttpStream> stream = co_await std::move(opening);
    const qint64 received = Clock::current().nowMs();
    ImageCacheResponse out;
    out.status = stream->status();
    out.etag = stream->header("ETag");
    out.fileExtension = extensionOf(target, stream->header("Content-Type"));
    const qint64 minimum = isCacheableUrl(url) ? kServerFileValidityMs : kOtherValidityMs;
    HttpResponse head;
    head.headers = stream->headers();
    // A server file URL with max-age=600 still gets 365 days; a max-age beyond the minimum is
    // kept.
    out.validUntilMs = std::max(replyValidUntilMs(head, received), received + minimum);
    if (out.status != 200)
        co_return out;
    const QString path = QDir(folder).filePath(baseName
                                               + (out.fileExtension.isEmpty() ? QString() : u'.' + out.fileExtension));
    // Written beside its name and renamed over it at the end: a cut download leaves no file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    while (true) {
        QCoro::Task<QByteArray> reading = stream->read(HttpStream::kDefaultPieceBytes * 4);
        const QByteArray piece = co_await std::move(reading);
        if (piece.isEmpty())
            break;
        if (file.write(piece) != piece.size())
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
        out.contentLength += piece.size();
    }
    // flush hands the buffered bytes to the system so that fsync covers them, and the rename comes
    // last; a failure before it leaves path as it was.
    if (!file.flush() || ::fsync(file.handle()) != 0 || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    out.file = path;
    co_return out;
}

} // namespace pm
