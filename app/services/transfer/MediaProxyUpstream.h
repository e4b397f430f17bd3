// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/PmHttpClient.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace pm {

/// One remote reply read piece by piece: status and headers first, then the body as the reader
/// pulls it. Qt buffers at most the read buffer of unread bytes, so a reader that waits holds
/// the remote back. Deleting it closes its connection.
class MediaUpstreamStream {
public:
    ~MediaUpstreamStream();
    MediaUpstreamStream(const MediaUpstreamStream &) = delete;
    MediaUpstreamStream &operator=(const MediaUpstreamStream &) = delete;

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    /// The next piece, at most maxBytes; empty at the end of the body. Throws NetworkFailure
    /// when the remote goes quiet for the idle time-out or the body breaks off, and after close().
    QCoro::Task<QByteArray> read(qint64 maxBytes);
    void close();

private:
    friend class MediaUpstream;
    MediaUpstreamStream(QNetworkReply *reply, qint64 idleMs);

    QPointer<QNetworkReply> m_reply;
    qint64 m_idleMs;
    int m_status = 0;
    HttpHeaders m_headers;
    bool m_closed = false;
};

/// The media proxy's remote side: requests opened through an HttpClient's wire form (the address
/// override of its creation applies), with a time-out for the headers and one for a quiet body.
class MediaUpstream : public QObject {
    Q_OBJECT
public:
    MediaUpstream(qint64 connectTimeoutMs, qint64 idleTimeoutMs);
    ~MediaUpstream() override;

    /// Waits for status and headers. Throws NetworkFailure or HttpFailure.
    QCoro::Task<std::unique_ptr<MediaUpstreamStream>> open(QByteArray method, QUrl url, HttpHeaders headers,
                                                           qint64 readBufferBytes);
    /// Drops every request of this client now; the ones in flight fail.
    void close();

private:
    HttpClient m_wire; // builds each request as it goes on the wire
    QNetworkAccessManager *m_nam;
    qint64 m_connectMs;
    qint64 m_idleMs;
};

} // namespace pm
