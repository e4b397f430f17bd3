// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IpOverride.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

class QIODevice;
class QNetworkReply;

namespace pm {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

/// A response of any status.
struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    [[nodiscard]] QByteArray header(QByteArrayView name) const;
};

/// A failure that means "the server could not be reached": time-out, socket error, transport error.
class NetworkFailure : public std::runtime_error {
public:
    enum class Kind { Timeout, Socket, Transport };
    NetworkFailure(Kind kind, const std::string &what) : std::runtime_error(what), m_kind(kind) {}
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

/// Any other failure of a request: a URL that does not parse, TLS and certificate errors ...
class HttpFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A reply body larger than the client accepts. The server was reached: not a network failure.
class BodyTooLarge : public HttpFailure {
public:
    BodyTooLarge(qint64 limitBytes, const std::string &what) : HttpFailure(what), m_limit(limitBytes) {}
    [[nodiscard]] qint64 limitBytes() const { return m_limit; }

private:
    qint64 m_limit;
};

struct HttpTimeouts {
    qint64 connectMs = 0; // until the first byte moves; 0: none
    qint64 idleMs = 0;    // between two progress reports; 0: none
};

/// One HTTP client over Qt Network. It opens its connections through the connection override
/// that was installed when it was created, and measures its time-outs on the app clock.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using Timeouts = HttpTimeouts;
    /// API replies are small; a larger body is refused before it fills the memory.
    static constexpr qint64 kDefaultMaxBodyBytes = 32LL * 1024 * 1024;

    explicit HttpClient(std::optional<AppHttpOverrides> overrides = AppHttpOverrides::current(),
                        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration(), Timeouts timeouts = {},
                        QObject *parent = nullptr);
    ~HttpClient() override;

    /// Sends one request and waits at most totalTimeoutMs (0: only the client's own time-outs).
    /// Throws NetworkFailure or HttpFailure (BodyTooLarge past the body limit); any status is a
    /// response. A streamBody is sent in place of body, unbuffered (it must outlive the call; give it
    /// a Content-Length header).
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, HttpHeaders headers, QByteArray body = {},
                                   qint64 totalTimeoutMs = 0, QIODevice *streamBody = nullptr);

    /// Aborts every request in flight (they fail with a transport error); the client stays usable.
    void close();

    [[nodiscard]] const std::optional<AppHttpOverrides> &overrides() const { return m_overrides; }

    /// The largest reply body accepted, checked against Content-Length and while it streams; 0: no limit.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    [[nodiscard]] qint64 maxBodyBytes() const { return m_maxBodyBytes; }

    /// The request as it goes on the wire: override applied, Host header and TLS peer name kept.
    [[nodiscard]] QNetworkRequest prepare(const QUrl &url, const HttpHeaders &headers) const;

private:
    std::optional<AppHttpOverrides> m_overrides;
    QSslConfiguration m_ssl;
    Timeouts m_timeouts;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;
    QNetworkAccessManager *m_nam;
    QSet<QNetworkReply *> m_inFlight;
};

} // namespace pm
