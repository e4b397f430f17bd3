// SPDX-License-Identifier: GPL-3.0-or-later
#include "PmHttpClient.h"

#include "core/Clock.h"

#include <QNetworkProxy>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

namespace pm {

namespace {

bool isNetworkError(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ProtocolFailure: return true;
    default: return false;
    }
}

QString describeBytes(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = 1024 * kib;
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes >= kib && bytes % kib == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

[[noreturn]] void refuseBody(qint64 limit, const QUrl &url)
{
    throw BodyTooLarge(limit,
                       "reply body exceeds the limit of " + describeBytes(limit).toStdString() + ": "
                           + url.toString(QUrl::RemoveQuery).toStdString());
}

QByteArray hostHeader(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    return host;
}

} // namespace

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

HttpClient::HttpClient(std::optional<AppHttpOverrides> overrides, QSslConfiguration ssl, Timeouts timeouts,
                       QObject *parent)
    : QObject(parent), m_overrides(std::move(overrides)), m_ssl(std::move(ssl)), m_timeouts(timeouts),
      m_nam(new QNetworkAccessManager(this))
{
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Under an override the connection goes straight to the chosen address.
    if (m_overrides)
        m_nam->setProxy(QNetworkProxy::NoProxy);
}

HttpClient::~HttpClient()
{
    close();
    m_nam->setParent(nullptr);
    m_nam->deleteLater();
}

QNetworkRequest HttpClient::prepare(const QUrl &url, const HttpHeaders &headers) const
{
    QUrl wire = url;
    QNetworkRequest request;
    request.setSslConfiguration(m_ssl);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto &[k, v] : headers)
        request.setRawHeader(k, v);
    if (m_overrides) {
        const ConnectTarget target = m_overrides->targetFor(url);
        if (target.redirected) {
            wire.setHost(target.host);
            wire.setPort(target.port);
            // The server and its certificate still answer for the URL's own host.
            request.setRawHeader("Host", hostHeader(url));
            request.setPeerVerifyName(url.host());
        }
    }
    request.setUrl(wire);
    return request;
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray method, QUrl url, HttpHeaders headers, QByteArray body,
                                           qint64 totalTimeoutMs, QIODevice *streamBody)
{
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw HttpFailure("invalid URL: " + url.toString().toStdString());
    QNetworkRequest request = prepare(url, headers);
    if (streamBody)
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply *reply = streamBody      ? m_nam->sendCustomRequest(request, method, streamBody)
        : body.isNull() && method == "GET" ? m_nam->get(request)
        // As a custom verb Qt would wait for the body a HEAD answer never has.
        : method == "HEAD" ? m_nam->head(request)
                           : m_nam->sendCustomRequest(request, method, body);
    m_inFlight.insert(reply);
    QPointer<HttpClient> self(this);

    bool timedOut = false;
    Timer total;
    Timer idle;
    total.setSingleShot(true);
    idle.setSingleShot(true);
    auto expire = [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    };
    connect(&total, &Timer::timeout, reply, expire);
    connect(&idle, &Timer::timeout, reply, expire);
    if (totalTimeoutMs > 0)
        total.start(totalTimeoutMs);
    if (m_timeouts.connectMs > 0)
        idle.start(m_timeouts.connectMs);
    if (m_timeouts.idleMs > 0) {
        auto progress = [&idle, ms = m_timeouts.idleMs](qint64, qint64) { idle.start(ms); };
        connect(reply, &QNetworkReply::uploadProgress, &idle, progress);
        connect(reply, &QNetworkReply::downloadProgress, &idle, progress);
    }

    // The body is taken as it streams, so a reply past the limit ends as soon as it shows.
    // A HEAD answer declares the length of a body it never sends.
    const qint64 limit = method == "HEAD" ? 0 : m_maxBodyBytes;
    QByteArray received;
    bool tooLarge = false;
    QObject streaming; // the connections below end with this frame
    if (limit > 0) {
        auto refuse = [&tooLarge, reply] {
            tooLarge = true;
            reply->abort();
        };
        connect(reply, &QNetworkReply::metaDataChanged, &streaming, [reply, limit, refuse] {
            bool known = false;
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && declared > limit)
                refuse();
        });
        connect(reply, &QNetworkReply::readyRead, &streaming, [&received, reply, limit, refuse] {
            received += reply->readAll();
            if (received.size() > limit)
                refuse();
        });
    }

    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    total.stop();
    idle.stop();
    if (self)
        m_inFlight.remove(reply);
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    if (tooLarge)
        refuseBody(limit, url);
    if (timedOut)
        throw NetworkFailure(NetworkFailure::Kind::Timeout, "request timed out: " + url.toString().toStdString());
    // Qt flags 4xx and 5xx answers as errors; with a status line they are responses all the same.
    const bool httpLevel = error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied;
    if (status.isValid() && httpLevel) {
        HttpResponse response;
        response.status = status.toInt();
        response.headers = reply->rawHeaderPairs();
        received += reply->readAll();
        if (limit > 0 && received.size() > limit)
            refuseBody(limit, url);
        response.body = std::move(received);
        co_return response;
    }
    const std::string what = reply->errorString().toStdString();
    if (error == QNetworkReply::NoError)
        throw HttpFailure("no HTTP status in reply");
    if (isNetworkError(error)) {
        const bool socket = error == QNetworkReply::ConnectionRefusedError
            || error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::HostNotFoundError;
        throw NetworkFailure(socket ? NetworkFailure::Kind::Socket : NetworkFailure::Kind::Transport, what);
    }
    throw HttpFailure(what);
}

void HttpClient::close()
{
    const auto replies = m_inFlight;
    m_inFlight.clear();
    for (QNetworkReply *r : replies)
        r->abort();
}

} // namespace pm
