// SPDX-License-Identifier: GPL-3.0-or-later
#include "PmHttpClient.h"

#include "ClientIdentity.h"
#include "core/Clock.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include <coroutine>

namespace pm {

namespace {

// Separates failures of the connection or proxy, which checkFinished turns into NetworkFailure,
// from the rest, which become HttpFailure. A code not listed, such as a failed TLS handshake,
// falls into the second group.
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

// Picks the largest unit that divides the count exactly, so no rounding hides the real limit:
// 2097152 gives "2 MiB", 1049600 gives "1025 KiB" and 1536 stays "1536 bytes".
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

// Resumes the waiting coroutine once, from the event loop, at the reply's next sign of life:
// headers, body bytes, its end or its deletion. Never inside Qt's signal, so the reader may
// close or delete the reply when it wakes.
class ReplyActivity {
public:
    ReplyActivity(QNetworkReply *reply, bool headersOnly) : m_reply(reply), m_headersOnly(headersOnly) {}

    // Skips the wait when the awaited state is already there; its signal has been emitted by then
    // and might not come again. A deleted reply also counts as ready, so callers must check their
    // own pointer after waking.
    bool await_ready() const noexcept
    {
        if (!m_reply || m_reply->isFinished())
            return true;
        return m_headersOnly ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                             : m_reply->bytesAvailable() > 0;
    }

    // A wake-up says only that something happened: a reader waiting for body bytes is also woken
    // by headers. Callers therefore loop and test the reply again.
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *waker = new QObject;
        // Each of the four connections holds its own copy of the lambda, so the flag is shared
        // between them. Resuming the same handle twice would be undefined behaviour.
        auto fired = std::make_shared<bool>(false);
        auto wake = [waker, handle, fired] {
            if (*fired)
                return;
            *fired = true;
            // Deleting the waker drops all four connections, but only later; until then the flag
            // turns further signals away.
            waker->deleteLater();
            // The call is queued on the application object, not on the reply, because the reply
            // may be the very object being destroyed.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, waker, wake);
        QObject::connect(m_reply, &QNetworkReply::readyRead, waker, wake);
        QObject::connect(m_reply, &QNetworkReply::finished, waker, wake);
        QObject::connect(m_reply, &QObject::destroyed, waker, wake);
    }

