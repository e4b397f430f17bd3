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

#include <functional>
#include <memory>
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

/// The caller ended the request (HttpAbort::abort, HttpStream::close): not a failure of the
/// network or of the server.
class RequestAborted : public HttpFailure {
public:
    using HttpFailure::HttpFailure;
};

/// Bytes of the request body sent so far and its length (-1 while unknown).
using HttpSendProgress = std::function<void(qint64 sent, qint64 total)>;

/// Ends one request early. Copies share the request; abort() closes its connection at once and
/// the request fails with RequestAborted. Aborted before it starts, the request fails at once.
class HttpAbort {
public:
    HttpAbort();
    void abort() const;
    [[nodiscard]] bool isAborted() const;

private:
    friend class HttpClient;
    struct State;
    std::shared_ptr<State> m_state;
};

class HttpClient;
class Timer;

/// A response whose body is read piece by piece as it arrives: status and headers first, the body
/// as the reader pulls it. Qt holds at most the read buffer of unread bytes, so a reader that does
/// not pull holds the server back. Deleting the stream closes its connection.
class HttpStream {
public:
    static constexpr qint64 kDefaultPieceBytes = 64 * 1024;

    ~HttpStream();
    HttpStream(const HttpStream &) = delete;
    HttpStream &operator=(const HttpStream &) = delete;

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const HttpHeaders &headers() const { return m_headers; }
    [[nodiscard]] QByteArray header(QByteArrayView name) const;

    /// The next piece of the body, at most maxBytes; an empty array once the whole body is read.
    /// Waits at most the client's idle time-out for it. Throws NetworkFailure (time-out, a cut
    /// connection, a body shorter than declared) and RequestAborted after close().
    QCoro::Task<QByteArray> read(qint64 maxBytes = kDefaultPieceBytes);
    /// read() has answered the end of the body.
    [[nodiscard]] bool atEnd() const { return m_atEnd; }
    /// Body bytes handed out by read() so far.
    [[nodiscard]] qint64 bytesRead() const { return m_bytesRead; }
    /// Closes the connection now; a waiting read() fails with RequestAborted.
    void close();

private:
    friend class HttpClient;
    HttpStream(HttpClient *client, QNetworkReply *reply, QUrl url, qint64 idleMs);
    void release();

    QPointer<HttpClient> m_client;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    qint64 m_idleMs;
    int m_status = 0;
    HttpHeaders m_headers;
    qint64 m_bytesRead = 0;
    bool m_atEnd = false;
    bool m_closed = false;
    bool m_timedOut = false;
    std::unique_ptr<Timer> m_idle;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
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

    /// Qt holds at most this much of a stream's body that the reader has not taken.
    static constexpr qint64 kDefaultStreamBufferBytes = 256 * 1024;

    /// Sends one request and waits at most totalTimeoutMs (0: only the client's own time-outs).
    /// Throws NetworkFailure or HttpFailure (BodyTooLarge past the body limit, RequestAborted
    /// through abort); any status is a response. A streamBody is sent in place of body, unbuffered
    /// (it must outlive the call; give it a Content-Length header). onSendProgress hears the body go out.
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, HttpHeaders headers, QByteArray body = {},
                                   qint64 totalTimeoutMs = 0, QIODevice *streamBody = nullptr,
                                   HttpSendProgress onSendProgress = {}, HttpAbort abort = {});

    /// Sends one request and answers as soon as its status and headers are in, the body left to
    /// read from the stream; no body limit applies. Waits for the headers at most the connection
    /// time-out (else the idle one). Throws as send does; any status is a stream.
    QCoro::Task<std::unique_ptr<HttpStream>> openStream(QByteArray method, QUrl url, HttpHeaders headers,
                                                        QByteArray body = {},
                                                        qint64 readBufferBytes = kDefaultStreamBufferBytes,
                                                        HttpAbort abort = {});

    /// Aborts every request in flight (they fail with a transport error); the client stays usable.
    void close();

    [[nodiscard]] const std::optional<AppHttpOverrides> &overrides() const { return m_overrides; }

    /// The largest reply body accepted, checked against Content-Length and while it streams; 0: no limit.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    [[nodiscard]] qint64 maxBodyBytes() const { return m_maxBodyBytes; }

    /// The request as it goes on the wire: override applied, Host header and TLS peer name kept.
    [[nodiscard]] QNetworkRequest prepare(const QUrl &url, const HttpHeaders &headers) const;

private:
    friend class HttpStream;
    QNetworkReply *start(const QByteArray &method, const QUrl &url, const HttpHeaders &headers, const QByteArray &body,
                         QIODevice *streamBody);

    std::optional<AppHttpOverrides> m_overrides;
    QSslConfiguration m_ssl;
    Timeouts m_timeouts;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;
    QNetworkAccessManager *m_nam;
    QSet<QNetworkReply *> m_inFlight;
};

} // namespace pm
