// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "platform/LauncherChannels.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace pm::test {

/// What a browser saw at the end of its redirects.
struct Fetched {
    int status = 0;
    QByteArray body;
    bool done = false;
};

/// Fetches a URL as a browser would (following redirects, so a platform's redirect to the
/// loopback receiver runs for real); the result fills in when the last answer arrived.
inline std::shared_ptr<Fetched> fetchLikeABrowser(QNetworkAccessManager &nam, const QUrl &url)
{
    auto result = std::make_shared<Fetched>();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = nam.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, result] {
        result->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result->body = reply->readAll();
        result->done = true;
        reply->deleteLater();
    });
    return result;
}

/// The system browser for tests: records every address; with `fetch` it also opens it with a
/// real HTTP client. `refuse` makes every launch fail.
class BrowserHook : public platform::UrlLauncherChannel {
    Q_OBJECT
public:
    using UrlLauncherChannel::UrlLauncherChannel;
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url, platform::LaunchMode mode) override
    {
        launched.append(url);
        modes.append(mode);
        if (refuse)
            return false;
        if (fetch)
            visits.push_back(fetchLikeABrowser(nam, url));
        return true;
    }
    QList<QUrl> launched;
    QList<platform::LaunchMode> modes;
    std::vector<std::shared_ptr<Fetched>> visits;
    bool fetch = true;
    bool refuse = false;
    QNetworkAccessManager nam;
};

/// Free loopback ports for one test's receiver (never the product's, which parallel tests share).
inline QList<quint16> freePorts(int count)
{
    QList<quint16> ports;
    std::vector<std::unique_ptr<QTcpServer>> holders;
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<QTcpServer>();
        s->listen(QHostAddress::LocalHost, 0);
        ports.append(s->serverPort());
        holders.push_back(std::move(s));
    }
    return ports;
}

/// One raw exchange with a local HTTP server: sends bytes as they are, reads until the server
/// closes. `answered` false when the connection closed without any byte back.
struct RawExchange {
    QByteArray reply;
    bool closed = false;
    [[nodiscard]] int status() const
    {
        const QList<QByteArray> parts = reply.left(reply.indexOf("\r\n")).split(' ');
        return parts.size() >= 2 ? parts[1].toInt() : 0;
    }
};

class RawClient {
public:
    RawClient(quint16 port, const QByteArray &bytes, bool closeAfterWrite = false)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this, bytes, closeAfterWrite] {
            m_socket.write(bytes);
            if (closeAfterWrite)
                m_socket.disconnectFromHost();
        });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket,
                         [this] { m_result.reply += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] { m_result.closed = true; });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_socket, [this] { m_result.closed = true; });
    }
    [[nodiscard]] const RawExchange &result() const { return m_result; }
    [[nodiscard]] bool closed() const { return m_result.closed; }
    void abort() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    RawExchange m_result;
};

inline RawExchange rawRequest(quint16 port, const QByteArray &bytes)
{
    RawClient client(port, bytes);
    waitUntil([&] { return client.closed(); }, 10'000);
    return client.result();
}

inline QByteArray get(const QByteArray &target, const QByteArray &method = "GET")
{
    return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

} // namespace pm::test