    void await_resume() const noexcept {}

private:
    QPointer<QNetworkReply> m_reply;
    bool m_headersOnly;
};

[[noreturn]] void throwAborted(const QUrl &url)
{
    throw RequestAborted("request closed: " + url.toString(QUrl::RemoveQuery).toStdString());
}

// A finished reply that carries an answer returns; anything else throws what went wrong.
void checkFinished(QNetworkReply *reply, const QUrl &url, bool aborted, bool timedOut)
{
    // Both cases end in reply->abort(), which Qt reports as a cancelled operation. The flags are
    // tested first, since the error code alone cannot tell a caller's abort from a timeout.
    if (aborted)
        throwAborted(url);
    if (timedOut)
        throw NetworkFailure(NetworkFailure::Kind::Timeout, "request timed out: " + url.toString().toStdString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    // Qt flags 4xx and 5xx answers as errors; with a status line they are responses all the same.
    const bool httpLevel = error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied;
    // A 404 has a status and an error code in the content range, so it returns as a response. A
    // connection lost after the status line has a code below that range and goes on to throw.
    if (status.isValid() && httpLevel)
        return;
    const std::string what = reply->errorString().toStdString();
    if (error == QNetworkReply::NoError)
        throw HttpFailure("no HTTP status in reply");
    if (isNetworkError(error)) {
        // Refused, closed and unresolved connections are reported as Socket, other network errors
        // as Transport. An abort through HttpClient::close() sets neither flag and, as a cancelled
        // operation, ends up as Transport.
        const bool socket = error == QNetworkReply::ConnectionRefusedError
            || error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::HostNotFoundError;
        throw NetworkFailure(socket ? NetworkFailure::Kind::Socket : NetworkFailure::Kind::Transport, what);
    }
    throw HttpFailure(what);
}

// The Content-Length a body must reach, or -1 where none binds: no body, or an encoded one,
// which Qt hands out unpacked.
qint64 declaredLength(const HttpResponse &response, const QByteArray &method)
{
    bool known = false;
    const qint64 declared = response.header("Content-Length").trimmed().toLongLong(&known);
    const bool bodyless = method == "HEAD" || response.status < 200 || response.status == 204 || response.status == 304;
    if (!known || declared < 0 || bodyless || !response.header("Content-Encoding").isEmpty())
        return -1;
    return declared;
}

// A connection that closes early can read as a whole reply: the declared length decides.
void checkWhole(qint64 declared, qint64 received, const QUrl &url)
{
    // Any difference fails, a surplus as well as a shortfall: 600 bytes received of 1000 declared
    // throws.
    if (declared >= 0 && received != declared)
        throw NetworkFailure(NetworkFailure::Kind::Socket,
                             "body ended after " + std::to_string(received) + " of " + std::to_string(declared)
                                 + " bytes: " + url.toString(QUrl::RemoveQuery).toStdString());
}

} // namespace

// Shared by all copies of one HttpAbort, so any copy can stop the request. It has room for one
// callback, hence one HttpAbort can watch only one request at a time.
struct HttpAbort::State {
    bool aborted = false;
    std::function<void()> onAbort; // set while the request is in flight
};

HttpAbort::HttpAbort() : m_state(std::make_shared<State>()) {}

void HttpAbort::abort() const
{
    if (m_state->aborted)
        return;
    // The flag stays set for good: send() and openStream() refuse to start a request with an
    // HttpAbort that has already been used.
    m_state->aborted = true;
    // The callback is moved out before it runs. It aborts the reply, and the code that wakes from
    // that clears onAbort, which must not destroy a function still executing.
    if (auto onAbort = std::exchange(m_state->onAbort, {}))
        onAbort();
}

bool HttpAbort::isAborted() const { return m_state->aborted; }

// Returns the first match, ignoring case. An absent header and one with an empty value look the
// same to the caller.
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
    // Redirects are not followed: a 3xx answer comes back to the caller as an ordinary response.
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Under an override the connection goes straight to the chosen address.
    if (m_overrides)
        m_nam->setProxy(QNetworkProxy::NoProxy);
}

// Replies are children of the access manager. Detaching it and deleting it from the event loop
// keeps them alive past this destructor, so a send() woken by close() can still read its reply.
HttpClient::~HttpClient()
{
    close();
    m_nam->setParent(nullptr);
    m_nam->deleteLater();
}

QNetworkRequest HttpClient::prepare(const QUrl &url, const HttpHeaders &headers) const
{
    QNetworkRequest request;
    request.setSslConfiguration(m_ssl);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto &[k, v] : headers)
        request.setRawHeader(k, v);
    // A User-Agent given by the caller wins; the client's own is only filled in where none was
    // set.
    if (ClientIdentity::carriedBy(*this) && !request.hasRawHeader("User-Agent"))
        request.setRawHeader("User-Agent", ClientIdentity::userAgent());
    ClientIdentity::applyOverride(request, url, m_overrides);
    return request;
}

