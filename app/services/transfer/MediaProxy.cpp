// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaProxy.h"

#include "MediaAddressRule.h"
#include "MediaProxyHttp.h"
#include "MediaProxyWait.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "core/LoopbackLimits.h"
#include "services/api/ClientIdentity.h"
#include "services/api/PmHttpClient.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include <openssl/crypto.h>

#include <QCoro/QCoroFuture>

#include <vector>

namespace pm {

using namespace mediaproxy;

namespace {

// Runs a loopback HTTP server that stands between the player and remote media. proxyUrl starts the
// listener on demand and wraps an address with the token; each admitted connection gets a serve
// coroutine, which reads one request head and passes it to handle for the checks. From there
// serveCached answers from disk, or fetch relays the remote reply and may append the same bytes to
// a cached copy. The coroutines share the cache, the socket set and the generation counter. The
// proxy or the socket can vanish during a co_await, hence the QPointer checks after it.
constexpr qint64 kMaxCachedTotal = MediaProxyCache::kMaxBytes;
using Header = QPair<QByteArray, QByteArray>;

// The QPointer turns null when the socket is deleted, so this can be asked after a co_await
// without touching a dead object.
bool connected(const QPointer<QTcpSocket> &socket)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

/// Queues bytes for the client and waits while more than the buffer mark is unsent. False once
/// the client is gone.
QCoro::Task<bool> sendToClient(QPointer<QTcpSocket> socket, QByteArray bytes)
{
    if (!connected(socket))
        co_return false;
    // A write that fails or takes fewer bytes counts as a lost client, since the rest of the body
    // would no longer line up.
    if (!bytes.isEmpty() && socket->write(bytes) != bytes.size())
        co_return false;
    QTcpSocket *raw = socket;
    // A lost client counts as drained as well; otherwise the wait below would have nothing left to
    // end it.
    auto drained = [socket] { return !connected(socket) || socket->bytesToWrite() <= MediaProxy::kClientBufferBytes; };
    while (!drained()) {
        EventWait wait(drained);
        // The raw pointer is used only while drained() is false, which means the socket was
        // connected at that check. Its deletion makes drained() true, so the loop ends before raw
        // is used again.
        wait.on(raw, &QIODevice::bytesWritten).on(raw, &QAbstractSocket::disconnected).on(raw, &QObject::destroyed);
        co_await wait;
    }
    co_return connected(socket);
}

/// A status without a body; small enough never to wait for the client.
void replyStatus(const QPointer<QTcpSocket> &socket, int status, Headers headers = {})
{
    headers.append(Header("Content-Length", "0"));
    if (connected(socket))
        socket->write(responseHead(status, headers));
}

std::shared_ptr<HttpClient> makeUpstream()
{
    // The address override of the moment applies to every remote request; the limits hold for
    // every client, the ones made by a reset too.
    return ClientIdentity::serverClient(
        HttpTimeouts{.connectMs = MediaProxy::kConnectTimeoutMs, .idleMs = MediaProxy::kUpstreamIdleMs});
}

/// The threads that append to the cache files; one transfer's pieces go one after another.
QThreadPool &writerPool()
{
    // Two threads serve all transfers together. The order of one transfer's pieces comes from
    // fetch, which awaits a write before it queues the next, not from the pool.
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    (void)sized;
    return pool;
}

// Only these remote headers reach the client. One such as transfer-encoding must stay behind,
// because the body is sent on without the remote's framing. The names are lower case, and fetch
// compares "accept-ranges" with them exactly.
const QByteArrayList &copiedHeaders()
{
    static const QByteArrayList names{"content-type",  "content-length", "content-range",
                                      "accept-ranges", "etag",           "last-modified"};
    return names;
}

} // namespace

MediaProxy::MediaProxy() : m_upstream(makeUpstream())
{
    QByteArray raw(16, Qt::Uninitialized);
    // Four 32-bit words fill the 16 bytes, which become 32 hex digits. The token is made once per
    // object, so addresses handed out before a shutdown still carry the right one, though the port
    // may differ.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), 4);
    m_token = raw.toHex();
}

MediaProxy::~MediaProxy()
{
    // The sockets have no parent, so destroying the server would not end them.
    for (QTcpSocket *s : std::as_const(m_sockets))
        s->abort();
}

std::optional<quint16> MediaProxy::port() const
{
    if (!m_server || !m_server->isListening())
        return std::nullopt;
    return m_server->serverPort();
}

QCoro::Task<QString> MediaProxy::proxyUrl(QString url)
{
    if (!SettingsStore::instance().get(settings::mediaProxyEnabled))
        co_return url;
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return url;
    // The proxy serves only what the rule allows; anything else stays as the view got it.
    if (!MediaAddressRule::instance().allows(parsed))
        co_return url;
    // Starting is awaited, and the proxy may be destroyed meanwhile; self is tested before port()
    // reads a member.
    QPointer self(this);
    try {
        co_await ensureStarted();
    } catch (...) {
        appLogger().error(QStringLiteral("Media proxy failed to start"), currentFailureText());
        co_return url;
    }
    if (!self || !port())
        co_return url;
    // The address and the token go into one arg call, which fills both places in a single pass.
    // With chained calls, the "%2F" of an encoded slash in the address would be taken for a place
    // marker.
    co_return QStringLiteral("http://127.0.0.1:%1/media?url=%2&token=%3")
        .arg(*port())
        .arg(QString::fromLatin1(encodeQueryValue(url)), QString::fromLatin1(m_token));
}

QCoro::Task<void> MediaProxy::ensureStarted()
{
    if (port())
        co_return;
    auto server = std::make_unique<QTcpServer>();
    // Port 0 lets the system pick a free one, which port() reports later. A failure throws before
    // m_server is set, so the next call starts from nothing.
    if (!server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot listen on 127.0.0.1: " + server->errorString().toStdString());
    QTcpServer *raw = server.get();
    connect(raw, &QTcpServer::acceptError, this, [raw](QAbstractSocket::SocketError) {
        appLogger().error(QStringLiteral("Media proxy listener error"), raw->errorString());
    });
    // The players and image views open a few connections each; other local users reach the port too.
    auto *limits = new LoopbackLimits(QStringLiteral("Media proxy"),
                                      {kMaxConnections, kMaxConnectionsPerPeer, int(kFirstByteTimeoutMs)}, raw);
    connect(raw, &QTcpServer::newConnection, this, [this, raw, limits] {
        // One signal may stand for several waiting connections, so the queue is emptied here.
        while (QTcpSocket *socket = raw->nextPendingConnection()) {
            // Taken from the server, the socket outlives a shutdown that deletes the server; serve
            // then sees it disconnected and disposes of it.
            socket->setParent(nullptr);
            if (!limits->admit(socket))
                continue;
            m_sockets.insert(socket);
            // The set holds plain pointers, so an entry must leave it when its socket is
            // destroyed.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_sockets.remove(socket); });
            runDetached(serve(socket), QStringLiteral("MediaProxy.serve"));
        }
    });
    // Stored last: port() has a value only once the handlers are in place.
    m_server = std::move(server);
}

QCoro::Task<qint64> MediaProxy::cacheSizeBytes() { co_return m_cache.sizeBytes(); }

QCoro::Task<void> MediaProxy::clearCache()
{
    // Raising the number tells a running fetch that its copy no longer counts: it compares the
    // number with the one it took at its start, stops writing to disk and still serves its client.
    ++m_generation;
    m_cache.clear();
    co_return;
}

QCoro::Task<void> MediaProxy::shutdown()
{
    ++m_generation;
    m_cache.forget();
    m_server.reset();
    // The loop walks a copy, because a socket that is destroyed removes itself from m_sockets.
    const QSet<QTcpSocket *> open = m_sockets;
    for (QTcpSocket *s : open)
        s->abort();
    co_return;
}

void MediaProxy::resetUpstreamClient()
{
    // Requests on the old client fail now; it goes with the last of them.
    m_upstream->close();
    m_upstream = makeUpstream();
}

bool MediaProxy::tokenMatches(const QByteArray &query) const
{
    const std::optional<QString> given = queryValue(query, "token");
    if (!given)
        return false;
    const QByteArray bytes = given->toLatin1();
    // The length is compared first, since CRYPTO_memcmp reads m_token.size() bytes from both
    // sides. Its running time does not depend on where the bytes differ.
    return bytes.size() == m_token.size() && CRYPTO_memcmp(bytes.constData(), m_token.constData(), m_token.size()) == 0;
}

void MediaProxy::scheduleEviction()
{
    // Several transfers that end before the event loop turns share one eviction.
    if (m_evictionQueued)
        return;
    m_evictionQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before evicting, so a request made from then on queues a new pass. The
            // queued call is bound to this and is dropped if the proxy goes first.
            m_evictionQueued = false;
            m_cache.evict();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> MediaProxy::serve(QPointer<QTcpSocket> socket)
{
    QPointer self(this);
    QByteArray buffer;
    HeadParse parsed;
    while (true) {
        // The whole buffer is parsed again after each read, until the head is complete or bad.
        parsed = parseRequestHead(buffer);
        if (parsed.state != HeadParse::State::incomplete)
            break;
        QTcpSocket *raw = socket;
        EventWait readable([socket] { return !connected(socket) || socket->bytesAvailable() > 0; },
                           kRequestHeadTimeoutMs);
        readable.on(raw, &QIODevice::readyRead).on(raw, &QAbstractSocket::disconnected).on(raw, &QObject::destroyed);
        const bool more = co_await readable;
        if (!more || !connected(socket) || socket->bytesAvailable() == 0) {
            // Idle or gone before its request was whole: nothing to answer.
            if (socket)
                socket->abort();
            // Checked again, because abort() emits signals whose handlers may delete the socket.
            if (socket)
                socket->deleteLater();
            co_return;
        }
        // Never more than one head past the limit in memory.
        buffer += socket->read(kMaxHeadBytes + 4 - buffer.size() + 1);
    }
    try {
        if (parsed.state == HeadParse::State::bad) {
            replyStatus(socket, parsed.errorStatus);
        } else if (self) {
            // handle and what it calls take the request by reference. It lives in this coroutine's
            // frame, which stays until the co_await below returns; running handle detached would
            // leave the reference dangling.
            QCoro::Task<void> handling = handle(socket, parsed.request);
            co_await std::move(handling);
        }
    } catch (...) {
        // A failure may come after part of a body was sent, so the connection is cut instead of
        // being given a status.
        appLogger().error(QStringLiteral("Media proxy request failed"), currentFailureText());
        if (socket)
            socket->abort();
    }
    // One request per connection. disconnectFromHost() still sends what is queued, so deletion
    // waits for disconnected; a socket that is already unconnected would not emit it again and is
    // deleted right away.
    if (socket) {
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        else
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    }
}

QCoro::Task<void> MediaProxy::handle(QPointer<QTcpSocket> socket, const Request &request)
{
    // Each failed check answers and returns. The cache and the remote are touched only after
    // method, Host, path, token, address, rule and range have passed.
    if (request.method != "GET" && request.method != "HEAD") {
        replyStatus(socket, 405, {{"Allow", "GET, HEAD"}});
        co_return;
    }
    // A page that points a name of its own at 127.0.0.1 still sends its own name here.
    const QByteArray expectedHost = "127.0.0.1:" + QByteArray::number(socket->localPort());
    if (request.header("Host") != expectedHost) {
        replyStatus(socket, 403);
        co_return;
    }
    // This path needs the right Host but no token. A HEAD reply keeps the length 2 of the body it
    // leaves out.
    if (request.path == "/health") {
        const QByteArray body = request.method == "HEAD" ? QByteArray() : QByteArray("OK");
        QCoro::Task<bool> sending = sendToClient(
            socket, responseHead(200, {{"Content-Type", "text/plain"}, {"Content-Length", "2"}}) + body);
        (void)co_await std::move(sending);
        co_return;
    }
    if (request.path != "/media") {
        replyStatus(socket, 400);
        co_return;
    }
    if (!tokenMatches(request.query)) {
        replyStatus(socket, 403);
        co_return;
    }
    const std::optional<QString> target = queryValue(request.query, "url");
    const QUrl url = target ? QUrl(*target) : QUrl();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        replyStatus(socket, 400);
        co_return;
    }
    // Asked again although proxyUrl did so: after a sign-out or a change of server, an address
    // handed out earlier gets 403.
    if (!MediaAddressRule::instance().allows(url)) {
        replyStatus(socket, 403);
        co_return;
    }
    std::optional<ByteRange> range;
    if (request.hasHeader("Range")) {
        range = parseRange(request.header("Range"));
        if (!range) {
            replyStatus(socket, 400);
            co_return;
        }
    }
    // serveCached takes the entry by value, so no pointer into the cache is held while it waits
    // for the client.
    if (const MediaCacheEntry *entry = m_cache.entry(*target); entry && m_cache.isServable(*entry)) {
        QCoro::Task<void> serving = serveCached(socket, request, *entry, range);
        co_await std::move(serving);
        co_return;
    }
    QCoro::Task<void> fetching = fetch(socket, request, *target, range);
    co_await std::move(fetching);
}

QCoro::Task<void> MediaProxy::serveCached(QPointer<QTcpSocket> socket, const Request &request, MediaCacheEntry entry,
                                          std::optional<ByteRange> range)
{
    QFile file(entry.path);
    if (!file.open(QIODevice::ReadOnly)) {
        replyStatus(socket, 502);
        co_return;
    }
    const qint64 size = file.size();
    qint64 start = 0;
    qint64 end = size - 1;
    int status = 200;
    Headers headers{
        Header("Content-Type", entry.contentType ? entry.contentType->toUtf8() : "application/octet-stream")};
    if (range) {
        start = range->start;
        end = !range->end || *range->end >= size ? size - 1 : *range->end;
        if (start >= size || end < start) {
            replyStatus(socket, 416, {Header("Content-Range", "bytes */" + QByteArray::number(size))});
            co_return;
        }
        status = 206;
        headers.append(Header("Content-Range",
                              "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/'
                                  + QByteArray::number(size)));
    }
    headers.append(Header("Content-Length", QByteArray::number(end - start + 1)));
    headers.append(Header("Accept-Ranges", "bytes"));
    headers.append(Header("Cache-Control", "public, max-age=31536000"));
    QCoro::Task<bool> sendingHead = sendToClient(socket, responseHead(status, headers));
    bool open = co_await std::move(sendingHead);
    if (!open || request.method == "HEAD")
        co_return;
    // A slice can be 2 GiB: it goes in pieces, each read only once the client took the last.
    if (!file.seek(start))
        throw std::runtime_error("cannot seek in " + entry.path.toStdString());
    qint64 left = end - start + 1;
    while (left > 0 && open) {
        const QByteArray piece = file.read(std::min(left, kPieceBytes));
        // The head has already promised the length, so a file that ends early must not look like a
        // finished body. The exception makes serve abort the connection.
        if (piece.isEmpty())
            throw std::runtime_error("cannot read " + entry.path.toStdString());
        left -= piece.size();
        QCoro::Task<bool> sending = sendToClient(socket, piece);
        open = co_await std::move(sending);
    }
}

QCoro::Task<void> MediaProxy::fetch(QPointer<QTcpSocket> socket, const Request &request, QString target,
                                    std::optional<ByteRange> range)
{
    QPointer self(this);
    const QString key = mediaCacheKey(target);
    // The number as it stands before the first co_await; a later difference means the cache was
    // cleared or shut down during this transfer.
    const quint64 generation = m_generation;
    const bool head = request.method == "HEAD";
    HttpHeaders upstreamHeaders;
    qint64 appendAt = -1; // the length of a part to append to, when there is one
    if (range) {
        upstreamHeaders.append({"Range",
                                "bytes=" + QByteArray::number(range->start) + '-'
                                    + (range->end ? QByteArray::number(*range->end) : QByteArray())});
        const MediaCacheEntry *entry = m_cache.entry(target);
        // Only an unfinished copy with a known total, and with no other writer, can be continued.
        if (entry && !m_cache.isWriting(key) && entry->total > 0 && !entry->complete) {
            // If-Range needs a strong validator, so a tag starting with "W/" is passed over for
            // Last-Modified. If the resource has changed, the remote then answers 200 with the
            // whole body instead of a slice of the new version.
            appendAt = QFileInfo(entry->path).size();
            // The part is only extended by bytes of the same version of the resource.
            if (appendAt == range->start && !entry->etag.isEmpty() && !entry->etag.startsWith("W/"))
                upstreamHeaders.append({"If-Range", entry->etag});
            else if (appendAt == range->start && !entry->lastModified.isEmpty())
                upstreamHeaders.append({"If-Range", entry->lastModified});
        }
    }

    // The client is held from here until the stream ends; the client a reset replaces goes with it.
    const std::shared_ptr<HttpClient> client = m_upstream;
    std::unique_ptr<HttpStream> stream;
    {
        // Bytes as stored: a body decoded on the way would not match its ranges.
        upstreamHeaders.append(Header("Accept-Encoding", "identity"));
        QCoro::Task<std::unique_ptr<HttpStream>> opening = client->openStream(
            head ? QByteArrayLiteral("HEAD") : QByteArrayLiteral("GET"), QUrl(target), upstreamHeaders, QByteArray(),
            kUpstreamBufferBytes);
        QString failure;
        try {
            stream = co_await std::move(opening);
        } catch (const NetworkFailure &e) {
            failure = e.kind() == NetworkFailure::Kind::Timeout
                ? QStringLiteral("Media proxy outbound timeout: ") + target
                : QString::fromStdString(e.what());
        } catch (...) {
            failure = currentFailureText();
        }
        if (!failure.isEmpty()) {
            appLogger().error(QStringLiteral("Media proxy request failed"), failure);
            replyStatus(socket, 502);
            co_return;
        }
    }
    // Opening was awaited, so both the client and the proxy may be gone; the members below must
    // not be touched then.
    if (!self || !connected(socket)) {
        stream->close();
        co_return;
    }
    // The client going away ends the remote read at once.
    HttpStream *raw = stream.get();
    // The handler holds a raw pointer to the stream. The flag, shared with it, is cleared before
    // the stream is closed at the end, so a late disconnect does nothing.
    auto streamAlive = std::make_shared<bool>(true);
    const QMetaObject::Connection onGone = connect(socket, &QAbstractSocket::disconnected, this, [raw, streamAlive] {
        if (*streamAlive)
            raw->close();
    });

    const int status = stream->status();
    const std::optional<ContentRange> remoteRange = parseContentRange(stream->header("Content-Range"));
    bool lengthKnown = false;
    const qint64 contentLength = stream->header("Content-Length").toLongLong(&lengthKnown);
    const QByteArray type = stream->header("Content-Type");
    const QByteArray mediaType = mediaTypeOf(type);
    const QByteArray etag = stream->header("ETag");
    const QByteArray lastModified = stream->header("Last-Modified");

    // Whether this reply extends the cached copy.
    bool caching = false;
    QFile file;
    // Only a GET with a range can feed the copy. The pointer is used up to the next co_await at
    // most; later steps look the entry up again, as it may have been removed.
    MediaCacheEntry *entry = head || !range ? nullptr : m_cache.entry(target);
    if (entry && !m_cache.isWriting(key)) {
        // A changed resource (another validator, another size, or If-Range answered in full)
        // starts its copy again.
        const bool changed = (entry->total > 0 && !entry->complete)
            && ((status == 200 && appendAt >= 0) || (!entry->etag.isEmpty() && !etag.isEmpty() && etag != entry->etag)
                || (remoteRange && remoteRange->total && *remoteRange->total != entry->total));
        if (changed) {
            m_cache.reset(*entry);
            appendAt = -1;
        }
        // The reply must begin where the client asked, or its bytes would land at the wrong place:
        // a request from 1000 answered from 0 is passed through uncached. The total must be known
        // and within the cache limit, as it decides when the copy is complete.
        const bool cacheable = status == 206 && lengthKnown && contentLength > 0 && remoteRange && remoteRange->total
            && *remoteRange->total > 0 && *remoteRange->total <= kMaxCachedTotal && remoteRange->start == range->start
            && (mediaType.startsWith("video/") || mediaType.startsWith("audio/"));
        if (cacheable) {
            const std::optional<QString> contentType = mediaType.isEmpty()
                ? std::nullopt
                : std::optional(QString::fromLatin1(mediaType));
            const qint64 onDisk = QFileInfo::exists(entry->path) ? QFileInfo(entry->path).size() : -1;
            // The copy grows only at its end. With 1,048,576 bytes on disk, a range from 1048576
            // is appended, while a seek to 5,000,000 is relayed without being kept, since a gap
            // cannot be stored.
            if (entry->total > 0 && onDisk == range->start && !entry->complete) {
                caching = true;
            } else if (range->start == 0 && !entry->complete) {
                // A range from 0 that cannot extend the file begins a new copy with the validators
                // of this reply.
                caching = m_cache.start(*entry, *remoteRange->total, contentType, etag, lastModified);
                if (!caching)
                    appLogger().warning(QStringLiteral("Media proxy range cache write failed"),
                                        QStringLiteral("cannot start ") + entry->path);
            }
            if (caching) {
                file.setFileName(entry->path);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
                    appLogger().warning(QStringLiteral("Media proxy range cache write failed"), file.errorString());
                    // A cache that cannot be written does not fail the request; the client still
                    // gets the remote bytes.
                    caching = false;
                }
            }
        }
    } else if (range && !head && !entry) {
        // Without an entry the reply is only relayed; the folder is asked for solely to log why it
        // cannot be used.
        QString why;
        if (!m_cache.folder(&why))
            appLogger().warning(QStringLiteral("Media proxy cache unavailable, passing through"), why);
    }
    // No co_await lies between the isWriting check and this mark, so two requests for one address
    // cannot both append. The second one just relays.
    if (caching)
        m_cache.setWriting(key, true);

    Headers replyHeaders;
    for (const QByteArray &name : copiedHeaders()) {
        const QByteArray value = stream->header(name);
        if (!value.isNull())
            replyHeaders.append({name, value});
    }
    if (caching) {
        // Replaced, not added to, so the client sees the header once and may ask for ranges even
        // if the remote did not offer them.
        replyHeaders.removeIf([](const auto &h) { return h.first == "accept-ranges"; });
        replyHeaders.append(Header("accept-ranges", "bytes"));
    }

    // A piece goes to the disk on the writer thread while it goes to the client; the next piece
    // is written only once the last write is done, so at most one piece waits for the disk.
    std::optional<QFuture<bool>> writing;
    // Stops the copy but not the transfer. After a clear or shutdown, the entry under this key may
    // belong to a newer request, so neither its writing mark nor its data is touched.
    auto dropCopy = [&](const QString &why) {
        if (generation == m_generation) {
            appLogger().warning(QStringLiteral("Media proxy range cache write failed"), why);
            m_cache.setWriting(key, false);
            if (MediaCacheEntry *e = m_cache.entry(target))
                m_cache.reset(*e); // what was written of the piece is unknown
        }
        caching = false;
    };
    // Kept for later because co_await is not allowed inside a catch block, and a pending write
    // must still be awaited.
    std::exception_ptr failure;
    bool sentAny = false;
    try {
        QCoro::Task<bool> sendingHead = sendToClient(socket, responseHead(status, replyHeaders));
        bool open = co_await std::move(sendingHead);
        sentAny = true;
        // A HEAD request ends after the headers and reads no body.
        while (open && !head) {
            QCoro::Task<QByteArray> reading = stream->read(kPieceBytes);
            const QByteArray piece = co_await std::move(reading);
            if (piece.isEmpty() || !self)
                break;
            // The last write is collected before another is queued. This keeps the pieces in order
            // and the QFile in use by one thread at a time.
            if (caching && writing) {
                const QFuture<bool> last = *std::exchange(writing, std::nullopt);
                const bool written = co_await last;
                if (!self)
                    break;
                if (!written)
                    dropCopy(file.errorString());
            }
            // The cache was cleared or shut down since the start, so this piece and later ones go
            // to the client only.
            if (caching && generation != m_generation)
                caching = false;
            // The lambda refers to the local file but holds its own handle on the piece. The file
            // must therefore outlive the write, which is why each way out of the loop passes the
            // wait below.
            if (caching)
                writing = QtConcurrent::run(&writerPool(),
                                            [&file, piece] { return file.write(piece) == piece.size(); });
            QCoro::Task<bool> sending = sendToClient(socket, piece);
            open = co_await std::move(sending);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached with a write pending when the client left, the body ended or a read threw. Leaving
    // without this wait would destroy the file under the writer thread.
    if (writing) {
        const QFuture<bool> last = *std::exchange(writing, std::nullopt);
        const bool written = co_await last;
        if (!written && caching && self)
            dropCopy(file.errorString());
    }
    *streamAlive = false;
    disconnect(onGone);
    stream->close();
    file.close();
    // Also reached when the transfer was cut short. The part written so far stays, and a later
    // range that starts at its end can continue it.
    if (caching && self && generation == m_generation) {
        m_cache.setWriting(key, false);
        // Looked up anew, since the entry may have gone during the waits above.
        if (MediaCacheEntry *e = m_cache.entry(target))
            m_cache.finish(*e);
        scheduleEviction();
    }
    if (failure) {
        // A client that went away mid-body is no failure of ours.
        if (connected(socket)) {
            appLogger().error(QStringLiteral("Media proxy request failed"), describeFailure(failure));
            // A 502 is possible only while no head has gone out; after that, a second status would
            // be read as body bytes.
            if (!sentAny)
                replyStatus(socket, 502);
            else if (socket)
                socket->abort(); // a cut-off body, never one that looks whole
        }
    }
}

} // namespace pm
