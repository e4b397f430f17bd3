// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace pm::test {

/// A loopback web server for browser tests: fixed pages by path (404 otherwise), every request
/// kept as it arrived. Any host name may point at it (the tests map theirs to 127.0.0.1).
class PageServer : public QObject {
public:
    struct Page {
        QByteArray body;
        QByteArray type;
        // Pasted as is between Content-Type and Content-Length, so every line has to end in
        // "\r\n"; without it the next header would run into the last one.
        QByteArray extraHeaders; // "Name: value\r\n" lines
    };

    PageServer()
    {
        // Port 0 lets the system pick a free port. Pages that link back to this server need port()
        // in their text, so they are built after construction.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets; the loop drains the
            // queue until it returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    /// The address of a path on a host name (127.0.0.1 when none is given).
    [[nodiscard]] QString url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("http://%1:%2%3").arg(host).arg(port()).arg(path);
    }
    // The path is matched without its query, so register "/hostile", not "/hostile?1". Adding a
    // path again replaces its page.
    void addPage(const QString &path, QByteArray body, QByteArray type = "text/html; charset=utf-8",
                 QByteArray extraHeaders = {})
    {
        m_pages.insert(path, Page{std::move(body), std::move(type), std::move(extraHeaders)});
    }
    [[nodiscard]] const QList<QByteArray> &requests() const { return m_requests; }
    [[nodiscard]] QByteArray lastRequest() const { return m_requests.isEmpty() ? QByteArray() : m_requests.last(); }
    // The closing space makes the match exact: "/plain" counts neither "/plainer" nor "/plain?3".
    // Requests answered with 404 count too.
    [[nodiscard]] int count(const QString &path) const
    {
        int n = 0;
        for (const QByteArray &r : m_requests)
            n += r.startsWith("GET " + path.toUtf8() + " ") ? 1 : 0;
        return n;
    }

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so its bytes gather here, per socket, until the blank
        // line that ends the headers.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray request = buffer.left(end + 4);
        buffer.clear();
        m_requests.append(request);
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        // "GET /hostile?7 HTTP/1.1" gives "/hostile". A first line without a space gives an empty
        // path.
        const QString path = line.size() > 1 ? QString::fromUtf8(line[1]).section(u'?', 0, 0) : QString();
        const auto it = m_pages.constFind(path);
        QByteArray head;
        QByteArray body;
        if (it == m_pages.constEnd()) {
            body = "not found";
            head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
        } else {
            body = it->body;
            head = "HTTP/1.1 200 OK\r\nContent-Type: " + it->type + "\r\n" + it->extraHeaders;
        }
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(head + body);
        // bytesWritten can fire several times for a long body; the connection closes once nothing
        // is left to send.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QString, Page> m_pages;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
};

} // namespace pm::test
