// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaProxyUpstream.h"

#include "MediaProxyWait.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

namespace pm {

using mediaproxy::EventWait;

namespace {

// Fetches remote media through Qt's network classes and hands the body out in pieces to
// coroutines. MediaUpstream::open() sends the request and suspends until a status is known, then
// passes the reply to a MediaUpstreamStream, whose read() suspends whenever no bytes are waiting.
// Both waits are bounded by their own time-out, and failures of the transfer surface as
// NetworkFailure. Closing a stream aborts its one reply; closing the MediaUpstream aborts the
// replies of its manager, which wakes the waiting coroutines.
[[noreturn]] void throwFailure(QNetworkReply *reply, bool timedOut, const QUrl &url)
{
    if (timedOut)
        throw NetworkFailure(NetworkFailure::Kind::Timeout,
                             "Media proxy outbound timeout: " + url.toString(QUrl::RemoveQuery).toStdString());
    if (!reply)
        throw NetworkFailure(NetworkFailure::Kind::Transport, "the request was dropped");
    throw NetworkFailure(NetworkFailure::Kind::Transport, reply->errorString().toStdString());
}

} // namespace

MediaUpstreamStream::MediaUpstreamStream(QNetworkReply *reply, qint64 idleMs) : m_reply(reply), m_idleMs(idleMs)
{
    // Status and headers are copied, so they stay readable after close() has let go of the reply.
    // open() builds a stream only once the status is there.
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_headers = reply->rawHeaderPairs();
}

MediaUpstreamStream::~MediaUpstreamStream() { close(); }

QByteArray MediaUpstreamStream::header(QByteArrayView name) const
{
    for (const auto &[k, v] : m_headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

QCoro::Task<QByteArray> MediaUpstreamStream::read(qint64 maxBytes)
{
    while (true) {
        // Fetched anew in each round, because close() may have run while the coroutine was
        // suspended. The stream itself must outlive a pending read, as the resumed code uses its
        // members.
        QNetworkReply *reply = m_reply;
        if (m_closed || !reply)
            throw NetworkFailure(NetworkFailure::Kind::Transport, "the remote request was closed");
        // Checked before isFinished(), so bytes still buffered when a reply ends or breaks off are
        // delivered before the end or the error is reported.
        if (reply->bytesAvailable() > 0)
            co_return reply->read(maxBytes);
        if (reply->isFinished()) {
            if (reply->error() != QNetworkReply::NoError)
                throwFailure(reply, false, reply->url());
            co_return QByteArray();
        }
        // Each wait gets the full idle time, so a slow body that keeps sending is not cut off,
        // however long it takes in all.
        EventWait wait([reply] { return reply->bytesAvailable() > 0 || reply->isFinished(); }, m_idleMs);
        wait.on(reply, &QNetworkReply::readyRead).on(reply, &QNetworkReply::finished).on(reply, &QObject::destroyed);
        const bool inTime = co_await wait;
        if (!inTime) {
            // The URL has to be saved before close(), which clears m_reply.
            const QUrl url = m_reply ? m_reply->url() : QUrl();
            close();
            throwFailure(nullptr, true, url);
        }
    }
}

void MediaUpstreamStream::close()
{
    m_closed = true;
    if (QNetworkReply *reply = m_reply) {
        // Cleared before abort(), which emits finished() at once; code run by that signal, or a
        // second close(), then finds nothing left to do.
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

MediaUpstream::MediaUpstream(qint64 connectTimeoutMs, qint64 idleTimeoutMs)
    : m_wire(AppHttpOverrides::current()), m_nam(new QNetworkAccessManager(this)), m_connectMs(connectTimeoutMs),
      m_idleMs(idleTimeoutMs)
{
    // A redirect is not followed but reaches the caller as a reply with its 3xx status.
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (m_wire.overrides())
        m_nam->setProxy(QNetworkProxy::NoProxy);
}

MediaUpstream::~MediaUpstream() { close(); }

// The arguments are taken by value so that they live in the coroutine's frame while it is
// suspended.
QCoro::Task<std::unique_ptr<MediaUpstreamStream>> MediaUpstream::open(QByteArray method, QUrl url, HttpHeaders headers,
                                                                      qint64 readBufferBytes)
{
    if (!url.isValid() || url.host().isEmpty())
        throw HttpFailure("invalid URL: " + url.toString(QUrl::RemoveQuery).toStdString());
    QNetworkRequest request = m_wire.prepare(url, headers);
    // Media is sent as it is; decoding it on the way would break byte offsets.
    request.setRawHeader("Accept-Encoding", "identity");
    // Only the exact text "HEAD" sends a HEAD request; any other method goes out as GET.
    QNetworkReply *reply = method == "HEAD" ? m_nam->head(request) : m_nam->get(request);
    reply->setReadBufferSize(readBufferBytes);
    // Becomes null if the reply is deleted during a wait, so the raw pointer may be used after one
    // only once this has been checked.
    QPointer guard(reply);
    auto arrived = [guard] {
        return !guard || guard->isFinished() || guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    };
    while (!arrived()) {
        EventWait wait(arrived, m_connectMs);
        wait.on(reply, &QNetworkReply::metaDataChanged)
            .on(reply, &QNetworkReply::readyRead)
            .on(reply, &QNetworkReply::finished)
            .on(reply, &QObject::destroyed);
        const bool inTime = co_await wait;
        if (!inTime) {
            if (guard) {
                guard->abort();
                guard->deleteLater();
            }
            throwFailure(nullptr, true, url);
        }
    }
    if (!guard)
        throwFailure(nullptr, false, url);
    // The reply finished without a status, as when the connection is refused. An HTTP error such
    // as 404 does have a status and is returned as a normal stream.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        const QString error = reply->errorString();
        reply->deleteLater();
        throw NetworkFailure(NetworkFailure::Kind::Transport, error.toStdString());
    }
    // Built with new because the constructor is private and std::make_unique could not call it.
    // From here on the stream disposes of the reply.
    co_return std::unique_ptr<MediaUpstreamStream>(new MediaUpstreamStream(reply, m_idleMs));
}

void MediaUpstream::close()
{
    // Aborting finishes every reply of this manager; readers see the failure.
    const auto replies = m_nam->findChildren<QNetworkReply *>();
    // This only aborts. Deleting each reply is left to its stream, or to the open() still waiting
    // on it.
    for (QNetworkReply *r : replies)
        r->abort();
}

} // namespace pm
