// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCacheDownload.h"

#include "core/Clock.h"

#include <QDateTime>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace pm {

namespace {

constexpr qint64 kConnectTimeoutMs = 30'000;
constexpr qint64 kIdleTimeoutMs = 60'000;

QString extensionOf(const QUrl &url, const QByteArray &contentType)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && plain.match(name.mid(dot + 1)).hasMatch())
        return name.mid(dot + 1).toLower();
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
    if (m.hasMatch())
        return receivedMs + m.captured(1).toLongLong() * 1000;
    const QByteArray expires = reply.header("Expires");
    if (!expires.isEmpty()) {
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(expires), Qt::RFC2822Date);
        if (at.isValid())
            return std::max(receivedMs, at.toMSecsSinceEpoch());
    }
    return receivedMs;
}

QCoro::Task<ImageCacheResponse> ImageCacheFileService::get(QString url, HttpHeaders headers)
{
    // Made per download, so an address override installed since applies.
    HttpClient client(AppHttpOverrides::current(), QSslConfiguration::defaultConfiguration(),
                      {.connectMs = kConnectTimeoutMs, .idleMs = kIdleTimeoutMs});
    client.setMaxBodyBytes(kMaxBodyBytes);
    const QUrl target(url);
    HttpResponse reply = co_await client.send(QByteArrayLiteral("GET"), target, std::move(headers));
    const qint64 received = Clock::current().nowMs();
    ImageCacheResponse out;
    out.status = reply.status;
    out.etag = reply.header("ETag");
    out.fileExtension = extensionOf(target, reply.header("Content-Type"));
    const qint64 minimum = isCacheableUrl(url) ? kServerFileValidityMs : kOtherValidityMs;
    out.validUntilMs = std::max(replyValidUntilMs(reply, received), received + minimum);
    out.body = std::move(reply.body);
    out.contentLength = out.body.size();
    co_return out;
}

} // namespace pm