// Throws for an invalid URL before any request exists. A streamBody is read while the request
// runs, so it must outlive the reply.
QNetworkReply *HttpClient::start(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
                                 const QByteArray &body, QIODevice *streamBody)
{
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw HttpFailure("invalid URL: " + url.toString().toStdString());
    QNetworkRequest request = prepare(url, headers);
    // Without this Qt may copy the whole upload into memory first. For a sequential device Qt then
    // needs a Content-Length header from the caller.
    if (streamBody)
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply *reply = streamBody      ? m_nam->sendCustomRequest(request, method, streamBody)
        : body.isNull() && method == "GET" ? m_nam->get(request)
        // As a custom verb Qt would wait for the body a HEAD answer never has.
        : method == "HEAD" ? m_nam->head(request)
                           : m_nam->sendCustomRequest(request, method, body);
    // Registered so that close() can abort it; send() and HttpStream::release() take it out again.
    m_inFlight.insert(reply);
    return reply;
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray method, QUrl url, HttpHeaders headers, QByteArray body,
                                           qint64 totalTimeoutMs, QIODevice *streamBody,
                                           HttpSendProgress onSendProgress, HttpAbort abort)
{
    if (abort.isAborted())
        throwAborted(url);
    QNetworkReply *reply = start(method, url, headers, body, streamBody);
    QPointer<HttpClient> self(this);

    bool timedOut = false;
    bool aborted = false;
    Timer total;
    Timer idle;
    total.setSingleShot(true);
    idle.setSingleShot(true);
    // The timers, flags and buffer live in the coroutine frame and are captured by reference,
    // which holds because the frame waits until the reply has finished.
    auto expire = [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    };
    connect(&total, &Timer::timeout, reply, expire);
    connect(&idle, &Timer::timeout, reply, expire);
    if (totalTimeoutMs > 0)
        total.start(totalTimeoutMs);
    // The idle timer first runs with the connect limit; the first sign of movement restarts it
    // with the idle limit.
    if (m_timeouts.connectMs > 0)
        idle.start(m_timeouts.connectMs);
    if (m_timeouts.idleMs > 0) {
        // Qt holds progress reports back for 100 ms; headers and body bytes count as movement too.
        auto moved = [&idle, ms = m_timeouts.idleMs] { idle.start(ms); };
        auto progress = [moved](qint64, qint64) { moved(); };
        connect(reply, &QNetworkReply::uploadProgress, &idle, progress);
        connect(reply, &QNetworkReply::downloadProgress, &idle, progress);
        connect(reply, &QNetworkReply::metaDataChanged, &idle, moved);
        connect(reply, &QNetworkReply::readyRead, &idle, moved);
    }
    QObject streaming; // the connections below end with this frame
    if (onSendProgress) {
        // Qt reports (0, 0) once the body is out; the caller hears only growth.
        connect(reply, &QNetworkReply::uploadProgress, &streaming,
                [onSendProgress, last = qint64(-1)](qint64 sent, qint64 total) mutable {
                    if (sent <= last || (sent == 0 && total <= 0))
                        return;
                    last = sent;
                    onSendProgress(sent, total);
                });
    }
    abort.m_state->onAbort = [&aborted, reply] {
        aborted = true;
        reply->abort();
    };

    // The body is taken as it streams, so a reply past the limit ends as soon as it shows.
    // A HEAD answer declares the length of a body it never sends.
    const qint64 limit = method == "HEAD" ? 0 : m_maxBodyBytes;
    QByteArray received;
    bool tooLarge = false;
    if (limit > 0) {
        auto refuse = [&tooLarge, reply] {
            tooLarge = true;
            reply->abort();
        };
        // A declared length above the limit ends the request before its body is taken in.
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
    // The callback refers to locals of this frame, while the caller may keep the HttpAbort longer,
    // so it must be gone before the frame ends.
    abort.m_state->onAbort = {};
    total.stop();
    idle.stop();
    // The client may have been destroyed during the wait; its members are out of reach then,
    // though the reply still exists.
    if (self)
        m_inFlight.remove(reply);
    reply->deleteLater();

    // Comes before checkFinished, which would see only the cancelled operation that the refusal
    // itself caused.
    if (tooLarge)
        refuseBody(limit, url);
    checkFinished(reply, url, aborted, timedOut);
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = reply->rawHeaderPairs();
    // Picks up bytes not yet taken by the readyRead handler, so the limit has to be tested once
    // more.
    received += reply->readAll();
    if (limit > 0 && received.size() > limit)
        refuseBody(limit, url);
    checkWhole(declaredLength(response, method), received.size(), url);
    response.body = std::move(received);
    co_return response;
}

QCoro::Task<std::unique_ptr<HttpStream>> HttpClient::openStream(QByteArray method, QUrl url, HttpHeaders headers,
                                                                QByteArray body, qint64 readBufferBytes,
                                                                HttpAbort abort)
{
    if (abort.isAborted())
        throwAborted(url);
    QNetworkReply *reply = start(method, url, headers, body, nullptr);
    // Once this much lies unread, Qt stops taking data from the socket, so a slow reader slows the
    // server instead of filling memory. Zero means no bound.
    reply->setReadBufferSize(readBufferBytes);
    // Created before the wait so that every throw below releases the reply through the stream's
    // destructor.
    std::unique_ptr<HttpStream> stream(new HttpStream(this, reply, url, m_timeouts.idleMs));

    bool timedOut = false;
    bool aborted = false;
    Timer connecting;
    connecting.setSingleShot(true);
    connect(&connecting, &Timer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    // Covers the time until the status arrives. With no connect limit the idle limit stands in;
    // with neither, the wait is unbounded.
    if (const qint64 ms = m_timeouts.connectMs > 0 ? m_timeouts.connectMs : m_timeouts.idleMs; ms > 0)
        connecting.start(ms);
    abort.m_state->onAbort = [&aborted, reply] {
        aborted = true;
        reply->abort();
    };
    auto answered = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); };
    // The stream's pointer is tested first because the raw one must not be touched once the reply
    // is deleted.
    while (stream->m_reply && !reply->isFinished() && !answered())
        co_await ReplyActivity(reply, true);
    abort.m_state->onAbort = {};
    connecting.stop();
    if (!stream->m_reply)
        throw NetworkFailure(NetworkFailure::Kind::Transport, "client closed: " + url.toString().toStdString());
    // With its status in, a reply that broke off afterwards is a stream whose read() says so.
    if (aborted || timedOut || !answered())
        checkFinished(reply, url, aborted, timedOut);
    stream->m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    stream->m_headers = reply->rawHeaderPairs();
    HttpResponse head;
    head.status = stream->m_status;
    head.headers = stream->m_headers;
    stream->m_declaredLength = declaredLength(head, method);
    co_return stream;
}

