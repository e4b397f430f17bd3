// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaProxyCache.h"
#include "core/Service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace pm {

class HttpClient;
namespace mediaproxy {
struct Request;
struct ByteRange;
} // namespace mediaproxy

/// An HTTP/1.1 server on 127.0.0.1 between the media player and remote audio and video: it
/// passes remote resources through and keeps a disk copy assembled from the ranges the player
/// asks for, so a second play or seek is served from disk. Only addresses it handed out are
/// served: each carries this run's token, and the target must pass the media address rule.
class MediaProxy : public QObject, public Service<MediaProxy> {
    Q_OBJECT
    friend class Service<MediaProxy>;
    MediaProxy();

public:
    ~MediaProxy() override;

    static constexpr qint64 kConnectTimeoutMs = 30'000;
    static constexpr qint64 kUpstreamIdleMs = 60'000;
    /// A client has this long to send its request head.
    static constexpr qint64 kRequestHeadTimeoutMs = 15'000;
    /// A connection that sends no byte within this is dropped; at most this many are open at once.
    static constexpr qint64 kFirstByteTimeoutMs = 5'000;
    static constexpr int kMaxConnections = 64;
    static constexpr int kMaxConnectionsPerPeer = 16; // another local user
    /// What one step reads from the remote or the disk.
    static constexpr qint64 kPieceBytes = 1024 * 1024;
    /// Unread remote bytes Qt may hold before the remote is made to wait.
    static constexpr qint64 kUpstreamBufferBytes = 4 * 1024 * 1024;
    /// Unsent bytes held for a slow client before reading further.
    static constexpr qint64 kClientBufferBytes = 4 * 1024 * 1024;

    /// The loopback address that serves url, or url itself (proxy off, not http(s), outside the
    /// media address rule, or the server could not start).
    QCoro::Task<QString> proxyUrl(QString url);
    /// Starts listening once; the next call after a failure tries again. Throws on failure.
    QCoro::Task<void> ensureStarted();
    /// Bytes in ".cache" files.
    QCoro::Task<qint64> cacheSizeBytes();
    QCoro::Task<void> clearCache();
    /// Closes the server and drops its connections; the next proxyUrl starts a new one.
    QCoro::Task<void> shutdown();
    /// Drops the remote requests in flight and makes a new upstream client (the address
    /// override may have changed).
    void resetUpstreamClient();

    [[nodiscard]] std::optional<quint16> port() const;
    [[nodiscard]] int openConnections() const { return static_cast<int>(m_sockets.size()); }
    [[nodiscard]] MediaProxyCache &cache() { return m_cache; }

private:
    QCoro::Task<void> serve(QPointer<QTcpSocket> socket);
    QCoro::Task<void> handle(QPointer<QTcpSocket> socket, const mediaproxy::Request &request);
    QCoro::Task<void> serveCached(QPointer<QTcpSocket> socket, const mediaproxy::Request &request,
                                  MediaCacheEntry entry, std::optional<mediaproxy::ByteRange> range);
    QCoro::Task<void> fetch(QPointer<QTcpSocket> socket, const mediaproxy::Request &request, QString target,
                            std::optional<mediaproxy::ByteRange> range);
    [[nodiscard]] bool tokenMatches(const QByteArray &query) const;
    void scheduleEviction();

    std::unique_ptr<QTcpServer> m_server;
    std::shared_ptr<HttpClient> m_upstream;
    QByteArray m_token;
    MediaProxyCache m_cache;
    QSet<QTcpSocket *> m_sockets;
    quint64 m_generation = 0; // bumped by clearCache and shutdown: writers of before stop caching
    bool m_evictionQueued = false;
};

} // namespace pm