void HttpClient::close()
{
    // Works on a copy: abort() emits finished at once, and code woken by it may remove entries
    // from m_inFlight during the loop.
    const auto replies = m_inFlight;
    m_inFlight.clear();
    for (QNetworkReply *r : replies)
        r->abort();
}

HttpStream::HttpStream(HttpClient *client, QNetworkReply *reply, QUrl url, qint64 idleMs)
    : m_client(client), m_reply(reply), m_url(std::move(url)), m_idleMs(idleMs), m_idle(std::make_unique<Timer>())
{
    m_idle->setSingleShot(true);
    QObject::connect(m_idle.get(), &Timer::timeout, reply, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
}

// Clearing the flag tells a read() still waiting that its stream is gone; that read holds its own
// reference to the flag.
HttpStream::~HttpStream()
{
    *m_alive = false;
    release();
}

void HttpStream::release()
{
    m_idle->stop();
    if (m_client && m_reply)
        m_client->m_inFlight.remove(m_reply);
    if (QNetworkReply *reply = m_reply.data()) {
        // Cleared before abort(), whose signals run immediately, so that nothing called from them
        // finds the reply here. It also makes a second release() harmless.
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

QByteArray HttpStream::header(QByteArrayView name) const
{
    for (const auto &[k, v] : m_headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

void HttpStream::close()
{
    // Set first, so that a waiting or later read() reports an aborted request and not a closed
    // client.
    m_closed = true;
    release();
}

QCoro::Task<QByteArray> HttpStream::read(qint64 maxBytes)
{
    // Copies kept in the frame, because the stream may be destroyed during the wait and its
    // members cannot be used afterwards.
    const std::shared_ptr<bool> alive = m_alive;
    const QUrl url = m_url;
    for (;;) {
        if (m_closed)
            throwAborted(url);
        QNetworkReply *reply = m_reply;
        if (!reply)
            throw NetworkFailure(NetworkFailure::Kind::Transport, "client closed: " + url.toString().toStdString());
        // Buffered bytes are handed out before the end or an error is looked at, so data that
        // arrived ahead of a broken connection still reaches the reader.
        if (reply->bytesAvailable() > 0) {
            // An empty result means the end of the body, so at least one byte is requested even
            // when maxBytes is 0.
            QByteArray piece = reply->read(std::max<qint64>(1, maxBytes));
            m_bytesRead += piece.size();
            co_return piece;
        }
        if (reply->isFinished()) {
            // The abort flag is false here because close() was already dealt with at the top of
            // the loop.
            checkFinished(reply, url, false, m_timedOut);
            checkWhole(m_declaredLength, m_bytesRead, url);
            m_atEnd = true;
            co_return QByteArray();
        }
        // Only a reader that waits is timed: one that pulls slowly holds the server back, and that is its business.
        if (m_idleMs > 0)
            m_idle->start(m_idleMs);
        co_await ReplyActivity(reply, false);
        // Must come before any member is used, the timer below included.
        if (!*alive)
            throwAborted(url);
        m_idle->stop();
    }
}

} // namespace pm
